#pragma once

#include <string>

namespace kite {

class TextEntryView;

// What a text field or text view tells the one that drives it, as the platform's
// delegate callbacks: whether an edit may happen, that the text changed, and (for the
// single-line field) that the return key was pressed.
class TextEntryDelegate {
public:
    virtual ~TextEntryDelegate() = default;
    virtual bool shouldChangeText(TextEntryView& view, const std::string& replacement) { return true; }
    virtual void textDidChange(TextEntryView& view) = 0;
    virtual bool shouldReturn(TextEntryView& view) { return true; }
};

}  // namespace kite
