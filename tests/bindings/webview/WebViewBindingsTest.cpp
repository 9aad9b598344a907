// `jsb.WebView` seen from script: navigations decided by the listeners and the interface
// scheme, pages of a loopback server, frames in points, base URLs and the end of a view.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "bindings/core/ModuleCallbacks.h"
#include "foundation/AutoreleasePool.h"
#include "host/app/Bundle.h"
#include "host/app/RunLoop.h"
#include "host/device/Screen.h"
#include "host/ui/AlertController.h"
#include "host/ui/Button.h"
#include "host/ui/ViewController.h"
#include "host/ui/UiDriver.h"
#include "host/ui/ViewRenderer.h"
#include "host/ui/Window.h"
#include "media-views/GLViewAccess.h"
#include "media-views/UIWebViewWrapper.h"
#include "media-views/WebPageView.h"
#include "media-views/WebView.h"
#include "media-views/WebViewImpl.h"
#include "scripting/jswrapper/SeApi.h"
#include "tests/bindings/core/LongLivedNatives.h"
#include "tests/bindings/core/ScriptCaseTable.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"
#include "tests/support/ScratchFolder.h"

namespace {

using kite::testing::LoopbackHttpServer;

// The zero delay makes the page navigate as soon as it is loaded, without script. There is one
// placeholder, for the target.
const char kRefreshTo[] = "<html><head><meta http-equiv=\"refresh\" content=\"0; url=%s\"></head></html>";

std::string refreshPage(const std::string& target) {
    char page[512];
    std::snprintf(page, sizeof page, kRefreshTo, target.c_str());
    return page;
}


class WebViewBindingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        glView() = std::make_shared<kite::host::View>(kite::host::Rect{{0, 0}, {375, 667}});
        // The drawing test expects alpha 0 around the page, which an opaque GL view would not
        // give.
        glView()->setOpaque(false);
        // The override has to stand before any script creates a web view, since this is the view
        // that page views are added to.
        kite::GLViewAccess::setViewOverride(glView());
        // The page's alerts are shown from the key window's root view controller.
        rootController() = std::make_shared<kite::host::ViewController>();
        rootController()->setView(glView());
        window() = std::make_unique<kite::host::Window>(kite::host::Rect{{0, 0}, {375, 667}});
        window()->setRootViewController(rootController());
        window()->makeKeyAndVisible();
        ASSERT_TRUE(kite::testing::startEngineWith(registerWebViewModule));
    }
    static void TearDownTestSuite() {
        // The engine goes first, while the GL view its web views sit in still exists; the override
        // is cleared before the view itself is let go.
        se::ScriptEngine::getInstance()->cleanup();
        kite::GLViewAccess::setViewOverride(nullptr);
        window().reset();
        rootController().reset();
        glView().reset();
    }
    void SetUp() override {
        // Set anew for each test because one of them changes it to 3. At 2, a script frame of 100,
        // 200, 640, 360 becomes 50, 100, 320, 180 points.
        glView()->setContentScaleFactor(2.0);
        server.route("/page", [](LoopbackHttpServer::Exchange& e) { e.respond(200, {}, "<p>page</p>"); });
        // Routes are matched by the decoded path: a request for `/a%20b` ends up here.
        server.route("/a b", [](LoopbackHttpServer::Exchange& e) { e.respond(200, {}, "<p>spaced</p>"); });
        server.route("/ping", [](LoopbackHttpServer::Exchange& e) { e.respond(200, {}, refreshPage("abc://ping%20me")); });
        ASSERT_TRUE(server.start());
        // One record() serves three events and logs `kind:view is w:this is w:url`, so
        // `finish:true:true:` followed by a URL means that both the first argument and `this` were
        // the script's own object. `w` and `log` are looked up at call time, which lets a test
        // empty the log with `log = []`.
        run("var w = jsb.WebView.create(), log = [];"
            "function record(kind) { return function (view, url) {"
            "  log.push(kind + ':' + (view === w) + ':' + (this === w) + ':' + url); }; }"
            "w.setOnDidFinishLoading(record('finish')); w.setOnDidFailLoading(record('fail'));"
            "w.setOnJSCallback(record('js'));");
        // The end of the frame: the created view's autoreleased reference goes.
        kite::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    // The views are destroyed and the queue drained while the server is still up, since the
    // fixture's members go only after this returns.
    void TearDown() override {
        kite::testing::destroyLeftovers<kite::WebView>();
        kite::host::RunLoop::getMain().drainQueue();
    }

    // These three accessors return references to function statics, so the suite's setup can fill
    // them and its teardown can reset them. Until the setup has run they hold null.
    static std::shared_ptr<kite::host::View>& glView() {
        static std::shared_ptr<kite::host::View> view;
        return view;
    }
    static std::shared_ptr<kite::host::ViewController>& rootController() {
        static std::shared_ptr<kite::host::ViewController> controller;
        return controller;
    }
    static std::unique_ptr<kite::host::Window>& window() {
        static std::unique_ptr<kite::host::Window> shown;
        return shown;
    }
    // Turns the main run loop until the condition holds; false after a generous deadline.
    static bool turnUntilNative(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The condition is tested before the clock, so one that already holds succeeds without a
        // turn of the loop. It is called once per turn and may store what it finds, as the alert
        // test does.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            kite::host::RunLoop::getMain().runOnce(false);
        }
        return true;
    }
    // Errors are dropped unless the caller passes `errors`; a test that cares about them has to
    // ask.
    static std::string run(const std::string& code, std::string* errors = nullptr) {
        std::string ignored;
        return kite::testing::evalCapturing(code, "webview.js", errors != nullptr ? errors : &ignored);
    }
    static bool turnUntil(const std::string& expression) {
        return kite::testing::turnMainLoopUntil(expression, "webview.js");
    }
    // The page view of the only live web view.
    static kite::WebPageView* pageView() {
        // Null when no view is alive, and the last one visited when there are several, so it
        // should be used only while `w` is the single live view. The pointer is borrowed from that
        // view and dies with it.
        kite::WebPageView* page = nullptr;
        kite::WebView::forEachLive([&page](kite::WebView* view) {
            page = view->getImpl()->getWrapper().getPageView().get();
        });
        return page;
    }
    std::string url(const std::string& path) const { return server.url(path); }

    LoopbackHttpServer server;
};

