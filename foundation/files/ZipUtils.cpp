/*
 * Unpacks zlib and gzip streams, KTZ containers and entries of zip archives held in memory into
 * malloc'd blocks that the caller frees. Streams of unknown length go through
 * inflateIntoGrowingBuffer(), which enlarges its output as zlib fills it. KTZ containers and zip
 * entries declare their length, so they get one allocation and must produce exactly that many
 * bytes. All three paths stop at kMaxUnpackedSize.
 */
#include "foundation/files/ZipUtils.h"

#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/Log.h"
#include "foundation/files/KtzpCipher.h"
#include "foundation/files/MemoryZipFile.h"

namespace kite {

namespace {

// zlib: 15 window bits plus 32 detects zlib and gzip headers automatically.
constexpr int kAutoDetectWindowBits = 15 + 32;
constexpr unsigned char kKtzSignature[3] = {0x4B, 0x54, 0x5A};
constexpr unsigned char kKtzPlainMark = 0x21;
constexpr unsigned char kKtzCipheredMark = 0x70;

// Widening each byte before the shift keeps a top byte of 0x80 or more out of the sign bit of an
// int. The bytes 00 01 00 00 give 65536.
uint32_t readBigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t readBigEndian16(const unsigned char* p) { return uint16_t((p[0] << 8) | p[1]); }

struct KtzHeader {
    unsigned char mark;
    uint16_t compressionType;
    uint16_t version;
};

// Bytes 0 to 2 hold the signature, 3 the mark, 4 and 5 the compression type, 6 and 7 the version.
// Bytes 12 to 15 hold the unpacked length, read later because they may be enciphered, and the zlib
// stream starts at 16. The caller must have checked the length with hasKtzHeader().
KtzHeader parseKtzHeader(const unsigned char* buffer) {
    return {buffer[3], readBigEndian16(buffer + 4), readBigEndian16(buffer + 6)};
}

// Plain containers are accepted in versions 0 to 2, enciphered ones in version 0 only, and both
// only with compression type 0.
bool isSupportedKtzHeader(const KtzHeader& header) {
    if (header.compressionType != 0) return false;
    if (header.mark == kKtzPlainMark) return header.version <= 2;
    if (header.mark == kKtzCipheredMark) return header.version == 0;
    return false;
}

// Grows the output buffer for the next inflate call; false when it may not grow further.
bool growOutput(z_stream& stream, unsigned char** out, size_t& capacity) {
    if (capacity >= ZipUtils::kMaxUnpackedSize) {
        log("ZipUtils: inflated data exceeds %zu bytes, refused", ZipUtils::kMaxUnpackedSize);
        return false;
    }
    // Doubles up to the limit: 100 MiB grows to 200 MiB, then to 256 MiB, and the next call is
    // refused.
    size_t grown = capacity * 2 < ZipUtils::kMaxUnpackedSize ? capacity * 2 : ZipUtils::kMaxUnpackedSize;
    auto* bigger = static_cast<unsigned char*>(realloc(*out, grown));
    // A failed realloc leaves the old block alive and still in the caller's pointer, so it can be
    // freed there.
    if (bigger == nullptr) return false;
    *out = bigger;
    // realloc may have moved the block, so zlib's write pointer is set again, just behind the
    // bytes already written. This relies on the old buffer being completely full, which
    // inflateLoop() checks before calling.
    stream.next_out = bigger + capacity;
    stream.avail_out = static_cast<uInt>(grown - capacity);
    capacity = grown;
    return true;
}

// Runs inflate until the end marker. All input is supplied at once, so a call stops early either
// because the output is full, which is cured by growing, or because the input is used up or bad.
// Being refused more room also comes back as Z_MEM_ERROR.
int inflateLoop(z_stream& stream, unsigned char** out, int64_t* outLength, size_t capacity) {
    for (;;) {
        int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            *outLength = static_cast<int64_t>(capacity - stream.avail_out);
            return Z_OK;
        }
        // A stream that needs a preset dictionary cannot be unpacked, as none is ever supplied.
        if (status == Z_NEED_DICT) return Z_DATA_ERROR;
        if (status == Z_DATA_ERROR || status == Z_MEM_ERROR) return status;
        // Room left but no end marker: the input ran out, so the stream is truncated.
        if (stream.avail_out > 0) return Z_DATA_ERROR;
        if (!growOutput(stream, out, capacity)) return Z_MEM_ERROR;
    }
}

}  // namespace

