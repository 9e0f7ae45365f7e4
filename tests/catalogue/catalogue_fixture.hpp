#pragma once

#include <filesystem>
#include <string_view>

#include "support/console_fixture.hpp"

namespace qx::test {

// Makes a fresh directory the working directory, where the readers look for their files, for
// the life of the object.
class CatalogueDirectory {
 public:
  CatalogueDirectory() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory_.path());
  }
  ~CatalogueDirectory() { std::filesystem::current_path(previous_); }
  CatalogueDirectory(const CatalogueDirectory&) = delete;
  CatalogueDirectory& operator=(const CatalogueDirectory&) = delete;

  void write(std::string_view name, std::string_view bytes) {
    write_file(directory_ / name, bytes);
  }
  const std::filesystem::path& path() const { return directory_.path(); }

 private:
  TempDir directory_;
  std::filesystem::path previous_;
};

}  // namespace qx::test
