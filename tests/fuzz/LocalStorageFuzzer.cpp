// localStorage from a script: any keys and values (NUL bytes, malformed UTF-8, long texts)
// in any order of calls. Every value set reads back as it was given.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "storage/LocalStorage.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The comma expression yields true after the init call, so the static's initialiser opens the
    // in-memory store once per process.
    static const bool opened = (localStorageInit(":memory:"), true);
    (void)opened;
    // The store outlives a call: without this, entries of an earlier input would disagree with the
    // empty map.
    localStorageClear();
    std::map<std::string, std::string> expected;
    kite::fuzz::FuzzInput input(data, size);
    while (!input.empty()) {
        const uint8_t operation = input.byte();
        // A key cut at 256 bytes leaves the next byte unread, and that byte becomes the next
        // operation.
        const std::string key = input.until('\x1f', 256);
        switch (operation % 5) {
            case 0: {
                const std::string value = input.until('\x1e', 4096);
                localStorageSetItem(key, value);
                expected[key] = value;
                break;
            }
            case 1: {
                std::string value;
                const bool found = localStorageGetItem(key, &value);
                const auto known = expected.find(key);
                if (found != (known != expected.end()) || (found && value != known->second)) abort();
                break;
            }
            case 2:
                localStorageRemoveItem(key);
                expected.erase(key);
                break;
            case 3: {
                int length = -1;
                localStorageGetLength(&length);
                // Starting from -1, a length the call never filled in fails here too.
                if (length != static_cast<int>(expected.size())) abort();
                std::string name;
                // The index runs from -8 to 247, so negative ones and ones past the last key are
                // asked for as well.
                localStorageGetKey(static_cast<int>(input.byte()) - 8, &name);
                break;
            }
            default:
                // Of the bytes that land here only 244, 249 and 254 clear the store; the others do
                // nothing, so entries can pile up.
                if ((operation & 0xf0) == 0xf0) {
                    localStorageClear();
                    expected.clear();
                }
                break;
        }
    }
    return 0;
}
