# Every outside library the runtime links, found once and exposed as imported targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(V8 REQUIRED)

set(_kite_pkg_modules
  EGL=egl GLES=glesv2 X11=x11 OPENAL=openal CURL=libcurl SQLITE3=sqlite3
  FREETYPE=freetype2 FONTCONFIG=fontconfig CAIRO=cairo PANGOCAIRO=pangocairo PNG=libpng JPEG=libjpeg
  WEBP=libwebp TIFF=libtiff-4 ZLIB=zlib MINIZIP=minizip TINYXML2=tinyxml2 OPENSSL=openssl
  AVFORMAT=libavformat AVCODEC=libavcodec SWRESAMPLE=libswresample AVUTIL=libavutil
  SWSCALE=libswscale
  WPEWEBKIT=wpe-webkit-1.1 WPEFDO=wpebackend-fdo-1.0 WAYLANDSERVER=wayland-server)
foreach(_entry IN LISTS _kite_pkg_modules)
  string(REPLACE "=" ";" _pair "${_entry}")
  list(GET _pair 0 _prefix)
  list(GET _pair 1 _module)
  pkg_check_modules(${_prefix} REQUIRED IMPORTED_TARGET GLOBAL ${_module})
endforeach()

# OpenSSL's libraries and SQLite come with every start; the programs link copies of them bound
# the way libnode's is (cmake/KiteLazyBoundCopy.cmake): with Debian's files the loader
# resolved some 5,600 of their symbols before main().
include(KiteLazyBoundCopy)
function(kite_link_lazy_bound_copies target)
  get_target_property(libraries ${target} INTERFACE_LINK_LIBRARIES)
  foreach(soname IN LISTS ARGN)
    unset(system)
    find_library(system NAMES ${soname} NO_CACHE)
    if(NOT system)
      continue()
    endif()
    get_filename_component(real "${system}" REALPATH)
    kite_lazy_bound_copy(${soname} "${system}" copy)
    set(linked)
    foreach(library IN LISTS libraries)
      get_filename_component(library_real "${library}" REALPATH)
      if(library_real STREQUAL real)
        set(library "${copy}")
      endif()
      list(APPEND linked "${library}")
    endforeach()
    set(libraries "${linked}")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libraries}")
endfunction()
if(NOT KITE_SANITIZE)
  kite_link_lazy_bound_copies(PkgConfig::OPENSSL libssl.so.3 libcrypto.so.3)
  kite_link_lazy_bound_copies(PkgConfig::SQLITE3 libsqlite3.so.0)
endif()

# Header-only libraries.
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
find_path(UTHASH_INCLUDE_DIR uthash.h REQUIRED)
add_library(kite_header_deps INTERFACE)
target_include_directories(kite_header_deps SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR} ${UTHASH_INCLUDE_DIR})
