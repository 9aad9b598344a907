#pragma once

#include <set>
#include <string>

namespace kite {

// The shared objects the GL driver brings in. Mesa unloads its driver when the last
// display is terminated and loads it afresh on the next eglInitialize; what the driver
// allocated once per load (inside its pthread_once set-up) is then lost, and each
// reload allocates it again. Keeping those modules loaded for the life of the process
// lets the driver reuse its one-time state, however often surfaces come and go.
class DriverModules {
public:
    // Paths of every shared object mapped into the process now.
    static std::set<std::string> loaded();
    // Marks each Mesa driver module of `after` that is not in `before`, and Mesa's EGL
    // library, as never to be unloaded; the libraries they need stay with them.
    static void keepLoaded(const std::set<std::string>& before, const std::set<std::string>& after);
    // Mesa's drivers live in its "dri" folder (up to version 24.1) or in libgallium (since).
    static bool isMesaDriver(const std::string& path);
    // The EGL library of Mesa that the EGL dispatcher loads at the first EGL call. The
    // dispatcher unloads it again as the process ends, before the leak checker looks: the
    // displays Mesa keeps in it, ours among them, would then be reported as lost, and
    // from a library no longer mapped, so nothing could name it.
    static bool isMesaEgl(const std::string& path);
};

}  // namespace kite
