/*
 * Encrypts and decrypts byte buffers with DES-ECB through OpenSSL's EVP interface. Both directions
 * go through run, which takes the cipher from one shared context built at first use and makes a
 * fresh cipher context for each call. If that shared set-up fails, the cipher stays null and every
 * call gives none.
 */
#include "host/crypto/DesEcbCipher.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include <openssl/evp.h>
#include <openssl/provider.h>

namespace kite {
namespace host {

namespace {

// Loaded once and kept for the process: the providers must outlive every cipher fetched
// from the context.
struct LegacyContext {
    OSSL_LIB_CTX* context = nullptr;
    EVP_CIPHER* cipher = nullptr;

    LegacyContext() {
        context = OSSL_LIB_CTX_new();
        if (context == nullptr) return;
        // A new library context has its own providers, so a failure to load either one leaves
        // cipher null.
        if (OSSL_PROVIDER_load(context, "legacy") == nullptr || OSSL_PROVIDER_load(context, "default") == nullptr) return;
        cipher = EVP_CIPHER_fetch(context, "DES-ECB", nullptr);
    }
};

const LegacyContext& legacyContext() {
    static LegacyContext context;
    return context;
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

}  // namespace

DesEcbCipher::DesEcbCipher(const std::string& key) {
    // A ten-byte key gives its first eight bytes; a five-byte key leaves the last three at zero.
    std::copy_n(key.begin(), std::min(key.size(), kKeySize), _key);
}

bool DesEcbCipher::isAvailable() { return legacyContext().cipher != nullptr; }

std::optional<DesEcbCipher::Bytes> DesEcbCipher::encrypt(const Bytes& plain) const { return run(plain, true); }

std::optional<DesEcbCipher::Bytes> DesEcbCipher::decrypt(const Bytes& cipherText) const {
    return run(cipherText, false);
}

std::optional<DesEcbCipher::Bytes> DesEcbCipher::run(const Bytes& input, bool encrypting) const {
    const EVP_CIPHER* cipher = legacyContext().cipher;
    if (cipher == nullptr) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CipherInit_ex2(context.get(), cipher, _key, nullptr, encrypting ? 1 : 0, nullptr) != 1) {
        return std::nullopt;
    }
    // Padding adds one to eight bytes, so 16 bytes of plain text become 24, just what this holds.
    Bytes output(input.size() + kKeySize);
    int written = 0;
    int finalWritten = 0;
    // The final step writes the last padded block, or checks and strips the padding when
    // decrypting.
    if (EVP_CipherUpdate(context.get(), output.data(), &written, input.data(), static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) != 1) {
        return std::nullopt;
    }
    output.resize(static_cast<size_t>(written + finalWritten));
    return output;
}

}  // namespace host
}  // namespace kite
