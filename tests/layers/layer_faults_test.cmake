cmake_minimum_required(VERSION 3.25)
# The faults qx_layer_faults finds in small link graphs, each with the faults it must give.
include(${QX_LAYERS_FILE})

set(failures 0)
function(expect_faults case_name expected)
  qx_layer_faults(found LAYERS "qx_low_a qx_low_b" "qx_middle" "qx_top" EDGES ${ARGN})
  if(NOT "${found}" STREQUAL "${expected}")
    message(SEND_ERROR "${case_name}: expected [${expected}], found [${found}]")
  endif()
endfunction()

# Downward links, system libraries and a library that links nothing: no fault.
expect_faults("downward" ""
  "qx_middle>qx_low_a" "qx_top>qx_middle" "qx_top>qx_low_b" "qx_top>Threads::Threads"
  "qx_low_a>")
# A link upward, one across a layer and one to itself are each refused.
expect_faults("upward"
  "qx_low_a (layer 0) links qx_top (layer 2), which is not below it"
  "qx_middle>qx_low_a" "qx_low_a>qx_top")
expect_faults("sideways"
  "qx_low_a (layer 0) links qx_low_b (layer 0), which is not below it"
  "qx_low_a>qx_low_b")
# A library of the program that no layer holds, on either end of a link.
expect_faults("unplaced library" "qx_new is in no layer" "qx_new>qx_low_a")
expect_faults("unplaced dependency" "qx_new (linked by qx_top) is in no layer" "qx_top>qx_new")
# The program's own layers hold every library the build declares in the right order: the
# converters' rules sit below the review, the report below the converters' reports.
include(${QX_LAYERS_FILE})
qx_layer_faults(found LAYERS ${QX_LAYERS}
                EDGES "qx_review>qx_buck_rules" "qx_buck_report>qx_report" "qx_rules>qx_review")
if(NOT "${found}" STREQUAL "qx_rules (layer 2) links qx_review (layer 4), which is not below it")
  message(SEND_ERROR "the program's layers: found [${found}]")
endif()
