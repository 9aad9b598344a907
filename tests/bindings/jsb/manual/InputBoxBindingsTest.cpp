/*
 * Drives the script functions that show, move and hide the input box, and checks what comes back
 * in both directions. Options travel from script literals into the native box, where tests read
 * them through static InputBox calls; typing and key presses are simulated natively and return to
 * script through the callback. Rejected calls are recognised by their log text on stderr. The box
 * is static state shared by the tests, so it is hidden after each one.
 */
#include <string>

#include <gtest/gtest.h>

#include "tests/bindings/jsb/manual/PlatformModuleFixture.h"
#include "platform/input/InputBox.h"
#include "platform/input/TextEntryView.h"

namespace {

using kite::InputBox;

// Script records what `jsb.onTextInput` receives in `seen`.
class InputBoxBindingsTest : public PlatformModuleFixture {
protected:
    void SetUp() override {
        PlatformModuleFixture::SetUp();
        // Each event becomes one "type:text" entry in a single array, so a test can compare the
        // whole sequence, order included.
        ASSERT_TRUE(run("var seen = []; jsb.onTextInput = function (type, text) { seen.push(type + ':' + text); };"));
    }

    void TearDown() override {
        // Hidden before the base class tears down, so that a box left open does not count as
        // showing in the next test. Several tests get here with no box open.
        InputBox::hide();
        PlatformModuleFixture::TearDown();
    }