TEST_F(WebViewBindingsTest, TheInterfaceSchemeGoesToTheJSCallbackUnasked) {
    // `asked` records what the should-start listener is consulted about. The page at /ping loads
    // first and then refreshes itself to the interface URL, which gives the two log entries waited
    // for.
    run("var asked = []; w.setOnShouldStartLoading(function (view, url) { asked.push(url); return true; });"
        "w.setJavascriptInterfaceScheme('abc'); w.loadURL('" + url("/ping") + "');");
    ASSERT_TRUE(turnUntil("log.length === 2"));
    EXPECT_EQ(run("log.join('|')"), "finish:true:true:" + url("/ping") + "|js:true:true:abc://ping me");
    // Only the page's own URL was put to the listener; the interface URL went straight to the JS
    // callback.
    EXPECT_EQ(run("asked.join('|')"), url("/ping"));
    EXPECT_EQ(pageView()->getURL(), url("/ping")) << "the page did not navigate";
}

// An interface URL whose escapes do not come off is cancelled without a call. The page's
// frames are decided in document order, so once the second has called, the first was decided.
TEST_F(WebViewBindingsTest, AnUndecodableInterfaceURLIsOnlyCancelled) {
    // `%zz` is not a valid escape because z is no hex digit. The second frame's URL is sound and
    // serves as the marker that the first has been dealt with.
    server.route("/bad", [](LoopbackHttpServer::Exchange& e) {
        e.respond(200, {}, "<iframe src='abc://bad%zz'></iframe><iframe src='abc://done'></iframe>");
    });
    run("w.setJavascriptInterfaceScheme('abc'); w.loadURL('" + url("/bad") + "');");
    ASSERT_TRUE(turnUntil("log.length === 2"));
    EXPECT_EQ(run("log.join('|')"), "js:true:true:abc://done|finish:true:true:" + url("/bad"));
    EXPECT_EQ(pageView()->getURL(), url("/bad"));
}

TEST_F(WebViewBindingsTest, WithoutASchemeNothingIsIntercepted) {
    // The same page as in the interface scheme test, with no scheme set, so the refresh is treated
    // as an ordinary navigation. The failing URL keeps its `%20`, unlike one handed to the JS
    // callback.
    run("w.loadURL('" + url("/ping") + "');");
    ASSERT_TRUE(turnUntil("log.length === 2"));
    // abc: is no scheme this view can load: the page's refresh fails before committing.
    EXPECT_EQ(run("log[1]"), "fail:true:true:abc://ping%20me");
}

