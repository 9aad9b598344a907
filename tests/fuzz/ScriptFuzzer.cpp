// Enciphered scripts (".jsc"): deciphered with the game's key, inflated when the plain
// text is a gzip stream, and given the module loader's rewriting, as the script loader
// does before handing the text to the engine.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/cipher/ModuleSource.h"
#include "foundation/cipher/XxteaCipher.h"
#include "foundation/files/ZipUtils.h"

namespace {

// The key of the enciphered fixtures (tests/app/player/fixtures/enciphered).
const std::string kKey = "kite-fixture-key";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> cipher(data, data + size);
    uint32_t plainLength = 0;
    unsigned char* plain = XxteaCipher::decrypt(cipher.data(), static_cast<uint32_t>(cipher.size()),
                                                reinterpret_cast<const unsigned char*>(kKey.data()),
                                                static_cast<uint32_t>(kKey.size()), &plainLength);
    std::string text;
    if (plain) {
        if (plain[plainLength] != 0) abort();  // promised: one NUL past the text
        if (kite::ZipUtils::isGzipBuffer(plain, plainLength)) {
            unsigned char* inflated = nullptr;
            const int64_t inflatedLength = kite::ZipUtils::inflateMemory(plain, plainLength, &inflated);
            if (inflated && inflatedLength > 0) text.assign(reinterpret_cast<char*>(inflated), static_cast<size_t>(inflatedLength));
            free(inflated);
        } else {
            text.assign(reinterpret_cast<char*>(plain), plainLength);
        }
        free(plain);
    } else {
        // Plain scripts take the same rewriting.
        text.assign(cipher.begin(), cipher.end());
    }
    const std::string rewritten = ModuleSource::rewriteRequireModuleCalls(text);
    ModuleSource::wrapModule(rewritten, "src/");
    return 0;
}
