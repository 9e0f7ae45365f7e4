#include "support/test_files.hpp"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace qx::test {

TempDir::TempDir() {
  static std::mt19937_64 random{std::random_device{}()};
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("qxtest-" + std::to_string(random()));
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path source_dir() {
  const char* dir = std::getenv("QX_SOURCE_DIR");
  if (dir != nullptr) return dir;
  return std::filesystem::current_path();
}
void copy_data_files(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(source_dir() / "data")) {
    if (!entry.is_regular_file()) continue;
    auto ext = entry.path().extension();
    if (ext == ".cmp" || entry.path().filename() == "readme.doc")
      std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace qx::test
