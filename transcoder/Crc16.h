#pragma once

#include <cstddef>
#include <cstdint>

namespace kite::basis {

// The CRC-16 of .basis files (the GENIBUS variant: polynomial 0x1021, all bits
// inverted before and after), used for the header, the data and each slice.
uint16_t crc16(const uint8_t* bytes, size_t length, uint16_t crc = 0);

}  // namespace kite::basis
