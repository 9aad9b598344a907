#pragma once

#include <string>

namespace kite {

namespace host {
class View;
}

// The views on screen as JSON, for checking a run from outside: each view's kind, frame
// in points, hidden flag, alpha and opacity, its subviews back to front, and the state of
// the player and page views (source, gravity and time; URL, history and scripts).
class ViewTreeDump {
public:
    // The key window's tree; "null" without one.
    static std::string describeKeyWindow();
    static std::string describe(const host::View& root);
    // False when the file cannot be written.
    static bool writeKeyWindow(const std::string& path);
};

}  // namespace kite