int ZipUtils::inflateIntoGrowingBuffer(const unsigned char* in, int64_t inLength, unsigned char** out,
                                       int64_t* outLength, size_t sizeHint) {
    *outLength = 0;
    // zlib counts its input in an unsigned int, so a longer buffer would be cut by the cast below.
    if (in == nullptr || inLength <= 0 || static_cast<uint64_t>(inLength) > UINT_MAX) {
        *out = nullptr;
        return Z_DATA_ERROR;
    }
    // A hint of 0 would never grow by doubling.
    size_t capacity = sizeHint == 0 ? 1 : (sizeHint < kMaxUnpackedSize ? sizeHint : kMaxUnpackedSize);
    *out = static_cast<unsigned char*>(malloc(capacity));
    if (*out == nullptr) return Z_MEM_ERROR;

    z_stream stream;
    memset(&stream, 0, sizeof(stream));
    int status = inflateInit2(&stream, kAutoDetectWindowBits);
    // The block allocated above stays in the caller's pointer here, as it does when inflating
    // fails; inflateWithSizeHint() frees it.
    if (status != Z_OK) return status;
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = *out;
    stream.avail_out = static_cast<uInt>(capacity);
    status = inflateLoop(stream, out, outLength, capacity);
    inflateEnd(&stream);
    return status;
}

// A valid stream that unpacks to nothing also returns 0, but with a non-null block that still has
// to be freed. Only the pointer tells it from a failure.
int64_t ZipUtils::inflateWithSizeHint(const unsigned char* in, int64_t inLength, unsigned char** out,
                                      size_t sizeHint) {
    int64_t outLength = 0;
    int status = inflateIntoGrowingBuffer(in, inLength, out, &outLength, sizeHint);
    if (status != Z_OK) {
        log("ZipUtils: cannot inflate %lld bytes (zlib error %d)", static_cast<long long>(inLength), status);
        free(*out);
        *out = nullptr;
        return 0;
    }
    return *out == nullptr ? 0 : outLength;
}

int64_t ZipUtils::inflateMemory(const unsigned char* in, int64_t inLength, unsigned char** out) {
    return inflateWithSizeHint(in, inLength, out, kDefaultSizeHint);
}

