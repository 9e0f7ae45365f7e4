#pragma once

// Reading a file the engineer names on the command line, whatever it turns out to be: a file, a
// pipe, a device. It is read at most so far, so that a device that never ends (/dev/zero) or a
// pipe that is fed for ever cannot fill the memory, and a named pipe that nobody writes to is
// found empty at once instead of keeping the program waiting before it has said anything.

#include <cstddef>
#include <string>

namespace qx {

enum class input_status {
  read,       // the whole file is in `bytes`
  not_found,  // it cannot be opened
  too_large,  // it goes on beyond the limit
  failed,     // it cannot be read (a folder, an I/O error)
};

struct input_file {
  input_status status = input_status::failed;
  std::string bytes;
};

input_file read_input_file(const std::string& path, std::size_t most_bytes);

}  // namespace qx
