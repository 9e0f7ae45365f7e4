# The program's layers, bottom first, and the check that every link between its libraries runs
# downward: a library may link only libraries of the layers below its own, never one of its own
# layer or above. Since each library sees only its own headers and those of the libraries it
# links, the link graph is also the include graph: a header of a higher layer cannot be reached.

# Each entry is one layer: its libraries separated by spaces.
set(QX_LAYERS
  "qx_model qx_platform"
  "qx_catalogue qx_simulation qx_plot_data qx_schematic qx_console"
  "qx_rules qx_plots qx_cells"
  "qx_buck_rules qx_buckboost_rules qx_boost_rules qx_flyback_rules"
  "qx_review qx_buck_schematic qx_buckboost_schematic qx_boost_schematic qx_flyback_schematic"
  "qx_report"
  "qx_buck_report qx_buckboost_report qx_boost_report qx_flyback_report"
  "qx_alternatives"
  "qx_converters"
  "qx_dialogue qx_cli"
  "qx_buck_dialogue qx_buckboost_dialogue qx_boost_dialogue qx_flyback_dialogue"
  "qx_shell")

# The faults of a link graph against the layers, one text a fault, into out_var. EDGES holds
# "library>dependency" pairs; a dependency that is in no layer (a system library) is passed over,
# a library of the program (named qx_...) that is in no layer is a fault of its own.
function(qx_layer_faults out_var)
  cmake_parse_arguments(QX "" "" "LAYERS;EDGES" ${ARGN})
  set(rank 0)
  set(placed "")
  foreach(layer IN LISTS QX_LAYERS)
    string(REPLACE " " ";" libraries "${layer}")
    foreach(library IN LISTS libraries)
      set(rank_of_${library} ${rank})
      list(APPEND placed ${library})
    endforeach()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(faults "")
  foreach(edge IN LISTS QX_EDGES)
    string(REPLACE ">" ";" ends "${edge}")
    list(GET ends 0 library)
    list(GET ends 1 dependency)
    if(NOT library IN_LIST placed)
      list(APPEND faults "${library} is in no layer")
      continue()
    endif()
    if(NOT dependency IN_LIST placed)
      if(dependency MATCHES "^qx_")
        list(APPEND faults "${dependency} (linked by ${library}) is in no layer")
      endif()
      continue()
    endif()
    if(NOT rank_of_${dependency} LESS rank_of_${library})
      list(APPEND faults "${library} (layer ${rank_of_${library}}) links ${dependency} (layer ${rank_of_${dependency}}), which is not below it")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES faults)
  set(${out_var} "${faults}" PARENT_SCOPE)
endfunction()

# The "library>dependency" pairs of the libraries named, as the build declares them (PUBLIC,
# PRIVATE and INTERFACE links alike).
function(qx_link_edges out_var)
  set(edges "")
  foreach(library IN LISTS ARGN)
    get_target_property(type ${library} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${library} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${library} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      list(APPEND edges "${library}>${link}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES edges)
  set(${out_var} "${edges}" PARENT_SCOPE)
endfunction()

# The program's libraries in every folder below dir: the static and interface libraries named
# qx_... that the folders declare.
function(qx_program_libraries out_var dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(libraries "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(target MATCHES "^qx_" AND type MATCHES "^(STATIC|INTERFACE)_LIBRARY$")
      list(APPEND libraries ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    qx_program_libraries(below ${subdirectory})
    list(APPEND libraries ${below})
  endforeach()
  set(${out_var} "${libraries}" PARENT_SCOPE)
endfunction()

# Fails the configuration when a link of the program's libraries runs sideways or upward, and
# writes the layer picture as built (each library and what it links) to layers.txt in the build
# folder.
function(qx_check_layers dir)
  qx_program_libraries(libraries ${dir})
  qx_link_edges(edges ${libraries})
  # A library that links nothing is still placed.
  foreach(library IN LISTS libraries)
    list(APPEND edges "${library}>")
  endforeach()
  qx_layer_faults(faults LAYERS ${QX_LAYERS} EDGES ${edges})
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "A link between the program's libraries runs against the layers:\n  ${text}")
  endif()
  set(picture "The layers, bottom first; each library with the program's libraries it links.\n")
  set(rank 0)
  foreach(layer IN LISTS QX_LAYERS)
    string(APPEND picture "\nlayer ${rank}\n")
    string(REPLACE " " ";" members "${layer}")
    foreach(library IN LISTS members)
      set(linked "")
      foreach(edge IN LISTS edges)
        if(edge MATCHES "^${library}>(qx_.+)$")
          list(APPEND linked ${CMAKE_MATCH_1})
        endif()
      endforeach()
      list(JOIN linked " " linked_text)
      string(APPEND picture "  ${library}: ${linked_text}\n")
    endforeach()
    math(EXPR rank "${rank} + 1")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layers.txt "${picture}")
endfunction()
