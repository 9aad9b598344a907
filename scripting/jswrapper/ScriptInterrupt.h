#pragma once

#include <string>

namespace v8 {
class Isolate;
}

namespace se {

// Stops the machine's running script from another thread (a watchdog's), which may touch
// no script object: a handle to the machine that was running when it was taken.
class ScriptInterrupt {
public:
    using StackReport = void (*)(const std::string& stack, void* data);

    // The running machine's handle, or an empty one; on the script's thread.
    static ScriptInterrupt current();

    bool isEmpty() const { return _isolate == nullptr; }
    // From any thread: at the script's next point where it can be interrupted, report gets
    // the script's stack (empty when no script runs) on the script's thread, then the
    // running script stops there.
    void stopWithStack(StackReport report, void* data) const;
    // From any thread: the running script stops at once.
    void stop() const;

private:
    v8::Isolate* _isolate = nullptr;
};

}  // namespace se
