#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kite {
namespace host {

// The keychain's generic-password items, by service and account. On this host they live in
// "keychain.json" of the writable folder, readable by the user only (mode 0600) and
// replaced atomically on every change; they are not enciphered. A file that cannot be read
// as the keychain is set aside (renamed) with a log line and the keychain starts empty, so
// a damaged file is never half read. Any thread.
class Keychain {
public:
    using Bytes = std::vector<uint8_t>;

    static constexpr const char* kFileName = "keychain.json";

    static Keychain& getDefault();

    // The writable folder whose keychain.json holds the items; "" keeps them in memory only.
    void setFolder(const std::string& folder);
    std::string getFilePath() const;

    // Replaces an item of that service and account; false when the file cannot be written.
    bool setItem(const std::string& service, const std::string& account, const Bytes& data);
    std::optional<Bytes> getItem(const std::string& service, const std::string& account) const;
    // False when there was no such item.
    bool deleteItem(const std::string& service, const std::string& account);

private:
    using Key = std::pair<std::string, std::string>;

    Keychain() = default;
    void load();
    bool save() const;
    void setAside(const std::string& path, const char* reason);

    mutable std::mutex _mutex;
    std::string _folder;
    std::map<Key, Bytes> _items;
};

}  // namespace host
}  // namespace kite
