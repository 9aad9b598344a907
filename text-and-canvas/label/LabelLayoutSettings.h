#pragma once

#include "foundation/math/Color4B.h"
#include "text-and-canvas/label/LabelLayoutInfo.h"

#include <cstdint>

namespace kite {

// A checked copy of the script's layout record: every float is finite, box sizes are
// whole numbers in a sane range and the enumerations hold known values. Unknown
// alignments fall back to centre and an unknown overflow mode to none.
class LabelLayoutSettings {
public:
    enum class Overflow : int8_t { None = 0, Clamp = 1, Shrink = 2, ResizeHeight = 3 };
    enum class Align : int8_t { Start = 0, Centre = 1, End = 2 };

    // The defaults of a fresh record, for when there is none.
    LabelLayoutSettings();
    explicit LabelLayoutSettings(const LabelLayoutInfo* info);

    // Plain floats are made finite; a box side is truncated to a whole number first.
    static float finiteOr(float value, float fallback);
    static float wholeNumber(float value);

    float lineHeight = 0.0f;
    float outlineSize = 0.0f;
    float spaceX = 0.0f;
    float width = 0.0f;   // truncated
    float height = 0.0f;  // truncated
    float anchorX = 0.5f;
    float anchorY = 0.5f;
    float shadowX = 0.0f;
    float shadowY = 0.0f;
    bool hasShadow = false;
    Color4B shadowColor;
    Color4B color;
    Color4B outlineColor;
    bool wrap = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Align valign = Align::Centre;
    Align halign = Align::Centre;
    Overflow overflow = Overflow::None;

    // Outlined and bold labels draw from distance-field atlases.
    bool usesDistanceField() const { return outlineSize > 0.0f || bold; }

private:
    static Align alignOf(int8_t value);
    static Overflow overflowOf(int8_t value);
};

}  // namespace kite
