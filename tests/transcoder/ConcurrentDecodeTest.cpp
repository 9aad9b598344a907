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

TEST(ConcurrentDecodeTest, ThreadsDecodingTheSameBytesAllSucceed) {
    Configuration::Capabilities capabilities;
    capabilities.supportsASTC = true;
    Configuration::setCapabilitiesForTesting(capabilities);
    ImageTranscoder::install();
    const std::vector<uint8_t> shared = testing::BasisFixture::load("etc1s_alpha_mips").scrambled;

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

}  // namespace
}  // namespace kite::basis
