#pragma once

#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>

namespace kite {

// libjpeg reports a fatal error by calling error_exit, which must not return. The trap
// logs the library's message under `what` and jumps back to the caller's setjmp on
// `jump`, so a damaged stream becomes a false result instead of an exit.
struct JpegErrorTrap {
    jpeg_error_mgr manager;
    jmp_buf jump;
    const char* what;

    // Points the codec object's error manager at this trap.
    void install(jpeg_common_struct& codec, const char* whatFails);
};

}  // namespace kite
