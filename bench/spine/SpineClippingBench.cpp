// A clipping polygon of 4,500 corners (a finely drawn wavy outline, half its corners reflex):
// cutting it into triangles once, and a frame of clipping with it while its bone moves, which
// keeps the triangles and only checks the shape. The goal is a frame well under 5 ms.
#include <benchmark/benchmark.h>

#include <cmath>

#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/ClippingAttachment.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonClipping.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/Triangulator.h"

namespace {

constexpr int Corners = 4500;

void addOutline(spine::Vector<float>& into) {
    for (int i = 0; i < Corners; ++i) {
        const float turn = 6.2831853f * static_cast<float>(i) / Corners;
        const float reach = 100.0f + 8.0f * std::sin(turn * 150.0f);
        into.add(reach * std::cos(turn));
        into.add(reach * std::sin(turn));
    }
}

void SpineClipTriangulate(benchmark::State& state) {
    spine::Vector<float> outline;
    addOutline(outline);
    spine::Triangulator triangulator;
    for (auto _ : state) benchmark::DoNotOptimize(triangulator.triangulate(outline).size());
}

void SpineClipFrame(benchmark::State& state) {
    spine::SkeletonData data;
    auto* boneData = new spine::BoneData(0, "root");
    data.getBones().add(boneData);
    auto* slotData = new spine::SlotData(0, "clip", *boneData);
    data.getSlots().add(slotData);
    spine::Skeleton skeleton(&data);
    spine::ClippingAttachment clip("clip");
    clip.setEndSlot(slotData);
    addOutline(clip.getVertices());
    clip.setWorldVerticesLength(Corners * 2);
    spine::SkeletonClipping clipper;
    float quad[8] = {-50, -50, 50, -50, 50, 50, -50, 50};
    float uvs[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    unsigned short triangles[6] = {0, 1, 2, 2, 3, 0};
    float x = 0;
    for (auto _ : state) {
        skeleton.getBones()[0]->setX(x += 0.25f);
        skeleton.updateWorldTransform();
        clipper.clipStart(*skeleton.getSlots()[0], &clip);
        clipper.clipTriangles(quad, triangles, 6, uvs, 2);
        benchmark::DoNotOptimize(clipper.getClippedVertices().size());
        clipper.clipEnd();
    }
    state.counters["triangulations"] = static_cast<double>(clipper.getTriangulationCount());
}

}  // namespace

BENCHMARK(SpineClipTriangulate)->Unit(benchmark::kMillisecond);
BENCHMARK(SpineClipFrame)->Unit(benchmark::kMillisecond);