TEST_F(WebViewBindingsTest, ShouldStartAnswersDecideAndFinishedURLsKeepTheirEscapes) {
    struct Case {
        const char* listener;
        bool loads;
    };
    // The answer counts by its truthiness: undefined cancels like false, a non-empty string loads
    // like true. A listener that throws cancels as well, while null removes the listener and lets
    // everything load.
    const Case cases[] = {
        {"function () { return false; }", false},
        {"function () {}", false},
        {"function () { throw new Error('no'); }", false},
        {"function () { return 'yes'; }", true},
        {"null", true},
    };
    // The answer is asked for the page's frame; once the page has finished, the frame has
    // loaded or been cancelled, and the page reads back what it holds.
    server.route("/framed", [this](LoopbackHttpServer::Exchange& e) {
        e.respond(200, {}, "<iframe src='" + url("/page") + "'></iframe>");
    });
    // The scheme is set only so that the page can report what its frame holds; it plays no part in
    // the decisions being tested.
    run("w.setJavascriptInterfaceScheme('abc');");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listener);
        // The wrapper lets any URL without `/page` through, so /framed itself loads in every case
        // and only its frame is put to the answer under test. An exception passes through the
        // wrapper unchanged. The log is emptied so that the waits count from zero.
        run("log = []; var answer = " + std::string(c.listener) + ";"
            "w.setOnShouldStartLoading(answer === null ? null : function (view, url) {"
            "  return url.indexOf('/page') < 0 || answer.call(this, view, url); });"
            "w.loadURL('" + url("/framed") + "');");
        ASSERT_TRUE(turnUntil("log.length === 1"));
        EXPECT_EQ(run("log[0]"), "finish:true:true:" + url("/framed"));
        run("w.evaluateJS(\"location.href = 'abc://frame/' + frames[0].document.body.textContent\");");
        ASSERT_TRUE(turnUntil("log.length === 2"));
        EXPECT_EQ(run("log[1]"), std::string("js:true:true:abc://frame/") + (c.loads ? "page" : ""));
    }
    // The listener returns 1, which is truthy, so the load goes on. It is asked with the decoded
    // URL, `/a b`, whereas the finish event reports `/a%20b`.
    run("log = []; var asked = []; w.setOnShouldStartLoading(function (v, u) { asked.push(u); return 1; });"
        "w.loadURL('" + url("/a%20b") + "');");
    ASSERT_TRUE(turnUntil("log.length === 1"));
    EXPECT_EQ(run("log[0]"), "finish:true:true:" + url("/a%20b"));
    EXPECT_EQ(run("asked[0]"), url("/a b"));
    // The pages loaded by the cases above are in this view's history, so there is somewhere to go
    // back to and nothing ahead.
    EXPECT_EQ(run("w.canGoBack() + ',' + w.canGoForward()"), "true,false");
}

TEST_F(WebViewBindingsTest, AFailedLoadReportsTheFailingURL) {
    // The connection is expected to be refused at this port, so the load fails without a page ever
    // arriving.
    const std::string closed = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/x";
    run("w.loadURL('" + closed + "');");
    ASSERT_TRUE(turnUntil("log.length === 1"));
    EXPECT_EQ(run("log[0]"), "fail:true:true:" + closed);
}

TEST_F(WebViewBindingsTest, BaseURLsAreFoldersOfTheResourceDirectory) {
    const std::string root = kite::testing::makeScratchFolder("kite-webview");
    std::filesystem::create_directories(root + "/www");
    kite::host::Bundle::getMain().setResourcePath(root);
    // Without a base URL the page belongs to the resource folder itself; with 'www' it belongs to
    // that folder below it. Both are reported as file URLs ending in a slash.
    run("w.loadHTMLString('<p>a</p>');");
    ASSERT_TRUE(turnUntil("log.length === 1"));
    run("w.loadHTMLString('<p>b</p>', 'www');");
    ASSERT_TRUE(turnUntil("log.length === 2"));
    EXPECT_EQ(run("log.join('|')"), "finish:true:true:file://" + root + "/|finish:true:true:file://" + root + "/www/");
    std::filesystem::remove_all(root);
}

