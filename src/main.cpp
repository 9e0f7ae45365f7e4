#include "shell/app.hpp"

int main(int argc, char** argv) { return qx::run_program(argc, argv); }
