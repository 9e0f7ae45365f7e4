// Where the page library is built, for a test program, which does not stand where the install
// puts the program beside the library.
extern "C" const char* qx_page_library_as_built() {
  return QX_PAGES_BUILT;
}
