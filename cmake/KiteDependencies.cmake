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

# Header-only libraries.
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
find_path(UTHASH_INCLUDE_DIR uthash.h REQUIRED)
add_library(kite_header_deps INTERFACE)
target_include_directories(kite_header_deps SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR} ${UTHASH_INCLUDE_DIR})
