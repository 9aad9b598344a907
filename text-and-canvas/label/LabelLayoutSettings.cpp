/*
 * Turns the raw layout record into values the label code can compute with. The constructor copies
 * it field by field, sending floats through finiteOr or wholeNumber and enumeration bytes through
 * alignOf or overflowOf, so a bad field falls back alone and its neighbours keep what script
 * wrote. Colours are copied as they are.
 */
#include "text-and-canvas/label/LabelLayoutSettings.h"

#include <cmath>

namespace kite {

namespace {

// Far beyond any screen, and small enough that sums of a few stay exact integers.
constexpr float kLargestBoxSide = 16777216.0f;

}  // namespace

LabelLayoutSettings::LabelLayoutSettings() = default;

// With no record the member initialisers of the header stand, the same state the default
// constructor leaves.
LabelLayoutSettings::LabelLayoutSettings(const LabelLayoutInfo* info) {
    if (info == nullptr) return;
    lineHeight = finiteOr(info->lineHeight, 0.0f);
    outlineSize = finiteOr(info->outlineSize, 0.0f);
    spaceX = finiteOr(info->spaceX, 0.0f);
    width = wholeNumber(info->width);
    height = wholeNumber(info->height);
    anchorX = finiteOr(info->anchorX, 0.5f);
    anchorY = finiteOr(info->anchorY, 0.5f);
    shadowX = finiteOr(info->shadowX, 0.0f);
    shadowY = finiteOr(info->shadowY, 0.0f);
    // A blur of 0 still means a shadow, a hard one; a negative blur means none.
    hasShadow = info->shadowBlur >= 0;
    shadowColor = info->shadowColor;
    color = info->color;
    outlineColor = info->outlineColor;
    wrap = info->wrap != 0;
    bold = info->bold != 0;
    italic = info->italic != 0;
    underline = info->underline != 0;
    valign = alignOf(info->valign);
    halign = alignOf(info->halign);
    overflow = overflowOf(info->overflow);
}

float LabelLayoutSettings::finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// Rounds towards zero after limiting the range: 120.7 gives 120, -3.9 gives -3 and 1e9 gives
// 16777216. Infinity gives 0, not the limit, because the finite test comes first.
float LabelLayoutSettings::wholeNumber(float value) {
    if (!std::isfinite(value)) return 0.0f;
    if (value > kLargestBoxSide) return kLargestBoxSide;
    if (value < -kLargestBoxSide) return -kLargestBoxSide;
    return std::trunc(value);
}

// The range is tested before the cast, so no Align without a name can arise: 2 gives End, while 3
// and -1 give Centre.
LabelLayoutSettings::Align LabelLayoutSettings::alignOf(int8_t value) {
    return value >= 0 && value <= 2 ? static_cast<Align>(value) : Align::Centre;
}

// As alignOf, with one more known value: 3 gives ResizeHeight, 4 and -1 give None.
LabelLayoutSettings::Overflow LabelLayoutSettings::overflowOf(int8_t value) {
    return value >= 0 && value <= 3 ? static_cast<Overflow>(value) : Overflow::None;
}

}  // namespace kite
