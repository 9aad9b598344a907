/*
 * Looks up the GL upload parameters of a render format in one constant map. The map is a
 * function-local static, and a namespace-scope reference forces its construction during static
 * initialisation, so later lookups only read it. Results point into the map itself, so callers
 * neither own nor free them.
 */
#include "foundation/image/PixelFormatTable.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>

#include <map>

namespace kite {
namespace {

constexpr uint32_t kUnused = PixelFormatInfo::kUnusedGLEnum;

using Table = std::map<ImagePixelFormat, PixelFormatInfo>;

// Row values are positional and must follow the field order of PixelFormatInfo: internal format,
// format, type, bits per pixel, compressed, alpha. PvrReader computes level sizes from the bits
// per pixel: at 16 bits, a 4x4 RGB565 level takes 4 * 4 * 16 / 8 = 32 bytes.
const Table& table() {
    // Built before any decoder thread can ask, and never changed afterwards.
    static const Table rows = {
        {ImagePixelFormat::BGRA8888, {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true}},
        {ImagePixelFormat::RGBA8888, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
        {ImagePixelFormat::RGB888, {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
        {ImagePixelFormat::RGB565, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
        {ImagePixelFormat::A8, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
        {ImagePixelFormat::I8, {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
        {ImagePixelFormat::AI88, {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
        {ImagePixelFormat::RGBA4444, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
        {ImagePixelFormat::RGB5A1, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
        {ImagePixelFormat::PVRTC4, {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kUnused, kUnused, 4, true, false}},
        {ImagePixelFormat::PVRTC4A, {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kUnused, kUnused, 4, true, true}},
        {ImagePixelFormat::PVRTC2, {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kUnused, kUnused, 2, true, false}},
        {ImagePixelFormat::PVRTC2A, {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kUnused, kUnused, 2, true, true}},
        {ImagePixelFormat::DXT1, {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, kUnused, kUnused, 4, true, false}},
        {ImagePixelFormat::DXT3, {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, kUnused, kUnused, 8, true, true}},
        {ImagePixelFormat::DXT5, {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, kUnused, kUnused, 8, true, true}},
        {ImagePixelFormat::ETC2_RGB, {GL_COMPRESSED_RGB8_ETC2, kUnused, kUnused, 4, true, false}},
        {ImagePixelFormat::ETC2_RGBA, {GL_COMPRESSED_RGBA8_ETC2_EAC, kUnused, kUnused, 8, true, true}},
        {ImagePixelFormat::BC7, {GL_COMPRESSED_RGBA_BPTC_UNORM_EXT, kUnused, kUnused, 16, true, true}},
        {ImagePixelFormat::ASTC_4x4, {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, kUnused, kUnused, 16, true, true}},
    };
    return rows;
}

// Decoder threads start after static initialisation, so building the table here keeps
// its first use off those threads.
[[maybe_unused]] const Table& builtAtStartup = table();

}  // namespace

// A format without a row, such as ETC1 or NONE, gives null, so test the result before using it.
// PvrReader::takeFormat makes that test once, and splitLevels later dereferences the result on the
// strength of it.
const PixelFormatInfo* PixelFormatTable::find(ImagePixelFormat format) {
    const Table& rows = table();
    auto row = rows.find(format);
    return row == rows.end() ? nullptr : &row->second;
}

}  // namespace kite
