/*
 * Looks up the engine's factory in a shared library and hands it the client and a services object
 * through which the module reaches the log, the run loop and images.
 */
#include "media-views/PageEngineModule.h"

#include "host/app/RunLoop.h"
#include "host/app/SharedModule.h"
#include "host/app/SystemLog.h"
#include "media-views/PageEngineServices.h"

namespace kite {

namespace {

class RuntimeServices : public PageEngineServices {
public:
    void log(const std::string& line) override { host::systemLog("%s", line.c_str()); }
    void addTurnHook(std::function<void()> hook) override { host::RunLoop::getMain().addTurnHook(std::move(hook)); }
    std::shared_ptr<host::Image> makePicture(cairo_surface_t* surface, double scale) override {
        return host::Image::fromSurface(surface, scale);
    }
};

}  // namespace

std::unique_ptr<PageEngine> PageEngineModule::create(PageEngine::Client& client) {
    using MakeEngine = PageEngine* (*)(PageEngine::Client&, PageEngineServices&);
    // Static, so a module may keep the reference for as long as it runs.
    static RuntimeServices services;
    // The cast is unchecked: the module's entry must have exactly this signature.
    const auto make = reinterpret_cast<MakeEngine>(host::SharedModule::findEntry(
        "libkite_web_engine.so", "kite_make_page_engine", "pages are shown without a browser engine"));
    return std::unique_ptr<PageEngine>(make != nullptr ? make(client, services) : nullptr);
}

}  // namespace kite