TEST_F(WebViewBindingsTest, FramesAreFloatPointsAndTheViewLivesInTheGLView) {
    struct Case {
        double scale;
        float x, y, width, height;
    };
    // Script passes pixels and the view gets points, divided by the scale without rounding: at 3,
    // x is 100 / 3 = 33.33, the width 640 / 3 = 213.33 and the height 360 / 3 = 120.
    const Case cases[] = {{2.0, 50, 100, 320, 180}, {3.0, 33.333332f, 66.666664f, 213.33333f, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // The scale is changed before setFrame(), which is the call that converts with it.
        glView()->setContentScaleFactor(c.scale);
        run("w.setFrame(100, 200, 640, 360);");
        const kite::host::Rect& frame = pageView()->getFrame();
        EXPECT_FLOAT_EQ(static_cast<float>(frame.origin.x), c.x);
        EXPECT_FLOAT_EQ(static_cast<float>(frame.origin.y), c.y);
        EXPECT_FLOAT_EQ(static_cast<float>(frame.size.width), c.width);
        EXPECT_FLOAT_EQ(static_cast<float>(frame.size.height), c.height);
    }
    EXPECT_EQ(pageView()->getSuperview(), glView().get());
    // Visibility goes by truthiness: 0 hides the view and the string 'shown' brings it back.
    run("w.setVisible(0);");
    EXPECT_TRUE(pageView()->isHidden());
    run("w.setVisible('shown'); w.setBackgroundTransparent(true);");
    EXPECT_FALSE(pageView()->isHidden());
    EXPECT_FALSE(pageView()->isOpaque());
    // A number is accepted as script and turned into text, so 5 is recorded as "5".
    run("w.evaluateJS('document.title'); w.evaluateJS(5);");
    EXPECT_EQ(pageView()->getEvaluatedScripts(), (std::vector<std::string>{"document.title", "5"}));

    // Destroying takes the page view out of the GL view at once. The script object remains,
    // without a native one: other calls on it report an invalid object, but another destroy() is
    // silent.
    run("w.destroy();");
    EXPECT_TRUE(glView()->getSubviews().empty());
    std::string errors;
    run("w.loadURL('x')", &errors);
    EXPECT_NE(errors.find("js_webview_WebView_loadURL : Invalid Native Object"), std::string::npos) << errors;
    run("w.destroy(); w = null;", &errors);
    EXPECT_EQ(errors, "");
}

// The page's own script changes its document; script handed over by evaluateJS runs in the
// page and reads it back through the interface scheme.
TEST_F(WebViewBindingsTest, ScriptRunsInThePage) {
    // The page's inline script runs during loading, so the text is already `served changed` by the
    // time finish is logged.
    server.route("/dom", [](LoopbackHttpServer::Exchange& e) {
        e.respond(200, {}, "<p id='x'>served</p><script>document.getElementById('x').textContent += ' changed';</script>");
    });
    run("w.setJavascriptInterfaceScheme('abc'); w.loadURL('" + url("/dom") + "');");
    ASSERT_TRUE(turnUntil("log.length === 1"));
    // encodeURIComponent() escapes the space for the URL, and the interface scheme's decoding
    // takes the escape off again before the callback.
    run("w.evaluateJS(\"location.href = 'abc://dom/' + encodeURIComponent(document.getElementById('x').textContent)\");");
    ASSERT_TRUE(turnUntil("log.length === 2"));
    EXPECT_EQ(run("log[1]"), "js:true:true:abc://dom/served changed");
    // Only script handed over by evaluateJS() is counted, not the page's own.
    EXPECT_EQ(pageView()->getEvaluatedScripts().size(), 1u);
}

// The page's alert is the toolkit's alert with one "Ok"; the page waits until it is tapped.
TEST_F(WebViewBindingsTest, APageAlertWaitsForItsOk) {
    run("w.setJavascriptInterfaceScheme('abc');"
        "w.loadHTMLString(\"<script>alert('Hello there'); location.href = 'abc://after';</script>\");");
    std::shared_ptr<kite::host::AlertController> alert;
    // The condition also stores the alert. The shared pointer keeps the controller, and so the
    // button found below, alive after the alert is dismissed. The cast gives null while nothing is
    // presented, which keeps the loop turning.
    ASSERT_TRUE(turnUntilNative([&alert] {
        alert = std::dynamic_pointer_cast<kite::host::AlertController>(rootController()->getPresentedViewController());
        return alert != nullptr;
    }));
    EXPECT_EQ(alert->getTitle(), "Hello there");
    EXPECT_EQ(alert->getMessage(), "");
    // Stops the test if the count is wrong, since the next lines index the first action.
    ASSERT_EQ(alert->getActions().size(), 1u);
    EXPECT_EQ(alert->getActions()[0].title, "Ok");
    EXPECT_EQ(alert->getActions()[0].style, kite::host::AlertController::Action::Style::Cancel);
    EXPECT_EQ(pageView()->getAlerts(), std::vector<std::string>{"Hello there"});
    // The page's script is held inside alert(): it cannot have navigated yet.
    EXPECT_EQ(run("log.join('|').indexOf('abc://after')"), "-1");

    kite::host::Button* ok = nullptr;
    // The button sits among the direct children of the alert view's first subview. With one action
    // there is one to find; the raw pointer is borrowed from that view.
    for (const auto& view : alert->getView()->getSubviews()[0]->getSubviews()) {
        if (auto* button = dynamic_cast<kite::host::Button*>(view.get())) ok = button;
    }
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getCurrentTitle(), "Ok");
    ok->sendActions(kite::host::Control::Event::TouchUpInside);
    // Searches for the entry and does not count, because this test leaves open where the finish
    // event falls relative to the alert.
    ASSERT_TRUE(turnUntil("log.join('|').indexOf('js:true:true:abc://after') >= 0"));
    EXPECT_EQ(rootController()->getPresentedViewController(), nullptr);
}

