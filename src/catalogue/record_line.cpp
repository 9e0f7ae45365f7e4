#include "catalogue/record_line.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "catalogue/catalogue.hpp"

namespace qx::catalogue_detail {

// Large blocks keep a long catalogue scan at the speed of memory; small files need no more than
// the longest line.
line_reader::line_reader(std::FILE* file, std::uint64_t start, std::size_t block_size)
    : file_(file), data_offset_(start) {
  // The blocks go straight into our buffer, past the stream's own.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  long size = -1;
  if (std::fseek(file_, 0, SEEK_END) == 0) size = std::ftell(file_);
  if (start == 0) {
    std::rewind(file_);
  } else if (start > static_cast<std::uint64_t>(std::numeric_limits<long>::max()) ||
             std::fseek(file_, static_cast<long>(start), SEEK_SET) != 0) {
    failed_ = true;
    at_end_ = true;
  }
  // What is left to read, when the size is known.
  const bool known = size >= 0;
  const std::uint64_t left = known && static_cast<std::uint64_t>(size) > start
                                 ? static_cast<std::uint64_t>(size) - start
                                 : 0;
  capacity_ = known && left <= line_length_limit ? line_length_limit + 1
                                                 : std::max(block_size, line_length_limit + 1);
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  data_ = buffer_.get();
}

line_reader::line_reader(std::string_view bytes)
    : data_(bytes.empty() ? "" : bytes.data()), at_end_(true) {
  if (const void* mark = std::memchr(data_, end_of_file_mark, bytes.size()))
    bytes = bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(mark) - data_));
  end_ = bytes.size();
  capacity_ = end_;
}

// Moves the unread part to the front and reads more behind it. False when nothing more comes.
bool line_reader::fill() {
  if (at_end_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    data_offset_ += begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  std::size_t got = std::fread(buffer_.get() + end_, 1, capacity_ - end_, file_);
  if (got == 0) {
    if (std::ferror(file_)) failed_ = true;
    at_end_ = true;
    return false;
  }
  if (const void* mark = std::memchr(buffer_.get() + end_, end_of_file_mark, got)) {
    got = static_cast<std::size_t>(static_cast<const char*>(mark) - (buffer_.get() + end_));
    at_end_ = true;
  }
  end_ += got;
  return true;
}

bool line_reader::next_line(std::string_view& line, bool& cut) {
  // The rest of a line that was too long.
  while (skip_to_line_end_) {
    const char* from = data_ + begin_;
    if (const void* feed = std::memchr(from, '\n', end_ - begin_)) {
      begin_ = static_cast<std::size_t>(static_cast<const char*>(feed) - data_) + 1;
      skip_to_line_end_ = false;
    } else {
      begin_ = end_;
      if (!fill()) {
        skip_to_line_end_ = false;
        return false;
      }
    }
  }
  std::size_t searched = begin_;
  for (;;) {
    const char* from = data_ + searched;
    const void* feed = std::memchr(from, '\n', end_ - searched);
    std::size_t line_end;
    if (feed) {
      line_end = static_cast<std::size_t>(static_cast<const char*>(feed) - data_);
    } else if (end_ - begin_ > line_length_limit) {
      line_end = end_;
    } else {
      std::size_t kept = end_ - begin_;
      if (fill()) {
        searched = begin_ + kept;
        continue;
      }
      if (end_ == begin_) return false;
      line_end = end_;
    }
    const char* start = data_ + begin_;
    line_offset_ = data_offset_ + begin_;
    std::size_t length = line_end - begin_;
    cut = length > line_length_limit;
    if (cut) {
      length = line_length_limit;
      begin_ = line_end;
      if (feed)
        ++begin_;
      else
        skip_to_line_end_ = true;
    } else {
      begin_ = feed ? line_end + 1 : line_end;
    }
    while (!cut && length > 0 && start[length - 1] == '\r')
      --length;
    line = std::string_view(start, length);
    return true;
  }
}

std::string_view record_text(const char* after_numbers, const char* line_end) {
  std::size_t length =
      std::min(static_cast<std::size_t>(line_end - after_numbers), record_text_length);
  std::string_view text(after_numbers, length);
  std::size_t first = text.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

}  // namespace qx::catalogue_detail
