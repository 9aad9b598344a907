# kite_lazy_bound_copy(<file name> <library> <result variable>)
# Writes build/lib/<file name>, a copy of <library> whose function calls are bound on their
# first call and whose pointers to its own functions are bound already
# (cmake/lazy_bound_copy.py), and sets <result variable> to it; to <library> itself when
# Python is missing or the copy fails. <file name> is the name the loader looks for (the
# library's soname). Made again whenever the library or the script changes.
set(_kite_lazy_bound_copier "${CMAKE_CURRENT_LIST_DIR}/lazy_bound_copy.py")
find_package(Python3 COMPONENTS Interpreter QUIET)

function(kite_lazy_bound_copy name library result)
  set(${result} "${library}" PARENT_SCOPE)
  if(NOT Python3_Interpreter_FOUND)
    return()
  endif()
  get_filename_component(real "${library}" REALPATH)
  set(copy "${PROJECT_BINARY_DIR}/lib/${name}")
  if(NOT EXISTS "${copy}" OR "${real}" IS_NEWER_THAN "${copy}" OR "${_kite_lazy_bound_copier}" IS_NEWER_THAN "${copy}")
    file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/lib")
    execute_process(COMMAND "${Python3_EXECUTABLE}" "${_kite_lazy_bound_copier}" "${real}" "${copy}"
      RESULT_VARIABLE copied)
    if(NOT copied EQUAL 0)
      file(REMOVE "${copy}")
    endif()
  endif()
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${real}" "${_kite_lazy_bound_copier}")
  if(EXISTS "${copy}")
    set(${result} "${copy}" PARENT_SCOPE)
  endif()
endfunction()