// A tap on the view is a click in the page, at the point tapped; it is not the game's.
TEST_F(WebViewBindingsTest, ATapClicksThePage) {
    // At scale 2 the frame is 100 x 50 points at 20, 30. The two links share the width equally, so
    // the left one covers 20..70 and the right one 70..120.
    run("w.setJavascriptInterfaceScheme('abc'); w.setFrame(40, 60, 200, 100);"
        "w.loadHTMLString(\"<body style='margin:0'><div style='display:flex; height:100vh'>"
        "<a href='abc://left' style='flex:1'></a><a href='abc://right' style='flex:1'></a></div></body>\");");
    // Waits for the page to finish first, so that the links are there to be tapped.
    ASSERT_TRUE(turnUntil("log.length === 1"));
    // The view spans 20..120 points across: the right half's link.
    ASSERT_TRUE(kite::host::UiDriver::touchAt(kite::host::Point{100, 55}));
    ASSERT_TRUE(turnUntil("log.length === 2"));
    EXPECT_EQ(run("log[1]"), "js:true:true:abc://right");
}

// The page's pixels are drawn where the view is, and nowhere else.
TEST_F(WebViewBindingsTest, ThePageIsDrawnAtTheViewsFrame) {
    run("w.setFrame(40, 60, 200, 100);"
        "w.loadHTMLString(\"<body style='margin:0; background:#ff0000'></body>\");");
    // Waits on the picture and not on the finish event, since it is the drawn pixels that matter;
    // there may be no picture at first. Pixels read as alpha, red, green, blue, so 0xFFFF0000 is
    // opaque red.
    ASSERT_TRUE(turnUntilNative([] {
        std::shared_ptr<kite::host::Image> picture = pageView()->getPicture();
        return picture != nullptr && picture->pixelAt(picture->getPixelWidth() / 2, picture->getPixelHeight() / 2) ==
                                         0xFFFF0000u;
    }));
    // The page is laid out at the view's size in points, drawn at the screen's pixels per point.
    run("w.setJavascriptInterfaceScheme('abc');"
        "w.evaluateJS(\"location.href = 'abc://size/' + innerWidth + 'x' + innerHeight + '@' + devicePixelRatio\");");
    ASSERT_TRUE(turnUntil("log.length === 2"));
    const double scale = kite::host::Screen::getMain().getScale();
    // The scale goes through run() to be printed the way script prints numbers: to_string() gives
    // 2.000000 for 2, and script turns that into 2. The frame of 200 x 100 pixels makes 100 x 50
    // points.
    EXPECT_EQ(run("log[1]"), "js:true:true:abc://size/100x50@" + run(std::to_string(scale)));
    std::shared_ptr<kite::host::Image> screen = kite::host::ViewRenderer::renderView(*glView(), 1.0, false);
    // Points: the page spans 20..120 across and 30..80 down.
    EXPECT_EQ(screen->pixelAt(70, 55), 0xFFFF0000u);
    // Three probes just outside the page: x 10 is left of 20, x 130 is right of 120 and y 90 is
    // below 80. Shifting by 24 leaves the alpha, which must be 0 there.
    EXPECT_EQ(screen->pixelAt(10, 55) >> 24, 0u);
    EXPECT_EQ(screen->pixelAt(130, 55) >> 24, 0u);
    EXPECT_EQ(screen->pixelAt(70, 90) >> 24, 0u);

    // A transparent view's page without a background of its own lets the game show through.
    run("w.setBackgroundTransparent(true); w.loadHTMLString('<p></p>');");
    // No null check is needed as in the first wait, which ended with a picture present. The wait
    // is for the whole pixel to be 0, which also shows that the red page has been replaced.
    ASSERT_TRUE(turnUntilNative([] {
        std::shared_ptr<kite::host::Image> picture = pageView()->getPicture();
        return picture->pixelAt(picture->getPixelWidth() / 2, picture->getPixelHeight() / 2) == 0u;
    }));
    run("w.setBackgroundTransparent(false); w.loadHTMLString('<p></p>');");
    // Once the view is no longer transparent, the same empty page is drawn on opaque white.
    ASSERT_TRUE(turnUntilNative([] {
        std::shared_ptr<kite::host::Image> picture = pageView()->getPicture();
        return picture->pixelAt(picture->getPixelWidth() / 2, picture->getPixelHeight() / 2) == 0xFFFFFFFFu;
    }));
}

