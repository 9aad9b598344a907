#pragma once

#include <string>

#include "host/ui/Geometry.h"

namespace kite {
namespace host {

class View;
class Window;

// Drives the views as a finger and a keyboard would, for tests and the player's event
// files: touches go through the window's hit-testing, typing through the field's rule.
class UiDriver {
public:
    // A finger lands on the view's centre and lifts there.
    static bool tap(View& view);
    // A finger lands on the view's centre, moves by (dx, dy) and lifts.
    static bool drag(View& view, double dx, double dy);
    // Taps the field (or editable text view) and types the text into it, one character at a time.
    static bool type(View& view, const std::string& text);
    static bool clear(View& view);
    static bool scrollToEnd(View& view);
    // The photo picker the view belongs to picks the picture of the file.
    static bool pickPhoto(View& view, const std::string& path);

    // A touch at a point of the key window's coordinates.
    static bool touchAt(Point point, Point moveBy = Point{});

private:
    static Window* windowOf(View& view);
};

}  // namespace host
}  // namespace kite
