/*
 * Computes the 16-byte MD5 digest of a byte range in one OpenSSL call.
 */
#include "host/crypto/Digest.h"

#include <openssl/evp.h>

namespace kite {
namespace host {

Digest::Md5 Digest::md5(const void* bytes, size_t length) {
    Md5 digest{};
    unsigned int written = 0;
    EVP_Digest(bytes, length, digest.data(), &written, EVP_md5(), nullptr);
    return digest;
}

}  // namespace host
}  // namespace kite
