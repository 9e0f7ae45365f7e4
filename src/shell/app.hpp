#pragma once

namespace qx {

// The whole program: command line, terminal, start-up, main loop; returns the exit code.
int run_program(int argc, char** argv);

}  // namespace qx
