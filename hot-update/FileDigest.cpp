/*
 * Computes a file's MD5 through OpenSSL and compares it with a checksum text, with an empty digest
 * standing for any failure.
 */
#include "hot-update/FileDigest.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <memory>

namespace kite {
namespace extension {

bool FileDigest::isMd5Text(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        // The cast matters: isxdigit is undefined for negative values, which a plain char may
        // hold.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string FileDigest::md5OfFile(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path.c_str(), "rb"), &fclose);
    if (file == nullptr) return "";
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (context == nullptr || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return "";
    unsigned char buffer[8192];
    size_t read;
    // Reading in blocks keeps memory use constant whatever the file size.
    while ((read = fread(buffer, 1, sizeof(buffer), file.get())) > 0) {
        if (EVP_DigestUpdate(context.get(), buffer, read) != 1) return "";
    }
    // fread returns 0 at the end and on an error alike; without this test a partly read file would
    // yield a digest of its first part.
    if (ferror(file.get())) return "";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return "";
    static const char* const kHex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0x3f becomes "3f".
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0xf];
    }
    return text;
}

bool FileDigest::matchesMd5(const std::string& path, const std::string& expected) {
    std::string actual = md5OfFile(path);
    // A failed digest must not match an empty `expected`, and equal sizes keep the index below in
    // range.
    if (actual.empty() || actual.size() != expected.size()) return false;
    for (size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != std::tolower(static_cast<unsigned char>(expected[i]))) return false;
    }
    return true;
}

}  // namespace extension
}  // namespace kite
