// Compressed containers as the loaders meet them: zlib and gzip streams of unknown size,
// and KTZ / KTZp texture containers (plain and enciphered).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/files/ZipUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    const auto length = static_cast<int64_t>(bytes.size());
    unsigned char* out = nullptr;
    const int64_t inflated = kite::ZipUtils::inflateMemory(bytes.data(), length, &out);
    if (inflated > 0 && !out) abort();  // a length without its bytes
    if (out) {
        volatile unsigned char last = out[inflated - 1];
        (void)last;
    }
    free(out);
    out = nullptr;
    if (kite::ZipUtils::hasKtzHeader(bytes.data(), length)) {
        const int64_t unpacked = kite::ZipUtils::inflateKtzBuffer(bytes.data(), length, &out);
        if (unpacked > 0 && !out) abort();
        if (out && unpacked > 0) {
            volatile unsigned char last = out[unpacked - 1];
            (void)last;
        }
        free(out);
    }
    kite::ZipUtils::isGzipBuffer(bytes.data(), length);
    return 0;
}
