#pragma once

#include <memory>

#include "catalogue/catalogue.hpp"
#include "dialogue/design.hpp"

namespace qx {

// What the run carries from design to design: the design the dialogue last took up (created and
// through its inputs, or recalled), kept after the run for the reports it asked for.
struct designer_session {
  // The folder the catalogues were found in at start-up; every design of the run selects its
  // parts there (declared first, so that it outlives the last design).
  catalogue_files catalogues;
  std::unique_ptr<design> last_design;
};

// Start-up screens and the loop over designs until "Do another circuit?" is answered no.
void run_designer(designer_session& session);

}  // namespace qx
