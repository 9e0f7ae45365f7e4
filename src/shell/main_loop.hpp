#pragma once

namespace qx {

// Start-up screens and the loop over designs until "Do another circuit?" is answered no.
void run_designer();

}  // namespace qx
