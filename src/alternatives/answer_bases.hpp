#pragma once

// The design made again with the answers the engineer did not give it: the other rectifier of
// each output, and after a thermal check the other package and the heat sink the junction
// needs. Each is designed by the converter's rules from the design's requirements, its parts
// chosen by the readers, as the dialogue would have made it with those answers.

#include <vector>

#include "alternatives/part_search.hpp"
#include "catalogue/catalogue.hpp"

namespace qx::alternatives {

std::vector<base_design<buck::design>> answer_bases(const buck::design& d,
                                                    const catalogue_files& files);
std::vector<base_design<buckboost::design>> answer_bases(const buckboost::design& d,
                                                         const catalogue_files& files);
std::vector<base_design<boost::design>> answer_bases(const boost::design& d,
                                                     const catalogue_files& files);
std::vector<base_design<flyback::design>> answer_bases(const flyback::design& d,
                                                       const catalogue_files& files);

// A heat sink's sink-to-ambient resistance as a maker rates one: the required figure cut to two
// significant digits, never above it, so that the junction stays within its limit.
double heat_sink_rating(double required);

}  // namespace qx::alternatives
