// The download identifiers of jsb.loadImage start at a fixed number in every process;
// this suite runs alone so that its download is the process's first.
#include "ImageScriptFixture.h"
#include "TestImages.h"
#include "bindings/jsb/manual/ImageLoading.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"

namespace kite {
namespace testing {
namespace {

class FirstDownloadTest : public ImageScriptFixture {};

TEST_F(FirstDownloadTest, IsNamedWithTheCounterStartingAtOneMillion) {
    const std::string png = TestImages::png(1, 1, 4, {1, 2, 3, 4});
    LoopbackHttpServer server;
    server.route("/one.png", [&png](LoopbackHttpServer::Exchange& exchange) {
        if (exchange.waitForGate("go")) exchange.respond(200, {}, png);
    });
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(run("var size = ''; jsb.loadImage('" + server.url("/one.png") +
                    "', function (r) { size = r.width + 'x' + r.height; });"));
    ASSERT_EQ(localDownloaderHandlers.size(), 1u);
    EXPECT_EQ(localDownloaderHandlers.begin()->first, "jsb_loadimage_1000000");
    server.openGate("go");
    EXPECT_TRUE(pumpUntil("size === '1x1'"));
    EXPECT_TRUE(localDownloaderHandlers.empty());
    se::ScriptEngine::getInstance()->cleanup();
    server.stop();
}

}  // namespace
}  // namespace testing
}  // namespace kite
