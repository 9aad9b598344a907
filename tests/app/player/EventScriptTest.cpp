/*
 * Feeds short event files, written as JSON lines, to EventScript and checks either the events it
 * read or the error it gave. A parse fills the list that getEvents returns, and play then acts on
 * the events of the frame it is given, so the playing tests assert a good parse first. Those tests
 * look for the effect in process-wide host objects, the reachability monitor and the audio
 * session, and take back what they set there before returning.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/player/EventScript.h"

namespace kite {
namespace player {
namespace {

TEST(EventScriptTest, ReadsEachKindOfEvent) {
    EventScript script;
    std::string error;
    // Seven lines go in and five events are expected, so the comment line and the empty line must
    // leave no entry behind and must not count as malformed.
    const std::string text =
        "# comment\n"
        "\n"
        "{\"frame\": 2, \"type\": \"touchstart\", \"touches\": [{\"id\": 7, \"x\": 1.5, \"y\": 2}]}\n"
        "{\"frame\": 3, \"type\": \"orientation\", \"rotation\": 3}\n"
        "{\"frame\": 4, \"type\": \"resize\", \"width\": 320, \"height\": 480}\n"
        "{\"frame\": 5, \"type\": \"motion\", \"gravity\": [0, -1, 0]}\n"
        "{\"frame\": 6, \"type\": \"memory-warning\"}\n";
    ASSERT_TRUE(script.parse(text, error)) << error;
    const auto& events = script.getEvents();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].type, EventScript::Type::TouchStart);
    EXPECT_EQ(events[0].frame, 2u);
    // This has to be an ASSERT, because the lines below index touches[0], which would read past
    // the end of an empty list.
    ASSERT_EQ(events[0].touches.size(), 1u);
    EXPECT_EQ(events[0].touches[0].id, 7);
    EXPECT_DOUBLE_EQ(events[0].touches[0].x, 1.5);
    EXPECT_EQ(events[1].rotation, 3);
    EXPECT_DOUBLE_EQ(events[2].height, 480);
    EXPECT_DOUBLE_EQ(events[3].motion.gravity.y, -1);
    // The motion line gives gravity alone, and the acceleration it leaves out reads as zero.
    EXPECT_DOUBLE_EQ(events[3].motion.userAcceleration.x, 0);
    EXPECT_EQ(events[4].type, EventScript::Type::MemoryWarning);
}

TEST(EventScriptTest, ReadsTextInputEvents) {
    EventScript script;
    std::string error;
    const std::string text =
        "{\"frame\": 1, \"type\": \"text\", \"action\": \"type\", \"text\": \"h\\u00e9\"}\n"
        "{\"frame\": 2, \"type\": \"text\", \"action\": \"keyboard-hide\", \"slidesDown\": false}\n"
        "{\"frame\": 3, \"type\": \"text\", \"action\": \"keyboard-show\", \"height\": 300}\n";
    ASSERT_TRUE(script.parse(text, error)) << error;
    const auto& events = script.getEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, EventScript::Type::Text);
    EXPECT_EQ(events[0].text.action, TextInputEvent::Action::Type);
    // The JSON escape for code point E9 comes back as the two UTF-8 bytes C3 A9, so this string
    // holds three bytes.
    EXPECT_EQ(events[0].text.text, "h\xC3\xA9");
    EXPECT_FALSE(events[1].text.keyboardSlidesDown);
    EXPECT_DOUBLE_EQ(events[2].text.keyboardHeight, 300);
}

TEST(EventScriptTest, NamesTheLineOfAMalformedEvent) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Each message is only a fragment that the error must contain, mostly the quoted name of the
    // offending key. Several rows sit right at a limit: rotation 4 is refused where the first test
    // accepts 3, and a width of 0 or a height of -1 is refused too.
    const Case cases[] = {
        {"not json", "not a JSON object"},
        {"[1]", "not a JSON object"},
        {"{\"type\": \"active\"}", "\"frame\""},
        {"{\"frame\": -1, \"type\": \"active\"}", "\"frame\""},
        {"{\"frame\": 1, \"type\": \"jump\"}", "unknown event type jump"},
        {"{\"frame\": 1, \"type\": \"touchmove\"}", "\"touches\""},
        {"{\"frame\": 1, \"type\": \"touchmove\", \"touches\": [{\"id\": 1, \"x\": 1}]}", "\"id\", \"x\" and \"y\""},
        {"{\"frame\": 1, \"type\": \"orientation\", \"rotation\": 4}", "\"rotation\""},
        {"{\"frame\": 1, \"type\": \"resize\", \"width\": 0, \"height\": 5}", "\"width\""},
        {"{\"frame\": 1, \"type\": \"motion\", \"gravity\": [1, 2]}", "three numbers"},
        {"{\"frame\": 1, \"type\": \"text\", \"action\": \"paste\"}", "\"action\""},
        {"{\"frame\": 1, \"type\": \"text\", \"action\": \"type\"}", "\"text\""},
        {"{\"frame\": 1, \"type\": \"text\", \"action\": \"keyboard-show\", \"height\": -1}", "\"height\""},
        {"{\"frame\": 1, \"type\": \"network\", \"status\": \"lte\"}", "\"status\""},
        {"{\"frame\": 1, \"type\": \"audio-interruption\", \"phase\": \"paused\"}", "\"phase\""},
        {"{\"frame\": 1, \"type\": \"audio-interruption\"}", "\"phase\""},
        {"{\"frame\": 1, \"type\": \"advance\", \"seconds\": -1}", "\"seconds\""},
        {"{\"frame\": 1, \"type\": \"ui\", \"action\": \"swipe\", \"target\": \"UIButton\"}", "\"action\""},
        {"{\"frame\": 1, \"type\": \"ui\", \"action\": \"tap\"}", "\"target\""},
        {"{\"frame\": 1, \"type\": \"ui\", \"action\": \"type\", \"target\": \"UITextField\"}", "\"text\""},
        {"{\"frame\": 1, \"type\": \"ui\", \"action\": \"drag\", \"target\": \"UIScrollView\", \"by\": [1]}", "\"by\""},
        {"{\"frame\": 1, \"type\": \"ui\", \"action\": \"dump\"}", "\"file\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EventScript script;
        std::string error;
        EXPECT_FALSE(script.parse(std::string("{\"frame\": 0, \"type\": \"active\"}\n") + c.line + "\n", error));
        // Searching backwards from position 0 can only match at the very start, so this demands
        // that the error begins with the line number.
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(EventScriptTest, ANetworkEventChangesTheMonitorsStatus) {
    EventScript script;
    std::string error;
    ASSERT_TRUE(script.parse("{\"frame\": 2, \"type\": \"network\", \"status\": \"wwan\"}\n", error)) << error;
    host::ReachabilityMonitor& monitor = host::ReachabilityMonitor::getShared();
    // Starting on WiFi means that the WWAN status read below can only come from the played event.
    monitor.setStartStatus(host::ReachabilityMonitor::Status::ReachableViaWiFi);
    monitor.startMonitoring();
    TouchInput touches;
    // The frame equals the one in the event's line, which is what makes the event due.
    script.play(2, touches);
    EXPECT_EQ(monitor.getStatus(), host::ReachabilityMonitor::Status::ReachableViaWWAN);
    monitor.stopMonitoring();
    // The monitor is shared by the whole process, so the start status set above is withdrawn
    // rather than left to other tests.
    monitor.setStartStatus(std::nullopt);
}

TEST(EventScriptTest, AudioInterruptionsReachTheAudioSession) {
    EventScript script;
    std::string error;
    ASSERT_TRUE(script.parse("{\"frame\": 1, \"type\": \"audio-interruption\", \"phase\": \"began\"}\n"
                             "{\"frame\": 2, \"type\": \"audio-interruption\", \"phase\": \"ended\"}\n",
                             error))
        << error;
    std::vector<host::AudioSession::InterruptionType> seen;
    host::AudioSession& session = host::AudioSession::getShared();
    // The observer holds a reference to a local vector while the session outlives this test, so it
    // must be removed by its token before the vector goes away.
    const auto token = session.addInterruptionObserver([&seen](host::AudioSession::InterruptionType type) {
        seen.push_back(type);
    });
    TouchInput touches;
    // The frames are played one by one in rising order, and the expected list checks that order as
    // well as the two phases.
    script.play(1, touches);
    script.play(2, touches);
    session.removeInterruptionObserver(token);
    EXPECT_EQ(seen, (std::vector<host::AudioSession::InterruptionType>{host::AudioSession::InterruptionType::Began,
                                                                       host::AudioSession::InterruptionType::Ended}));
}

}  // namespace
}  // namespace player
}  // namespace kite
