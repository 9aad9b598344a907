/*
 * Computes a table-free CRC with polynomial 0x1021, one byte per step.
 */
#include "transcoder/Crc16.h"

namespace kite::basis {

uint16_t crc16(const uint8_t* bytes, size_t length, uint16_t crc) {
    // Undoes the final inversion, so passing an earlier result continues it over further bytes.
    crc = static_cast<uint16_t>(~crc);
    for (size_t i = 0; i < length; ++i) {
        const uint16_t q = static_cast<uint16_t>(bytes[i] ^ (crc >> 8));
        const uint16_t k = static_cast<uint16_t>((q >> 4) ^ q);
        crc = static_cast<uint16_t>((crc << 8) ^ k ^ (k << 5) ^ (k << 12));
    }
    return static_cast<uint16_t>(~crc);
}

}  // namespace kite::basis
