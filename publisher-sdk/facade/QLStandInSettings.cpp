/*
 * Reads a settings file from the game's bundle and passes the values it finds to the carrier login
 * and attribution clients. It should be applied before those clients are used, as it changes only
 * their stored state.
 */
#include "publisher-sdk/facade/QLStandInSettings.h"

#include <filesystem>

#include "host/app/Bundle.h"
#include "host/app/GameFolderSettings.h"
#include "host/app/SettingsFile.h"
#include "publisher-sdk/facade/QLAttributionClient.h"
#include "publisher-sdk/facade/QLCarrierLoginClient.h"

namespace kite {
namespace sdk {

std::string QLStandInSettings::bundleHostFile() {
    return host::Bundle::getMain().getResourcePath() + "/" + host::GameFolderSettings::kHostFile;
}

void QLStandInSettings::apply(const std::string& hostFile) {
    // Most games have no such file; that is no fault worth a log line.
    std::error_code error;
    // With the error_code overload, a path that can't be examined counts as no file instead of
    // throwing.
    if (!std::filesystem::is_regular_file(hostFile, error)) return;
    const host::SettingsFile settings(hostFile);
    if (settings.has("carrierLogin")) {
        // The group is applied as a whole: if "carrierLogin" holds only "token", mobile data
        // becomes false and the pre-fetch code returns to the success code, whatever was
        // configured before.
        QLCarrierLoginClient::getShared().configure(
            settings.getNestedBool("carrierLogin", "mobileData", false),
            settings.getNestedString("carrierLogin", "prefetch", QLCarrierLoginClient::kSuccessCode),
            settings.getNestedString("carrierLogin", "token", ""));
    }
    if (settings.has("attributionDeviceId")) {
        QLAttributionClient::getShared().setDeviceId(settings.getString("attributionDeviceId", ""));
    }
}

}  // namespace sdk
}  // namespace kite
