/*
 * Writes an armature's current pose as lines of text. write starts the recursion with an empty
 * prefix; writeArmature lists the bones, the slots and then each shown child, with matrix, pivot
 * and colour values formatted by number. dropPendingActions is a separate step for callers that
 * want the set-up pose, and belongs before the first advance.
 */
#include "tools/dragonbones/PoseWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/Slot.h"

namespace dragonBones {

namespace {

std::string matrixText(const Matrix& m) {
    return PoseWriter::number(m.a) + " " + PoseWriter::number(m.b) + " " + PoseWriter::number(m.c) + " " +
           PoseWriter::number(m.d) + " " + PoseWriter::number(m.tx) + " " + PoseWriter::number(m.ty);
}

std::string colorText(const ColorTransform& c) {
    const float values[] = {c.alphaMultiplier, c.redMultiplier, c.greenMultiplier, c.blueMultiplier,
                            static_cast<float>(c.alphaOffset), static_cast<float>(c.redOffset),
                            static_cast<float>(c.greenOffset), static_cast<float>(c.blueOffset)};
    std::string out;
    for (float value : values) {
        out += (out.empty() ? "" : " ") + PoseWriter::number(value);
    }
    return out;
}

template <class T>
std::vector<T*> sortedByName(const std::vector<T*>& items) {
    std::vector<T*> sorted = items;
    std::sort(sorted.begin(), sorted.end(), [](const T* a, const T* b) { return a->getName() < b->getName(); });
    return sorted;
}

}  // namespace

std::string PoseWriter::number(float value) {
    double rounded = std::round(static_cast<double>(value) * 1e6) / 1e6;
    // Rounding turns a tiny negative into -0.0, which equals 0.0 and is replaced here by positive
    // zero: -0.0000004 prints as 0.000000, not -0.000000.
    if (rounded == 0.0) {
        rounded = 0.0;
    }
    // Large enough for any float: the greatest has 39 digits before the point, plus sign, point
    // and six decimals.
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", rounded);
    return text;
}

void PoseWriter::writeArmature(const Armature& armature, const std::string& prefix, std::string& out) {
    out += "armature " + prefix + armature.getName() + "\n";
    for (const Bone* bone : sortedByName(armature.getBones())) {
        out += "bone " + prefix + bone->getName() + " " + matrixText(bone->globalTransformMatrix) + "\n";
    }
    const auto slots = sortedByName(armature.getSlots());
    for (const Slot* slot : slots) {
        out += "slot " + prefix + slot->getName() + " display " + std::to_string(slot->getDisplayIndex()) +
               " visible " + (slot->getVisible() ? "1" : "0") + " pivot " + number(slot->_pivotX) + " " +
               number(slot->_pivotY) + " color " + colorText(slot->_colorTransform) + " matrix " +
               matrixText(slot->globalTransformMatrix) + "\n";
    }
    for (const Slot* slot : slots) {
        if (const Armature* child = slot->getChildArmature()) {
            writeArmature(*child, prefix + slot->getName() + "/", out);
        }
    }
}

void PoseWriter::dropPendingActions(Armature& armature, bool childrenPlayDefaults, bool child) {
    // With child left at its default of false, the top armature does not get the flag; when
    // childrenPlayDefaults is set, only the armatures below it do.
    armature._bufferActions({}, child && childrenPlayDefaults);
    for (Slot* slot : armature.getSlots()) {
        // Goes through the whole display list, not just the shown entry, so that an armature shown
        // later is covered too.
        for (const Slot::DisplayEntry& entry : slot->getDisplayList()) {
            // The type has to be checked before the cast, because the pointer alone does not tell
            // what it points to.
            if (entry.second == DisplayType::Armature && entry.first) {
                dropPendingActions(*static_cast<Armature*>(entry.first), childrenPlayDefaults, true);
            }
        }
    }
}

std::string PoseWriter::write(const Armature& armature) {
    std::string out;
    writeArmature(armature, "", out);
    return out;
}

}  // namespace dragonBones
