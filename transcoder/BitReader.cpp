/*
 * Joins bit groups into one number, lowest group first.
 */
#include "transcoder/BitReader.h"

namespace kite::basis {

uint32_t BitReader::getVlc(unsigned chunkBits) {
    const uint32_t more = 1u << chunkBits;
    uint32_t value = 0;
    for (unsigned shift = 0; shift < 32; shift += chunkBits) {
        const uint32_t chunk = getBits(chunkBits + 1);
        // With `chunkBits` 4, chunks 0x13 then 0x02 give 3 | 2 << 4 = 35.
        value |= (chunk & (more - 1)) << shift;
        if ((chunk & more) == 0 || overrun_) break;
    }
    return value;
}

}  // namespace kite::basis
