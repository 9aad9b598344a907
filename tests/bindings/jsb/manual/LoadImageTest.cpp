// jsb.loadImage as scripts see it: every kind of source, the callback's three forms,
// the loads that are refused at once, and downloads across a restart of the machine.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ImageScriptFixture.h"
#include "TestImages.h"
#include "bindings/jsb/manual/ImageLoading.h"
#include "foundation/Configuration.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"

namespace kite {
namespace testing {
namespace {

// A 2 x 2 RGBA image with four distinct pixels.
const std::vector<uint8_t> kPixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 40};

// Arguments are stored as an array, so a test can tell a call with no arguments from one that
// passed undefined. The names are script globals and must be defined again after the engine
// restarts.
const char kRecorder[] = R"(
    var loads = [];
    function record(name) {
        return function () { loads.push({ name: name, args: Array.prototype.slice.call(arguments) }); };
    }
)";

class LoadImageTest : public ImageScriptFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because it creates the folder that writeFile uses and the
        // engine that run needs.
        ImageScriptFixture::SetUp();
        ASSERT_TRUE(run(kRecorder));
        png = TestImages::png(2, 2, 4, kPixels);
        writeFile("four.png", png);
    }

    // Loads one source and waits for its callback.
    void loadAndWait(const std::string& source) {
        // These assertions leave the helper, not the test, so after a failed load the caller's
        // checks still run and fail as well.
        ASSERT_TRUE(run("jsb.loadImage(" + quoted(source) + ", record('load'));"));
        // The count must be exactly 1, so loads has to be empty before the call. A test that loads
        // several times clears it in between.
        ASSERT_TRUE(pumpUntil("loads.length === 1")) << source;
    }

    // Nothing is escaped, so the text must hold no quote, backslash or line break.
    static std::string quoted(const std::string& text) { return "'" + text + "'"; }

    void expectFourPixelTexture() {
        EXPECT_EQ(eval("loads[0].args.length"), "1");
        EXPECT_EQ(eval("loads[0].args[0].width"), "2");
        EXPECT_EQ(eval("loads[0].args[0].height"), "2");
        EXPECT_EQ(eval("loads[0].args[0].texture instanceof gfx.Texture2D"), "true");
        // Comparing with translucent pixels also shows that colour is not multiplied by alpha on
        // the way: 0, 255, 0, 128 would otherwise come back with green near 128.
        EXPECT_EQ(texturePixels("loads[0].args[0].texture", 2, 2), kPixels);
    }

    // Kept after writing the file because the data URL and the download routes serve the same
    // bytes.
    std::string png;
};

TEST_F(LoadImageTest, LoadsAFileByNameIntoATextureOfItsPixels) {
    loadAndWait("four.png");
    expectFourPixelTexture();
}

TEST_F(LoadImageTest, LoadsAFileUrl) {
    loadAndWait("file://" + pathOf("four.png"));
    expectFourPixelTexture();
}

TEST_F(LoadImageTest, LoadsABase64DataUrl) {
    loadAndWait("data:image/png;base64," + TestImages::base64(png));
    expectFourPixelTexture();
}

TEST_F(LoadImageTest, AnEmptyPathCallsBackAtOnceWithNoArguments) {
    // The load and the check sit in one expression, with no scheduler update between them. A count
    // of 1 therefore means that the callback ran inside loadImage itself.
    EXPECT_EQ(eval("(jsb.loadImage('', record('empty')), loads.length + ':' + loads[0].args.length)"), "1:0");
}

TEST_F(LoadImageTest, AFileThatDoesNotDecodeCallsBackWithNoArguments) {
    // The contents begin with the PNG signature and are broken only after it.
    writeFile("corrupt.png", "\x89PNG\r\n\x1a\n this is not really a PNG");
    ::testing::internal::CaptureStderr();
    // The capture spans the wait as well, because the failure is logged after loadImage has
    // returned. stderrOf would miss it.
    loadAndWait("corrupt.png");
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(eval("loads[0].args.length"), "0");
    EXPECT_NE(errors.find("initWithImageFile: corrupt.png failed!"), std::string::npos) << errors;
}

