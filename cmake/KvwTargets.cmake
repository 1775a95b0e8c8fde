# Helpers shared by every folder's CMakeLists.txt.
#
# kvw_add_library(<name> [CORE] [RECURSE] [LINKS ...] [EXCLUDE file ...] [EXTRA_SOURCES ...]
#                 [APART file ...])
#   A library from every .cpp and .h in the folder (with RECURSE also its subfolders). CORE marks
#   a layer that must stay free of Qt Widgets; kvw_check_core_layers() enforces it.
# kvw_add_gtest(<name> [GUI] [SERIAL] [RECURSE] [NO_UNITY] [SHARDS n] LINKS ... [APART file ...])
#   One GoogleTest executable from every .cpp in the folder (with RECURSE also its subfolders),
#   registered with CTest. SHARDS splits its tests over n entries (<name>_1of<n> ...), which ctest
#   runs side by side: a long program then keeps several cores busy, and no entry comes near its
#   time-out on a crowded machine.
# kvw_add_gtest_entry(<program> <entry> FILTER <gtest filter> [SERIAL])
#   Another CTest entry of a test program made by kvw_add_gtest: it runs the tests the filter
#   names, and the program's own entry leaves them out. Independent tests that mostly wait on a
#   line run side by side this way, without a second build of the same sources. A test that may
#   skip (it needs root, or no printer) gets such an entry, so ctest shows it skipped on its own.
# kvw_add_gtest_locale(<program> <entry> LOCALE <locale> [TZ <zone>] [FILTER <gtest filter>] [SHARDS n])
#   The program's tests, or those the filter names, once more with LANG and LC_ALL naming another
#   locale, so that the C library's numeric settings and Qt's default locale both follow it.
# kvw_test_cost(<entry> <seconds>)
#   About how long each of the entry's shards takes. ctest starts the longest entries first by the
#   times of earlier runs; a fresh build folder has none, and without this would start a long
#   entry last and wait for it alone at the end of the run.
#
# With KVW_UNITY the sources of a target are compiled in batches of KVW_UNITY_BATCH files, one
# compiler run each: the Qt, GoogleTest and sanitizer work shared by the files of a batch is done
# once. APART names files (relative to the folder) that stay out of the batches, because they
# define a name another file of the same target also defines in its own file scope. NO_UNITY
# compiles every file of a test program on its own, with the few shared headers precompiled.

set_property(GLOBAL PROPERTY KVW_CORE_LIBRARIES "")

# What a test program returns when it skipped a test and none failed (see tests/support): ctest then
# lists the entry as skipped rather than passed. Tests that may skip get an entry of their own
# (kvw_add_gtest_entry), so that the tests that did run are still shown as passed.
set(KVW_TEST_SKIP_CODE 77)

# The sanitizers' settings of every test run. A freed block is kept from reuse until 64 MB more have
# been freed (256 MB by default): a GUI test process then needs half the memory and a tenth less
# time, so that several run side by side on a small machine, and a use after free is still caught
# while the block is that recent. Memory freed stays with the process rather than going back to the
# system every few seconds: handing it back and faulting it in again cost a sweep of exchanges a
# tenth of its processor time, most of it in the kernel.
set(KVW_SANITIZER_ENVIRONMENT "ASAN_OPTIONS=quarantine_size_mb=64:allocator_release_to_os_interval_ms=-1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp" "UBSAN_OPTIONS=print_stacktrace=1")

set(KVW_PCH_HEADERS <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QList>
                    <QtCore/QDateTime> <vector> <string> <cstdint> <memory>)
# Test programs: what nearly every test file includes. Widget tests also parse most of Qt Widgets
# and Qt Test in every file, once here instead.
set(KVW_TEST_PCH_HEADERS ${KVW_PCH_HEADERS} <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo>
                         <QtCore/QTemporaryDir> <gtest/gtest.h> <gmock/gmock.h>)
set(KVW_GUI_TEST_PCH_HEADERS ${KVW_TEST_PCH_HEADERS} <QtWidgets/QApplication> <QtWidgets/QWidget>
                             <QtWidgets/QDialog> <QtWidgets/QPushButton> <QtWidgets/QLabel>
                             <QtWidgets/QLineEdit> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>
                             <QtGui/QAction> <QtWidgets/QMenu> <QtGui/QImage> <QtCore/QTimer>)

