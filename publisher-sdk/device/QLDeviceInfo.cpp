/*
 * Collects device facts as text from the host's services, reading them afresh at each call. Two
 * identifiers are built on top: uuid, kept through the keychain helpers save and loadCustomData,
 * and currentWaid, a pair of hashes over the other facts. Two calls can block: idfa, while it
 * waits for the tracking answer off the main thread, and WANIPAdress, during its network fetch.
 */
#include "publisher-sdk/device/QLDeviceInfo.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>

#include "host/app/MainThread.h"
#include "host/device/HostDevice.h"
#include "host/device/ReachabilityMonitor.h"
#include "host/device/Screen.h"
#include "host/device/SystemClock.h"
#include "host/device/SystemFacts.h"
#include "host/device/TelephonyNetworkInfo.h"
#include "host/device/TrackingManager.h"
#include "host/device/UserDefaults.h"
#include "host/device/Uuid.h"
#include "host/security/Keychain.h"
#include "host/urlsession/SynchronousFetch.h"
#include "publisher-sdk/config/QLSdkBuildSettings.h"
#include "publisher-sdk/util/QLJson.h"
#include "publisher-sdk/util/QLStringUtils.h"

namespace kite {
namespace sdk {

namespace {

std::string format(const char* pattern, long long value) {
    // A signed 64-bit number takes at most 20 characters, so 32 leaves room for an added sign and
    // the terminator.
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), pattern, value);
    return buffer;
}

// Shared by idfa and the authorization callback; done records an answer that arrives before the
// wait starts.
struct ConsentWait {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
};

}  // namespace

std::string QLDeviceInfo::uuid() {
    std::optional<std::string> stored = loadCustomData(kBaseUuidItem);
    // A missing, unreadable or empty item leads to a new UUID, which is saved over it so that
    // later calls return the same one.
    if (stored && !stored->empty()) return *stored;
    const std::string made = host::Uuid::make();
    save(kBaseUuidItem, made);
    return made;
}

std::string QLDeviceInfo::idfa() {
    host::TrackingManager& tracking = host::TrackingManager::getShared();
    // atof stops at the second dot, so "14.4.2" compares as 14.4. Consent is requested only from
    // 14.0 on and only while undecided; otherwise the identifier is returned without a wait.
    if (std::atof(systemVersion().c_str()) >= 14.0 &&
        tracking.getAuthorizationStatus() == host::TrackingManager::Status::NotDetermined) {
        // The callback holds its own reference, because the answer may come after the wait has
        // timed out and this function has returned.
        auto wait = std::make_shared<ConsentWait>();
        tracking.requestTrackingAuthorization([wait](host::TrackingManager::Status) {
            std::lock_guard<std::mutex> lock(wait->mutex);
            wait->done = true;
            wait->answered.notify_all();
        });
        // The main thread answers at once with what is known now; the prompt must not
        // freeze the game.
        if (!host::MainThread::isCurrent()) {
            std::unique_lock<std::mutex> lock(wait->mutex);
            // The predicate guards against spurious wakeups and returns at once if the answer is
            // already in. On timeout the code goes on and returns whatever identifier the manager
            // has then.
            wait->answered.wait_for(lock, std::chrono::duration<double>(kConsentWaitSeconds), [&] { return wait->done; });
        }
    }
    return tracking.getAdvertisingIdentifier();
}

std::string QLDeviceInfo::idfaWithNotDefault() {
    const std::string identifier = idfa();
    // The all-zero identifier stands for no identifier, so callers get an empty string to test
    // instead.
    return identifier == host::TrackingManager::kZeroIdentifier ? std::string() : identifier;
}

std::string QLDeviceInfo::currentTimeStr() {
    return format("%d", static_cast<int32_t>(host::SystemClock::nowSeconds()));
}

std::string QLDeviceInfo::timestampStr() {
    // Multiplying before the cast keeps the fraction as milliseconds: 1700000000.25 seconds gives
    // "1700000000250".
    return format("%lld", static_cast<long long>(host::SystemClock::now() * 1000.0));
}

std::string QLDeviceInfo::timeZoneStr() {
    const time_t now = host::SystemClock::nowSeconds();
    tm local{};
    localtime_r(&now, &local);
    // Division drops part hours: an offset of 19800 seconds prints "+5" and -10800 prints "-3".
    // The minus sign comes from the number itself, so only the plus is added.
    const long hours = local.tm_gmtoff / 3600;
    return format(local.tm_gmtoff >= 0 ? "+%lld" : "%lld", hours);
}

