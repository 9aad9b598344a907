#pragma once

#include <cstdint>

#include "transcoder/BlockPixels.h"
#include "transcoder/Etc1sCodebook.h"

namespace kite::basis {

// An ETC1S block: a codebook endpoint and selector. It is an ETC1 block in
// differential mode with no colour delta, so it unpacks to four colours on one grey
// line and can be written out as ETC1 without loss.
class Etc1sBlock {
public:
    Etc1sBlock(const Etc1sEndpoint& endpoint, const Etc1sSelector& selector) : endpoint_(endpoint), selector_(selector) {}

    // The four colours, darkest first, indexed by selector.
    void palette(Rgba colours[4]) const;
    void unpack(BlockPixels& pixels) const;
    // Writes only the green channel (where alpha slices keep their values) into the
    // pixels' alpha.
    void unpackGreenIntoAlpha(BlockPixels& pixels) const;
    // The 8-byte ETC1 block, which is also a valid ETC2 RGB block.
    void writeEtc1(uint8_t* out) const;

private:
    const Etc1sEndpoint& endpoint_;
    const Etc1sSelector& selector_;
};

}  // namespace kite::basis
