/*
 * Lets minizip treat a block of memory as a file. The text from `nameForBuffer` goes to minizip as
 * the path, `open` decodes it into a `Handle`, and the other callbacks get that handle back as
 * their stream. The buffer remains the caller's and must outlive the handle; `close` frees only
 * the handle. Reads stop at the end of valid data, whereas writes may go on to the full capacity.
 */
#include "foundation/files/MemoryZipFile.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kite {

namespace {

MemoryZipFile::Handle* handleOf(voidpf stream) { return static_cast<MemoryZipFile::Handle*>(stream); }

// The offset is compared first because the unsigned subtraction would wrap. With an end of 100 and
// an offset of 90, a request for 20 yields 10.
uint64_t bytesAvailable(uint64_t end, uint64_t offset, uLong wanted) {
    if (offset >= end) return 0;
    uint64_t left = end - offset;
    return wanted < left ? wanted : left;
}

}  // namespace

std::string MemoryZipFile::nameForBuffer(const void* buffer, uint64_t length) {
    char name[64];
    // A buffer at 0x7f10 with 256 bytes becomes "7f10 100". Two 64-bit numbers, the blank and the
    // terminator need at most 34 characters. `open` parses this form, so both must change
    // together.
    snprintf(name, sizeof(name), "%llx %lx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(buffer)),
             static_cast<unsigned long>(length));
    return name;
}

void MemoryZipFile::fillFunctionTable(zlib_filefunc_def* table) {
    table->zopen_file = &MemoryZipFile::open;
    table->zread_file = &MemoryZipFile::read;
    table->zwrite_file = &MemoryZipFile::write;
    table->ztell_file = &MemoryZipFile::tell;
    table->zseek_file = &MemoryZipFile::seek;
    table->zclose_file = &MemoryZipFile::close;
    table->zerror_file = &MemoryZipFile::error;
    table->opaque = nullptr;
}

voidpf MemoryZipFile::open(voidpf, const char* name, int mode) {
    if (name == nullptr) return nullptr;
    char* afterBase = nullptr;
    unsigned long long base = strtoull(name, &afterBase, 16);
    unsigned long long size = 0;
    // Without a blank after the first number the size stays 0 and the open fails. An ordinary name
    // such as "demo.zip" is refused this way: "de" parses as hexadecimal, but "m" follows.
    if (afterBase != name && *afterBase == ' ') size = strtoull(afterBase + 1, nullptr, 16);
    if (base == 0 || size == 0) return nullptr;
    // The zeroed memory puts the read/write position at the start.
    auto* handle = static_cast<Handle*>(calloc(1, sizeof(Handle)));
    if (handle == nullptr) return nullptr;
    handle->base = reinterpret_cast<unsigned char*>(static_cast<uintptr_t>(base));
    handle->size = size;
    // A new archive starts empty; an existing one is valid up to its full length.
    handle->limit = (mode & ZLIB_FILEFUNC_MODE_CREATE) ? 0 : size;
    return handle;
}

uLong MemoryZipFile::read(voidpf, voidpf stream, void* destination, uLong count) {
    Handle* handle = handleOf(stream);
    // Only bytes that hold data can be read: a fresh archive reads nothing until written.
    uint64_t n = bytesAvailable(handle->limit, handle->currentOffset, count);
    if (n > 0) memcpy(destination, handle->base + handle->currentOffset, n);
    handle->currentOffset += n;
    return static_cast<uLong>(n);
}

// Bytes beyond the capacity are dropped and the smaller count is returned, which tells minizip
// that the write failed. The limit only grows, so rewriting an earlier header does not cut off the
// data after it.
uLong MemoryZipFile::write(voidpf, voidpf stream, const void* source, uLong count) {
    Handle* handle = handleOf(stream);
    uint64_t n = bytesAvailable(handle->size, handle->currentOffset, count);
    if (n > 0) memcpy(handle->base + handle->currentOffset, source, n);
    handle->currentOffset += n;
    if (handle->currentOffset > handle->limit) handle->limit = handle->currentOffset;
    return static_cast<uLong>(n);
}

long MemoryZipFile::tell(voidpf, voidpf stream) { return static_cast<long>(handleOf(stream)->currentOffset); }

// Returns 0 on success and a nonzero value on failure, with the position unchanged. The end is
// that of the valid data, not of the buffer: with a capacity of 100 and a limit of 40, seeking to
// the end lands on 40. A position equal to the capacity is allowed.
long MemoryZipFile::seek(voidpf, voidpf stream, uLong offset, int origin) {
    Handle* handle = handleOf(stream);
    uint64_t position = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: position = offset; break;
        case ZLIB_FILEFUNC_SEEK_CUR: position = handle->currentOffset + offset; break;
        case ZLIB_FILEFUNC_SEEK_END: position = handle->limit + offset; break;
        default: return -1;
    }
    if (position > handle->size) return 1;
    // Seeking past the written data leaves a gap that reads back as zeros.
    if (position > handle->limit) memset(handle->base + handle->limit, 0, position - handle->limit);
    handle->currentOffset = position;
    return 0;
}

int MemoryZipFile::close(voidpf, voidpf stream) {
    free(stream);
    return 0;
}

// No error state is kept; failures show only in short counts and in the result of `seek`.
int MemoryZipFile::error(voidpf, voidpf) { return 0; }

}  // namespace kite
