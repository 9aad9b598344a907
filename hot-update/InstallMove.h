#pragma once

#include <string>

namespace kite {
namespace extension {

// One staged file on its way into the storage folder: both paths relative to their
// folders. `replaces` says whether an installed file was there when the move was planned,
// so an interrupted installation knows whether to put a kept file back or remove a new one.
struct InstallMove {
    std::string from;
    std::string to;
    bool replaces = false;
};

}  // namespace extension
}  // namespace kite
