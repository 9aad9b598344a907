#pragma once

#include <string>

namespace kite {
namespace sdk {

// The SDK's strings table "QLLanguage" of the main bundle ("QLLanguage.strings", lines of
// "key" = "text";). A key the table lacks, or a missing table, shows as itself.
class QLLanguage {
public:
    static constexpr const char* kTableFile = "QLLanguage.strings";

    static std::string text(const std::string& key);
    // Reads the table again (after the bundle moved, between tests).
    static void reload();
};

}  // namespace sdk
}  // namespace kite
