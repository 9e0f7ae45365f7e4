#include "platform/pdf_append.hpp"

#include <dlfcn.h>
#include <qpdf/qpdf-c.h>

namespace qx {
namespace {

// The few functions of qpdf's C interface that appending pages takes, found in the library.
struct qpdf_functions {
  decltype(&::qpdf_init) init = nullptr;
  decltype(&::qpdf_cleanup) cleanup = nullptr;
  decltype(&::qpdf_set_suppress_warnings) set_suppress_warnings = nullptr;
  decltype(&::qpdf_read) read = nullptr;
  decltype(&::qpdf_read_memory) read_memory = nullptr;
  decltype(&::qpdf_get_num_pages) get_num_pages = nullptr;
  decltype(&::qpdf_get_page_n) get_page_n = nullptr;
  decltype(&::qpdf_add_page) add_page = nullptr;
  decltype(&::qpdf_init_write_memory) init_write_memory = nullptr;
  decltype(&::qpdf_write) write = nullptr;
  decltype(&::qpdf_get_buffer_length) get_buffer_length = nullptr;
  decltype(&::qpdf_get_buffer) get_buffer = nullptr;
  decltype(&::qpdf_has_error) has_error = nullptr;
  decltype(&::qpdf_get_error) get_error = nullptr;
  // Found where the library has it: stops it writing its errors on standard error itself.
  decltype(&::qpdf_silence_errors) silence_errors = nullptr;
  bool loaded = false;
};

template <typename F>
bool find(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(::dlsym(library, name));
  return function != nullptr;
}

// Loaded once and kept for the run.
const qpdf_functions& qpdf() {
  static const qpdf_functions functions = [] {
    qpdf_functions f;
    void* library = ::dlopen(QX_QPDF_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return f;
    f.loaded = find(library, "qpdf_init", f.init) && find(library, "qpdf_cleanup", f.cleanup) &&
               find(library, "qpdf_set_suppress_warnings", f.set_suppress_warnings) &&
               find(library, "qpdf_read", f.read) &&
               find(library, "qpdf_read_memory", f.read_memory) &&
               find(library, "qpdf_get_num_pages", f.get_num_pages) &&
               find(library, "qpdf_get_page_n", f.get_page_n) &&
               find(library, "qpdf_add_page", f.add_page) &&
               find(library, "qpdf_init_write_memory", f.init_write_memory) &&
               find(library, "qpdf_write", f.write) &&
               find(library, "qpdf_get_buffer_length", f.get_buffer_length) &&
               find(library, "qpdf_get_buffer", f.get_buffer) &&
               find(library, "qpdf_has_error", f.has_error) &&
               find(library, "qpdf_get_error", f.get_error);
    find(library, "qpdf_silence_errors", f.silence_errors);
    return f;
  }();
  return functions;
}

// One document, released with the object.
class qpdf_document {
 public:
  explicit qpdf_document(const qpdf_functions& f) : f_(f), data_(f.init()) {
    f_.set_suppress_warnings(data_, QPDF_TRUE);
    if (f_.silence_errors != nullptr) f_.silence_errors(data_);
  }
  // An error left unasked for is written on standard error by the library as it cleans up, in
  // its own words: the caller has said what went wrong already, so it is taken first.
  ~qpdf_document() {
    while (f_.has_error(data_) != QPDF_FALSE)
      f_.get_error(data_);
    f_.cleanup(&data_);
  }
  qpdf_document(const qpdf_document&) = delete;
  qpdf_document& operator=(const qpdf_document&) = delete;
  qpdf_data data() const { return data_; }

 private:
  const qpdf_functions& f_;
  qpdf_data data_;
};

bool failed(QPDF_ERROR_CODE code) {
  return (code & QPDF_ERRORS) != 0;
}

}  // namespace

bool readable_pdf(const std::string& path) {
  const qpdf_functions& f = qpdf();
  if (!f.loaded) return false;
  qpdf_document document(f);
  return !failed(f.read(document.data(), path.c_str(), "")) &&
         f.get_num_pages(document.data()) >= 0;
}

std::optional<std::string> pdf_with_pages_appended(const std::string& path,
                                                   const std::string& added) {
  const qpdf_functions& f = qpdf();
  if (!f.loaded) return std::nullopt;
  qpdf_document old_pages(f);
  qpdf_document new_pages(f);
  if (failed(f.read(old_pages.data(), path.c_str(), "")) ||
      failed(f.read_memory(new_pages.data(), "printouts", added.data(), added.size(), "")))
    return std::nullopt;
  const int count = f.get_num_pages(new_pages.data());
  if (count < 0 || f.get_num_pages(old_pages.data()) < 0) return std::nullopt;
  for (int i = 0; i < count; ++i) {
    qpdf_oh page = f.get_page_n(new_pages.data(), static_cast<size_t>(i));
    if (failed(f.add_page(old_pages.data(), new_pages.data(), page, QPDF_FALSE)))
      return std::nullopt;
  }
  if (failed(f.init_write_memory(old_pages.data())) || failed(f.write(old_pages.data())))
    return std::nullopt;
  const unsigned char* bytes = f.get_buffer(old_pages.data());
  if (bytes == nullptr) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(bytes), f.get_buffer_length(old_pages.data()));
}

}  // namespace qx