// A name that climbs to a parent folder is not read, whether or not the file is there; the
// load fails as an unreadable file does, with one log line.
TEST_F(LoadImageTest, ANameClimbingToAParentCallsBackWithNoArguments) {
    // With the climb collapsed, the second name would be the file that SetUp wrote, so its failure
    // shows that the name itself is refused. The last one ends in the climb, with no file name
    // behind it.
    const char* const names[] = {"../four.png", "sub/../four.png", "file://../four.png", "sub/.."};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // loadAndWait waits for exactly one entry, so the previous name's result has to go.
        ASSERT_TRUE(run("loads = [];"));
        ::testing::internal::CaptureStderr();
        loadAndWait(name);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(eval("loads[0].args.length"), "0");
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find(std::string("initWithImageFile: ") + name + " failed!"), std::string::npos) << errors;
    }
}

struct RefusedLoad {
    const char* name;
    std::string source;
    const char* report;
};

class RefusedLoadTest : public LoadImageTest, public ::testing::WithParamInterface<RefusedLoad> {};

// Unlike a file that fails to decode, these sources fail while the script call is still running.
// stderrOf captures just that span, and the pump afterwards gives a late callback time to show
// itself.
TEST_P(RefusedLoadTest, IsReportedAtOnceAndNeverCallsBack) {
    const std::string errors = stderrOf("jsb.loadImage('" + GetParam().source + "', record('refused'));");
    EXPECT_NE(errors.find(GetParam().report), std::string::npos) << errors;
    EXPECT_NE(errors.find("[ERROR] Failed to invoke js_loadImage"), std::string::npos) << errors;
    pumpBriefly();
    EXPECT_EQ(eval("loads.length"), "0");
}

// One base64 character carries 6 bits, less than a byte, so "A" decodes to nothing usable. An
// empty payload is refused with the same message, whereas an empty path is accepted and calls
// back.
INSTANTIATE_TEST_SUITE_P(
    Sources, RefusedLoadTest,
    ::testing::Values(RefusedLoad{"MissingFile", "missing.png", "File (missing.png) doesn't exist!"},
                      RefusedLoad{"MissingFileUrl", "file://missing.png", "File (file://missing.png) doesn't exist!"},
                      RefusedLoad{"BrokenBase64", "data:image/png;base64,A", "Decode base64 image data failed!"},
                      RefusedLoad{"EmptyBase64", "data:image/png;base64,", "Decode base64 image data failed!"}),
    [](const ::testing::TestParamInfo<RefusedLoad>& info) { return std::string(info.param.name); });

TEST_F(LoadImageTest, ADataUrlWithoutBase64IsTakenAsAFileName) {
    // The URL lacks the base64 marker, so the whole text, prefix included, turns up as the file
    // name in the message.
    const std::string errors = stderrOf("jsb.loadImage('data:image/png,abc', record('plain'));");
    EXPECT_NE(errors.find("File (data:image/png,abc) doesn't exist!"), std::string::npos) << errors;
}

TEST_F(LoadImageTest, TakesExactlyTwoArguments) {
    const std::string errors = stderrOf("jsb.loadImage('four.png');");
    EXPECT_NE(errors.find("wrong number of arguments: 1, was expecting 2"), std::string::npos) << errors;
    EXPECT_NE(errors.find("[ERROR] Failed to invoke js_loadImage"), std::string::npos) << errors;
}

TEST_F(LoadImageTest, ACallbackThatIsNoFunctionIsNotCalled) {
    // Both routes to a callback are tried with a value that is not a function: the decoded file
    // with 42, and the empty path, which answers at once, with an object. The third load shows
    // that the engine still delivers afterwards.
    ASSERT_TRUE(run("var done = false; jsb.loadImage('four.png', 42); jsb.loadImage('', {});"
                    "jsb.loadImage('four.png', function () { done = true; });"));
    EXPECT_TRUE(pumpUntil("done"));
}

TEST_F(LoadImageTest, TheCallbackSurvivesGarbageCollectionWhileTheLoadIsPending) {
    // The callback is written inside a function that has already returned, so no script variable
    // refers to it when the collector runs. Only the pending load can keep it alive.
    ASSERT_TRUE(run("(function () { jsb.loadImage('four.png', function (r) { loads.push(r.width); }); })();"
                    "jsb.garbageCollect();"));
    ASSERT_TRUE(pumpUntil("loads.length === 1"));
    EXPECT_EQ(eval("loads[0]"), "2");
}