    // The options are script source, pasted in as the argument, so a test can pass something that
    // is not an object. An empty result means that the call logged nothing.
    static std::string show(const std::string& options) { return stderrOf("jsb.showInputBox(" + options + ");"); }
};

// Kept without braces so that tests can append further options before closing the literal.
const char* const kRequired = "defaultValue: 'hi', maxLength: 5, multiple: false";

TEST_F(InputBoxBindingsTest, ScriptedTypingReachesOnTextInput) {
    // With confirmHold the box stays open after the confirm button, so the Return key still has a
    // box to complete. Starting from 'hi', the two typed characters give hi! and hi!?, within the
    // limit of 5, and Return adds one complete event without a second confirm.
    show(std::string("{") + kRequired + ", confirmHold: true, confirmType: 'done'}");
    ASSERT_TRUE(InputBox::isShowing());
    InputBox::typeText("!");
    InputBox::typeText("?");
    InputBox::tapConfirmButton();
    InputBox::pressReturn();
    EXPECT_EQ(eval("seen.join('|')"), "input:hi!|input:hi!?|confirm:hi!?|complete:hi!?");
    EXPECT_FALSE(InputBox::isShowing());
}

TEST_F(InputBoxBindingsTest, OptionsReachTheBox) {
    // The default text is longer than maxLength and is still kept whole: the limit of 2 does not
    // cut 'abc'. confirmHold is left out to show that it defaults to false.
    show("{defaultValue: 'abc', maxLength: 2, multiple: true, confirmType: 'send', inputType: 'text'}");
    ASSERT_TRUE(InputBox::isShowing());
    EXPECT_EQ(InputBox::getCurrentBox()->getKind(), kite::TextEntryView::Kind::TextView);
    EXPECT_EQ(InputBox::getCurrentBox()->getText(), "abc");
    EXPECT_EQ(InputBox::getMaxLength(), 2);
    EXPECT_FALSE(InputBox::isConfirmHold());
    run("jsb.hideInputBox();");
    EXPECT_FALSE(InputBox::isShowing());
}

TEST_F(InputBoxBindingsTest, OnlyTheRequiredOptionsAreNeeded) {
    EXPECT_EQ(show(std::string("{") + kRequired + "}"), "");
    EXPECT_TRUE(InputBox::isShowing());
}

struct OptionCase {
    const char* name;
    std::string options;
    std::string message;
};

class InputBoxOptionTest : public InputBoxBindingsTest, public testing::WithParamInterface<OptionCase> {};

TEST_P(InputBoxOptionTest, AWrongOrMissingOptionShowsNothing) {
    const std::string output = show(GetParam().options);
    // The option's message is logged without a line break, so the invocation error follows it
    // directly. Searching for both joined ties the failure to this very option.
    EXPECT_NE(output.find(GetParam().message + "[ERROR] Failed to invoke JSB_showInputBox"), std::string::npos)
        << output;
    EXPECT_FALSE(InputBox::isShowing());
}

// Values are not coerced: '5' is no number, 1 is no boolean and null is no string. An optional
// member may be absent, but one that is present with the wrong type refuses the whole call.
INSTANTIATE_TEST_SUITE_P(
    Messages, InputBoxOptionTest,
    testing::Values(OptionCase{"noDefault", "{maxLength: 5, multiple: false}", "defaultValue is invalid!"},
                    OptionCase{"textMaxLength", "{defaultValue: '', maxLength: '5', multiple: false}",
                               "maxLength is invalid!"},
                    OptionCase{"noMultiple", "{defaultValue: '', maxLength: 5}", "multiple is invalid!"},
                    OptionCase{"confirmHold", std::string("{") + kRequired + ", confirmHold: 1}",
                               "confirmHold is invalid!"},
                    OptionCase{"confirmType", std::string("{") + kRequired + ", confirmType: 3}",
                               "confirmType is invalid!"},
                    OptionCase{"inputType", std::string("{") + kRequired + ", inputType: null}",
                               "inputType is invalid!"},
                    OptionCase{"originX", std::string("{") + kRequired + ", originX: '0'}", "originX is invalid!"},
                    OptionCase{"height", std::string("{") + kRequired + ", height: true}", "height is invalid!"},
                    OptionCase{"notAnObject", "'options'", "options is invalid!"}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST_F(InputBoxBindingsTest, ShowTakesExactlyOneArgument) {
    const std::string output = stderrOf("jsb.showInputBox();");
    EXPECT_NE(output.find("wrong number of arguments: 0, was expecting 1"), std::string::npos) << output;
    EXPECT_NE(output.find("Failed to invoke JSB_showInputBox"), std::string::npos) << output;
}

TEST_F(InputBoxBindingsTest, UpdateRectChecksEachNumber) {
    // No box is open in this test, and four valid numbers are still accepted without a log line.
    EXPECT_EQ(stderrOf("jsb.updateInputBoxRect(1, 2, 3, 4);"), "");
    std::string output = stderrOf("jsb.updateInputBoxRect(1, 2, 'w', 4);");
    EXPECT_NE(output.find("width is invalid![ERROR] Failed to invoke JSB_updateInputBoxRect"), std::string::npos)
        << output;
    output = stderrOf("jsb.updateInputBoxRect(1, 2);");
    EXPECT_NE(output.find("wrong number of arguments: 2, was expecting 4"), std::string::npos) << output;
}

TEST_F(InputBoxBindingsTest, EventsWithoutACallbackAreDropped) {
    run("delete jsb.onTextInput;");
    show(std::string("{") + kRequired + "}");
    // Two captures are joined: one around an empty script and one around the typing. Both must be
    // empty, so an event with no callback leaves no error behind. Each capture ends before the
    // other begins.
    EXPECT_EQ(stderrOf("") + [] {
        ::testing::internal::CaptureStderr();
        InputBox::typeText("x");
        return ::testing::internal::GetCapturedStderr();
    }(), "");
    EXPECT_EQ(eval("seen.length"), "0");
}

TEST_F(InputBoxBindingsTest, ARestartedMachineIsAskedForItsOwnCallback) {
    show(std::string("{") + kRequired + "}");
    InputBox::typeText("a");
    restartEngine();
    // The array seen belonged to the old machine, so a new one is needed, along with a new
    // callback.
    ASSERT_TRUE(run("var fresh = []; jsb.onTextInput = function (type, text) { fresh.push(type + ':' + text); };"));
    show(std::string("{") + kRequired + "}");
    InputBox::typeText("b");
    // The second show starts again from its own default text, so the result is hib and not hiab.
    EXPECT_EQ(eval("fresh.join('|')"), "input:hib");
}

}  // namespace