std::string QLDeviceInfo::os_and_version() {
    const host::HostDevice& device = host::HostDevice::getInstance();
    return device.getSystemName() + " " + device.getSystemVersion();
}

std::string QLDeviceInfo::systemVersion() { return host::HostDevice::getInstance().getSystemVersion(); }

std::string QLDeviceInfo::model() { return host::HostDevice::getInstance().getMachine(); }

std::string QLDeviceInfo::iphoneName() { return host::HostDevice::getInstance().getName(); }

std::string QLDeviceInfo::dpi() {
    const host::Screen& screen = host::Screen::getMain();
    const host::Rect bounds = screen.getBounds();
    char buffer[48];
    // Bounds times scale gives pixels, cut to whole numbers: 400 by 800 at scale 2 gives
    // "800*1600".
    std::snprintf(buffer, sizeof(buffer), "%d*%d", static_cast<int>(bounds.size.width * screen.getScale()),
                  static_cast<int>(bounds.size.height * screen.getScale()));
    return buffer;
}

std::string QLDeviceInfo::languageStr() {
    const auto languages = host::UserDefaults::getStandard().getStringArray(host::UserDefaults::kLanguagesKey);
    return languages.empty() ? std::string() : languages.front();
}

std::string QLDeviceInfo::locate() {
    const char* locale = std::getenv("LC_ALL");
    // LC_ALL wins over LANG, and an empty LC_ALL counts as unset.
    if (locale == nullptr || *locale == '\0') locale = std::getenv("LANG");
    std::string name = locale != nullptr ? locale : "";
    // Cuts off the encoding and modifier: "en_US.UTF-8" becomes "en_US". "C.UTF-8" becomes "C",
    // which names no real locale and so yields the empty string below.
    name = name.substr(0, name.find_first_of(".@"));
    return name == "C" || name == "POSIX" ? std::string() : name;
}

std::string QLDeviceInfo::getNetconnType() {
    using Status = host::ReachabilityMonitor::Status;
    switch (host::ReachabilityMonitor::getShared().getStatus()) {
        case Status::Unknown: return "Unknow";
        case Status::NotReachable: return "NotReachable";
        case Status::ReachableViaWWAN: return "WWAN";
        case Status::ReachableViaWiFi: return "WiFi";
    }
    // Reached only if the status holds a value outside the four listed.
    return "";
}

void QLDeviceInfo::startListenNet() {
    host::ReachabilityMonitor& monitor = host::ReachabilityMonitor::getShared();
    // The block ignores changes, since getNetconnType asks the monitor for its current status
    // instead.
    monitor.setStatusBlock([](host::ReachabilityMonitor::Status) {});
    monitor.startMonitoring();
}

std::string QLDeviceInfo::WANIPAdress() {
    // This local does not hide the host namespace below, because name lookup before "::" skips
    // variables.
    const std::string& host = QLSdkBuildSettings::getShared().wanIpHost;
    if (host.empty()) return "";
    auto answer = host::SynchronousFetch::get("http://" + host + "/cityjson?ie=utf-8", kWanIpTimeoutSeconds,
                                               kMaxWanIpAnswerBytes);
    return answer ? parseWanIpAnswer(answer->body) : std::string();
}

std::string QLDeviceInfo::parseWanIpAnswer(const std::string& answer) {
    static const std::string prefix = "var returnCitySN = ";
    // An answer no longer than the prefix is refused here, which keeps the length subtraction
    // below from wrapping under zero.
    if (answer.compare(0, prefix.size(), prefix) != 0 || answer.size() <= prefix.size()) return "";
    // Drops the 19-character prefix and the last character, the closing semicolon. For a
    // 31-character answer ending in {"cip":"x"}; this leaves the 11 characters {"cip":"x"}.
    std::optional<Value> json = QLJson::parse(answer.substr(prefix.size(), answer.size() - prefix.size() - 1));
    if (!json || json->getType() != Value::Type::MAP) return "";
    auto found = json->getMap().find("cip");
    if (found == json->getMap().end() || found->second.getType() != Value::Type::STRING) return "";
    return found->second.toString();
}

