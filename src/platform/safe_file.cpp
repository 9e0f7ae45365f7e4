#include "platform/safe_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace qx {
namespace {

// How many names a new file is tried under before the folder is given up on.
constexpr int kNameAttempts = 100;

std::string in_quotes(std::string_view name) {
  std::string text = "\"";
  text += name;
  text += '"';
  return text;
}

file_write failed(file_write::fault fault, int error) {
  file_write result;
  result.problem = fault;
  result.reason = error != 0 ? std::strerror(error) : "";
  return result;
}

file_write failed(file_write::fault fault, std::string reason) {
  file_write result;
  result.problem = fault;
  result.reason = std::move(reason);
  return result;
}

// A device or named pipe, written where it is.
file_write write_in_place(const std::string& path, const struct stat& target,
                          std::string_view bytes) {
  if (S_ISSOCK(target.st_mode)) return failed(file_write::fault::opening, "it is a socket");
  // A named pipe that nobody reads would keep the open waiting for ever: without waiting, the
  // open fails at once; the writes then wait for the reader as usual.
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ENXIO && S_ISFIFO(target.st_mode))
      return failed(file_write::fault::opening, "no program reads the named pipe");
    return failed(file_write::fault::opening, error);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  errno = 0;
  bool ok = write_all(fd, bytes);
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  return ok ? file_write{} : failed(file_write::fault::writing, error);
}

// A name beside the target that no file has yet: ".NAME.saving-" and six random characters.
std::string temporary_name(const std::filesystem::path& target, std::mt19937_64& random) {
  static constexpr char kCharacters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i)
    suffix += kCharacters[random() % (sizeof kCharacters - 1)];
  const std::filesystem::path folder = target.parent_path();
  return (folder.empty() ? std::filesystem::path(".") : folder).string() + "/." +
         target.filename().string() + ".saving-" + suffix;
}

// The rename into the folder is kept through a power failure only once the folder itself is on
// the disk. A folder that cannot be flushed (some file systems refuse) loses nothing but that.
void flush_folder(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path();
  const int fd = ::open((folder.empty() ? std::filesystem::path(".") : folder).c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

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

file_write write_whole_file(const std::string& path, std::string_view bytes,
                            existing_file existing) {
  struct stat target {};
  const bool exists = ::stat(path.c_str(), &target) == 0;
  if (exists && S_ISDIR(target.st_mode))
    return failed(file_write::fault::opening, "it is a folder");
  if (exists && existing == existing_file::keep) return failed(file_write::fault::exists, EEXIST);
  if (exists && !S_ISREG(target.st_mode)) return write_in_place(path, target, bytes);

  // A new file under a name made here, created exclusively and never through a link: a file or
  // link someone put in the folder under a name the program might use is never written into.
  std::random_device seed;
  std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed() ^
                         static_cast<std::uint64_t>(::getpid()));
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    temporary = temporary_name(path, random);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return failed(file_write::fault::opening, errno);
  // A file replaced keeps its permissions; a new one has those the umask leaves.
  if (exists) ::fchmod(fd, target.st_mode & 07777);
  errno = 0;
  bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok) {
    if (existing == existing_file::keep) {
      // The new file takes the name only if no file has it yet. A file system that cannot rename
      // so is given a second link to the new file instead, and the first is taken away.
      const bool renamed =
          ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0;
      ok = renamed;
      error = errno;
      if (!ok && (error == EINVAL || error == ENOSYS)) {
        ok = ::link(temporary.c_str(), path.c_str()) == 0;
        error = errno;
      }
      if (!renamed) ::unlink(temporary.c_str());
      if (!ok)
        return error == EEXIST ? failed(file_write::fault::exists, error)
                               : failed(file_write::fault::writing, error);
      flush_folder(path);
      return {};
    }
    ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return failed(file_write::fault::writing, error);
  }
  flush_folder(path);
  return {};
}

std::string write_failure_text(const std::string& path, const file_write& result) {
  switch (result.problem) {
    case file_write::fault::none:
      return {};
    case file_write::fault::opening:
    case file_write::fault::exists:
      return "Error opening file " + in_quotes(path);
    case file_write::fault::writing:
      return "Error writing file " + in_quotes(path);
  }
  return {};
}

std::string write_failure_with_reason(const std::string& path, const file_write& result) {
  std::string text = write_failure_text(path, result);
  if (!text.empty() && !result.reason.empty()) text += ": " + result.reason;
  return text;
}

std::string write_file_safely(const std::string& path, std::string_view bytes) {
  return write_failure_text(path, write_whole_file(path, bytes));
}

std::string write_file_saying_why(const std::string& path, std::string_view bytes) {
  return write_failure_with_reason(path, write_whole_file(path, bytes));
}

}  // namespace qx
