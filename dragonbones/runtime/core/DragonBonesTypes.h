#pragma once

namespace dragonBones {

// The kinds the data files name. Numbers are those the binary form stores.
enum class ArmatureType { Armature = 0, MovieClip = 1, Stage = 2 };
enum class OffsetMode { None = 0, Additive = 1, Override = 2 };
enum class DisplayType { Image = 0, Armature = 1, Mesh = 2, BoundingBox = 3, Path = 4 };
enum class BoundingBoxType { Rectangle = 0, Ellipse = 1, Polygon = 2 };
enum class ActionType { Play = 0, Frame = 10, Sound = 11 };
enum class BlendMode {
    Normal = 0, Add = 1, Alpha = 2, Darken = 3, Difference = 4, Erase = 5, HardLight = 6,
    Invert = 7, Layer = 8, Lighten = 9, Multiply = 10, Overlay = 11, Screen = 12, Subtract = 13
};
enum class TimelineType {
    Action = 0, ZOrder = 1,
    BoneAll = 10, BoneTranslate = 11, BoneRotate = 12, BoneScale = 13,
    SlotDisplay = 20, SlotColor = 21, SlotDeform = 22,
    IKConstraint = 30,
    AnimationTime = 40, AnimationWeight = 41
};
enum class TweenType {
    None = 0, Line = 1, Curve = 2, QuadIn = 3, QuadOut = 4, QuadInOut = 5
};

// Layout of a mesh, path or polygon record in the data's 16-bit integer array.
struct MeshLayout {
    static constexpr int VertexCount = 0;
    static constexpr int TriangleCount = 1;
    static constexpr int FloatOffset = 2;
    static constexpr int WeightOffset = 3;
    static constexpr int VertexIndices = 4;
};

// Layout of a weight record in the 16-bit integer array.
struct WeightLayout {
    static constexpr int BoneCount = 0;
    static constexpr int FloatOffset = 1;
    static constexpr int BoneIndices = 2;
};

// 16-bit fields that hold float-array offsets wrap above 32,767: a negative value is
// read as value + 65,536.
inline int unsignedOffset(int value) {
    return value < 0 ? value + 65536 : value;
}

}  // namespace dragonBones
