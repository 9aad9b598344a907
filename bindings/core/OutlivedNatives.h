#pragma once

#include <vector>

#include "scripting/jswrapper/ScriptEngine.h"

namespace kite {
namespace bindings {

// Natives of type T that outlive their script object: collecting it leaves them alive (a
// video plays on, a page stays on the screen) with the reference the script object held.
// The machine's end gives those references back, as its cleanup does its own pairings',
// so nothing script made outlives the machine it was made in. Each type keeps a list of
// its own, so a type's natives go only after its own listeners were dropped.
template <typename T>
class OutlivedNatives {
public:
    // The finalizer of such a class (se::Class::defineFinalizeFunction): a collection
    // keeps the script's reference, the engine's cleanup gives it back at once.
    static void finalize(void* native) {
        T* outlived = static_cast<T*>(native);
        if (se::ScriptEngine::getInstance()->isInCleanup()) {
            outlived->release();
        } else {
            kept().push_back(outlived);
        }
    }

    // Before the machine's cleanup: the references collections kept since the last one.
    static void releaseKept() {
        // Taken first: what a native's end does cannot change the list being walked.
        std::vector<T*> natives;
        natives.swap(kept());
        for (T* native : natives) native->release();
    }

private:
    static std::vector<T*>& kept() {
        static std::vector<T*> natives;
        return natives;
    }
};

}  // namespace bindings
}  // namespace kite
