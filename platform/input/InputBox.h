#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/ui/Geometry.h"

namespace kite {

class KiteEAGLView;
class TextEntryView;

// The native text-entry box script opens with `jsb.showInputBox`: a single-line text
// field or a multi-line text view at the bottom of the game view with a confirm button.
// It reports every change ("input"), the confirm button ("confirm") and the end of entry
// ("complete") to `jsb.onTextInput`. While it shows, touches on the game view do not
// reach the game; the first one completes and closes the box.
//
// Edits reach it through the entry points below: the player's event file and a
// window's keyboard call them as the platform's text system would.
class InputBox {
public:
    struct ShowInfo {
        std::string defaultValue;
        std::string confirmType;
        std::string inputType;
        int32_t maxLength = 0;
        // Not used on this platform: the box always sits above the keyboard.
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        bool confirmHold = false;
        bool isMultiline = false;
    };

    // The begin and end frames of a keyboard animation, in the game view's points.
    struct KeyboardFrames {
        host::Rect begin;
        host::Rect end;
    };

    // Receives the events; by default they go to `jsb.onTextInput`.
    using EventSink = std::function<void(const char* type, const std::string& text)>;

    static constexpr double kTextViewHeight = 120;
    static constexpr double kTextFieldHeight = 40;

    static void show(const ShowInfo& info);
    static void hide();
    // Does nothing on this platform.
    static void updateRect(int32_t x, int32_t y, int32_t width, int32_t height);

    // The view the box shows over; the application's OpenGL view unless one is given.
    static void setGLView(const std::shared_ptr<KiteEAGLView>& view);
    static void setEventSink(EventSink sink);

    static bool isShowing();
    // The box of the last show (null before the first); stays while hidden.
    static TextEntryView* getCurrentBox();

    // Text input entry points; each does nothing while the box does not show.
    static void typeText(const std::string& text);
    static void composeText(const std::string& text);
    static void commitText();
    static void deleteBackward();
    static void pressReturn();
    static void tapConfirmButton();
    // Keyboard notifications reach the box only while it observes them (between a show
    // and the next hide).
    static void keyboardWillShow(const KeyboardFrames& frames);
    static void keyboardWillHide(const KeyboardFrames& frames);

    // Sends "complete" with the current text, then hides.
    static void completeAndHide();

    // For the delegates and handlers of the box.
    static void sendEvent(const char* type, const std::string& text);
    static int32_t getMaxLength();
    static bool isConfirmHold();
    static host::Rect getBaseFrame();
    static double getBoxHeight();

private:
    static void setUpTextView(const ShowInfo& info);
    static void setUpTextField(const ShowInfo& info);
    static void applyKeyboardSettings(TextEntryView& field, const ShowInfo& info);
    static void setUpConfirmButton(TextEntryView& box, const std::string& confirmType, const host::Rect& frame);
    static std::string localizedString(const std::string& key);
    static std::shared_ptr<KiteEAGLView> glView();
};

}  // namespace kite
