/*
 * Keeps one settings object for the process, built from the main bundle's resource folder on the
 * first getShared, or from another folder by reload. Both use read, which lays the file's values
 * over the struct's defaults, and both touch the shared pointer under settingsMutex.
 */
#include "publisher-sdk/config/QLSdkBuildSettings.h"

#include <limits>
#include <memory>
#include <mutex>

#include "host/app/Bundle.h"
#include "host/app/SettingsFile.h"
#include "host/app/SystemLog.h"

namespace kite {
namespace sdk {

namespace {
std::mutex settingsMutex;
std::unique_ptr<QLSdkBuildSettings>& sharedSettings() {
    static std::unique_ptr<QLSdkBuildSettings> settings;
    return settings;
}
}  // namespace

const QLSdkBuildSettings& QLSdkBuildSettings::getShared() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    // The check and the file read happen under the lock, so simultaneous first callers load the
    // file once.
    if (!sharedSettings()) {
        sharedSettings().reset(
            new QLSdkBuildSettings(read(host::Bundle::getMain().getResourcePath() + "/" + kFileName)));
    }
    return *sharedSettings();
}

void QLSdkBuildSettings::reload(const std::string& gameFolder) {
    // The file is read before the lock is taken, so getShared does not wait for this disk access.
    QLSdkBuildSettings settings = read(gameFolder + "/" + kFileName);
    std::lock_guard<std::mutex> lock(settingsMutex);
    // Assigning into the existing object keeps its address, so references returned earlier by
    // getShared see the new values.
    if (sharedSettings()) {
        *sharedSettings() = settings;
    } else {
        sharedSettings().reset(new QLSdkBuildSettings(settings));
    }
}

QLSdkBuildSettings QLSdkBuildSettings::read(const std::string& path) {
    QLSdkBuildSettings settings;
    host::SettingsFile file(path);
    settings.dnsServer = file.getString("dnsServer", settings.dnsServer);
    settings.dnsDesKey = file.getString("dnsDesKey", settings.dnsDesKey);
    const long long clientId = file.getInteger("dnsClientId", settings.dnsClientId);
    // The range is checked before narrowing to 32 bits: 3000000000 exceeds 2147483647, so it is
    // logged and the default 0 stays.
    if (clientId < std::numeric_limits<int32_t>::min() || clientId > std::numeric_limits<int32_t>::max()) {
        host::systemLog("%s: \"dnsClientId\" is out of range; using its default", path.c_str());
    } else {
        settings.dnsClientId = static_cast<int32_t>(clientId);
    }
    settings.userCenterUrl = file.getString("userCenterUrl", settings.userCenterUrl);
    settings.userCenterKey = file.getString("userCenterKey", settings.userCenterKey);
    settings.productionHost = file.getString("productionHost", settings.productionHost);
    settings.wanIpHost = file.getString("wanIpHost", settings.wanIpHost);
    settings.promotionUrl = file.getString("promotionUrl", settings.promotionUrl);
    return settings;
}

}  // namespace sdk
}  // namespace kite
