/*
 * Turns keys into display strings using a table parsed from a file in the main bundle. The first
 * lookup loads the table, later ones reuse it until a reload drops it, and the next lookup then
 * parses the file again. One mutex guards the table, so the load itself also runs under the lock.
 */
#include "publisher-sdk/view/QLLanguage.h"

#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "host/app/Bundle.h"

namespace kite {
namespace sdk {

namespace {
std::mutex tableMutex;
std::optional<std::map<std::string, std::string>> table;

// A quoted string from the position, with \" \\ and \n escapes; none when unterminated.
std::optional<std::string> readQuoted(const std::string& text, size_t& at) {
    at = text.find('"', at);
    if (at == std::string::npos) return std::nullopt;
    std::string value;
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            ++at;
            return value;
        }
        if (c == '\\' && at + 1 < text.size()) {
            const char next = text[++at];
            // Only n is translated; another escaped character stands for itself.
            value += next == 'n' ? '\n' : next;
            continue;
        }
        value += c;
    }
    return std::nullopt;
}

// Reads key, equals sign and value in turn, skipping whatever lies between them. The first
// incomplete pair ends the parse but keeps the entries before it, and a repeated key takes its
// last value.
std::map<std::string, std::string> load() {
    std::map<std::string, std::string> entries;
    std::ifstream file(host::Bundle::getMain().getResourcePath() + "/" + QLLanguage::kTableFile);
    if (!file) return entries;
    std::stringstream contents;
    contents << file.rdbuf();
    const std::string text = contents.str();
    size_t at = 0;
    for (;;) {
        auto key = readQuoted(text, at);
        if (!key) break;
        const size_t equals = text.find('=', at);
        if (equals == std::string::npos) break;
        at = equals + 1;
        auto value = readQuoted(text, at);
        if (!value) break;
        entries[*key] = *value;
    }
    return entries;
}
}  // namespace

std::string QLLanguage::text(const std::string& key) {
    std::lock_guard<std::mutex> lock(tableMutex);
    if (!table) table = load();
    auto found = table->find(key);
    // An entry with an empty value counts as lacking, so the key is shown instead.
    return found != table->end() && !found->second.empty() ? found->second : key;
}

void QLLanguage::reload() {
    std::lock_guard<std::mutex> lock(tableMutex);
    table.reset();
}

}  // namespace sdk
}  // namespace kite
