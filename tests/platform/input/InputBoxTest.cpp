/*
 * Drives the text input box through its static functions and checks the events it reports, the
 * text it keeps and whether it stays open. The fixture gives the box a game view and an event sink
 * that appends to a vector. Most tests show the box, then type, confirm, touch the view or send
 * keyboard notices, and compare the recorded events in order. View and sink are static state of
 * the box, so the fixture clears them after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/ui/Touch.h"
#include "platform/KiteEAGLView.h"
#include "platform/input/InputBox.h"
#include "platform/input/TextEntryView.h"

namespace kite {
namespace {

using Event = std::pair<std::string, std::string>;

// A box over a 320 x 480 game view whose events are recorded instead of sent to script.
class InputBoxTest : public testing::Test {
protected:
    void SetUp() override {
        view = KiteEAGLView::viewWithFrame(host::Rect{host::Point{}, host::Size{320, 480}}, "RGBA8",
                                           KiteEAGLView::kGLDepth24, false, nullptr, false, 0);
        InputBox::setGLView(view);
        InputBox::setEventSink([this](const char* type, const std::string& text) { events.emplace_back(type, text); });
    }

    void TearDown() override {
        InputBox::hide();
        // The sink holds a pointer to this fixture, so it has to be removed before the fixture is
        // destroyed.
        InputBox::setEventSink(nullptr);
        InputBox::setGLView(nullptr);
    }

    static InputBox::ShowInfo field(int32_t maxLength, const std::string& defaultValue = "") {
        InputBox::ShowInfo info;
        info.defaultValue = defaultValue;
        info.maxLength = maxLength;
        info.confirmType = "done";
        return info;
    }

    // Differs from field only in isMultiline, which is what makes show choose the text view over
    // the text field.
    static InputBox::ShowInfo textView(int32_t maxLength) {
        InputBox::ShowInfo info = field(maxLength);
        info.isMultiline = true;
        return info;
    }

    // A box must have been shown before this is called. It can still be read after hide, which the
    // last test relies on.
    std::string boxText() const { return InputBox::getCurrentBox()->getText(); }

    std::shared_ptr<KiteEAGLView> view;
    std::vector<Event> events;
};

TEST_F(InputBoxTest, ShowsTheFieldAtTheBottomOfTheViewWithItsDefaultText) {
    InputBox::show(field(10, "hello"));
    ASSERT_TRUE(InputBox::isShowing());
    TextEntryView* box = InputBox::getCurrentBox();
    EXPECT_EQ(box->getKind(), TextEntryView::Kind::TextField);
    EXPECT_EQ(box->getText(), "hello");
    EXPECT_TRUE(box->isFirstResponder());
    // The origin is the top edge of the box, so a box of this height ends exactly at the lower
    // edge of the view, at 480.
    EXPECT_DOUBLE_EQ(box->getFrame().origin.y, 480 - InputBox::kTextFieldHeight);
    EXPECT_DOUBLE_EQ(box->getFrame().size.width, 320);
    EXPECT_EQ(box->confirmButton.title, "done");
    EXPECT_TRUE(events.empty());
}

TEST_F(InputBoxTest, OnlyTheKindOfTheLastShowIsOnScreen) {
    InputBox::show(field(10));
    // This pointer is used again after the second show, so the text field has to outlive the
    // switch to the other kind.
    TextEntryView* textField = InputBox::getCurrentBox();
    InputBox::show(textView(10));
    EXPECT_FALSE(textField->isOnScreen());
    EXPECT_EQ(InputBox::getCurrentBox()->getKind(), TextEntryView::Kind::TextView);
    EXPECT_DOUBLE_EQ(InputBox::getCurrentBox()->getFrame().size.height, InputBox::kTextViewHeight);
}

TEST_F(InputBoxTest, TypingReportsEveryChange) {
    InputBox::show(field(10));
    InputBox::typeText("a");
    InputBox::typeText("b");
    EXPECT_EQ(events, (std::vector<Event>{{"input", "a"}, {"input", "ab"}}));
}

TEST_F(InputBoxTest, InputNeverReportsMoreThanTheMaximumLength) {
    InputBox::show(field(5, "abcde"));
    InputBox::typeText("f");
    // The sixth character is cut before the event goes out, so the sink still gets one event, with
    // the text unchanged.
    EXPECT_EQ(events, (std::vector<Event>{{"input", "abcde"}}));
    EXPECT_EQ(boxText(), "abcde");
}

TEST_F(InputBoxTest, TheFieldDropsAJoinedEmojiAtTheCutWhole) {
    // Man, joiner, woman, joiner and girl take 2 + 1 + 2 + 1 + 2 = 8 UTF-16 units. After "abc"
    // they fill units 3 to 10, so the cut at 5 falls inside the sequence and the field drops all
    // of it.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    InputBox::show(field(5, "abc"));
    InputBox::typeText(family);
    EXPECT_EQ(boxText(), "abc");
    EXPECT_EQ(events.back(), (Event{"input", "abc"}));
}

TEST_F(InputBoxTest, TheTextViewCutsAtTheUtf16PositionButNeverInsideACodePoint) {
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    InputBox::show(textView(6));
    InputBox::typeText("abc" + family);
    // Units 3-4 are the man, unit 5 the joiner; the woman would not fit.
    EXPECT_EQ(boxText(), "abc\xF0\x9F\x91\xA8\xE2\x80\x8D");
    InputBox::hide();
    // With a limit of 4 only unit 3 is left after "abc". That is half of the man's surrogate pair,
    // so nothing of the emoji is kept.
    InputBox::show(textView(4));
    InputBox::typeText("abc" + family);
    EXPECT_EQ(boxText(), "abc");
}

TEST_F(InputBoxTest, ANegativeMaximumNeverCuts) {
    InputBox::show(field(-1));
    const std::string longText(500, 'x');
    InputBox::typeText(longText);
    EXPECT_EQ(boxText(), longText);
    EXPECT_EQ(events.back().second, longText);
}

TEST_F(InputBoxTest, UncommittedInputMethodTextIsNotReportedUntilCommitted) {
    InputBox::show(field(10));
    InputBox::composeText("ni");
    // Each composition replaces the one before it, so the commit gives "nih" and not "ninih".
    InputBox::composeText("nih");
    EXPECT_TRUE(events.empty());
    InputBox::commitText();
    EXPECT_EQ(events, (std::vector<Event>{{"input", "nih"}}));
}

TEST_F(InputBoxTest, ReturnInTheFieldCompletesAndCloses) {
    InputBox::show(field(10, "ok"));
    // Return reports complete alone, without the confirm event that a tap on the button sends
    // first.
    InputBox::pressReturn();
    EXPECT_EQ(events, (std::vector<Event>{{"complete", "ok"}}));
    EXPECT_FALSE(InputBox::isShowing());
}

TEST_F(InputBoxTest, ReturnInTheTextViewIsALineBreak) {
    InputBox::show(textView(10));
    InputBox::typeText("a");
    InputBox::pressReturn();
    EXPECT_TRUE(InputBox::isShowing());
    EXPECT_EQ(events.back(), (Event{"input", "a\n"}));
}

// One setting of confirmHold with the events a tap on the confirm button must report, in order,
// and whether the box is still showing afterwards.
struct ConfirmCase {
    bool confirmHold;
    std::vector<Event> events;
    bool staysOpen;
};

class InputBoxConfirmTest : public InputBoxTest, public testing::WithParamInterface<ConfirmCase> {};

TEST_P(InputBoxConfirmTest, ConfirmButton) {
    InputBox::ShowInfo info = field(10, "go");
    info.confirmHold = GetParam().confirmHold;
    InputBox::show(info);
    InputBox::tapConfirmButton();
    EXPECT_EQ(events, GetParam().events);
    EXPECT_EQ(InputBox::isShowing(), GetParam().staysOpen);
}

// With hold on, the tap reports confirm and the box stays for more input. With hold off, complete
// follows confirm and the box closes.
INSTANTIATE_TEST_SUITE_P(Hold, InputBoxConfirmTest,
                         testing::Values(ConfirmCase{true, {{"confirm", "go"}}, true},
                                         ConfirmCase{false, {{"confirm", "go"}, {"complete", "go"}}, false}));

TEST_F(InputBoxTest, AnUnknownConfirmTypeKeepsTheReturnKeyButTitlesTheButton) {
    InputBox::show(field(10));
    InputBox::hide();
    InputBox::ShowInfo info = field(10);
    // The first show asked for "done". The name "launch" matches no return key, so the key stays
    // Done, while the button takes any name as its title.
    info.confirmType = "launch";
    InputBox::show(info);
    EXPECT_EQ(InputBox::getCurrentBox()->returnKeyType, TextEntryView::ReturnKeyType::Done);
    EXPECT_EQ(InputBox::getCurrentBox()->confirmButton.title, "launch");
}

TEST_F(InputBoxTest, InputTypesChooseTheKeyboard) {
    InputBox::ShowInfo info = field(10);
    // The secure entry switched on here must not carry over to the email box shown next.
    info.inputType = "password";
    InputBox::show(info);
    EXPECT_TRUE(InputBox::getCurrentBox()->secureTextEntry);
    info.inputType = "email";
    InputBox::show(info);
    EXPECT_FALSE(InputBox::getCurrentBox()->secureTextEntry);
    EXPECT_EQ(InputBox::getCurrentBox()->keyboardType, TextEntryView::KeyboardType::EmailAddress);
    // An unknown type leaves the keyboard of the previous show in place, here the email one.
    info.inputType = "other";
    InputBox::show(info);
    EXPECT_EQ(InputBox::getCurrentBox()->keyboardType, TextEntryView::KeyboardType::EmailAddress);
}

TEST_F(InputBoxTest, ATouchOnTheGameViewCompletesTheBoxAndReachesNoGame) {
    InputBox::show(field(10, "hi"));
    host::Touch touch(1, view.get(), host::Point{10, 10});
    // This touch is used up by completing the box, so the view records no touch for the game. The
    // same touch sent again finds no box and is recorded.
    view->touchesBegan({&touch});
    EXPECT_EQ(events, (std::vector<Event>{{"complete", "hi"}}));
    EXPECT_FALSE(InputBox::isShowing());
    EXPECT_EQ(view->getTouchIds(), 0u);
    view->touchesBegan({&touch});
    EXPECT_EQ(view->getTouchIds(), 1u);
}

TEST_F(InputBoxTest, TheBoxMovesAboveAShowingKeyboard) {
    InputBox::show(field(10));
    // The first rectangle is where the keyboard starts and the second where it ends. It moves from
    // 480 up to 264, covering 216 of the view, and the box rises by that much.
    InputBox::keyboardWillShow({host::Rect{host::Point{0, 480}, host::Size{320, 216}},
                                host::Rect{host::Point{0, 264}, host::Size{320, 216}}});
    EXPECT_DOUBLE_EQ(InputBox::getCurrentBox()->getFrame().origin.y, 480 - InputBox::kTextFieldHeight - 216);
}

TEST_F(InputBoxTest, AKeyboardSlidingDownLeavesTheBoxButOneThatDoesNotCompletesIt) {
    InputBox::show(field(10, "x"));
    const host::Rect up{host::Point{0, 264}, host::Size{320, 216}};
    const host::Rect down{host::Point{0, 480}, host::Size{320, 216}};
    // A hide with a lower end frame is an ordinary slide down and leaves the box open. When start
    // and end are equal, as in the second call, the box completes.
    InputBox::keyboardWillHide({up, down});
    EXPECT_TRUE(InputBox::isShowing());
    EXPECT_TRUE(events.empty());
    InputBox::keyboardWillHide({up, up});
    EXPECT_EQ(events, (std::vector<Event>{{"complete", "x"}}));
    EXPECT_FALSE(InputBox::isShowing());
}

TEST_F(InputBoxTest, EditsAndKeyboardNotificationsWhileHiddenChangeNothing) {
    InputBox::show(field(10, "x"));
    InputBox::hide();
    // After hide the box keeps its text but takes no more input, so neither "x" nor the empty
    // event list may change in the calls below.
    InputBox::typeText("y");
    InputBox::tapConfirmButton();
    InputBox::keyboardWillHide({});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(boxText(), "x");
}

}  // namespace
}  // namespace kite
