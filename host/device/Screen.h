#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/ui/Geometry.h"

namespace kite {
namespace host {

// The main screen: its size in points (as the interface is currently oriented) and the
// number of pixels per point.
class Screen {
public:
    static Screen& getMain();

    Rect getBounds() const { return Rect{Point{}, _size}; }
    void setSize(Size size) { _size = size; }
    double getScale() const { return _scale; }
    void setScale(double scale) { _scale = scale > 0.0 ? scale : 1.0; }

    // Whether views draw into a window on the desktop (when a display exists) or offscreen.
    bool isWindowed() const { return _windowed; }
    void setWindowed(bool windowed) { _windowed = windowed; }

    // Told the last frame a GL view presented (RGBA8 rows, bottom-up) when the view goes away.
    using LastFrameHandler = std::function<void(int width, int height, const std::vector<uint8_t>& pixels)>;
    const LastFrameHandler& getLastFrameHandler() const { return _lastFrameHandler; }
    void setLastFrameHandler(LastFrameHandler handler) { _lastFrameHandler = std::move(handler); }

private:
    LastFrameHandler _lastFrameHandler;
    bool _windowed = false;
    Size _size{375.0, 667.0};
    double _scale = 2.0;
};

}  // namespace host
}  // namespace kite
