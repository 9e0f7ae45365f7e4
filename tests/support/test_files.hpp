#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qx::test {

// A fresh empty directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

// The source tree (for data/ and fixtures).
std::filesystem::path source_dir();

// Copies the shipped catalogues and readme.doc into `dir`.
void copy_data_files(const std::filesystem::path& dir);

}  // namespace qx::test
