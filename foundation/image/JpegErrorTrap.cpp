/*
 * Routes libjpeg's fatal errors and messages to the log, then sends fatal ones back to the setjmp
 * point.
 */
#include "foundation/image/JpegErrorTrap.h"

#include "foundation/Log.h"

namespace kite {
namespace {

// Valid only while `manager` is the first member of JpegErrorTrap.
JpegErrorTrap& trapOf(j_common_ptr codec) { return *reinterpret_cast<JpegErrorTrap*>(codec->err); }

void logMessage(j_common_ptr codec) {
    char text[JMSG_LENGTH_MAX];
    codec->err->format_message(codec, text);
    kite::log("%s: %s", trapOf(codec).what, text);
}

void jumpOut(j_common_ptr codec) {
    logMessage(codec);
    longjmp(trapOf(codec).jump, 1);
}

}  // namespace

void JpegErrorTrap::install(jpeg_common_struct& codec, const char* whatFails) {
    what = whatFails;
    codec.err = jpeg_std_error(&manager);
    // Set after jpeg_std_error, which fills every handler with defaults.
    manager.error_exit = jumpOut;
    manager.output_message = logMessage;
}

}  // namespace kite