TEST_F(LoadImageTest, ALoadPendingAcrossARestartIsNotDeliveredToTheNewMachine) {
    // The callback writes to the global object and not to a variable of its own machine, so a call
    // that reached the new machine would turn its stale flag to true.
    ASSERT_TRUE(run("jsb.loadImage('four.png', function () { globalThis.stale = true; });"));
    restartEngine();
    ASSERT_TRUE(run("var stale = false; var fresh = false;"
                    "jsb.loadImage('four.png', function () { fresh = true; });"));
    ASSERT_TRUE(pumpUntil("fresh"));
    // The old load may finish after the new one, so it gets some more rounds before the flag is
    // read.
    pumpBriefly();
    EXPECT_EQ(eval("stale"), "false");
}

// An image past the size that goes up in one frame reaches its texture band by band:
// 1,536 x 1,536 RGBA is 9 MiB, more than one band, and every row keeps its own colour.
class LargeImageLoadTest : public LoadImageTest {
protected:
    static constexpr int kSide = 1536;

    void SetUp() override {
        LoadImageTest::SetUp();
        // The braces make the product a size_t, 1536 x 1536 x 4 = 9,437,184 bytes.
        pixels.resize(size_t{kSide} * kSide * 4);
        for (size_t row = 0; row < kSide; ++row) {
            for (size_t column = 0; column < kSide; ++column) {
                uint8_t* pixel = &pixels[(row * kSide + column) * 4];
                // The row is split over red and green because one byte repeats after 256 rows. Row
                // 1300 is stored as red 20 and green 5, since 5 x 256 + 20 = 1300. A band written
                // to the wrong rows therefore shows up even when it is off by a multiple of 256.
                pixel[0] = static_cast<uint8_t>(row);
                pixel[1] = static_cast<uint8_t>(row >> 8);
                pixel[2] = static_cast<uint8_t>(column);
                pixel[3] = 255;
            }
        }
        writeFile("large.png", TestImages::png(kSide, kSide, 4, pixels));
    }

    std::vector<uint8_t> pixels;
};

TEST_F(LargeImageLoadTest, EveryBandReachesItsRows) {
    loadAndWait("large.png");
    ASSERT_EQ(eval("loads[0].args.length"), "1");
    EXPECT_EQ(eval("loads[0].args[0].width + 'x' + loads[0].args[0].height"), "1536x1536");
    // A mismatch reports just that the comparison was false. To find the misplaced band, work out
    // the row from a pixel as red + 256 x green.
    EXPECT_TRUE(texturePixels("loads[0].args[0].texture", kSide, kSide) == pixels);
}

// Pixel layouts that are not RGBA8888 reach script as RGBA8888 textures.
struct LayoutCase {
    const char* name;
    std::string file;
    std::vector<uint8_t> expected;  // 2 x 1 pixels
};

class PixelLayoutTest : public LoadImageTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PixelLayoutTest, ArrivesAsRgbaTexture) {
    // The name's extension says nothing about the contents, which differ from case to case.
    writeFile("layout.img", GetParam().file);
    loadAndWait("layout.img");
    // Asserted because the lines after it read the first argument, which a failed load does not
    // pass.
    ASSERT_EQ(eval("loads[0].args.length"), "1");
    EXPECT_EQ(eval("loads[0].args[0].width + 'x' + loads[0].args[0].height"), "2x1");
    EXPECT_EQ(texturePixels("loads[0].args[0].texture", 2, 1), GetParam().expected);
}

