#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kite {
namespace host {

// A part of the runtime built as a shared object of its own (a web page engine, codecs) and
// loaded when it is first needed, so that the libraries it brings cost the start-up nothing.
// A module is looked for in $KITE_MODULE_DIR when that is set, else next to the running
// program and then in the build's own module folder. A loaded module stays for the process.
class SharedModule {
public:
    // The address of `entry` in the module file `fileName`; null, with a line in the system
    // log, when no folder holds a module that loads and has it. `feature` says, in the log
    // line, what goes without it. Safe from any thread; each module is loaded at most once.
    static void* findEntry(const std::string& fileName, const char* entry, const char* feature);
    // A new object from the module's `entry`, a function without arguments that makes one
    // with new; null when the module or its entry is missing.
    template <typename Object>
    static std::unique_ptr<Object> make(const std::string& fileName, const char* entry, const char* feature) {
        const auto function = reinterpret_cast<Object* (*)()>(findEntry(fileName, entry, feature));
        return std::unique_ptr<Object>(function != nullptr ? function() : nullptr);
    }
    // The folders searched, in order.
    static std::vector<std::string> folders();
};

}  // namespace host
}  // namespace kite
