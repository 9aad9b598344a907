# Finds V8 as shipped by Debian's libnode-dev: either unpacked by scripts/setup.sh
# into .deps/libnode, or installed in the system. Defines the imported target V8::V8.
set(_kite_v8_hints
  "${PROJECT_SOURCE_DIR}/.deps/libnode/usr"
  "/usr")
find_path(V8_INCLUDE_DIR NAMES v8.h
  PATHS ${_kite_v8_hints} PATH_SUFFIXES include/node NO_DEFAULT_PATH)
find_library(V8_LIBRARY NAMES node libnode.so.108
  PATHS ${_kite_v8_hints} PATH_SUFFIXES lib/x86_64-linux-gnu lib NO_DEFAULT_PATH)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(V8 REQUIRED_VARS V8_INCLUDE_DIR V8_LIBRARY)
if(V8_FOUND AND NOT TARGET V8::V8)
  add_library(V8::V8 SHARED IMPORTED)
  set_target_properties(V8::V8 PROPERTIES
    IMPORTED_LOCATION "${V8_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${V8_INCLUDE_DIR}"
    # Debian's build of V8 10.2 uses neither pointer compression nor the sandbox.
    INTERFACE_COMPILE_DEFINITIONS "V8_DEPRECATION_WARNINGS=1")
endif()
