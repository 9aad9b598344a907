// Image files as a game or a server hands them over: every decoder the format detector
// reaches (PNG, JPEG, WebP, TIFF, PVR, ETC, S3TC, TGA), behind a KTZ or gzip wrapper or not.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The decoders may not write into what they read; a copy of exactly the input's size
    // also lets ASan catch a read past its end.
    std::vector<unsigned char> bytes(data, data + size);
    kite::Image* image = new kite::Image();
    if (image->initWithImageData(bytes.data(), static_cast<int64_t>(bytes.size()))) {
        // What a texture upload then reads: the pixels and every mip level's bytes (ASan
        // reports a level that reaches past its block).
        volatile unsigned char sum = 0;
        if (image->getData() && image->getDataLen() > 0) sum = sum ^ image->getData()[image->getDataLen() - 1];
        for (int level = 0; level < image->getNumberOfMipmaps(); ++level) {
            const kite::MipmapInfo& mip = image->getMipmaps()[level];
            if (mip.address && mip.len > 0) sum = sum ^ mip.address[0] ^ mip.address[mip.len - 1];
        }
    }
    image->release();
    return 0;
}
