# Helpers shared by every folder's CMakeLists.txt.
#
# kvw_add_library(<name> [CORE] [RECURSE] [LINKS ...] [EXCLUDE file ...] [EXTRA_SOURCES ...])
#   A library from every .cpp and .h in the folder (with RECURSE also its subfolders). CORE marks
#   a layer that must stay free of Qt Widgets; kvw_check_core_layers() enforces it.
# kvw_add_gtest(<name> [GUI] [SERIAL] [RECURSE] LINKS ...)
#   One GoogleTest executable from every .cpp in the folder (with RECURSE also its subfolders),
#   registered with CTest.

set_property(GLOBAL PROPERTY KVW_CORE_LIBRARIES "")

set(KVW_PCH_HEADERS <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QList>
                    <QtCore/QDateTime> <vector> <string> <cstdint> <memory>)

function(kvw_add_library name)
  cmake_parse_arguments(ARG "CORE;RECURSE" "" "LINKS;EXTRA_SOURCES;EXCLUDE" ${ARGN})
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  list(APPEND sources ${ARG_EXTRA_SOURCES})
  add_library(${name} STATIC ${sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  target_precompile_headers(${name} PRIVATE ${KVW_PCH_HEADERS})
  if(ARG_CORE)
    set_property(GLOBAL APPEND PROPERTY KVW_CORE_LIBRARIES ${name})
  endif()
endfunction()

# Fails the configuration when a core layer reaches Qt Widgets, directly or through another target.
function(_kvw_collect_links target out)
  set(seen ${${out}})
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT links)
    return()
  endif()
  foreach(link IN LISTS links)
    if(link IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${link})
    if(TARGET ${link})
      get_target_property(type ${link} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY" OR link MATCHES "^kvw_")
        _kvw_collect_links(${link} seen)
      endif()
    endif()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(kvw_check_core_layers)
  get_property(core GLOBAL PROPERTY KVW_CORE_LIBRARIES)
  foreach(lib IN LISTS core)
    set(all "")
    _kvw_collect_links(${lib} all)
    foreach(bad Qt6::Widgets Qt::Widgets Qt6::PrintSupport)
      if(bad IN_LIST all)
        message(FATAL_ERROR "${lib} is a core layer and must not link ${bad}")
      endif()
    endforeach()
  endforeach()
endfunction()

function(kvw_add_gtest name)
  cmake_parse_arguments(ARG "GUI;SERIAL;RECURSE" "" "LINKS" ${ARGN})
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE kvw_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE kvw_testmain_core)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} kvw_testsupport GTest::gtest GTest::gmock)
  target_precompile_headers(${name} PRIVATE ${KVW_PCH_HEADERS} <gtest/gtest.h>)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1"
    TIMEOUT 900)
  if(ARG_SERIAL)
    # Real-time exchanges over a pseudo-terminal: keep other test programs off the cores meanwhile.
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
