#include "platform/page_drawing.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace qx {
namespace {

constexpr const char* kPageLibrary = "qxdesign-pages.so";

struct loaded_library {
  const page_drawing* functions = nullptr;
  std::string why;
};

}  // namespace
}  // namespace qx

// A program of the build tree that does not stand where the install puts the program (a test)
// names the library where it was built; the program itself does not define this.
extern "C" __attribute__((weak)) const char* qx_page_library_as_built();

namespace qx {
namespace {

// Where the library is looked for: beside the program as the install lays it out (lib/qxdesign
// beside its bin folder, and so in the build tree), then where a test says it was built.
std::vector<std::string> library_candidates() {
  std::vector<std::string> candidates;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error)
    candidates.push_back(
        (program.parent_path() / QX_PAGES_FROM_PROGRAM / kPageLibrary).lexically_normal().string());
  if (qx_page_library_as_built != nullptr) candidates.push_back(qx_page_library_as_built());
  return candidates;
}

loaded_library load() {
  loaded_library loaded;
  void* library = nullptr;
  std::string tried;
  for (const std::string& path : library_candidates()) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) continue;
    // Kept for the run: its objects (a document being drawn) live as long as the program.
    library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) break;
    const char* why = ::dlerror();
    tried = why != nullptr ? why : path;
  }
  if (library == nullptr) {
    loaded.why = std::string("the page library ") + kPageLibrary + " could not be loaded" +
                 (tried.empty() ? std::string(": it is not installed") : " (" + tried + ")");
    return loaded;
  }
  using entry = const page_drawing* (*)();
  auto find = reinterpret_cast<entry>(::dlsym(library, page_drawing_entry));
  const page_drawing* functions = find != nullptr ? find() : nullptr;
  if (functions == nullptr || functions->version != page_drawing_version) {
    loaded.why = std::string("the page library ") + kPageLibrary + " is not this program's";
    return loaded;
  }
  loaded.functions = functions;
  return loaded;
}

}  // namespace

const page_drawing* page_drawing_library(std::string& why) {
  static const loaded_library loaded = load();
  why = loaded.why;
  return loaded.functions;
}

}  // namespace qx
