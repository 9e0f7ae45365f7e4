#include "platform/input_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qx {

input_file read_input_file(const std::string& path, std::size_t most_bytes) {
  input_file in;
  // Opening a named pipe waits for a writer; without waiting, a pipe nobody writes to reads as
  // empty.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    in.status = input_status::not_found;
    return in;
  }
  // From here on the reads wait for what a writer still sends.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  constexpr std::size_t kBlock = 64 * 1024;
  in.status = input_status::read;
  for (;;) {
    const std::size_t old_size = in.bytes.size();
    // One byte beyond the limit tells a file that is too large from one that just fits.
    const std::size_t room = std::min(kBlock, most_bytes + 1 - old_size);
    in.bytes.resize(old_size + room);
    const ssize_t n = ::read(fd, in.bytes.data() + old_size, room);
    if (n < 0 && errno == EINTR) {
      in.bytes.resize(old_size);
      continue;
    }
    if (n < 0) {
      in.bytes.clear();
      in.status = input_status::failed;
      break;
    }
    in.bytes.resize(old_size + static_cast<std::size_t>(n));
    if (n == 0) break;
    if (in.bytes.size() > most_bytes) {
      in.bytes.clear();
      in.status = input_status::too_large;
      break;
    }
  }
  ::close(fd);
  return in;
}

}  // namespace qx
