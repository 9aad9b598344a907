/*
 * Plays single input steps through TextInputEvent and checks that they act on the input box as
 * direct calls would. The fixture shows an empty box of at most 10 characters before each test. A
 * test fills in an event, calls play and compares what the sink recorded as "type:text" strings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/KiteEAGLView.h"
#include "platform/input/InputBox.h"
#include "platform/input/TextEntryView.h"
#include "platform/input/TextInputEvent.h"

namespace kite {
namespace {

// Scripted steps, as the player's event file plays them, against a box over a 320 x 480 view.
class TextInputEventTest : public testing::Test {
protected:
    void SetUp() override {
        view = KiteEAGLView::viewWithFrame(host::Rect{host::Point{}, host::Size{320, 480}}, "RGBA8",
                                           KiteEAGLView::kGLDepth24, false, nullptr, false, 0);
        InputBox::setGLView(view);
        // The inner parentheses are needed: they make a std::string first, as type and ":" are
        // both plain character pointers and cannot be added.
        InputBox::setEventSink([this](const char* type, const std::string& text) { events.push_back(type + (":" + text)); });
        InputBox::ShowInfo info;
        info.maxLength = 10;
        InputBox::show(info);
    }

    void TearDown() override {
        InputBox::hide();
        InputBox::setEventSink(nullptr);
        InputBox::setGLView(nullptr);
    }

    static void play(TextInputEvent::Action action, const std::string& text = "") {
        TextInputEvent event;
        event.action = action;
        event.text = text;
        event.play();
    }

    std::shared_ptr<KiteEAGLView> view;
    std::vector<std::string> events;
};

TEST_F(TextInputEventTest, TypingComposingAndDeletingReachTheBox) {
    using Action = TextInputEvent::Action;
    play(Action::Type, "ab");
    // Compose alone reports nothing; the commit turns "ab" into "abc" and reports it once. Delete
    // then takes off the last character, and Confirm also completes the box because hold is not
    // on.
    play(Action::Compose, "c");
    play(Action::Commit);
    play(Action::Delete);
    play(Action::Confirm);
    EXPECT_EQ(events, (std::vector<std::string>{"input:ab", "input:abc", "input:ab", "confirm:ab", "complete:ab"}));
}

TEST_F(TextInputEventTest, TheKeyboardLiftsTheBoxAndAHideThatDoesNotSlideDownCompletesIt) {
    TextInputEvent show;
    show.action = TextInputEvent::Action::KeyboardShow;
    show.keyboardHeight = 200;
    show.play();
    EXPECT_DOUBLE_EQ(InputBox::getCurrentBox()->getFrame().origin.y, 480 - InputBox::kTextFieldHeight - 200);
    TextInputEvent hide;
    hide.action = TextInputEvent::Action::KeyboardHide;
    // keyboardSlidesDown is left at its default here and the box stays open, so a hide counts as a
    // slide down unless the event says otherwise.
    hide.play();
    EXPECT_TRUE(InputBox::isShowing());
    hide.keyboardSlidesDown = false;
    hide.play();
    EXPECT_FALSE(InputBox::isShowing());
    EXPECT_EQ(events, (std::vector<std::string>{"complete:"}));
}

}  // namespace
}  // namespace kite
