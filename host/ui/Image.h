#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace kite {
namespace host {

// A bitmap with its scale (pixels per point), drawn by image views and buttons.
class Image {
public:
    // PNG files of the game folder's bundle: the name as given, else with ".png", "@2x.png"
    // or "@3x.png" (those at scale 2 and 3). Null when none is there or it cannot be read.
    static std::shared_ptr<Image> named(const std::string& name);
    // PNG bytes; null when they are not a PNG.
    static std::shared_ptr<Image> fromData(const std::vector<uint8_t>& bytes, double scale);
    // Takes a reference to the surface (ARGB32).
    static std::shared_ptr<Image> fromSurface(cairo_surface_t* surface, double scale);

    explicit Image(cairo_surface_t* surface, double scale);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // In points.
    Size getSize() const;
    double getScale() const { return _scale; }
    int getPixelWidth() const;
    int getPixelHeight() const;
    cairo_surface_t* getSurface() const { return _surface; }
    // What the image was loaded as (its name, or empty for drawn ones), for tree dumps.
    const std::string& getName() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }
    // Premultiplied ARGB of one pixel, as cairo keeps it.
    uint32_t pixelAt(int x, int y) const;
    // The pixels' rows (stride bytes apart), each pixel a word as pixelAt gives it.
    const uint8_t* getRows() const;
    int getStride() const;
    bool writePng(const std::string& path) const;
    std::vector<uint8_t> pngData() const;

private:
    cairo_surface_t* _surface;
    double _scale;
    std::string _name;
};

}  // namespace host
}  // namespace kite
