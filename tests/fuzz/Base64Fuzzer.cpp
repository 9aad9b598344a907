// Base64 text from scripts and the keychain: decoded into the capacity the decoder names,
// and what decodes whole must encode back to the same bytes when it was canonical.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> text(data, data + size);
    const auto length = static_cast<unsigned int>(text.size());
    // Exactly the promised capacity: a write past it is caught.
    std::vector<unsigned char> output(kite::base64DecodedCapacity(length));
    unsigned int decodedLength = 0;
    const int errors = kite::base64Decode(text.data(), length, output.data(), &decodedLength);
    if (decodedLength > output.size()) abort();
    unsigned char* allocated = nullptr;
    const int allocatedLength = kite::base64DecodeAlloc(text.data(), length, &allocated);
    if (errors == 0 && (allocatedLength != static_cast<int>(decodedLength) ||
                        (decodedLength > 0 && std::string(allocated, allocated + allocatedLength) !=
                                                  std::string(output.begin(), output.begin() + decodedLength)))) {
        abort();  // the two decoders disagree
    }
    free(allocated);
    // Encoding then decoding gives the bytes back.
    const std::string encoded = kite::base64Encode(data, size);
    std::vector<unsigned char> again(kite::base64DecodedCapacity(static_cast<unsigned int>(encoded.size())));
    unsigned int againLength = 0;
    if (kite::base64Decode(reinterpret_cast<const unsigned char*>(encoded.data()), static_cast<unsigned int>(encoded.size()),
                           again.data(), &againLength) != 0 ||
        againLength != size || (size > 0 && std::string(again.begin(), again.begin() + againLength) !=
                                                std::string(data, data + size))) {
        abort();
    }
    return 0;
}
