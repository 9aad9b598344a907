/*
 * Loads PNG pictures from the bundle or from memory into Cairo surfaces, gives access to their
 * pixels and writes them back as PNG. The loaders check the surface's status before they wrap it,
 * and return null on failure. An Image owns one reference to its surface, taken over by the
 * constructor and dropped by the destructor. Its scale relates pixels to points.
 */
#include "host/ui/Image.h"

#include <cairo.h>
#include <cstring>

#include "foundation/StringUtils.h"
#include "host/app/Bundle.h"

namespace kite {
namespace host {

namespace {

// The read position in a byte vector, handed to Cairo as the closure of readBytes(). It borrows
// the vector, which must outlive the read.
struct ByteReader {
    const std::vector<uint8_t>* bytes;
    size_t offset = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<ByteReader*>(closure);
    // Cairo wants exactly the length it asked for, so a short rest is an error and not a partial
    // read: with 10 bytes left, a request for 12 fails and leaves the offset as it was.
    if (reader->offset + length > reader->bytes->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes->data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    // Cairo delivers the file in several pieces, so they are appended in the order they come.
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

std::shared_ptr<Image> fromPngFile(const std::string& path, double scale) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // A failed load can still return a surface object that carries the error, so it is
        // released here as well.
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return std::make_shared<Image>(surface, scale);
}

}  // namespace

std::shared_ptr<Image> Image::named(const std::string& name) {
    if (name.empty()) return nullptr;
    const std::string base = Bundle::getMain().getResourcePath() + "/" + name;
    struct Candidate {
        std::string path;
        double scale;
    };
    const std::vector<Candidate> candidates = endsWith(name, ".png")
                                                  ? std::vector<Candidate>{{base, 1.0}}
                                                  : std::vector<Candidate>{{base + ".png", 1.0},
                                                                           {base + "@2x.png", 2.0},
                                                                           {base + "@3x.png", 3.0}};
    for (const Candidate& candidate : candidates) {
        if (auto image = fromPngFile(candidate.path, candidate.scale)) {
            image->setName(name);
            return image;
        }
    }
    return nullptr;
}

std::shared_ptr<Image> Image::fromData(const std::vector<uint8_t>& bytes, double scale) {
    static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The length is tested first so that the comparison does not read past the end of a short
    // input. Data that is not a PNG is refused before Cairo sees it.
    if (bytes.size() < sizeof(kSignature) || std::memcmp(bytes.data(), kSignature, sizeof(kSignature)) != 0) {
        return nullptr;
    }
    // May live on the stack, since Cairo has finished reading when the creating call returns.
    ByteReader reader{&bytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readBytes, &reader);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return std::make_shared<Image>(surface, scale);
}

// Takes a reference of its own for the new image; the caller keeps its own and still has to
// release it.
std::shared_ptr<Image> Image::fromSurface(cairo_surface_t* surface, double scale) {
    return std::make_shared<Image>(cairo_surface_reference(surface), scale);
}

// Takes over the caller's reference without adding one. A scale of zero or below becomes 1, so
// getSize() does not divide by zero.
Image::Image(cairo_surface_t* surface, double scale) : _surface(surface), _scale(scale > 0.0 ? scale : 1.0) {}

Image::~Image() { cairo_surface_destroy(_surface); }

int Image::getPixelWidth() const { return cairo_image_surface_get_width(_surface); }

int Image::getPixelHeight() const { return cairo_image_surface_get_height(_surface); }

// The size in points, not rounded: 25 pixels at scale 2 are 12.5 points.
Size Image::getSize() const { return Size{getPixelWidth() / _scale, getPixelHeight() / _scale}; }

uint32_t Image::pixelAt(int x, int y) const {
    // A position outside the image reads as 0, which is also what a fully transparent pixel gives,
    // so the result alone does not tell them apart.
    if (x < 0 || y < 0 || x >= getPixelWidth() || y >= getPixelHeight()) return 0;
    // Cairo requires a flush before the pixel memory is read directly, so that pending drawing has
    // reached it.
    cairo_surface_flush(_surface);
    // Rows are a stride apart, which may be more than the width times 4.
    const unsigned char* row = cairo_image_surface_get_data(_surface) + y * cairo_image_surface_get_stride(_surface);
    uint32_t pixel;
    // Reads four bytes per pixel, so the surface must have a 32-bit format; the value is in the
    // machine's byte order. Copying avoids an access through a cast pointer.
    std::memcpy(&pixel, row + x * 4, sizeof(pixel));
    return pixel;
}

// The pointer belongs to the surface and is valid no longer than it. Step from row to row with
// getStride(), not with the width.
const uint8_t* Image::getRows() const {
    cairo_surface_flush(_surface);
    return cairo_image_surface_get_data(_surface);
}

int Image::getStride() const { return cairo_image_surface_get_stride(_surface); }

bool Image::writePng(const std::string& path) const {
    return cairo_surface_write_to_png(_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::vector<uint8_t> Image::pngData() const {
    std::vector<uint8_t> out;
    cairo_surface_write_to_png_stream(_surface, writeBytes, &out);
    return out;
}

}  // namespace host
}  // namespace kite
