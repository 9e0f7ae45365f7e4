#pragma once

namespace qx {

// Makes sure that standard input, output and error each hold a descriptor of their own for the
// whole run. One the program was started without (closed by the shell: `>&-`) gets /dev/null
// opened for reading only: writes to it fail as writes to a closed output do, and no file the
// program opens later can take its place and receive what was meant for the output.
void hold_standard_streams();

}  // namespace qx
