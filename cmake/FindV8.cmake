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

# Programs link and load a copy of libnode whose calls and pointers to its own functions are
# bound already (cmake/symbolic_functions_copy.py): with Debian's file the loader looked up
# some 28,000 PLT slots and 24,000 vtable slots and function pointers of libnode's own before
# main(). The copy stays bound at once with full RELRO, as Debian links it. Made again
# whenever the library or the script changes; without Python the programs load Debian's file.
set(_kite_v8_copier "${CMAKE_CURRENT_LIST_DIR}/symbolic_functions_copy.py")
set(V8_LINKED_LIBRARY "${V8_LIBRARY}")
find_package(Python3 COMPONENTS Interpreter QUIET)
if(V8_FOUND AND Python3_Interpreter_FOUND)
  # Named as the library names itself (libnode.so.108), which is what the loader looks for.
  get_filename_component(_kite_v8_real "${V8_LIBRARY}" REALPATH)
  get_filename_component(_kite_v8_name "${_kite_v8_real}" NAME)
  set(_kite_v8_copy "${PROJECT_BINARY_DIR}/lib/${_kite_v8_name}")
  if(NOT EXISTS "${_kite_v8_copy}" OR "${_kite_v8_real}" IS_NEWER_THAN "${_kite_v8_copy}"
     OR "${_kite_v8_copier}" IS_NEWER_THAN "${_kite_v8_copy}")
    file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/lib")
    execute_process(COMMAND "${Python3_EXECUTABLE}" "${_kite_v8_copier}" "${_kite_v8_real}" "${_kite_v8_copy}"
      RESULT_VARIABLE _kite_v8_copied)
    if(NOT _kite_v8_copied EQUAL 0)
      file(REMOVE "${_kite_v8_copy}")
    endif()
  endif()
  if(EXISTS "${_kite_v8_copy}")
    set(V8_LINKED_LIBRARY "${_kite_v8_copy}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_kite_v8_real}" "${_kite_v8_copier}")
endif()

if(V8_FOUND AND NOT TARGET V8::V8 AND NOT KITE_SANITIZE)
  add_library(V8::V8 SHARED IMPORTED)
  set_target_properties(V8::V8 PROPERTIES
    IMPORTED_LOCATION "${V8_LINKED_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${V8_INCLUDE_DIR}"
    # Debian's build of V8 10.2 uses neither pointer compression nor the sandbox.
    INTERFACE_COMPILE_DEFINITIONS "V8_DEPRECATION_WARNINGS=1"
    # The loader looks each symbol up in the program's libraries in the order they were
    # linked. libnode, the C++ and C libraries answer nearly all lookups, so they come
    # first, in their usual order; none of the libraries they now go ahead of defines a
    # name of theirs, so no binding changes.
    INTERFACE_LINK_OPTIONS "LINKER:--push-state,--no-as-needed;${V8_LINKED_LIBRARY};-l:libstdc++.so.6;-l:libm.so.6;-l:libgcc_s.so.1;-l:libc.so.6;LINKER:--pop-state")
elseif(V8_FOUND AND NOT TARGET V8::V8)
  # A sanitizer build links the engine's own libraries as shared ones. libnode is built
  # without RTTI and exports its copies of standard templates' vtables (shared_ptr's
  # control blocks among them) with no type information; whichever library comes first
  # in the program's list supplies such a vtable to every library. Naming libnode at the
  # very end of every link keeps our own copies first, so UBSan's type checks see types.
  add_library(V8::V8 INTERFACE IMPORTED)
  set_target_properties(V8::V8 PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${V8_INCLUDE_DIR}"
    INTERFACE_COMPILE_DEFINITIONS "V8_DEPRECATION_WARNINGS=1")
  get_filename_component(_kite_v8_dir "${V8_LINKED_LIBRARY}" DIRECTORY)
  string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -Wl,-rpath,${_kite_v8_dir} ${V8_LINKED_LIBRARY}")
endif()
