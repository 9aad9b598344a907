#pragma once

namespace kite {
namespace player {

// Changes of the screen the player simulates: turning the device and resizing the
// screen. Both resize the key window and its root view, which lays itself out anew,
// and tell the application as the platform does.
class ScreenGeometry {
public:
    // The largest screen side, in points and in pixels, that the player takes.
    static constexpr double kMaxPoints = 16384.0;
    static constexpr double kMaxPixels = 16384.0;

    // rotation 0..3: portrait, landscape left, upside down, landscape right.
    static void rotate(int rotation);
    // In points.
    static void resize(double width, double height);

private:
    static void resizeKeyWindow();
};

}  // namespace player
}  // namespace kite
