#pragma once

#include <memory>

#include "media-views/PageEngine.h"

namespace kite {

// The browser engine's page engine, from the web engine module: the module and the
// browser engine's libraries are loaded with the first page view, not at start-up.
class PageEngineModule {
public:
    // Null, with a line in the system log, when the module cannot be loaded or the browser
    // engine cannot start here.
    static std::unique_ptr<PageEngine> create(PageEngine::Client& client);
};

}  // namespace kite
