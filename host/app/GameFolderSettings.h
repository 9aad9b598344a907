#pragma once

#include <string>

namespace kite {
namespace host {

// What the game folder tells the host layer about the device it stands in for:
// "host.json" (tracking consent, advertising identifier, carrier, device name, whether the
// store offers its rating prompt) and the
// bundle's information entries in "Info.plist".
class SettingsFile;

class GameFolderSettings {
public:
    static constexpr const char* kHostFile = "host.json";
    static constexpr const char* kInfoFile = "Info.plist";

    static void apply(const std::string& gameFolder);

private:
    static void applyHostFile(const std::string& path);
    static void applyInfoFile(const std::string& path);
    static void applyStore(const SettingsFile& settings);
};

}  // namespace host
}  // namespace kite
