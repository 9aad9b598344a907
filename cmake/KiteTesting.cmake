# Tests see only the fonts committed under tests/fixtures/fonts, through a fontconfig
# set-up of their own; KITE_TEST_FONT_DIR names that folder (with a trailing slash).
set(KITE_TEST_FONT_DIR "${PROJECT_SOURCE_DIR}/tests/fixtures/fonts")
set(KITE_TEST_FONT_CACHE "${PROJECT_BINARY_DIR}/tests/fontconfig-cache")
set(KITE_TEST_FONTCONFIG_FILE "${PROJECT_BINARY_DIR}/tests/fonts.conf")
configure_file("${KITE_TEST_FONT_DIR}/fonts.conf.in" "${KITE_TEST_FONTCONFIG_FILE}" @ONLY)

# kite_add_test(<name> SOURCES <files...> LIBS <targets...> [SANITIZE] [THREADS] [LABELS <labels...>])
#   SANITIZE: the suite parses outside input or shares memory with script, so it also
#             runs in the AddressSanitizer/UBSan build.
#   THREADS:  the suite exercises threads, so it also runs in the ThreadSanitizer build.
function(kite_add_test name)
  cmake_parse_arguments(T "SANITIZE;THREADS" "" "SOURCES;LIBS;LABELS" ${ARGN})
  set(labels ${T_LABELS})
  if(T_SANITIZE)
    list(APPEND labels asan)
  endif()
  if(T_THREADS)
    list(APPEND labels tsan)
  endif()
  if(KITE_SANITIZE STREQUAL "address" AND NOT T_SANITIZE)
    return()
  endif()
  if(KITE_SANITIZE STREQUAL "thread" AND NOT T_THREADS)
    return()
  endif()
  # While several people add suites at once, a suite whose sources are not all written
  # yet is skipped with a warning instead of breaking everyone's configuration; CI
  # treats it as the error it is.
  foreach(source IN LISTS T_SOURCES)
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
    endif()
    if(NOT EXISTS "${source}")
      if(DEFINED ENV{CI})
        message(FATAL_ERROR "test ${name}: missing source ${source}")
      endif()
      message(WARNING "test ${name} skipped: missing source ${source}")
      return()
    endif()
  endforeach()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
  target_compile_definitions(${name} PRIVATE KITE_TEST_FONT_DIR="${KITE_TEST_FONT_DIR}/")
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  set_tests_properties(${name} PROPERTIES
    LABELS "${labels}"
    ENVIRONMENT "KITE_SOURCE_DIR=${PROJECT_SOURCE_DIR};KITE_BINARY_DIR=${PROJECT_BINARY_DIR};FONTCONFIG_FILE=${KITE_TEST_FONTCONFIG_FILE}")
  set_property(GLOBAL APPEND PROPERTY KITE_TEST_TARGETS ${name})
endfunction()

# kite_add_benchmark(<name> SOURCES <files...> LIBS <targets...>): Google Benchmark binaries,
# built with the project but never run by ctest; see README for how to run them.
function(kite_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(KITE_SANITIZE)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bench")
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt.
function(kite_add_subfolders)
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  list(SORT children)
  foreach(child IN LISTS children)
    get_filename_component(dir "${child}" DIRECTORY)
    add_subdirectory("${dir}")
  endforeach()
endfunction()

# The engine's libraries are static, so the player and the benchmarks are built as they
# ship. A sanitizer build makes them shared instead: each of its test programs would
# otherwise carry its own instrumented copy of nearly the whole engine (several hundred
# megabytes apiece), and the build would need tens of gigabytes of disk.
if(KITE_SANITIZE)
  set(KITE_LIBRARY_KIND SHARED)
else()
  set(KITE_LIBRARY_KIND STATIC)
endif()

# kite_add_library(<name> [SOURCES_DIR <dir>] [EXCLUDE <regex>] LIBS <targets...>)
# A static library of every .cpp/.c below the current folder (or SOURCES_DIR), found
# again whenever a file is added, so adding a source file needs no CMake edit.
function(kite_add_library name)
  cmake_parse_arguments(L "" "SOURCES_DIR;EXCLUDE" "LIBS" ${ARGN})
  if(NOT L_SOURCES_DIR)
    set(L_SOURCES_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${L_SOURCES_DIR}/*.cpp" "${L_SOURCES_DIR}/*.c")
  if(L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${L_EXCLUDE}")
  endif()
  if(NOT sources)
    # A folder whose sources have not been written yet still gives its dependents a target.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_LIBS})
    return()
  endif()
  add_library(${name} ${KITE_LIBRARY_KIND} ${sources})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()

# kite_add_module(<name> LIBS <targets...>): a shared object of every .cpp below the current
# folder that the runtime loads when its feature is first used (host/app/SharedModule.h)
# instead of linking it, so the libraries it needs are not mapped at start-up. It exports
# only its entry points, takes nothing from the engine's own libraries (what it needs of
# the runtime reaches it through its entry point) and lands next to the player.
set(KITE_MODULE_OUTPUT_DIR "${PROJECT_BINARY_DIR}/bin")
function(kite_add_module name)
  cmake_parse_arguments(M "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} MODULE ${sources})
  target_link_libraries(${name} PRIVATE ${M_LIBS})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${KITE_MODULE_OUTPUT_DIR}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(NOT KITE_SANITIZE)
    # The sanitizers' run-time lives in the program, so only a plain build can insist.
    target_link_options(${name} PRIVATE -Wl,-z,defs)
  endif()
endfunction()
