#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "transcoder/Transcoder.h"

namespace kite::basis {

// Times transcoding the top level of a file into `target` for every iteration of the
// state, slice decoding included, as an image load does. Returns the level's facts;
// on failure the state is skipped with the reason.
inline bool timeTopLevel(benchmark::State& state, const std::vector<uint8_t>& bytes, TranscoderTarget target,
                         ImageLevelInfo& info) {
    Transcoder transcoder;
    if (!transcoder.start(bytes.data(), bytes.size()) || !transcoder.imageLevelInfo(0, 0, info)) {
        state.SkipWithError("cannot start the transcoder on the file");
        return false;
    }
    const TargetTraits traits = traitsOf(target);
    const bool pvrtc = target == TranscoderTarget::Pvrtc1Rgb || target == TranscoderTarget::Pvrtc1Rgba;
    const size_t units = traits.compressed ? info.totalBlocks : size_t{info.originalWidth} * info.originalHeight;
    std::vector<uint8_t> out(pvrtc ? Transcoder::pvrtcSize(info.originalWidth, info.originalHeight)
                                   : units * traits.bytesPerUnit);
    for (auto _ : state) {
        if (!transcoder.transcodeImageLevel(0, 0, target, out.data(), out.size())) {
            state.SkipWithError(transcoder.error());
            return false;
        }
        benchmark::DoNotOptimize(out.data());
    }
    return true;
}

}  // namespace kite::basis
