/*
 * Holds the logged-in user in two layers: plain members that live with the object, and values
 * whose accessors go straight to device storage. Token and password belong in the keychain through
 * QLDeviceInfo, while account, phone number, account type and the day of the phone prompt sit in
 * the user defaults. The first call of instance() moves credentials left in the defaults before it
 * creates the user. The property table exposes both layers under string keys, so filling an object
 * through it can also write to storage.
 */
#include "publisher-sdk/user/QLUserInfo.h"

#include <ctime>

#include "host/device/SystemClock.h"
#include "host/device/UserDefaults.h"
#include "publisher-sdk/device/QLDeviceInfo.h"
#include "publisher-sdk/user/QLLoginHistory.h"
#include "publisher-sdk/util/QLStringUtils.h"

namespace kite {
namespace sdk {

namespace {

host::UserDefaults& defaults() { return host::UserDefaults::getStandard(); }

// A value of another type counts as missing, so callers see either text or nullopt.
std::optional<std::string> storedText(const std::string& key) {
    const Value stored = defaults().getValue(key);
    if (stored.getType() != Value::Type::STRING) return std::nullopt;
    return stored.toString();
}

// A credential: the keychain item, else the value an earlier version left in the defaults.
std::optional<std::string> readCredential(const std::string& name) {
    // Presence decides, not content: an item that is present but empty still wins over the copy in
    // the defaults.
    std::optional<std::string> item = QLDeviceInfo::loadCustomData(name);
    return item ? item : storedText(name);
}

// Saves before it removes, so an interruption between the two steps leaves the old copy rather
// than none. The removal matters because readCredential would otherwise fall back to an outdated
// value whenever the keychain item is absent.
void writeCredential(const std::string& name, const std::string& value) {
    QLDeviceInfo::save(name, value);
    defaults().removeValue(name);
}

// Captures only the pointer to the member and gets the object on each call, so one table serves
// all users. The unchecked cast requires that the object really is a QLUserInfo.
template <typename Member>
host::PropertyTable::Getter getterOf(Member QLUserInfo::*member) {
    return [member](const host::MappedObject& object) {
        return Value(static_cast<const QLUserInfo&>(object).*member);
    };
}

host::PropertyTable::Setter textSetter(std::string QLUserInfo::*member) {
    return [member](host::MappedObject& object, const Value& value) {
        static_cast<QLUserInfo&>(object).*member = value.toString();
    };
}

// Whole numbers travel as double, which is exact up to 2^53; 9007199254740993 would come back as
// 9007199254740992.
host::PropertyTable::Getter wholeGetter(int64_t QLUserInfo::*member) {
    return [member](const host::MappedObject& object) {
        return Value(static_cast<double>(static_cast<const QLUserInfo&>(object).*member));
    };
}

host::PropertyTable::Setter wholeSetter(int64_t QLUserInfo::*member) {
    return [member](host::MappedObject& object, const Value& value) {
        // The cast cuts off a fraction towards zero, so 1.9 is stored as 1.
        static_cast<QLUserInfo&>(object).*member = static_cast<int64_t>(value.toDouble());
    };
}

host::PropertyTable makeTable() {
    using Type = Value::Type;
    host::PropertyTable table("QLUserInfo");
    // Token, account, phone number and account type have no member to point to, so their entries
    // call the accessors. A missing token or account reads as a null Value, not as an empty
    // string.
    table.add("token", Type::STRING,
              [](const host::MappedObject& object) {
                  auto token = static_cast<const QLUserInfo&>(object).getToken();
                  return token ? Value(*token) : Value();
              },
              [](host::MappedObject& object, const Value& value) {
                  static_cast<QLUserInfo&>(object).setToken(value.toString());
              });
    table.add("gameAccount", Type::STRING,
              [](const host::MappedObject& object) {
                  auto account = static_cast<const QLUserInfo&>(object).getGameAccount();
                  return account ? Value(*account) : Value();
              },
              [](host::MappedObject& object, const Value& value) {
                  static_cast<QLUserInfo&>(object).setGameAccount(value.toString());
              });
    table.add("phoneNumber", Type::STRING,
              [](const host::MappedObject& object) { return Value(static_cast<const QLUserInfo&>(object).getPhoneNumber()); },
              [](host::MappedObject& object, const Value& value) {
                  static_cast<QLUserInfo&>(object).setPhoneNumber(value.toString());
              });
    table.add("accountType", Type::INTEGER,
              [](const host::MappedObject& object) { return Value(static_cast<const QLUserInfo&>(object).getAccountType()); },
              [](host::MappedObject& object, const Value& value) {
                  static_cast<QLUserInfo&>(object).setAccountType(value.toInt());
              });
    // A further whole-number member needs only a row here, and a text member one in the list
    // below. The password has no entry in this table.
    const std::pair<const char*, int64_t QLUserInfo::*> wholes[] = {
        {"idCardAuth", &QLUserInfo::idCardAuth},       {"enableIdCardAuth", &QLUserInfo::enableIdCardAuth},
        {"forceIdCardAuth", &QLUserInfo::forceIdCardAuth}, {"enableOnlineLimit", &QLUserInfo::enableOnlineLimit},
        {"age", &QLUserInfo::age},                     {"hasPwd", &QLUserInfo::hasPwd},
    };
    for (const auto& whole : wholes) table.add(whole.first, Type::INTEGER, wholeGetter(whole.second), wholeSetter(whole.second));
    table.add("isNew", Type::BOOLEAN, getterOf(&QLUserInfo::isNew), [](host::MappedObject& object, const Value& value) {
        static_cast<QLUserInfo&>(object).isNew = value.toBool();
    });
    const std::pair<const char*, std::string QLUserInfo::*> texts[] = {
        {"userID", &QLUserInfo::userID},
        {"wrenID", &QLUserInfo::wrenID},
        {"idCardNo", &QLUserInfo::idCardNo},
        {"realName", &QLUserInfo::realName},
        {"gameRoleReportID", &QLUserInfo::gameRoleReportID},
        {"chpay", &QLUserInfo::chpay},
        {"checkSingleAmount", &QLUserInfo::checkSingleAmount},
        {"amount", &QLUserInfo::amount},
        {"url", &QLUserInfo::url},
        {"zoneId", &QLUserInfo::zoneId},
        {"zoneName", &QLUserInfo::zoneName},
        {"roleId", &QLUserInfo::roleId},
        {"roleName", &QLUserInfo::roleName},
        {"roleMoney", &QLUserInfo::roleMoney},
        {"roleTime", &QLUserInfo::roleTime},
        {"roleVip", &QLUserInfo::roleVip},
        {"roleLevel", &QLUserInfo::roleLevel},
    };
    for (const auto& text : texts) table.add(text.first, Type::STRING, getterOf(text.second), textSetter(text.second));
    table.map("gameRoleReportID", "id");
    table.markSecret("token").markSecret("idCardNo");
    return table;
}

}  // namespace

QLUserInfo& QLUserInfo::instance() {
    // The static initialiser runs once, so the migration finishes before any caller gets the user.
    // The migration must not call instance() itself, as that would re-enter this initialisation.
    // The object is never deleted and stays valid until the process ends.
    static QLUserInfo* user = [] {
        migrateLegacyCredentials();
        return new QLUserInfo();
    }();
    return *user;
}

void QLUserInfo::migrateLegacyCredentials() {
    // A keychain item that already exists is kept, and the copy in the defaults goes either way. A
    // second run finds nothing in the defaults and does nothing.
    if (std::optional<std::string> token = storedText(kTokenItem)) {
        if (!QLDeviceInfo::loadCustomData(kTokenItem)) QLDeviceInfo::save(kTokenItem, *token);
        defaults().removeValue(kTokenItem);
    }
    if (std::optional<std::string> password = storedText(kPasswordItem)) {
        if (!QLDeviceInfo::loadCustomData(kPasswordItem)) {
            // The defaults hold the plain password but the keychain holds its digest, so it is
            // hashed on the way. An empty password stays empty, because the digest of an empty
            // string is not empty and would look like a real password.
            QLDeviceInfo::save(kPasswordItem, password->empty() ? std::string() : QLStringUtils::md5Str(*password));
        }
        defaults().removeValue(kPasswordItem);
    }
    QLLoginHistory::erasePasswords();
}

const host::PropertyTable& QLUserInfo::getPropertyTable() const {
    // Built on the first call and shared by all objects; it holds no user data.
    static const host::PropertyTable table = makeTable();
    return table;
}

// Only the members start out fresh. The new object reads and writes the same stored token,
// account, phone number and account type as the user from instance().
std::unique_ptr<QLDataModel> QLUserInfo::makeEmpty() const { return std::unique_ptr<QLDataModel>(new QLUserInfo()); }

std::optional<std::string> QLUserInfo::getToken() const { return readCredential(kTokenItem); }

void QLUserInfo::setToken(const std::optional<std::string>& token) { writeCredential(kTokenItem, token.value_or("")); }

std::optional<std::string> QLUserInfo::getGameAccount() const { return storedText(kAccountKey); }

void QLUserInfo::setGameAccount(const std::optional<std::string>& account) {
    // A missing account is stored as an empty string, not removed, so getGameAccount can tell a
    // cleared account from one that was never set.
    defaults().setValue(kAccountKey, Value(account.value_or("")));
}

std::string QLUserInfo::getPhoneNumber() const { return storedText(kPhoneKey).value_or(""); }

void QLUserInfo::setPhoneNumber(const std::optional<std::string>& phone) {
    defaults().setValue(kPhoneKey, Value(phone.value_or("")));
}

// Returns the digest, not the text given to setGamePwd; passing the result back to setGamePwd
// would hash it twice. It does not use readCredential, since the fallback value there is plain and
// must be hashed first.
std::string QLUserInfo::getGamePwd() const {
    std::optional<std::string> stored = QLDeviceInfo::loadCustomData(kPasswordItem);
    if (stored) return *stored;
    // An earlier version's plain password that has not moved yet: only its digest leaves.
    std::optional<std::string> legacy = storedText(kPasswordItem);
    return legacy && !legacy->empty() ? QLStringUtils::md5Str(*legacy) : std::string();
}

void QLUserInfo::setGamePwd(const std::optional<std::string>& password) {
    const std::string plain = password.value_or("");
    writeCredential(kPasswordItem, plain.empty() ? std::string() : QLStringUtils::md5Str(plain));
}

int32_t QLUserInfo::getAccountType() const {
    const Value stored = defaults().getValue(kAccountTypeKey);
    return stored.isNull() ? 0 : stored.toInt();
}

void QLUserInfo::setAccountType(int32_t type) { defaults().setValue(kAccountTypeKey, Value(type)); }

// The stored text is the day on which the prompt was switched off. With 2024-03-05 stored, this
// returns false during that local day and true from 2024-03-06 on, with no reset needed. Nothing
// stored or an empty text means show.
bool QLUserInfo::getShowBandPhone() const {
    std::optional<std::string> stored = storedText(bandPhoneKey());
    if (!stored || stored->empty()) return true;
    return *stored != today();
}

void QLUserInfo::setShowBandPhone(bool show) {
    defaults().setValue(bandPhoneKey(), Value(show ? std::string() : today()));
}

// The day follows the device's local time zone. The fixed format makes equal days equal strings,
// and its ten characters plus the terminator fit the buffer.
std::string QLUserInfo::today() {
    const time_t now = host::SystemClock::nowSeconds();
    tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof(text), "%Y-%m-%d", &local);
    return text;
}

}  // namespace sdk
}  // namespace kite
