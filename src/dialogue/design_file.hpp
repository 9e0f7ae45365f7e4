#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dialogue/design.hpp"

namespace qx {

// Makes the design a keyword line names ("BUCK", "BOOST", "FLYBACK", "BUCKBOOST"), with the
// flyback's number of outputs; null for anything it does not know.
using design_factory =
    std::function<std::unique_ptr<design>(std::string_view keyword, long outputs)>;

// Asks for a file name and recalls the design in it; null when there is none to recall (the
// user has been told why). A malformed number in the file throws design_file_error.
std::unique_ptr<design> recall_design(const design_factory& factory);
// The recall itself, from a file already named.
std::unique_ptr<design> load_design_file(const std::string& path, const design_factory& factory);

// Asks for a file name and saves the design; true when the main loop may go on (saved, or no
// name given), false when the user declined to overwrite or the file could not be written.
bool save_current_design(const design& current);

}  // namespace qx
