#pragma once

#include <string>
#include <string_view>

namespace qx {

// Writes the bytes to the file so that the file that was there is never lost: a temporary file
// in the same directory is written, flushed and renamed over it. Returns the error message, or
// an empty text on success.
std::string write_file_safely(const std::string& path, std::string_view bytes);

}  // namespace qx