// Grey is repeated over the three colours, so 200 becomes 200, 200, 200 with alpha 255, and a
// stored alpha such as 20 is carried over unchanged. In the last case the bytes 0x00, 0xF8 form
// the word 0xF800: the five red bits are all set and spread to 255.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PixelLayoutTest,
    ::testing::Values(
        LayoutCase{"Grey", TestImages::png(2, 1, 1, {10, 200}), {10, 10, 10, 255, 200, 200, 200, 255}},
        LayoutCase{"GreyAlpha", TestImages::png(2, 1, 2, {10, 20, 30, 40}), {10, 10, 10, 20, 30, 30, 30, 40}},
        LayoutCase{"Rgb", TestImages::png(2, 1, 3, {1, 2, 3, 4, 5, 6}), {1, 2, 3, 255, 4, 5, 6, 255}},
        // Red and green 5-6-5 words, little-endian.
        LayoutCase{"Rgb565", TestImages::pvr3(0x0005060500626772ULL, 2, 1, {0x00, 0xF8, 0xE0, 0x07}),
                   {255, 0, 0, 255, 0, 255, 0, 255}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// A file whose colour is already premultiplied by alpha is uploaded as it is: premultiplying
// it again would darken every pixel that is not opaque.
TEST_F(LoadImageTest, PremultipliedPixelsReachTheTextureAsStored) {
    // Multiplying the first pixel by its alpha again would take red from 100 to about 50, since
    // 100 x 128 / 255 is 50.2.
    const std::vector<uint8_t> pixels = {100, 50, 25, 128, 7, 6, 5, 9};
    writeFile("premultiplied.pvr", TestImages::pvr3(0x0808080861626772ULL, 2, 1, pixels, 2));
    loadAndWait("premultiplied.pvr");
    ASSERT_EQ(eval("loads[0].args.length"), "1");
    EXPECT_EQ(texturePixels("loads[0].args[0].texture", 2, 1), pixels);
}

// S3TC files as an image tool writes them: 37 x 23, so the last column and row of blocks
// are cut, in four flat quarters (16 x 12, 21 x 12, 16 x 11, 21 x 11) that each fill whole
// blocks. Made by scripts/make-dds-fixtures.sh.
struct DdsCase {
    const char* name;
    const char* fixture;
    std::array<std::array<int, 4>, 4> quarters;  // RGBA: top-left, top-right, bottom-left, bottom-right
};

// GoogleTest finds this overload by argument lookup and prints the case name in failures, instead
// of the bytes of the struct.
void PrintTo(const DdsCase& c, std::ostream* out) { *out << c.name; }

class DdsLoadTest : public LoadImageTest, public ::testing::WithParamInterface<DdsCase> {
protected:
    // 37 is 9 blocks of 4 plus 1, and 23 is 5 blocks plus 3. The last block column thus shows one
    // of its columns and the last block row three of its rows.
    static constexpr int kWidth = 37;
    static constexpr int kHeight = 23;
    // 5-6-5 end points and 8-bit alpha end points, spread by the block's interpolation.
    static constexpr int kFormatError = 8;

    // The path is relative, so the tests must be started from the directory that holds fixtures. A
    // file that cannot be opened gives an empty string, which the callers assert against.
    static std::string fixture(const char* name) {
        std::ifstream file(std::string("fixtures/") + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    static const std::array<int, 4>& quarterAt(const DdsCase& c, int x, int y) {
        // The row picks 0 or 2 and the column adds 0 or 1, so pixel (16, 12) is the first of
        // quarter 3. Both borders are multiples of 4 and no block mixes two colours.
        return c.quarters[(y < 12 ? 0 : 2) + (x < 16 ? 0 : 1)];
    }
};

TEST_P(DdsLoadTest, BecomesATextureOfItsSizeThatDrawsItsColours) {
    const std::string file = fixture(GetParam().fixture);
    ASSERT_FALSE(file.empty()) << GetParam().fixture;
    writeFile("quarters.dds", file);
    loadAndWait("quarters.dds");
    ASSERT_EQ(eval("loads[0].args.length"), "1");
    EXPECT_EQ(eval("loads[0].args[0].width + 'x' + loads[0].args[0].height"), "37x23");
    const std::vector<uint8_t> pixels = drawnPixels("loads[0].args[0].texture", kWidth, kHeight);
    // drawnPixels returns nothing when it fails, and the loop below indexes without checks, so the
    // size has to be settled first.
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight * 4);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::array<int, 4>& expected = quarterAt(GetParam(), x, y);
            for (int channel = 0; channel < 4; ++channel) {
                const int got = pixels[(size_t(y) * kWidth + x) * 4 + channel];
                // The increment sits behind the tolerance test, so wrong counts each channel that
                // is off, while messages stop after the first five. One bad pixel can add up to
                // four.
                if (std::abs(got - expected[channel]) > kFormatError && wrong++ < 5) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << channel << ": " << got << ", expected "
                                  << expected[channel];
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// DXT3 stores alpha in 4 bits, which are steps of 17 over 8 bits. The closest step to 128 is 136,
// off by 8, which is exactly what kFormatError allows. 191 and 64 land on 187 and 68, off by 4.
INSTANTIATE_TEST_SUITE_P(
    Formats, DdsLoadTest,
    ::testing::Values(DdsCase{"Dxt1", "quarters-dxt1.dds",
                              {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}}},
                      DdsCase{"Dxt3", "quarters-dxt3.dds",
                              {{{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 191}, {255, 255, 255, 64}}}},
                      DdsCase{"Dxt5", "quarters-dxt5.dds",
                              {{{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 191}, {255, 255, 255, 64}}}}),
    [](const ::testing::TestParamInfo<DdsCase>& info) { return std::string(info.param.name); });

// The texture gets the file's first level: handing GL every level's bytes as the first
// one's would leave the texture without storage.
TEST_F(DdsLoadTest, AFileWithMipLevelsDrawsItsFirstLevel) {
    const std::string file = fixture("mipmapped-dxt1.dds");
    ASSERT_FALSE(file.empty());
    writeFile("mipmapped.dds", file);
    loadAndWait("mipmapped.dds");
    ASSERT_EQ(eval("loads[0].args.length"), "1");
    EXPECT_EQ(eval("loads[0].args[0].width + 'x' + loads[0].args[0].height"), "32x32");
    const std::vector<uint8_t> pixels = drawnPixels("loads[0].args[0].texture", 32, 32);
    ASSERT_EQ(pixels.size(), 32u * 32u * 4u);
    const std::vector<uint8_t> blue = {0, 0, 255, 255};
    // No tolerance is needed for pure blue: a 5-bit channel holds 0 and 31, and these widen to
    // exactly 0 and 255. The assertion stops at the first wrong pixel, so one fault does not print
    // 1,024 failures.
    for (size_t pixel = 0; pixel < 32 * 32; ++pixel) {
        ASSERT_EQ(std::vector<uint8_t>(pixels.begin() + pixel * 4, pixels.begin() + pixel * 4 + 4), blue) << pixel;
    }
}

TEST_F(LoadImageTest, AnS3tcFileOnADeviceWithoutS3tcIsRefusedWithALogLine) {
    // The capabilities are shared by the whole process, so the real ones are saved here and put
    // back below for later tests.
    const Configuration::Capabilities real = Configuration::getInstance()->getCapabilities();
    Configuration::Capabilities withoutS3tc = real;
    withoutS3tc.supportsS3TC = false;
    Configuration::setCapabilitiesForTesting(withoutS3tc);
    std::ifstream file("fixtures/quarters-dxt1.dds", std::ios::binary);
    writeFile("quarters.dds", std::string(std::istreambuf_iterator<char>(file), {}));
    ::testing::internal::CaptureStdout();
    loadAndWait("quarters.dds");
    const std::string log = ::testing::internal::GetCapturedStdout();
    // Restored before the checks. A load that times out leaves only loadAndWait, so this line is
    // reached then too.
    Configuration::setCapabilitiesForTesting(real);
    EXPECT_EQ(eval("loads[0].args.length"), "0");
    // This refusal is logged to stdout, unlike the decoding errors that other tests look for on
    // stderr.
    EXPECT_NE(log.find("DDS image: this device cannot sample S3TC (DXT1) textures"), std::string::npos) << log;
}

// Downloads from a server of the test's own on 127.0.0.1.
class DownloadImageTest : public LoadImageTest {
protected:
    void SetUp() override {
        LoadImageTest::SetUp();
        // The handlers read png through this pointer, so the string must stay unchanged while the
        // server runs. The base set-up has filled it before the routes are added.
        server.route("/four.png", [this](LoopbackHttpServer::Exchange& exchange) {
            exchange.respond(200, {{"Content-Type", "image/png"}}, png);
        });
        server.route("/empty", [](LoopbackHttpServer::Exchange& exchange) { exchange.respond(404, {}, ""); });
        // Holds its answer until the gate opens, which keeps a download in flight for as long as a
        // test needs. If the wait ends without the gate, no answer is sent.
        server.route("/slow.png", [this](LoopbackHttpServer::Exchange& exchange) {
            if (exchange.waitForGate("slow")) exchange.respond(200, {{"Content-Type", "image/png"}}, png);
        });
        ASSERT_TRUE(server.start());
    }

    void TearDown() override {
        // The gate is opened first so that a handler still waiting behind it can finish. The
        // server stops last, after the engine has been cleaned up.
        server.openGate("slow");
        LoadImageTest::TearDown();
        server.stop();
    }

    LoopbackHttpServer server;
};

TEST_F(DownloadImageTest, LoadsAnHttpUrl) {
    loadAndWait(server.url("/four.png"));
    expectFourPixelTexture();
}

TEST_F(DownloadImageTest, APageThatIsNoImageCallsBackWithNoArguments) {
    // The downloader hands over a data task's body whatever the status: here a 404 page.
    loadAndWait(server.url("/missing.png"));
    EXPECT_EQ(eval("loads[0].args.length"), "0");
}

TEST_F(DownloadImageTest, AnEmptyBodyCallsBackWithAnErrorMessage) {
    // An empty body counts as a failed download and passes an object with errorMsg. A body that
    // arrives but does not decode, as in the test above, passes no argument at all.
    loadAndWait(server.url("/empty"));
    EXPECT_EQ(eval("loads[0].args.length"), "1");
    EXPECT_EQ(eval("typeof loads[0].args[0].errorMsg"), "string");
    EXPECT_EQ(eval("loads[0].args[0].texture"), "undefined");
    // The entry for a download must be gone once its callback has run, after a failure too.
    EXPECT_TRUE(localDownloaderHandlers.empty());
}

TEST_F(DownloadImageTest, AFailedTransferCallsBackOnceWithTheDownloadersMessage) {
    // The server is started just to obtain a URL with a real port, then stopped so that nothing
    // answers there.
    LoopbackHttpServer closed;
    ASSERT_TRUE(closed.start());
    const std::string url = closed.url("/gone.png");
    closed.stop();
    loadAndWait(url);
    // A failure could be reported by more than one path, so a few more rounds check that no second
    // callback follows.
    pumpBriefly();
    EXPECT_EQ(eval("loads.length"), "1");
    EXPECT_EQ(eval("loads[0].args.length"), "1");
    EXPECT_NE(eval("loads[0].args[0].errorMsg"), "");
    EXPECT_EQ(eval("typeof loads[0].args[0].errorMsg"), "string");
}

TEST_F(DownloadImageTest, EachDownloadHasItsOwnIdentifierAndADownloadPendingAcrossARestartIsDropped) {
    // Other suites of this process download too, so identifiers are compared by order here.
    ASSERT_TRUE(run("jsb.loadImage('" + server.url("/slow.png") + "', record('a'));"
                    "jsb.loadImage('" + server.url("/slow.png") + "', record('b'));"));
    // Both entries exist before any scheduler update, so loadImage registers its handler while the
    // script call is still running.
    ASSERT_EQ(localDownloaderHandlers.size(), 2u);
    const std::string first = localDownloaderHandlers.begin()->first;
    const std::string second = std::next(localDownloaderHandlers.begin())->first;
    EXPECT_EQ(first.rfind("jsb_loadimage_", 0), 0u);
    // The prefix is 14 characters long, so substr(14) leaves the number. Two downloads started in
    // a row must have consecutive numbers, with the earlier one first in the container.
    EXPECT_EQ(std::stoull(second.substr(14)), std::stoull(first.substr(14)) + 1);
    // Waits until both requests are held at the gate, so the restart happens with real transfers
    // in flight and not with requests still being set up.
    ASSERT_TRUE(server.awaitWaiting("slow", 2));
    restartEngine();
    EXPECT_TRUE(localDownloaderHandlers.empty());
    // The recorder was defined in the old machine and is gone after the restart.
    ASSERT_TRUE(run(kRecorder));
    // Opened only now, so both slow answers arrive while the new machine runs. If either were
    // delivered, loads would end up with more than the one entry expected below.
    server.openGate("slow");
    loadAndWait(server.url("/four.png"));
    pumpBriefly();
    EXPECT_EQ(eval("loads.length"), "1");
    EXPECT_EQ(eval("loads[0].args[0].width"), "2");
}

}  // namespace
}  // namespace testing
}  // namespace kite
