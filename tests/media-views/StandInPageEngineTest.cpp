// The page engine that takes the browser engine's place where none can start: navigations
// asked first, finished and failed loads, history and the page's refresh navigations.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/app/RunLoop.h"
#include "media-views/StandInPageEngine.h"

namespace {

// Allows what `allow` says and writes down every report.
class RecordingClient : public kite::PageEngine::Client {
public:
    // Each test can replace this rule; left alone, it lets every navigation through.
    std::function<bool(const std::string&)> allow = [](const std::string&) { return true; };
    std::vector<std::string> reports;

    void decidePolicy(const std::string& url, const std::function<void(bool)>& decide) override {
        // The question is written down before it is answered, so its entry stands ahead of
        // whatever the answer sets off.
        reports.push_back("ask " + url);
        decide(allow(url));
    }
    void didFinishNavigation() override { reports.push_back("finish"); }
    void didFailProvisionalNavigation(const std::string& failingUrl) override { reports.push_back("fail " + failingUrl); }
    // Answered at once, so an alert cannot hold up a page.
    void runAlert(const std::string& message, const std::function<void()>& done) override { done(); }
    void pageDrawn() override {}
};

// Each case fixes both the order of reports and the URL afterwards. A refusal ends after the
// question, with no failure report, and both refused and failed loads leave the URL empty: only a
// finished load sets it.
TEST(StandInPageEngineTest, LoadsAreAskedFirstAndReported) {
    struct Case {
        const char* name;
        std::function<void(kite::StandInPageEngine&)> load;
        bool allowed;
        std::vector<std::string> reports;
        std::string url;
    };
    const Case cases[] = {
        {"HTML text at its base", [](kite::StandInPageEngine& e) { e.loadHTMLString("<p>a</p>", "file:///game/"); },
         true, {"ask file:///game/", "finish"}, "file:///game/"},
        {"a data URL", [](kite::StandInPageEngine& e) { e.loadRequest("data:text/html,%3Cp%3Ex"); }, true,
         {"ask data:text/html,%3Cp%3Ex", "finish"}, "data:text/html,%3Cp%3Ex"},
        {"a refused navigation", [](kite::StandInPageEngine& e) { e.loadRequest("about:blank"); }, false,
         {"ask about:blank"}, ""},
        {"a missing file", [](kite::StandInPageEngine& e) { e.loadRequest("file:///nonexistent/page.html"); }, true,
         {"ask file:///nonexistent/page.html", "fail file:///nonexistent/page.html"}, ""},
        {"a scheme it cannot load", [](kite::StandInPageEngine& e) { e.loadRequest("abc://x"); }, true,
         {"ask abc://x", "fail abc://x"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingClient client;
        // The reference to the case stays good, because the array outlives the client made in this
        // turn of the loop.
        client.allow = [&c](const std::string&) { return c.allowed; };
        // Declared after the client, the engine is destroyed first and never outlives the client
        // it was given.
        kite::StandInPageEngine engine(client);
        c.load(engine);
        EXPECT_TRUE(client.reports.empty()) << "steps are posted, as a browser engine delivers them";
        // One drain must also run the steps that earlier steps post: the question, then the finish
        // or the failure.
        kite::host::RunLoop::getMain().drainQueue();
        EXPECT_EQ(client.reports, c.reports);
        EXPECT_EQ(engine.getURL(), c.url);
        EXPECT_EQ(engine.getPicture(), nullptr);
    }
}

TEST(StandInPageEngineTest, FollowsRefreshesAndWalksItsHistory) {
    RecordingClient client;
    kite::StandInPageEngine engine(client);
    // The page finishes at its base URL first, and only then is its refresh target asked for as a
    // navigation of its own, which gives two reports for each of the two.
    engine.loadHTMLString("<meta http-equiv=\"refresh\" content=\"0; url=next.html\">", "data:text/html,");
    kite::host::RunLoop::getMain().drainQueue();
    // A relative target of a URL without a path stays as given, and this engine cannot load it.
    EXPECT_EQ(client.reports, (std::vector<std::string>{"ask data:text/html,", "finish", "ask next.html", "fail next.html"}));

    // Only the reports are cleared. The history goes on from the first half: the failed next.html
    // left no entry, so the two pages that finish now bring the list to three, with the zero-based
    // index 2 on the last.
    client.reports.clear();
    engine.loadHTMLString("<meta http-equiv=\"refresh\" content=\"0; url=data:text/html,second\">", "about:blank");
    kite::host::RunLoop::getMain().drainQueue();
    EXPECT_EQ(client.reports,
              (std::vector<std::string>{"ask about:blank", "finish", "ask data:text/html,second", "finish"}));
    EXPECT_EQ(engine.getBackForwardList(),
              (std::vector<std::string>{"data:text/html,", "about:blank", "data:text/html,second"}));
    EXPECT_EQ(engine.getHistoryIndex(), 2);
    EXPECT_TRUE(engine.canGoBack());
    EXPECT_FALSE(engine.canGoForward());

    // Going back moves the index from 2 to 1 and keeps the later entry, so forward becomes
    // possible. The refresh written in that page's text does not fire again: if it did, the drain
    // would end on the data URL instead of about:blank.
    engine.goBack();
    kite::host::RunLoop::getMain().drainQueue();
    EXPECT_EQ(engine.getURL(), "about:blank");
    EXPECT_EQ(engine.getHistoryIndex(), 1);
    EXPECT_TRUE(engine.canGoForward());
}

// A count of zero gives an empty string. The 34-character tag opening below, repeated 100,000
// times, makes a page of 3.4 million characters.
std::string repeated(const std::string& text, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += text;
    return out;
}

// The page is outside input: long tags and pages full of tag openings are read without
// exhausting the stack, and the refresh still found where it is.
TEST(StandInPageEngineTest, ReadsTheRefreshOfAnyPage) {
    struct Case {
        const char* name;
        std::string page;
        std::vector<std::string> reports;
    };
    // The tail of a tag: each case puts its own opening in front, and the closing bracket here
    // ends the tag.
    const std::string refresh = "http-equiv=refresh content='0; url=data:text/html,next'>";
    // All the pages load at about:blank, so the two lists differ only in whether a second
    // navigation follows the first finish.
    const std::vector<std::string> followed{"ask about:blank", "finish", "ask data:text/html,next", "finish"};
    const std::vector<std::string> stayed{"ask about:blank", "finish"};
    // The large cases put 1 << 20, or 1,048,576, characters inside one tag. The small ones fix
    // which attributes count: of two content values the last is followed, and a content that
    // stands before the http-equiv is not followed at all.
    const Case cases[] = {
        {"a 1 MB tag", "<META " + std::string(1 << 20, ' ') + refresh, followed},
        {"a 1 MB attribute before it", "<meta a='" + std::string(1 << 20, 'a') + "' " + refresh, followed},
        {"the last content of the tag",
         "<meta http-equiv=refresh content='1;url=first' content='0; url=data:text/html,next'>", followed},
        {"an unclosed 1 MB tag", "<meta " + std::string(1 << 20, 'a'), stayed},
        {"100,000 unclosed tags", repeated("<meta http-equiv=refresh content='", 100000), stayed},
        {"the content before the http-equiv", "<meta content='0; url=data:text/html,next' http-equiv=refresh>", stayed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingClient client;
        kite::StandInPageEngine engine(client);
        engine.loadHTMLString(c.page, "about:blank");
        kite::host::RunLoop::getMain().drainQueue();
        EXPECT_EQ(client.reports, c.reports);
    }
}

}  // namespace
