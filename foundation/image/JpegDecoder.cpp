#include "foundation/image/JpegDecoder.h"

#include "foundation/image/ImageLimits.h"
#include "foundation/image/JpegErrorTrap.h"

namespace kite {
namespace {

bool isCmyk(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

void chooseOutput(jpeg_decompress_struct& cinfo) {
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        cinfo.out_color_space = JCS_GRAYSCALE;
    } else if (isCmyk(cinfo.jpeg_color_space)) {
        cinfo.out_color_space = JCS_CMYK;
    } else {
        cinfo.out_color_space = JCS_RGB;
    }
}

// Everything that may jump back lives here; it owns nothing with a destructor. Rows of
// CMYK are staged in library memory, which jpeg_destroy releases on every path.
bool readImage(jpeg_decompress_struct& cinfo, JpegErrorTrap& errors, const unsigned char* bytes, size_t length,
               ImageContent& out) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(length));
    jpeg_read_header(&cinfo, TRUE);
    chooseOutput(cinfo);
    // Starting the decompression already reads a progressive file's every scan into
    // memory: the declared size is judged before it.
    jpeg_calc_output_dimensions(&cinfo);
    const int declaredComponents = cinfo.out_color_space == JCS_CMYK ? 3 : cinfo.output_components;
    if (!ImageLimits::admit("JPEG image", cinfo.output_width, cinfo.output_height,
                            uint64_t{cinfo.output_width} * cinfo.output_height * uint64_t(declaredComponents))) {
        return false;
    }
    jpeg_start_decompress(&cinfo);
    const bool cmyk = cinfo.out_color_space == JCS_CMYK;
    const int components = cmyk ? 3 : cinfo.output_components;
    if (!out.allocateRaster("JPEG image", cinfo.output_width, cinfo.output_height, components)) return false;
    const size_t rowBytes = size_t(cinfo.output_width) * size_t(components);
    JSAMPARRAY staging = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                          cinfo.output_width * 4, 1)
                              : nullptr;
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* row = out.data() + size_t(cinfo.output_scanline) * rowBytes;
        JSAMPROW target = cmyk ? staging[0] : row;
        jpeg_read_scanlines(&cinfo, &target, 1);
        if (cmyk) JpegDecoder::convertCmykRow(staging[0], row, cinfo.output_width, cinfo.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&cinfo);
    out.renderFormat = components == 1 ? ImagePixelFormat::I8 : ImagePixelFormat::RGB888;
    out.premultipliedAlpha = false;
    return true;
}

}  // namespace

bool JpegDecoder::decode(const unsigned char* bytes, size_t length, ImageContent& out) {
    if (bytes == nullptr || length == 0) return false;
    // Zeroed, so that destroying it is safe even when creating it failed.
    jpeg_decompress_struct cinfo{};
    JpegErrorTrap errors;
    errors.install(*reinterpret_cast<jpeg_common_struct*>(&cinfo), "JPEG image");
    const bool decoded = readImage(cinfo, errors, bytes, length, out);
    jpeg_destroy_decompress(&cinfo);
    return decoded;
}

void JpegDecoder::convertCmykRow(const unsigned char* cmyk, unsigned char* rgb, size_t pixels, bool inverted) {
    for (size_t i = 0; i < pixels; ++i, cmyk += 4, rgb += 3) {
        // Each channel keeps the light its ink and the black ink let through.
        const unsigned key = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int channel = 0; channel < 3; ++channel) {
            const unsigned light = inverted ? cmyk[channel] : 255u - cmyk[channel];
            rgb[channel] = static_cast<unsigned char>((light * key + 127u) / 255u);
        }
    }
}

}  // namespace kite
