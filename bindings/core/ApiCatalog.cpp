/*
 * Keeps the recorded class entries in one function-local list, created on first use, so a
 * registration made during static initialisation already finds it built.
 */
#include "bindings/core/ApiCatalog.h"

namespace kite {
namespace bindings {

namespace {

std::vector<ApiCatalog::ClassEntry>& entries() {
    static std::vector<ApiCatalog::ClassEntry> recorded;
    return recorded;
}

}  // namespace

bool ApiCatalog::_recording = false;

void ApiCatalog::add(ClassEntry entry) {
    // A machine started again registers everything again: the first registration stands.
    for (const ClassEntry& known : entries()) {
        // An entry without a name is not matched here: several tables may add members to one
        // native type, and each addition is kept.
        if (known.nativeType == entry.nativeType && known.name == entry.name && !known.name.empty()) return;
    }
    entries().push_back(std::move(entry));
}

const std::vector<ApiCatalog::ClassEntry>& ApiCatalog::classes() { return entries(); }

std::string ApiCatalog::scriptClassOf(const std::string& nativeType) {
    for (const ClassEntry& entry : entries()) {
        if (entry.nativeType == nativeType && !entry.name.empty()) return entry.namespaceName + "." + entry.name;
    }
    return "";
}

}  // namespace bindings
}  // namespace kite