# Targets of one kind share the precompiled header of the first of them: built once instead of once
# per target. Their flags agree (the test programs' own -O0 included), and the Qt module definitions
# in which they differ are read by none of the headers, except Qt Test's (see kvw_add_gtest).
function(_kvw_precompile target kind)
  if(NOT KVW_PCH)
    return()
  endif()
  get_property(donor GLOBAL PROPERTY KVW_PCH_OF_${kind})
  if(donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
    set_property(GLOBAL PROPERTY KVW_PCH_OF_${kind} ${target})
  endif()
endfunction()

# Leaves files of the current folder out of the target's unity batches.
function(_kvw_keep_apart)
  foreach(file IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      message(FATAL_ERROR "APART names ${file}, which is not in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${file}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

function(kvw_add_library name)
  cmake_parse_arguments(ARG "CORE;RECURSE" "" "LINKS;EXTRA_SOURCES;EXCLUDE;APART" ${ARGN})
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
  _kvw_precompile(${name} library ${KVW_PCH_HEADERS})
  _kvw_keep_apart(${ARG_APART})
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

# A test or benchmark program's own sources only drive the libraries under test. In the sanitized
# build they are compiled without optimisation and without the undefined-behaviour checks, which
# GoogleTest's and Qt Test's macros make the larger half of their compile time; the libraries keep
# every check, and AddressSanitizer still watches the drivers' memory.
function(kvw_test_driver_options target)
  if(KVW_TEST_DRIVERS_O0)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(KVW_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined,float-cast-overflow)
  endif()
endfunction()

function(kvw_add_gtest name)
  cmake_parse_arguments(ARG "GUI;SERIAL;RECURSE;NO_UNITY" "SHARDS" "LINKS;APART" ${ARGN})
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    message(FATAL_ERROR "${name}: ${CMAKE_CURRENT_SOURCE_DIR} holds no test source")
  endif()
  add_executable(${name} ${sources})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE kvw_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE kvw_testmain_core)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} kvw_testsupport GTest::gtest GTest::gmock)
  # Qt Test's headers read the definitions of the other Qt modules a program links (Network here):
  # programs that link one more share a header of their own.
  set(modules "")
  foreach(link IN LISTS ARG_LINKS)
    if(link MATCHES "^Qt6::(.+)$" AND NOT link STREQUAL "Qt6::Test")
      string(APPEND modules "_${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(ARG_NO_UNITY)
    _kvw_precompile(${name} test_apart ${KVW_PCH_HEADERS} <gtest/gtest.h>)
  elseif(ARG_GUI AND Qt6::Test IN_LIST ARG_LINKS)
    _kvw_precompile(${name} qttest${modules} ${KVW_GUI_TEST_PCH_HEADERS} <QtTest/QTest> <QtTest/QSignalSpy>)
  elseif(ARG_GUI)
    _kvw_precompile(${name} widgettest${modules} ${KVW_GUI_TEST_PCH_HEADERS})
  else()
    _kvw_precompile(${name} test${modules} ${KVW_TEST_PCH_HEADERS})
  endif()
  _kvw_keep_apart(${ARG_APART})
  kvw_test_driver_options(${name})
  if(ARG_NO_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  else()
    set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE ${KVW_TEST_UNITY_BATCH})
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;${KVW_SANITIZER_ENVIRONMENT}")
  set_property(GLOBAL PROPERTY KVW_GTEST_ENVIRONMENT_${name} "${environment}")
  _kvw_add_shards(${name} ${name} "${ARG_SHARDS}" "${environment}" ${name})
  get_property(entries GLOBAL PROPERTY KVW_GTEST_SHARDS_${name})
  if(ARG_SERIAL)
    # Real-time exchanges over a pseudo-terminal: keep other test programs off the cores meanwhile.
    set_tests_properties(${entries} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# Registers `entry` as `shards` entries that each run their share of the tests (GoogleTest's own
# sharding), or as one entry when `shards` is empty or 1. A locale suffix (_de_DE) stays last, so
# that a pattern that picks entries by it still does. Remembers the entries made in
# KVW_GTEST_SHARDS_<entry>.
function(_kvw_add_shards program entry shards environment)
  if(NOT shards OR shards EQUAL 1)
    add_test(NAME ${entry} COMMAND ${ARGN})
    set(made ${entry})
  else()
    set(stem ${entry})
    set(suffix "")
    if(entry MATCHES "^(.+)(_[a-z][a-z]_[A-Z][A-Z])$")
      set(stem ${CMAKE_MATCH_1})
      set(suffix ${CMAKE_MATCH_2})
    endif()
    set(made "")
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      math(EXPR shown "${index} + 1")
      set(name ${stem}_${shown}of${shards}${suffix})
      add_test(NAME ${name} COMMAND ${ARGN})
      set_tests_properties(${name} PROPERTIES ENVIRONMENT
                           "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
      list(APPEND made ${name})
    endforeach()
  endif()
  if(NOT shards OR shards EQUAL 1)
    set_tests_properties(${made} PROPERTIES ENVIRONMENT "${environment}")
  endif()
  set_tests_properties(${made} PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE ${KVW_TEST_SKIP_CODE})
  set_property(GLOBAL PROPERTY KVW_GTEST_SHARDS_${entry} ${made})
endfunction()

function(kvw_test_cost entry seconds)
  get_property(made GLOBAL PROPERTY KVW_GTEST_SHARDS_${entry})
  if(NOT made)
    message(FATAL_ERROR "kvw_test_cost(${entry}): no such entry")
  endif()
  set_tests_properties(${made} PROPERTIES COST ${seconds})
endfunction()

# Sets the environment of every entry `entry` was registered as, keeping each shard's place.
function(_kvw_set_shard_environment entry environment)
  get_property(made GLOBAL PROPERTY KVW_GTEST_SHARDS_${entry})
  list(LENGTH made shards)
  if(shards EQUAL 1)
    set_tests_properties(${made} PROPERTIES ENVIRONMENT "${environment}")
    return()
  endif()
  set(index 0)
  foreach(name IN LISTS made)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
                         "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

# Another entry of a test program: the program's own environment (as it was before any entry
# narrowed its filter) with `extra` added, its skip code, and the command given.
function(_kvw_add_program_entry program entry extra shards)
  get_property(environment GLOBAL PROPERTY KVW_GTEST_ENVIRONMENT_${program})
  list(APPEND environment ${extra})
  _kvw_add_shards(${program} ${entry} "${shards}" "${environment}" ${ARGN})
endfunction()

# EVERY_EXCHANGE: a fault at every exchange of a route over a simulated line. The line's time-outs run
# on a virtual clock, so such an entry is bound by the processor, not by waiting (a long route shares
# its positions among several processes), and it checks loggers' states and exit statuses, which no
# locale or zone moves: the first pass only, beside the rest (label every_exchange, scripts/test), the
# longest started first; a crowded small machine may take several times their 300-1800 s.
# PROCESSORS: the processes of the test program such an entry runs at once, so that ctest counts
# them against its jobs.
function(kvw_add_gtest_entry program entry)
  cmake_parse_arguments(ARG "SERIAL;EVERY_EXCHANGE" "FILTER;SHARDS;PROCESSORS" "" ${ARGN})
  if(NOT ARG_FILTER)
    message(FATAL_ERROR "kvw_add_gtest_entry(${entry}) needs a FILTER")
  endif()
  _kvw_add_program_entry(${program} ${entry} "" "${ARG_SHARDS}" ${program} --gtest_filter=${ARG_FILTER})
  if(ARG_SERIAL)
    get_property(made GLOBAL PROPERTY KVW_GTEST_SHARDS_${entry})
    set_tests_properties(${made} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(ARG_EVERY_EXCHANGE)
    get_property(made GLOBAL PROPERTY KVW_GTEST_SHARDS_${entry})
    set_tests_properties(${made} PROPERTIES TIMEOUT 3000 LABELS "first_pass_only;every_exchange" COST 1000)
  endif()
  if(ARG_PROCESSORS)
    get_property(made GLOBAL PROPERTY KVW_GTEST_SHARDS_${entry})
    set_tests_properties(${made} PROPERTIES PROCESSORS ${ARG_PROCESSORS})
  endif()
  set_property(GLOBAL APPEND PROPERTY KVW_GTEST_SPLIT_${program} ${ARG_FILTER})
  get_property(taken GLOBAL PROPERTY KVW_GTEST_SPLIT_${program})
  list(JOIN taken ":" taken)
  get_property(environment GLOBAL PROPERTY KVW_GTEST_ENVIRONMENT_${program})
  _kvw_set_shard_environment(${program} "${environment};GTEST_FILTER=-${taken}")
endfunction()

function(kvw_add_gtest_locale program entry)
  cmake_parse_arguments(ARG "" "LOCALE;TZ;FILTER;SHARDS" "" ${ARGN})
  if(NOT ARG_LOCALE)
    message(FATAL_ERROR "kvw_add_gtest_locale(${entry}) needs a LOCALE")
  endif()
  # Its own artefacts folder: it runs beside the first run, which writes and reads back the same names.
  set(extra LANG=${ARG_LOCALE} LC_ALL=${ARG_LOCALE} KVW_ARTEFACTS=${CMAKE_BINARY_DIR}/artefacts/${entry})
  if(ARG_TZ)
    list(APPEND extra TZ=${ARG_TZ})
  endif()
  set(command ${program})
  if(ARG_FILTER)
    list(APPEND command --gtest_filter=${ARG_FILTER})
  endif()
  _kvw_add_program_entry(${program} ${entry} "${extra}" "${ARG_SHARDS}" ${command})
endfunction()
