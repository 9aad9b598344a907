/*
 * Names the format of an image by comparing its first bytes with known signatures, one format
 * after another. The result picks the decoder, which still has to validate the rest of the header.
 */
#include "foundation/image/ImageFormatDetector.h"

#include "foundation/image/BasisReader.h"
#include "foundation/image/ByteView.h"
#include "foundation/image/PkmReader.h"
#include "foundation/image/PvrReader.h"

namespace kite {

// A match is final: a DDS file with unsupported compression fails in its own reader and is not
// tried as TGA. The null test comes first because isJpeg indexes the bytes directly.
ImageFileType ImageFormatDetector::detect(const unsigned char* bytes, size_t length) {
    if (bytes == nullptr) return ImageFileType::UNKNOWN;
    if (isPng(bytes, length)) return ImageFileType::PNG;
    if (isJpeg(bytes, length)) return ImageFileType::JPG;
    if (isTiff(bytes, length)) return ImageFileType::TIFF;
    if (isWebp(bytes, length)) return ImageFileType::WEBP;
    if (isPvr(bytes, length)) return ImageFileType::PVR;
    if (PkmReader::isEtc1(bytes, length)) return ImageFileType::ETC;
    if (PkmReader::isEtc2(bytes, length)) return ImageFileType::ETC2;
    if (isDds(bytes, length)) return ImageFileType::S3TC;
    if (BasisReader::isBasis(bytes, length)) return ImageFileType::BASIS;
    return ImageFileType::UNKNOWN;
}

bool ImageFormatDetector::isPng(const unsigned char* bytes, size_t length) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    return length > 8 && ByteView(bytes, length).matches(0, kSignature, 8);
}

bool ImageFormatDetector::isJpeg(const unsigned char* bytes, size_t length) {
    // The length is tested first, so the two direct reads stay inside the buffer.
    return length >= 5 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

bool ImageFormatDetector::isTiff(const unsigned char* bytes, size_t length) {
    ByteView view(bytes, length);
    // The two forms are the little-endian and big-endian byte orders of the same number, 42. The
    // count is passed explicitly because both contain a zero byte, where a string comparison would
    // stop.
    return length > 4 && (view.matches(0, "II\x2a\x00", 4) || view.matches(0, "MM\x00\x2a", 4));
}

bool ImageFormatDetector::isWebp(const unsigned char* bytes, size_t length) {
    ByteView view(bytes, length);
    // RIFF also wraps other media such as WAV, so the form name at byte 8 decides. Bytes 4 to 7
    // hold the chunk size and are skipped.
    return length > 12 && view.matches(0, "RIFF", 4) && view.matches(8, "WEBP", 4);
}

bool ImageFormatDetector::isPvr(const unsigned char* bytes, size_t length) {
    return length > 51 && (PvrReader::isVersion2(bytes, length) || PvrReader::isVersion3(bytes, length));
}

bool ImageFormatDetector::isDds(const unsigned char* bytes, size_t length) {
    // Compares the same three letters as DdsReader::decode; a change to one test has to be made in
    // the other.
    return ByteView(bytes, length).matches(0, "DDS", 3);
}

}  // namespace kite
