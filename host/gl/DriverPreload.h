#pragma once

#include <set>
#include <string>

namespace kite {

// Mesa's driver brings its shader compiler back end (LLVM), a library with tens of
// thousands of symbol relocations, nearly all against its own symbols. Opened by Mesa,
// each of those is looked up through every library the player links before it reaches
// the library itself: a third of the display's start. Opened here first, with the
// driver's own libraries searched before the process's, each lookup ends at once; Mesa's
// own open then finds the driver in place.
class DriverPreload {
public:
    // The path of Mesa's EGL vendor library among the process's modules; empty when it is
    // not loaded or another vendor's is loaded beside it.
    static std::string mesaVendorModule(const std::set<std::string>& loadedModules);
    // The module every driver name beside Mesa's EGL vendor library stands for (Mesa
    // installs one file under many names), or empty when they are several files or none,
    // so that nothing is opened that Mesa might not choose.
    static std::string findDriverModule(const std::string& vendorModulePath);
    // Opens the driver ahead of eglInitialize. Nothing is done when a driver is loaded
    // already, when the environment points Mesa at other drivers, or when a preloaded
    // library or a sanitizer replaces functions the driver must keep calling through them.
    static void openAhead(const std::set<std::string>& loadedModules);
};

}  // namespace kite
