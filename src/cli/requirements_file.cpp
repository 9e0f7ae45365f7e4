#include "cli/requirements_file.hpp"

#include <nlohmann/json.hpp>

#include <cctype>
#include <unordered_set>

#include "model/text_encoding.hpp"
#include "platform/input_file.hpp"

namespace qx::cli {
namespace {

using json = nlohmann::json;

std::string lower_case(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string in_quotes(std::string_view text) {
  return "'" + echoed_text(text) + "'";
}

// Takes the file's events as the parser meets them; stops at the first thing it cannot take,
// with the reason in `problem`.
class requirements_reader : public nlohmann::json_sax<json> {
 public:
  explicit requirements_reader(std::string path) : path_(std::move(path)) {}

  std::vector<file_requirement> requirements;
  std::string problem;

  bool null() override { return refuse("null"); }
  bool boolean(bool value) override { return refuse(value ? "true" : "false"); }
  bool number_integer(number_integer_t value) override {
    return number(static_cast<double>(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    return number(static_cast<double>(value));
  }
  bool number_float(number_float_t value, const string_t& text) override {
    // The JSON number's range is that of its text given with --set.
    const engineering_number n = read_engineering_text(text);
    if (n.reading == number_reading::out_of_range) return out_of_range(text);
    if (n.reading != number_reading::number) return refuse("a number the program cannot read");
    return number(value);
  }
  bool string(string_t& text) override {
    if (depth_ == 0) return not_an_object();
    file_item item;
    item.is_text = true;
    item.value = given_text(text);
    return add(std::move(item));
  }
  bool binary(binary_t&) override { return refuse("binary data"); }
  bool start_object(std::size_t) override {
    if (depth_ == 0) {
      depth_ = 1;
      return true;
    }
    return refuse("an object");
  }
  bool key(string_t& name) override {
    if (!names_.insert(lower_case(name)).second) {
      problem = in_quotes(name) + " is given twice in " + path_;
      return false;
    }
    file_requirement r;
    r.name = name;
    requirements.push_back(std::move(r));
    return true;
  }
  bool end_object() override {
    depth_ = 0;
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ == 0) return not_an_object();
    if (depth_ == 2) return refuse("a list");
    depth_ = 2;
    requirements.back().is_list = true;
    return true;
  }
  bool end_array() override {
    depth_ = 1;
    return true;
  }
  bool parse_error(std::size_t, const std::string& token,
                   const nlohmann::detail::exception& error) override {
    if (error.id == 406) return out_of_range(token);
    std::string why = error.what();
    // The library's own tag before its message says nothing to the engineer.
    if (std::size_t tag = why.find("] "); why.starts_with("[json.") && tag != std::string::npos)
      why = why.substr(tag + 2);
    problem = "the requirements file " + path_ + " is not JSON: " + echoed_text(why, 200);
    return false;
  }

 private:
  bool number(double value) {
    if (depth_ == 0) return not_an_object();
    file_item item;
    item.value = given_number(value);
    return add(std::move(item));
  }
  bool add(file_item item) {
    requirements.back().items.push_back(std::move(item));
    return true;
  }
  bool refuse(std::string_view what) {
    if (depth_ == 0) return not_an_object();
    const std::string name = in_quotes(requirements.back().name) + " in " + path_;
    if (depth_ == 1)
      problem = name + " must be a number or a text, not " + std::string(what);
    else
      problem =
          name + " must be a list of numbers and texts, not one that holds " + std::string(what);
    return false;
  }
  bool out_of_range(std::string_view text) {
    if (depth_ == 0) return not_an_object();
    problem = in_quotes(requirements.back().name) + " in " + path_ +
              " is out of range: " + in_quotes(text) +
              " (the exponent of a number is below 64 in magnitude)";
    return false;
  }
  bool not_an_object() {
    problem = "the requirements file " + path_ + " must hold one JSON object of names and values";
    return false;
  }

  std::string path_;
  int depth_ = 0;  // 0 outside the object, 1 in it, 2 in a list of a name
  std::unordered_set<std::string> names_;
};

}  // namespace

std::vector<file_requirement> read_requirements_file(const std::string& path) {
  input_file in = read_input_file(path, requirements_file_limit);
  switch (in.status) {
    case input_status::read:
      break;
    case input_status::too_large:
      throw usage_error("the requirements file " + path + " is larger than " +
                        std::to_string(requirements_file_limit / (1024 * 1024)) +
                        " MiB: a file of requirements is far smaller");
    case input_status::not_found:
    case input_status::failed:
      throw usage_error("cannot read the requirements file " + path);
  }
  return read_requirements_text(path, in.bytes);
}

std::vector<file_requirement> read_requirements_text(const std::string& path,
                                                     std::string_view bytes) {
  // The parser takes a zero byte for the end of the text and would pass over what follows it.
  if (std::size_t zero = bytes.find('\0'); zero != std::string::npos)
    throw usage_error("the requirements file " + path +
                      " is not JSON: it holds a zero byte (at "
                      "byte " +
                      std::to_string(zero + 1) + ")");
  requirements_reader reader(path);
  if (!json::sax_parse(bytes, &reader)) throw usage_error(reader.problem);
  return std::move(reader.requirements);
}

}  // namespace qx::cli
