#pragma once

#include <cstdint>
#include <string>

#include <ioapi.h>

namespace kite {

// The file functions through which minizip reads (or writes) an archive that lives in a
// caller's buffer. minizip only knows file names, so the buffer travels inside the name:
// its address and length in hexadecimal, separated by a blank.
class MemoryZipFile {
public:
    struct Handle {
        unsigned char* base;
        uint64_t size;           // capacity of the buffer
        uint64_t limit;          // end of valid data
        uint64_t currentOffset;  // read/write position
    };

    static std::string nameForBuffer(const void* buffer, uint64_t length);
    static void fillFunctionTable(zlib_filefunc_def* table);

    static voidpf open(voidpf opaque, const char* name, int mode);
    static uLong read(voidpf opaque, voidpf stream, void* destination, uLong count);
    static uLong write(voidpf opaque, voidpf stream, const void* source, uLong count);
    static long tell(voidpf opaque, voidpf stream);
    static long seek(voidpf opaque, voidpf stream, uLong offset, int origin);
    static int close(voidpf opaque, voidpf stream);
    static int error(voidpf opaque, voidpf stream);
};

}  // namespace kite