// The rows use the `w` made by SetUp. Expected errors are patterns: loadData reports two messages,
// and `(.|\n)*` spans what lies between them. In the getter row, joining two undefined values
// gives just a comma, and typeof adds 'undefined', hence `,undefined`, even though one listener
// was set.
const kite::testing::ScriptCase kCases[] = {
    {"loadHTMLString with three arguments", "w.loadHTMLString('a', 'b', 'c')", "undefined",
     "wrong number of arguments: 3, was expecting 2"},
    {"setFrame with a string", "w.setFrame('1', 2, 3, 4)", "undefined",
     "js_webview_WebView_setFrame : Error processing arguments"},
    {"setFrame with NaN", "w.setFrame(NaN, 2, 3, 4)", "undefined",
     "js_webview_WebView_setFrame : Error processing arguments"},
    {"loadData of a string", "w.loadData('x', 'text/html', 'utf-8', '')", "undefined",
     "Convert parameter to Data failed!(.|\n)*js_webview_WebView_loadData : Error processing arguments"},
    {"getters give undefined", "w.setOnShouldStartLoading(function () { return true; }); "
     "[w.getOnShouldStartLoading(), w.getOnJSCallback()].join() + typeof w.getOnDidFinishLoading()", ",undefined", ""},
    {"history of a view without a page", "jsb.WebView.create().canGoBack()", "false", ""},
    {"a constructed view", "var made = new jsb.WebView(); made.setScalesPageToFit(true); made.destroy(); 'ok'", "ok",
     ""},
};

TEST_F(WebViewBindingsTest, Table) { kite::testing::expectCases(kCases, "webview.js"); }

// Listeners of a web view that outlives its machine go with the machine.
TEST_F(WebViewBindingsTest, ARestartDropsTheListenersOfLiveViews) {
    // `w` is cleared so that `kept` is the script's only name for the view; that global holds it
    // until the machine ends.
    run("w.setOnDidFinishLoading(function () { this.finished = true; }); var kept = w; w = null;");
    kite::WebView* kept = nullptr;
    kite::WebView::forEachLive([&kept](kite::WebView* view) { kept = view; });
    ASSERT_NE(kept, nullptr);
    // The machine's end gives back the script's reference: the test keeps one of its own.
    kept->retain();
    se::ScriptEngine::getInstance()->cleanup();
    ASSERT_TRUE(kite::testing::startEngineWith(registerWebViewModule));
    EXPECT_FALSE(kept->getOnDidFinishLoading());
    // Loads a page after the restart so that a finish event would arise; a listener left from the
    // old machine would be called then. The empty base URL is passed because the native call takes
    // both arguments.
    kept->loadHTMLString("<p>after</p>", "");
    // A fixed number of turns, because with no listener there is no log entry to wait for.
    for (int i = 0; i < 10; ++i) kite::host::RunLoop::getMain().runOnce(false);
    kept->release();
    run("var w = null;");
}

}  // namespace