std::string QLDeviceInfo::imsi() {
    using Carrier = host::TelephonyNetworkInfo::Carrier;
    const host::TelephonyNetworkInfo& info = host::TelephonyNetworkInfo::getShared();
    std::optional<Carrier> carrier;
    const auto carriers = info.getServiceSubscriberCellularProviders();
    // The per-service list is used from 12.1 on. If its first carrier has no network code, the
    // last one is taken instead; with a single entry both are the same.
    if (std::atof(systemVersion().c_str()) >= 12.1 && !carriers.empty()) {
        carrier = carriers.begin()->second;
        if (carrier->mobileNetworkCode.empty()) carrier = carriers.rbegin()->second;
    }
    if (!carrier) carrier = info.getSubscriberCellularProvider();
    if (!carrier) return "000000000000000";
    const std::string country = carrier->mobileCountryCode.empty() ? "000" : carrier->mobileCountryCode;
    const std::string network = carrier->mobileNetworkCode.empty() ? "00" : carrier->mobileNetworkCode;
    // No subscriber number is available, so zeros fill its place: country "001" and network "01"
    // give "001010000000000". With both codes missing the result equals the no-carrier text above.
    return country + network + "0000000000";
}

std::string QLDeviceInfo::getDiskSize() {
    std::optional<int64_t> size = host::SystemFacts::fileSystemSize(host::SystemFacts::homeDirectory());
    // An unknown size is reported as "-1", as bootTime does, not as an empty string.
    if (!size || *size < 0) return "-1";
    return format("%lld", *size);
}

std::string QLDeviceInfo::getRAM() {
    char buffer[32];
    // Printed as unsigned, so it does not go through format, which takes a signed value.
    std::snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(host::SystemFacts::physicalMemory()));
    return buffer;
}

std::optional<std::string> QLDeviceInfo::getSystemUpdateTime() { return std::nullopt; }

std::string QLDeviceInfo::bootTime() {
    std::optional<int64_t> boot = host::SystemFacts::bootTime();
    return boot ? format("%lld", *boot) : std::string("-1");
}

bool QLDeviceInfo::isUseHTTPSProxy() {
    // True when either proxy is on, the plain HTTP one included.
    return host::SystemFacts::isHttpProxyEnabled() || host::SystemFacts::isHttpsProxyEnabled();
}

bool QLDeviceInfo::iPhoneIsBangs() {
    // A bottom safe-area inset above zero is the whole test; no model list is consulted.
    return static_cast<float>(host::HostDevice::getInstance().getSafeAreaInsets().bottom) > 0.0f;
}

std::string QLDeviceInfo::currentWaid() {
    const std::optional<std::string> updated = getSystemUpdateTime();
    // The order, the separators and the repeated model are all part of the hashed text, so
    // changing any of them changes the identifier. getSystemUpdateTime returns nothing here, so
    // the last member is "(null)".
    const std::string hardware = model() + "++" + getDiskSize() + "++" + model() + "++" + getRAM() + "++" + dpi() +
                                 "++" + systemVersion() + "++" + (updated ? *updated : "(null)");
    // These facts can change with the user's settings: renaming the device alters this second hash
    // and leaves the first as it was.
    const std::string person = iphoneName() + "++" + imsi() + "++" + languageStr() + "++" + timeZoneStr() + "++" + bootTime();
    return "01-" + QLStringUtils::md5Str(hardware) + "-" + QLStringUtils::md5Str(person);
}

void QLDeviceInfo::save(const std::string& name, const std::string& data) {
    host::Keychain& keychain = host::Keychain::getDefault();
    // The old item is removed before the new one is written. The name serves as both keys, and
    // loadCustomData and deleteValueFrom must match that to find the item.
    keychain.deleteItem(name, name);
    keychain.setItem(name, name, host::Keychain::Bytes(data.begin(), data.end()));
}

std::optional<std::string> QLDeviceInfo::loadCustomData(const std::string& name) {
    std::optional<host::Keychain::Bytes> data = host::Keychain::getDefault().getItem(name, name);
    if (!data) return std::nullopt;
    std::string text(data->begin(), data->end());
    // Bytes that are not valid UTF-8 are treated like a missing item, so uuid would replace them.
    if (!QLStringUtils::isValidUtf8(text)) return std::nullopt;
    return text;
}

void QLDeviceInfo::deleteValueFrom(const std::string& name) { host::Keychain::getDefault().deleteItem(name, name); }

}  // namespace sdk
}  // namespace kite
