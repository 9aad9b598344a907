#pragma once

#include <cstddef>
#include <string>

namespace kite {

// Bytes that base64Decode may write for `length` input bytes. A final group cut after
// two characters and padded ("AA=") yields one byte more than length / 4 * 3.
unsigned int base64DecodedCapacity(unsigned int length);

// Decodes standard Base64 ("+", "/", "=" padding) into `output`, which must hold
// base64DecodedCapacity(length) bytes. Characters outside the alphabet are skipped and
// decoding stops at the first "=". Returns the number of errors: 1 for a group cut
// after one character, else 0. Safe to call from several threads at once.
int base64Decode(const unsigned char* input, unsigned int length, unsigned char* output,
                 unsigned int* outputLength);

// Decodes into a new malloc'd buffer that the caller frees. Returns the decoded length;
// on failure stores null and returns 0.
int base64DecodeAlloc(const unsigned char* input, unsigned int length, unsigned char** output);

// Standard Base64 with "=" padding and no line breaks.
std::string base64Encode(const unsigned char* input, size_t length);

}  // namespace kite
