/*
 * Reads two files from a game folder and pushes what they hold into the host layer's shared
 * objects. The JSON file goes through a local SettingsFile to tracking, carrier, device name,
 * review prompt, store and keyboard; the property list goes entry by entry into the main bundle.
 * No state is kept here, since the results live in those shared objects. A missing or mistyped
 * JSON setting falls back to a default, so apart from the receipt key the setters are called
 * either way.
 */
#include "host/app/GameFolderSettings.h"

#include "foundation/files/FileUtils.h"
#include "host/app/Bundle.h"
#include "host/app/SettingsFile.h"
#include "host/app/SystemLog.h"
#include "host/device/HostDevice.h"
#include "host/device/TelephonyNetworkInfo.h"
#include "host/device/TrackingManager.h"
#include "host/store/PaymentQueue.h"
#include "host/store/ReviewController.h"
#include "host/ui/Keyboard.h"

namespace kite {
namespace host {

void GameFolderSettings::apply(const std::string& gameFolder) {
    // An empty folder stays empty, which leaves the file names as relative paths; "games/a"
    // becomes "games/a/", and "games/a/" is kept as it is.
    const std::string folder = gameFolder.empty() || gameFolder.back() == '/' ? gameFolder : gameFolder + "/";
    applyHostFile(folder + kHostFile);
    applyInfoFile(folder + kInfoFile);
}

void GameFolderSettings::applyHostFile(const std::string& path) {
    SettingsFile settings(path);
    const std::string tracking = settings.getString("tracking", "denied");
    TrackingManager::Status answer = TrackingManager::Status::Denied;
    if (tracking == "authorized") {
        answer = TrackingManager::Status::Authorized;
    } else if (tracking != "denied") {
        systemLog("%s: \"tracking\" is neither \"authorized\" nor \"denied\"; using its default", path.c_str());
    }
    TrackingManager::getShared().configure(answer, settings.getString("idfa", TrackingManager::kZeroIdentifier));

    std::optional<TelephonyNetworkInfo::Carrier> carrier;
    // Without the key an empty optional is passed on. That differs from "carrier": {}, which gives
    // a carrier whose two codes are empty texts.
    if (settings.has("carrier")) {
        carrier = TelephonyNetworkInfo::Carrier{settings.getNestedString("carrier", "mcc", ""),
                                                settings.getNestedString("carrier", "mnc", "")};
    }
    TelephonyNetworkInfo::getShared().setCarrier(carrier);

    HostDevice& device = HostDevice::getInstance();
    device.setName(settings.getString("deviceName", device.getName()));

    ReviewController::getShared().setOffered(settings.getBool("reviewPrompt", true));
    applyStore(settings);
    const long long keyboardHeight = settings.getInteger("keyboardHeight", static_cast<long long>(Keyboard::kDefaultHeight));
    // The range is checked on the integer before the conversion to double: 0 and 4097 take the
    // default, 1 and 4096 are kept.
    if (keyboardHeight <= 0 || keyboardHeight > 4096) {
        systemLog("%s: \"keyboardHeight\" must be from 1 to 4096 points; using its default", path.c_str());
        Keyboard::getShared().setHeight(Keyboard::kDefaultHeight);
    } else {
        Keyboard::getShared().setHeight(static_cast<double>(keyboardHeight));
    }
}

void GameFolderSettings::applyStore(const SettingsFile& settings) {
    std::vector<StoreProduct> products;
    // Indexing the map adds an empty text for an absent member, so a product without "price" is
    // still listed, with an empty price.
    for (auto& product : settings.getNestedObjects("store", "products")) {
        products.push_back(StoreProduct{product["id"], product["title"], product["price"]});
    }
    PaymentQueue& store = PaymentQueue::getDefault();
    store.setProducts(std::move(products));
    if (settings.has("store")) {
        store.setReceiptKey(settings.getNestedString("store", "receiptKey", PaymentQueue::kDefaultReceiptKey));
    }
}

void GameFolderSettings::applyInfoFile(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(path)) return;
    for (const auto& entry : files->getValueMapFromFile(path)) {
        const Value::Type type = entry.second.getType();
        // Maps, arrays and empty values have no single text to store, so they are skipped; numbers
        // and booleans go in as text.
        if (type == Value::Type::MAP || type == Value::Type::VECTOR || type == Value::Type::NONE) continue;
        Bundle::getMain().setInfoValue(entry.first, entry.second.toString());
    }
}

}  // namespace host
}  // namespace kite
