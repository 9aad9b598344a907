#pragma once

#include "transcoder/BlockPixels.h"

namespace kite::basis {

// The straight line through a block's colours along which they spread the most, and
// the two ends of the stretch they cover. Every block encoder here starts from it:
// end-point formats interpolate along exactly such a line.
class ColourLine {
public:
    // Fits RGB (channels 3) or RGBA (channels 4).
    ColourLine(const BlockPixels& pixels, int channels);
    // The RGB lines of four blocks at once, each the same to the last bit as its own
    // fit: the steps of one fit wait on each other, four fits' steps need not.
    static constexpr int kLanes = 4;
    static void fitRgb(const BlockPixels* const pixels[kLanes], ColourLine lines[kLanes]);
    ColourLine() : channels_(3) {}

    // The ends, clamped to 0..255, in channel order r, g, b, a.
    void ends(int low[4], int high[4]) const;

private:
    int channels_;
    float mean_[4] = {};
    float axis_[4] = {};
    float lowest_ = 0.0f;
    float highest_ = 0.0f;
};

// The palette entry of `palette` (count entries, `channels` channels compared)
// nearest to `pixel`.
int nearestEntry(const Rgba& pixel, const Rgba* palette, int count, int channels);
// nearestEntry for each of the 16 pixels.
void nearestEntries(const BlockPixels& pixels, const Rgba* palette, int count, int channels, int indices[16]);

}  // namespace kite::basis
