#pragma once

#include <cstdint>

#include "host/runtime/RuntimeObject.h"

namespace kite {
namespace player {

// A service class a game can name in "project.json" to see its life cycle in the log:
// every application call it receives and the engine's native pause and resume events,
// each as "LifecycleLogService: " and the selector or event name.
class LifecycleLogService : public host::RuntimeObject {
public:
    static constexpr const char* kClassName = "LifecycleLogService";

    static void registerClass();

    LifecycleLogService();
    ~LifecycleLogService() override;

private:
    void didFinishLaunching(const host::RuntimeValue& application, const host::RuntimeValue& options);
    void logCall(const char* selector);

    uint32_t _pauseListener = 0;
    uint32_t _resumeListener = 0;
};

}  // namespace player
}  // namespace kite
