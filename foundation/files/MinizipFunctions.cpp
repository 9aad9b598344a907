// The minizip functions the runtime calls, each handing the call to the library's own,
// which is loaded with the first archive opened instead of linked. Without the library no
// archive opens (null) and the rest fail with UNZ_INTERNALERROR.
#include <unzip.h>

#include "foundation/ForwardedFunctions.h"
#include "foundation/SystemLibrary.h"

namespace {

// The name with ".so.1" is the one the runtime package installs; the bare ".so" usually comes only
// with the development package.
KITE_SYSTEM_LIBRARY(minizipLibrary, "libminizip.so.1", "no zip archive can be read")

}  // namespace

extern "C" {

// `failure` is what the caller gets without the library, so it must fit the type `result`. The
// parameter and argument lists are passed in parentheses so that their commas do not split them
// into several macro arguments, and both must name the same values in the same order.
#define KITE_UNZIP_FORWARD(result, name, failure, parameters, arguments) \
    KITE_FORWARD(minizipLibrary, result, name, failure, parameters, arguments)
// Shorthand for the functions whose only parameter is the archive handle.
#define KITE_UNZIP_STEP(name) KITE_UNZIP_FORWARD(int, name, UNZ_INTERNALERROR, (unzFile file), (file))

// Names and parameter types have to match the declarations in unzip.h, which are visible here.
// `unzOpen2` is the variant that takes a table of file functions, such as the one `MemoryZipFile`
// fills. UNZ_INTERNALERROR is negative, so it can be mistaken neither for UNZ_OK nor for a byte
// count from `unzReadCurrentFile`.
KITE_UNZIP_FORWARD(unzFile, unzOpen, nullptr, (const char* path), (path))
KITE_UNZIP_FORWARD(unzFile, unzOpen64, nullptr, (const void* path), (path))
KITE_UNZIP_FORWARD(unzFile, unzOpen2, nullptr, (const char* path, zlib_filefunc_def* files), (path, files))
KITE_UNZIP_STEP(unzClose)
KITE_UNZIP_STEP(unzCloseCurrentFile)
KITE_UNZIP_STEP(unzGoToNextFile)
KITE_UNZIP_STEP(unzOpenCurrentFile)
KITE_UNZIP_FORWARD(int, unzGetGlobalInfo, UNZ_INTERNALERROR, (unzFile file, unz_global_info* info), (file, info))
KITE_UNZIP_FORWARD(int, unzGetGlobalInfo64, UNZ_INTERNALERROR, (unzFile file, unz_global_info64* info), (file, info))
KITE_UNZIP_FORWARD(int, unzGetCurrentFileInfo, UNZ_INTERNALERROR,
                   (unzFile file, unz_file_info* info, char* name, uLong nameSize, void* extra, uLong extraSize,
                    char* comment, uLong commentSize),
                   (file, info, name, nameSize, extra, extraSize, comment, commentSize))
KITE_UNZIP_FORWARD(int, unzGetCurrentFileInfo64, UNZ_INTERNALERROR,
                   (unzFile file, unz_file_info64* info, char* name, uLong nameSize, void* extra, uLong extraSize,
                    char* comment, uLong commentSize),
                   (file, info, name, nameSize, extra, extraSize, comment, commentSize))
KITE_UNZIP_FORWARD(int, unzLocateFile, UNZ_INTERNALERROR, (unzFile file, const char* name, int caseSensitivity),
                   (file, name, caseSensitivity))
KITE_UNZIP_FORWARD(int, unzReadCurrentFile, UNZ_INTERNALERROR, (unzFile file, voidp buffer, unsigned length),
                   (file, buffer, length))

}  // extern "C"
