# Libraries the program opens when it first calls them (foundation/OnDemandLibrary.h), not at start.
#
# kvw_on_demand(<target> <define> <library file> [INCLUDES dirs...])
#   Gives <target> the library's headers, and <define> as the name the dynamic linker finds it by
#   (its soname, such as libcurl.so.4), without linking it.
function(kvw_on_demand target define library)
  cmake_parse_arguments(ARG "" "" "INCLUDES" ${ARGN})
  get_filename_component(real ${library} REALPATH)
  get_filename_component(file ${real} NAME)
  if(NOT file MATCHES "^(.+\\.so\\.[0-9]+)")
    message(FATAL_ERROR "${library}: no versioned shared library to open on demand")
  endif()
  target_compile_definitions(${target} PRIVATE ${define}="${CMAKE_MATCH_1}")
  if(ARG_INCLUDES)
    target_include_directories(${target} PUBLIC ${ARG_INCLUDES})
  endif()
  target_link_libraries(${target} PUBLIC ${CMAKE_DL_LIBS})
endfunction()
