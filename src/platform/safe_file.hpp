#pragma once

// The one way every output file of the program is written: design files, reports, bills of
// materials, PDF documents, pictures, netlists, printed pages. A file is written whole or not at
// all: the bytes go into a new file of a name no one else has (created exclusively, never through
// a name someone planted) in the target's own folder, are flushed to the disk, and only then is
// the new file renamed over the target; on any failure the new file is removed and the file that
// was there stays as it was. A target that is no regular file cannot be replaced, and must not
// be: a device or a named pipe is written in place (a pipe nobody reads is refused at once, not
// waited for), a folder is refused.

#include <string>
#include <string_view>

namespace qx {

// Writes all of `bytes` to the open descriptor, again after an interrupted write; false on an
// error.
bool write_all(int fd, std::string_view bytes);

// What became of a write: done, or the target could not be opened (or made), or the bytes not
// written; with the reason in a few words (the system's, or "no program reads the named pipe").
struct file_write {
  enum class fault { none, opening, writing, exists };
  fault problem = fault::none;
  std::string reason;
  bool written() const { return problem == fault::none; }
};

// Whether a file already there may be replaced, or must be left alone (a printed page that has
// the next free number: an existing one answers fault::exists).
enum class existing_file { replace, keep };

file_write write_whole_file(const std::string& path, std::string_view bytes,
                            existing_file existing = existing_file::replace);

// The dialogue's own message for a write that failed: "Error opening file "NAME"" or "Error
// writing file "NAME""; empty for one that was done.
std::string write_failure_text(const std::string& path, const file_write& result);
// The same with the reason after it, as the commands report a file they could not write.
std::string write_failure_with_reason(const std::string& path, const file_write& result);

// Writes the bytes (replacing the file that is there) and answers the dialogue's message, or an
// empty text on success.
std::string write_file_safely(const std::string& path, std::string_view bytes);
// The same, the message with the reason after it, for the commands.
std::string write_file_saying_why(const std::string& path, std::string_view bytes);

}  // namespace qx
