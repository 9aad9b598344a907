/*
 * Unpacks the two codebooks of an ETC1S file from bit streams in which an entry is stored as a
 * difference from the one before it, except for selectors flagged as raw. Endpoints and selectors
 * have separate streams and can be decoded in either order. Each call sizes its vector and fills
 * it in place, so after a false return the vector may hold a mix of decoded and default entries.
 */
#include "transcoder/Etc1sCodebook.h"

#include "transcoder/BitReader.h"
#include "transcoder/HuffmanTable.h"

namespace kite::basis {

namespace {

// Colour deltas are coded with one of three tables, chosen by the previous value of
// the same component: low values mostly grow, high values mostly shrink.
int colourModelFor(uint8_t previous) {
    if (previous <= 9) return 0;
    if (previous <= 21) return 1;
    return 2;
}

}  // namespace

bool Etc1sCodebook::decodeEndpoints(const uint8_t* bytes, size_t length, uint32_t count) {
    BitReader bits(bytes, length);
    HuffmanTable colourModels[3];
    HuffmanTable intensityModel;
    for (HuffmanTable& model : colourModels) {
        if (!model.read(bits)) return false;
    }
    if (!intensityModel.read(bits)) return false;
    const bool grayscale = bits.getBit() != 0;

    endpoints_.assign(count, Etc1sEndpoint{});
    uint8_t previousColour[3] = {16, 16, 16};
    int previousIntensity = 0;
    for (Etc1sEndpoint& endpoint : endpoints_) {
        const int intensityDelta = intensityModel.decode(bits);
        if (intensityDelta < 0) return false;
        endpoint.intensity = static_cast<uint8_t>((intensityDelta + previousIntensity) & 7);
        previousIntensity = endpoint.intensity;
        for (int c = 0; c < (grayscale ? 1 : 3); ++c) {
            const int delta = colourModels[colourModelFor(previousColour[c])].decode(bits);
            if (delta < 0) return false;
            // Deltas only count upwards and wrap at 32, so a decrease is a large step: 16 to 14 is
            // coded as 30, since 46 & 31 is 14.
            previousColour[c] = static_cast<uint8_t>((previousColour[c] + delta) & 31);
            endpoint.colour5[c] = previousColour[c];
        }
        // Grayscale streams carry one component per endpoint, so the other two are copied from it.
        if (grayscale) endpoint.colour5[1] = endpoint.colour5[2] = endpoint.colour5[0];
    }
    return !bits.overrun();
}

bool Etc1sCodebook::decodeSelectors(const uint8_t* bytes, size_t length, uint32_t count) {
    BitReader bits(bytes, length);
    const bool globalCodebook = bits.getBit() != 0;
    const bool hybridCodebook = bits.getBit() != 0;
    if (globalCodebook || hybridCodebook) return false;  // never written by any encoder version we accept
    const bool raw = bits.getBit() != 0;

    selectors_.assign(count, Etc1sSelector{});
    if (raw) {
        for (Etc1sSelector& selector : selectors_) {
            for (uint8_t& row : selector.rows) row = static_cast<uint8_t>(bits.getBits(8));
        }
        return !bits.overrun();
    }
    HuffmanTable deltaModel;
    if (!deltaModel.read(bits)) return false;
    uint8_t previous[4] = {};
    for (uint32_t i = 0; i < count; ++i) {
        for (int row = 0; row < 4; ++row) {
            if (i == 0) {
                previous[row] = static_cast<uint8_t>(bits.getBits(8));
            } else {
                const int delta = deltaModel.decode(bits);
                if (delta < 0) return false;
                // The delta flips bits rather than adding: 0xE4 with delta 0x03 gives 0xE7, which
                // moves only the leftmost pixel, from selector 0 to 3.
                previous[row] = static_cast<uint8_t>(delta ^ previous[row]);
            }
            selectors_[i].rows[row] = previous[row];
        }
    }
    return !bits.overrun();
}

}  // namespace kite::basis
