/*
 * Builds a DragonBones armature as JSON text from fixed formulas, without input. Bones, slots,
 * skin entries and timelines grow as separate comma-joined lists, which the last statement nests
 * into one document. Slots and skin entries pair by name.
 */
#include "bench/dragonbones/BenchArmature.h"

#include <cmath>
#include <cstdio>

namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

}  // namespace

std::string benchArmatureJson() {
    constexpr int boneCount = 60;
    std::string bones = R"({"name":"b0","length":20})";
    std::string slots, skin, timelines;
    for (int i = 1; i < boneCount; ++i) {
        const int parent = (i - 1) / 2;  // a binary tree, so chains are a few bones deep
        // Equal skX and skY rotate without shear: bone 7 gets 91 % 90 - 45 = -44 degrees.
        bones += R"(,{"name":"b)" + std::to_string(i) + R"(","parent":"b)" + std::to_string(parent) +
                 R"(","length":20,"transform":{"x":)" + number(15 + i % 7) + R"(,"y":)" + number(i % 5 - 2) +
                 R"(,"skX":)" + number(i * 13 % 90 - 45) + R"(,"skY":)" + number(i * 13 % 90 - 45) + "}}";
    }
    for (int i = 0; i < boneCount; ++i) {
        const std::string name = "s" + std::to_string(i);
        slots += std::string(i ? "," : "") + R"({"name":")" + name + R"(","parent":"b)" + std::to_string(i) + R"("})";
        skin += std::string(i ? "," : "") + R"({"name":")" + name + R"(","display":[{"name":"img","transform":{"x":5}}]})";
        const std::string curve = R"("curve":[0.25,0.1,0.25,1])";
        // Key durations 24 + 24 + 0 fill the 48-frame animation; the first and last keys carry no
        // offset, so the loop closes without a jump.
        timelines += std::string(i ? "," : "") + R"({"name":"b)" + std::to_string(i) + R"(","translateFrame":[)" +
                     R"({"duration":24,)" + curve + R"(},{"duration":24,)" + curve + R"(,"x":)" + number(3 + i % 4) +
                     R"(,"y":)" + number(i % 3) + R"(},{"duration":0}],"rotateFrame":[{"duration":24,)" + curve +
                     R"(},{"duration":24,)" + curve + R"(,"rotate":)" + number(10 + i % 20) + R"(},{"duration":0}]})";
    }
    slots += R"(,{"name":"mesh","parent":"b0"})";
    // Weights list, per vertex, a bone count and then index and weight pairs: 1,1,1 ties the first
    // vertex wholly to b1, and 2,1,0.5,2,0.5 splits the second between b1 and b2.
    skin += R"(,{"name":"mesh","display":[{"type":"mesh","name":"m","path":"img",)"
            R"("vertices":[-20,-20,20,-20,20,20,-20,20],"uvs":[0,0,1,0,1,1,0,1],"triangles":[0,1,2,0,2,3],)"
            R"("weights":[1,1,1,2,1,0.5,2,0.5,1,2,1,2,1,0.5,2,0.5],"slotPose":[1,0,0,1,0,0],)"
            R"("bonePose":[1,1,0,0,1,15,0,2,1,0,0,1,16,0]}]})";
    // b30 descends from b2 and b9 from b1, so bending the chain does not move its own target.
    const std::string ik = R"([{"name":"chain","bone":"b9","target":"b30","chain":1,"bendPositive":true}])";
    return R"({"version":"5.5","name":"bench","frameRate":24,"armature":[{"name":"bench","bone":[)" + bones +
           R"(],"slot":[)" + slots + R"(],"skin":[{"name":"","slot":[)" + skin + R"(]}],"ik":)" + ik +
           R"(,"animation":[{"name":"loop","duration":48,"playTimes":0,"bone":[)" + timelines + "]}]}]}";
}
