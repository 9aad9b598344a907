// A label laid out as a script asks: any text, the layout record as the script writes it
// (60 bytes, any values), any font size, and any of the committed fonts (Latin, monospace,
// serif, bold, Chinese), a file that is no font or none at all. Fonts are not taken from
// the input: the engine keeps every font file's bytes it ever read by path, so each new
// font would stay in memory for the rest of the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "foundation/AutoreleasePool.h"
#include "host/gl/GLSurface.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "tests/fuzz/FuzzInput.h"
#include "text-and-canvas/label/LabelLayout.h"
#include "text-and-canvas/label/LabelLayoutInfo.h"

namespace {

const char* const kFonts[] = {"DejaVuSans.ttf",  "DejaVuSans-Bold.ttf",          "DejaVuSansMono.ttf",
                              "DejaVuSerif.ttf", "WenQuanYiMicroHei-Subset.ttf", "README.md",
                              "missing.ttf"};

// The atlas pages are textures: one headless context for the whole run, kept (and so
// never torn down before the leak check) like the tests' shared surface.
kite::GLSurface* surface = nullptr;

void startGraphics() {
    if (surface) return;
    kite::GLSurface::Options options;
    options.width = 16;
    options.height = 16;
    surface = kite::GLSurface::create(options).release();
    if (!surface || !surface->makeCurrent() || !kite::renderer::DeviceGraphics::getInstance()) {
        fprintf(stderr, "no headless OpenGL ES context\n");
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    startGraphics();
    if (size < sizeof(kite::LabelLayoutInfo) + 3) return 0;
    kite::LabelLayoutInfo info;
    std::memcpy(&info, data, sizeof info);
    kite::fuzz::FuzzInput input(data + sizeof info, size - sizeof info);
    const uint8_t fontChoice = input.byte();
    const uint8_t sizeLow = input.byte();
    const uint8_t sizeHigh = input.byte();
    const float fontSize = static_cast<float>(sizeLow | sizeHigh << 8) / 64.0f;  // up to 1024 points
    const std::string text = input.until('\0');
    const std::string fontPath = std::string(KITE_FUZZ_FONT_DIR) + kFonts[fontChoice % (sizeof kFonts / sizeof kFonts[0])];
    {
        kite::AutoreleasePool pool("label fuzz pool");
        auto layout = std::make_unique<kite::LabelLayout>();
        if (layout->init(fontPath, text, &info, fontSize, (fontChoice & 1) ? fontSize * 2 : 0.0f)) {
            layout->updateContent();
            layout->setString(text + "\n" + text, true);
            layout->updateContent();
        }
    }
    return 0;
}
