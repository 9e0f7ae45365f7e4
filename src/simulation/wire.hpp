#pragma once

// Results as bytes, for the way from a simulation's worker process back to the simulation:
// numbers bit for bit (a result read back is the result the worker computed), texts and lists
// with their lengths. A reader that runs out of bytes or meets a length it cannot hold answers
// zeros from then on and says so with `ok`.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qx::simulation {

class wire_writer {
 public:
  void number(double value) { raw(&value, sizeof value); }
  void count(std::uint64_t value) { raw(&value, sizeof value); }
  void flag(bool value) { count(value ? 1 : 0); }
  void text(const std::string& value) {
    count(value.size());
    bytes_.append(value);
  }
  void numbers(const std::vector<double>& values) {
    count(values.size());
    for (double v : values)
      number(v);
  }
  void named_numbers(const std::map<std::string, double>& values) {
    count(values.size());
    for (const auto& [name, value] : values) {
      text(name);
      number(value);
    }
  }
  const std::string& bytes() const { return bytes_; }

 private:
  void raw(const void* data, std::size_t size) {
    bytes_.append(static_cast<const char*>(data), size);
  }
  std::string bytes_;
};

class wire_reader {
 public:
  explicit wire_reader(std::string bytes) : bytes_(std::move(bytes)) {}
  double number() {
    double value = 0;
    raw(&value, sizeof value);
    return value;
  }
  std::uint64_t count() {
    std::uint64_t value = 0;
    raw(&value, sizeof value);
    return value;
  }
  bool flag() { return count() != 0; }
  std::string text() {
    std::uint64_t size = count();
    if (!ok_ || size > bytes_.size() - at_) return fail<std::string>();
    std::string value = bytes_.substr(at_, size);
    at_ += size;
    return value;
  }
  std::vector<double> numbers() {
    std::uint64_t size = count();
    if (!ok_ || size > (bytes_.size() - at_) / sizeof(double)) return fail<std::vector<double>>();
    std::vector<double> values(size);
    for (double& v : values)
      v = number();
    return values;
  }
  std::map<std::string, double> named_numbers() {
    std::uint64_t size = count();
    std::map<std::string, double> values;
    for (std::uint64_t i = 0; i < size && ok_; ++i) {
      std::string name = text();
      values[name] = number();
    }
    return values;
  }
  bool ok() const { return ok_; }
  bool at_end() const { return at_ == bytes_.size(); }

 private:
  void raw(void* data, std::size_t size) {
    if (!ok_ || size > bytes_.size() - at_) {
      ok_ = false;
      std::memset(data, 0, size);
      return;
    }
    std::memcpy(data, bytes_.data() + at_, size);
    at_ += size;
  }
  template <class T>
  T fail() {
    ok_ = false;
    return T{};
  }
  std::string bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace qx::simulation