bool ZipUtils::isGzipBuffer(const unsigned char* buffer, int64_t length) {
    return buffer != nullptr && length >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

// The length test guards the reads below and also those of inflateKtzBuffer(), which relies on at
// least 16 bytes being present. Version and compression type are not judged here.
bool ZipUtils::hasKtzHeader(const unsigned char* buffer, int64_t length) {
    if (buffer == nullptr || length < static_cast<int64_t>(kKtzHeaderSize)) return false;
    return memcmp(buffer, kKtzSignature, sizeof(kKtzSignature)) == 0 &&
           (buffer[3] == kKtzPlainMark || buffer[3] == kKtzCipheredMark);
}

int64_t ZipUtils::inflateKtzBuffer(const unsigned char* buffer, int64_t length, unsigned char** out) {
    *out = nullptr;
    if (!hasKtzHeader(buffer, length)) {
        log("ZipUtils: not a KTZ container");
        return -1;
    }
    KtzHeader header = parseKtzHeader(buffer);
    if (!isSupportedKtzHeader(header)) {
        log("ZipUtils: unsupported KTZ container (version %u, compression %u)", header.version,
            header.compressionType);
        return -1;
    }
    // The length field is enciphered with the payload, so a KTZp body is deciphered in a
    // copy (the caller's buffer stays as it was, and may be read again).
    std::vector<unsigned char> deciphered;
    // The body starts at the length field, with the compressed data four bytes further on. At
    // least four bytes are there, because the header check demanded 16 in all.
    const unsigned char* body = buffer + 12;
    if (header.mark == kKtzCipheredMark) {
        deciphered.assign(body, buffer + length);
        KtzpCipher::decipher(deciphered.data(), deciphered.size() / 4);
        // From here on body points into the vector, which therefore has to live until uncompress()
        // is done.
        body = deciphered.data();
    }
    uint32_t declared = readBigEndian32(body);
    // Checked before the allocation, since the number comes straight from the file. An enciphered
    // body read with the wrong key will often be stopped here as well.
    if (declared == 0 || declared > kMaxUnpackedSize) {
        log("ZipUtils: KTZ container declares %u bytes, refused", declared);
        return -1;
    }
    auto* output = static_cast<unsigned char*>(malloc(declared));
    if (output == nullptr) return -1;
    // Goes in as the room available and comes back as the bytes written. A stream that is longer
    // than declared makes uncompress() fail instead of overrunning the block.
    uLongf produced = declared;
    int status = uncompress(output, &produced, body + 4, static_cast<uLong>(length - kKtzHeaderSize));
    // A stream shorter than its declared length would leave uninitialised bytes behind.
    if (status != Z_OK || produced != declared) {
        log("ZipUtils: corrupt KTZ payload (zlib error %d, %lu of %u bytes)", status,
            static_cast<unsigned long>(produced), declared);
        free(output);
        return -1;
    }
    *out = output;
    return static_cast<int64_t>(declared);
}

void ZipUtils::setKtzpKey(uint32_t part0, uint32_t part1, uint32_t part2, uint32_t part3) {
    KtzpCipher::setKey({part0, part1, part2, part3});
}

unzFile ZipUtils::openZipFromMemory(const void* buffer, size_t length) {
    if (buffer == nullptr || length == 0) {
        log("ZipUtils: cannot open an empty zip buffer");
        return nullptr;
    }
    zlib_filefunc_def table;
    MemoryZipFile::fillFunctionTable(&table);
    // minizip opens archives by name, so the address and length of the buffer travel inside the
    // name to the functions in the table.
    std::string name = MemoryZipFile::nameForBuffer(buffer, length);
    unzFile archive = unzOpen2(name.c_str(), &table);
    if (archive == nullptr) log("ZipUtils: %zu bytes in memory are not a readable zip archive", length);
    return archive;
}

unsigned char* ZipUtils::readEntry(unzFile archive, const std::string& entryName, int64_t* size) {
    *size = 0;
    // The 1 asks for a case-sensitive match. Locating also moves the archive's current entry,
    // which the calls below work on, so reads through one handle must not overlap.
    if (unzLocateFile(archive, entryName.c_str(), 1) != UNZ_OK) {
        log("ZipUtils: no entry \"%s\" in the zip archive", entryName.c_str());
        return nullptr;
    }
    char nameBuffer[260];
    unz_file_info info;
    if (unzGetCurrentFileInfo(archive, &info, nameBuffer, sizeof(nameBuffer), nullptr, 0, nullptr, 0) != UNZ_OK) {
        log("ZipUtils: cannot read the description of zip entry \"%s\"", entryName.c_str());
        return nullptr;
    }
    // Besides limiting the allocation, this keeps the size within the range of the unsigned and
    // int casts below.
    if (info.uncompressed_size > kMaxUnpackedSize) {
        log("ZipUtils: zip entry \"%s\" declares %lu bytes, refused", entryName.c_str(), info.uncompressed_size);
        return nullptr;
    }
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        log("ZipUtils: cannot open zip entry \"%s\"", entryName.c_str());
        return nullptr;
    }
    unsigned expected = static_cast<unsigned>(info.uncompressed_size);
    // One spare byte, so that an empty entry still comes back as a (non-null) block.
    auto* bytes = static_cast<unsigned char*>(malloc(expected + 1));
    // With no block or nothing to read the call is skipped and 0 stands. An empty entry then
    // passes the comparison below, and a failed allocation is caught by its null pointer.
    int read = bytes == nullptr || expected == 0 ? 0 : unzReadCurrentFile(archive, bytes, expected);
    // Closing checks the CRC once the whole entry was read.
    int closed = unzCloseCurrentFile(archive);
    // A short read, a read error (negative) and a CRC mismatch reported on closing all end here,
    // so partial data is never returned.
    if (bytes == nullptr || read != static_cast<int>(expected) || closed != UNZ_OK) {
        log("ZipUtils: zip entry \"%s\" is truncated or corrupt (%d of %u bytes read)", entryName.c_str(),
            read < 0 ? 0 : read, expected);
        free(bytes);
        return nullptr;
    }
    *size = expected;
    return bytes;
}

}  // namespace kite
