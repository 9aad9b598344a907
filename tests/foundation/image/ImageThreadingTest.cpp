/*
 * Decodes seven small files of different formats on three threads at once and counts the
 * successes. The files are shared read-only, and a decode that fails on any thread leaves the
 * total short.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ContainerFixtures.h"
#include "FixtureImages.h"
#include "foundation/Configuration.h"
#include "foundation/image/Image.h"

namespace kite {
namespace {

using test::Bytes;
using test::FixtureImages;

// The image pool decodes on three threads at once; each decode may touch only its own
// image and read-only shared tables.
TEST(ImageThreadingTest, DecodersRunSideBySide) {
    Configuration::Capabilities capabilities;
    capabilities.supportsNPOT = true;
    capabilities.supportsS3TC = true;
    // This setting is shared by the whole process, so it is made before the first thread starts.
    Configuration::setCapabilitiesForTesting(capabilities);
    const std::vector<Bytes> files = {
        FixtureImages::png(4, 4, 4, Bytes(64, 9)),
        FixtureImages::jpeg(8, 8, 3, Bytes(192, 80)),
        FixtureImages::tiff(4, 4, Bytes(64, 200)),
        FixtureImages::webpLossless(4, 4, Bytes(64, 30)),
        FixtureImages::gzip(FixtureImages::png(2, 2, 1, Bytes(4, 1))),
        test::ContainerFixtures::pvr3(0x0808080861626772ULL, 0, 2, 2, 1, 0, 16),
        test::ContainerFixtures::dds("DXT1", 4, 4, 1, 8),
    };
    std::atomic<int> decoded{0};
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 3; ++worker) {
        workers.emplace_back([&files, &decoded] {
            for (int round = 0; round < 4; ++round) {
                // Copied by value, so each decode works on its own buffer.
                for (Bytes file : files) {
                    Image image;
                    if (image.initWithImageData(file.data(), static_cast<int64_t>(file.size()))) ++decoded;
                }
            }
        });
    }
    // The workers hold references to `files` and `decoded`, so all must finish before the count is
    // read and these locals go away.
    for (std::thread& worker : workers) worker.join();
    // Three threads, four rounds and seven files make 84.
    EXPECT_EQ(decoded.load(), 3 * 4 * static_cast<int>(files.size()));
}

}  // namespace
}  // namespace kite
