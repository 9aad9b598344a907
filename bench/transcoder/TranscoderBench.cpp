// Transcode throughput per target, in megapixels per second, for the ETC1S test files
// (one opaque, one with alpha) and the UASTC file that uses every block mode. Each
// iteration transcodes the top level, including the slice decoding, as an image load
// does.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/image/BasisReader.h"
#include "bench/transcoder/TopLevelTranscode.h"

namespace {

using kite::basis::ImageLevelInfo;
using kite::basis::TranscoderTarget;

std::vector<uint8_t> restoredFixture(const std::string& name) {
    std::ifstream in(std::string(KITE_TRANSCODER_FIXTURES) + "/" + name + ".basis", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    kite::BasisReader::unscrambleTrailer(bytes.data(), bytes.size());
    return bytes;
}

void transcodeTopLevel(benchmark::State& state, const char* fixture, TranscoderTarget target) {
    const std::vector<uint8_t> bytes = restoredFixture(fixture);
    ImageLevelInfo info;
    if (!kite::basis::timeTopLevel(state, bytes, target, info)) return;
    const double pixels = double(info.originalWidth) * info.originalHeight;
    state.counters["MPix/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

#define KITE_TRANSCODE_BENCHMARK(target)                                                                   \
    BENCHMARK_CAPTURE(transcodeTopLevel, target##_etc1s_opaque, "etc1s_opaque", TranscoderTarget::target);  \
    BENCHMARK_CAPTURE(transcodeTopLevel, target##_etc1s_alpha, "etc1s_alpha_mips", TranscoderTarget::target); \
    BENCHMARK_CAPTURE(transcodeTopLevel, target##_uastc_modes, "uastc_modes", TranscoderTarget::target)

KITE_TRANSCODE_BENCHMARK(Rgba32);
KITE_TRANSCODE_BENCHMARK(Rgb565);
KITE_TRANSCODE_BENCHMARK(Etc1Rgb);
KITE_TRANSCODE_BENCHMARK(Etc2Rgba);
KITE_TRANSCODE_BENCHMARK(Bc1Rgb);
KITE_TRANSCODE_BENCHMARK(Bc3Rgba);
KITE_TRANSCODE_BENCHMARK(Bc7Rgba);
KITE_TRANSCODE_BENCHMARK(Astc4x4Rgba);
KITE_TRANSCODE_BENCHMARK(Pvrtc1Rgb);
KITE_TRANSCODE_BENCHMARK(Pvrtc1Rgba);

}  // namespace

BENCHMARK_MAIN();
