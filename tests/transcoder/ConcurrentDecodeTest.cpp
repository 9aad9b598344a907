// The image pool decodes on several threads at once, often the same cached bytes.
// This suite also runs under ThreadSanitizer: a decoder that restored the scrambled
// trailer in the shared buffer, or kept state between calls, shows up as a race.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/Configuration.h"
#include "foundation/image/BasisReader.h"
#include "foundation/image/Image.h"
#include "tests/transcoder/BasisFixture.h"
#include "transcoder/ImageTranscoder.h"

namespace kite::basis {
namespace {

class ConcurrentDecodeTest : public ::testing::TestWithParam<const char*> {};

// The UASTC file also has the threads build the shared partition tables at once.
TEST_P(ConcurrentDecodeTest, ThreadsDecodingTheSameBytesAllSucceed) {
    Configuration::Capabilities capabilities;
    capabilities.supportsASTC = true;
    Configuration::setCapabilitiesForTesting(capabilities);
    ImageTranscoder::install();
    const std::vector<uint8_t> shared = testing::BasisFixture::load(GetParam()).scrambled;

    std::atomic<int> decoded{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int round = 0; round < 10; ++round) {
                Image image;
                // The reader takes a mutable pointer but must leave the bytes alone.
                auto* bytes = const_cast<unsigned char*>(shared.data());
                if (image.initWithImageData(bytes, static_cast<int64_t>(shared.size())) &&
                    image.getRenderFormat() == ImagePixelFormat::ASTC_4x4)
                    ++decoded;
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(decoded.load(), 40);
    BasisReader::setTranscoder(nullptr);
    Configuration::setCapabilitiesForTesting(Configuration::Capabilities{});
}

INSTANTIATE_TEST_SUITE_P(Files, ConcurrentDecodeTest, ::testing::Values("etc1s_alpha_mips", "uastc_modes"));

}  // namespace
}  // namespace kite::basis
