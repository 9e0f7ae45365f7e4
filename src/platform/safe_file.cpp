#include "platform/safe_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace qx {
namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string in_quotes(std::string_view name) {
  std::string text = "\"";
  text += name;
  text += '"';
  return text;
}

mode_t default_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string write_file_safely(const std::string& path, std::string_view bytes) {
  const std::string opening_error = "Error opening file " + in_quotes(path);
  const std::string writing_error = "Error writing file " + in_quotes(path);
  struct stat existing {};
  bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return opening_error;
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or pipe is written in place: it cannot be replaced, and must not be. A named pipe
    // that nobody reads would keep the open waiting for ever: it is refused at once instead, and
    // the writes then wait as usual.
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return opening_error;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    bool ok = write_all(fd, bytes);
    ok = ::close(fd) == 0 && ok;
    return ok ? std::string() : writing_error;
  }
  std::filesystem::path target(path);
  std::filesystem::path directory = target.parent_path();
  std::string temporary = (directory.empty() ? std::filesystem::path(".") : directory).string() +
                          "/." + target.filename().string() + ".saving-XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return opening_error;
  ::fchmod(fd, exists ? (existing.st_mode & 07777) : default_file_mode());
  bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(name.data(), path.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(name.data());
    return writing_error;
  }
  return {};
}

}  // namespace qx
