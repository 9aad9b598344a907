#pragma once

#include <string>

namespace kite {

// The script function `jsb.onTextInput`, looked up on first use and forgotten before the
// script engine cleans up, so a restarted machine is asked again.
class TextInputScriptCallback {
public:
    // Calls the function with the event type and the text; does nothing when script
    // has not defined it or no machine runs.
    static void send(const char* type, const std::string& text);

private:
    static void lookUp();
};

}  // namespace kite
