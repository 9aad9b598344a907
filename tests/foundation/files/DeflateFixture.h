/*
 * Builds compressed input for tests with zlib: deflateText packs a given string in one call,
 * deflateZeros streams a long run of zeros piece by piece, and sampleText supplies repeatable text
 * to pack. Both compressors set up and release their own z_stream, so calls share no state.
 */
#pragma once

#include <zlib.h>

#include <cstring>
#include <string>

namespace kite::test {

enum class Wrapper { Zlib, Gzip };

// Compresses with zlib itself, wrapped as asked.
inline std::string deflateText(const std::string& input, Wrapper wrapper) {
    z_stream stream;
    // Zeroed allocator fields make zlib use its default allocator; they must be set before init.
    memset(&stream, 0, sizeof(stream));
    // 15 selects the largest window with a zlib header, and adding 16 asks for gzip instead.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, wrapper == Wrapper::Gzip ? 15 + 16 : 15, 9,
                 Z_DEFAULT_STRATEGY);
    // The bound covers the worst case, so a single deflate with Z_FINISH is enough.
    std::string output(deflateBound(&stream, input.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(&output[0]);
    stream.avail_out = static_cast<uInt>(output.size());
    deflate(&stream, Z_FINISH);
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return output;
}

// A zlib stream of `count` zero bytes, made in chunks so the input never sits in memory.
inline std::string deflateZeros(size_t count) {
    z_stream stream;
    memset(&stream, 0, sizeof(stream));
    deflateInit(&stream, Z_BEST_SPEED);
    std::string zeros(1 << 20, '\0');
    std::string output;
    char chunk[1 << 16];
    while (count > 0 || stream.avail_in > 0) {
        if (stream.avail_in == 0) {
            size_t n = count < zeros.size() ? count : zeros.size();
            stream.next_in = reinterpret_cast<Bytef*>(&zeros[0]);
            stream.avail_in = static_cast<uInt>(n);
            count -= n;
        }
        // For 1.5 MiB, the first round feeds 1 MiB with Z_NO_FLUSH and the second the remaining
        // half with Z_FINISH.
        int flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full chunk means more output may be waiting, so deflate runs until it leaves room.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(chunk);
            stream.avail_out = sizeof(chunk);
            deflate(&stream, flush);
            output.append(chunk, sizeof(chunk) - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return output;
}

// Text that compresses but is not one repeated byte.
inline std::string sampleText(size_t size) {
    std::string text;
    text.reserve(size);
    // Overshoots by part of a line and is then cut, so size 10 ends in "lin".
    for (size_t i = 0; text.size() < size; ++i) text += "line " + std::to_string(i % 977) + "\n";
    text.resize(size);
    return text;
}

}  // namespace kite::test
