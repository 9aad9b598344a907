/*
 * Describes a tint as plain numbers whose starting values leave a colour unchanged.
 */
#pragma once

namespace dragonBones {

// Colour multipliers (0..1) and offsets (-255..255) of a slot.
class ColorTransform {
public:
    float alphaMultiplier = 1.0f;
    float redMultiplier = 1.0f;
    float greenMultiplier = 1.0f;
    float blueMultiplier = 1.0f;
    int alphaOffset = 0;
    int redOffset = 0;
    int greenOffset = 0;
    int blueOffset = 0;

    // Assigning a fresh object keeps the defaults stated once, in the member initialisers.
    void identity() { *this = ColorTransform(); }
    // Floats are compared exactly, with no tolerance, so 0.5 and 0.5001 count as different
    // colours.
    bool operator==(const ColorTransform& other) const {
        return alphaMultiplier == other.alphaMultiplier && redMultiplier == other.redMultiplier &&
               greenMultiplier == other.greenMultiplier && blueMultiplier == other.blueMultiplier &&
               alphaOffset == other.alphaOffset && redOffset == other.redOffset &&
               greenOffset == other.greenOffset && blueOffset == other.blueOffset;
    }
};

}  // namespace dragonBones
