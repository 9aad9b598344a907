/*
 * Stores byte strings under a service and account pair, in a map that mirrors one JSON file.
 * setFolder drops what the map held and loads the folder's file; a later change is made in the map
 * first and then the whole file is written again. Public calls that touch the items take the
 * mutex, while load, save and setAside expect it to be held already, since it is not recursive.
 */
#include "host/security/Keychain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "foundation/Base64.h"
#include "foundation/files/FileReader.h"
#include "host/app/SystemLog.h"

namespace kite {
namespace host {

namespace {

std::string encodeBase64(const Keychain::Bytes& data) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Three bytes make 24 bits and four characters; missing bytes count as zero bits and show as
    // "=". The single byte 0x4D gives indexes 19 and 16, so "TQ==".
    for (size_t i = 0; i < data.size(); i += 3) {
        uint32_t chunk = static_cast<uint32_t>(data[i]) << 16;
        if (i + 1 < data.size()) chunk |= static_cast<uint32_t>(data[i + 1]) << 8;
        if (i + 2 < data.size()) chunk |= data[i + 2];
        text.push_back(alphabet[(chunk >> 18) & 63]);
        text.push_back(alphabet[(chunk >> 12) & 63]);
        text.push_back(i + 1 < data.size() ? alphabet[(chunk >> 6) & 63] : '=');
        text.push_back(i + 2 < data.size() ? alphabet[chunk & 63] : '=');
    }
    return text;
}

bool decodeBase64(const std::string& text, Keychain::Bytes& data) {
    unsigned char* bytes = nullptr;
    const int length = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text.data()),
                                         static_cast<unsigned int>(text.size()), &bytes);
    if (length < 0) return false;
    data.assign(bytes, bytes + length);
    free(bytes);
    return true;
}

bool writeAll(int descriptor, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text, so the next round goes on from what is done.
        const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
        if (written < 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

Keychain& Keychain::getDefault() {
    static Keychain keychain;
    return keychain;
}

void Keychain::setFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(_mutex);
    _folder = folder;
    // "/data" becomes "/data/", as getFilePath joins by plain concatenation; an empty folder must
    // stay empty, the mark of memory-only use.
    if (!_folder.empty() && _folder.back() != '/') _folder += '/';
    _items.clear();
    if (!_folder.empty()) load();
}

// Takes no lock, because load and save call it while the mutex is held.
std::string Keychain::getFilePath() const { return _folder.empty() ? std::string() : _folder + kFileName; }

bool Keychain::setItem(const std::string& service, const std::string& account, const Bytes& data) {
    std::lock_guard<std::mutex> lock(_mutex);
    // The map changes before the file, so after a false answer getItem still returns the new data.
    _items[Key(service, account)] = data;
    return save();
}

std::optional<Keychain::Bytes> Keychain::getItem(const std::string& service, const std::string& account) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _items.find(Key(service, account));
    if (found == _items.end()) return std::nullopt;
    // Returns a copy, since the map may change as soon as the lock is gone.
    return found->second;
}

bool Keychain::deleteItem(const std::string& service, const std::string& account) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_items.erase(Key(service, account)) == 0) return false;
    // The answer says only whether the item existed; a failed write is logged by save.
    save();
    return true;
}

void Keychain::load() {
    const std::string path = getFilePath();
    std::string text;
    std::string error;
    struct stat info {};
    // No file yet is a keychain with nothing in it.
    if (stat(path.c_str(), &info) != 0 && errno == ENOENT) return;
    if (!FileReader::read(path, text, error)) {
        systemLog("Keychain: %s", error.c_str());
        return;
    }
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("items") ||
        !document["items"].IsArray()) {
        setAside(path, "not a keychain");
        return;
    }
    // Items gather in a local map that replaces _items at the end, so one bad entry means none are
    // taken. A repeated service and account keeps the last entry.
    std::map<Key, Bytes> items;
    for (const auto& entry : document["items"].GetArray()) {
        Bytes data;
        if (!entry.IsObject() || !entry.HasMember("service") || !entry["service"].IsString() ||
            !entry.HasMember("account") || !entry["account"].IsString() || !entry.HasMember("data") ||
            !entry["data"].IsString() || !decodeBase64(entry["data"].GetString(), data)) {
            setAside(path, "a damaged item");
            return;
        }
        items[Key(entry["service"].GetString(), entry["account"].GetString())] = std::move(data);
    }
    _items = std::move(items);
}

void Keychain::setAside(const std::string& path, const char* reason) {
    const std::string aside = path + ".damaged";
    // Moved away because the next save would otherwise replace it; an earlier .damaged file is
    // overwritten.
    std::rename(path.c_str(), aside.c_str());
    systemLog("Keychain: %s holds %s; set aside as %s, starting empty", path.c_str(), reason, aside.c_str());
}

bool Keychain::save() const {
    // Memory-only use counts as saved.
    if (_folder.empty()) return true;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("items");
    writer.StartArray();
    for (const auto& item : _items) {
        writer.StartObject();
        writer.Key("service");
        writer.String(item.first.first.c_str(), static_cast<rapidjson::SizeType>(item.first.first.size()));
        writer.Key("account");
        writer.String(item.first.second.c_str(), static_cast<rapidjson::SizeType>(item.first.second.size()));
        writer.Key("data");
        writer.String(encodeBase64(item.second).c_str());
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();

    const std::string path = getFilePath();
    // In the same folder, so that rename stays within one file system and replaces the file in one
    // step.
    const std::string temporary = path + ".tmp";
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        systemLog("Keychain: cannot write %s", temporary.c_str());
        return false;
    }
    // The file may have been made by an older run with a looser mode.
    fchmod(descriptor, 0600);
    // Synced before the rename, so the final name does not point to data that has not reached the
    // disk. On failure the previous file stays as it was.
    const bool written = writeAll(descriptor, buffer.GetString()) && ::fsync(descriptor) == 0;
    ::close(descriptor);
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        systemLog("Keychain: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace host
}  // namespace kite
