#include "dialogue/design_file.hpp"

#include <filesystem>
#include <fstream>

#include "console/console.hpp"
#include "model/converter.hpp"
#include "platform/safe_file.hpp"
#include "platform/program_exit.hpp"

namespace qx {
namespace {

// A design file is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kLargestDesignFile = 4 * 1024 * 1024;

std::string in_quotes(std::string_view name) {
  std::string text = "\"";
  text += name;
  text += '"';
  return text;
}

}  // namespace

std::unique_ptr<design> load_design_file(const std::string& path, const design_factory& factory) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  std::ifstream file;
  if (!ec && std::filesystem::is_regular_file(status)) file.open(path, std::ios::binary);
  if (!file.is_open()) {
    show_message("named file does not exist");
    return nullptr;
  }
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kLargestDesignFile) {
    show_message("*ack!!! corrupted input file!");
    return nullptr;
  }
  std::string contents(static_cast<std::size_t>(size), '\0');
  file.read(contents.data(), static_cast<std::streamsize>(contents.size()));
  contents.resize(static_cast<std::size_t>(file.gcount()));
  record_reader in(path, contents);
  // An empty file has no keyword to know it by.
  if (in.at_end()) {
    show_message("*ack!!! corrupted input file!");
    return nullptr;
  }
  try {
    std::string keyword = in.text_line(name_length);
    long outputs = 0;
    // A converter that may have more than one output gives their count after its keyword.
    std::optional<converter_kind> kind = converter_of_keyword(keyword);
    if (kind && identity_of(*kind).most_outputs > 1) outputs = in.integer();
    std::unique_ptr<design> recalled = factory(keyword, outputs);
    if (!recalled) {
      show_message("*ack!!! corrupted input file!");
      return nullptr;
    }
    // The whole file is read into the model before the design is taken: a file malformed
    // anywhere leaves nothing half-loaded.
    recalled->load_design(in);
    return recalled;
  } catch (const design_file_error& error) {
    try {
      show_design_file_error(error);
    } catch (const program_exit& leaving) {
      // An exit confirmed at the message ends the run as the file does: refused, with the line
      // at fault said. A signal or a key script that ran out ends it as they always do.
      if (leaving.code() != exit_normal || leaving.signal_number() != 0) throw;
    }
    throw;
  }
}

std::unique_ptr<design> recall_design(const design_factory& factory) {
  std::string name = ask_load_name("Please enter the file name to load... ");
  return load_design_file(name, factory);
}

bool save_current_design(const design& current) {
  std::string name = ask_save_name("Please enter the file name to save... ");
  if (name.empty()) return true;
  std::error_code ec;
  if (std::filesystem::exists(name, ec)) {
    if (!ask_yes_no("File " + in_quotes(name) + " exists.  Overwrite?")) return false;
  }
  record_writer out;
  current.save_design(out);
  std::string error = write_file_safely(name, out.contents());
  if (!error.empty()) {
    show_message(error);
    return false;
  }
  return true;
}

}  // namespace qx
