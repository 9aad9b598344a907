#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ui/Image.h"

namespace kite {

// What a page engine built as a module of its own takes from the runtime that loaded it:
// the module links none of the engine's libraries, so it reaches them through here. Main
// thread only.
class PageEngineServices {
public:
    virtual ~PageEngineServices() = default;
    // One line in the system log.
    virtual void log(const std::string& line) = 0;
    // Runs `hook` on every turn of the main run loop, for the life of the process.
    virtual void addTurnHook(std::function<void()> hook) = 0;
    // The page's picture: an ARGB32 surface (a reference is taken) at `scale` pixels per point.
    virtual std::shared_ptr<host::Image> makePicture(cairo_surface_t* surface, double scale) = 0;
};

}  // namespace kite
