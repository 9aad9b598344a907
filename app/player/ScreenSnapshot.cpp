/*
 * Composes one picture from the game's last presented frame and the host's views, and writes it as
 * a PNG. The frame has straight alpha and its bottom row first, while the rendered views come top
 * row first with premultiplied alpha, so the blending both flips rows and converts alpha. Without
 * a usable frame the views are drawn over a transparent one.
 */
#include "app/player/ScreenSnapshot.h"

#include <cmath>
#include <cstring>

#include "app/player/PngWriter.h"
#include "host/device/Screen.h"
#include "host/ui/ViewRenderer.h"
#include "host/ui/Window.h"
#include "platform/Application.h"
#include "platform/KiteEAGLView.h"

namespace kite {
namespace player {

void ScreenSnapshot::drawViewsOver(int width, int height, std::vector<uint8_t>& pixels) {
    const host::Size points = host::Screen::getMain().getBounds().size;
    if (width <= 0 || height <= 0 || points.width <= 0) return;
    // A frame 1280 pixels wide on a 640-point screen gives scale 2; the width alone sets it.
    const double scale = width / points.width;
    const auto ui = host::ViewRenderer::renderWindows(host::Window::getVisibleWindows(), points, scale);
    const int uiWidth = std::min(width, ui->getPixelWidth());
    const int uiHeight = std::min(height, ui->getPixelHeight());
    const uint8_t* uiRows = ui->getRows();
    for (int y = 0; y < uiHeight; ++y) {
        // Row 0 of the views lands on the last row of the buffer: with height 720, y = 0 writes
        // row 719.
        uint8_t* row = pixels.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
        const uint8_t* uiRow = uiRows + static_cast<size_t>(y) * ui->getStride();
        for (int x = 0; x < uiWidth; ++x) {
            // Premultiplied source over straight destination.
            uint32_t source;
            std::memcpy(&source, uiRow + x * 4, sizeof(source));
            const double alpha = (source >> 24) / 255.0;
            // Skipping here also keeps outAlpha above zero for the division below.
            if (alpha <= 0.0) continue;
            uint8_t* target = row + x * 4;
            const double channels[3] = {static_cast<double>(source >> 16 & 0xFF), static_cast<double>(source >> 8 & 0xFF),
                                        static_cast<double>(source & 0xFF)};
            const double targetAlpha = target[3] / 255.0;
            const double outAlpha = alpha + targetAlpha * (1.0 - alpha);
            for (int c = 0; c < 3; ++c) {
                // Dividing by outAlpha turns the premultiplied sum back into straight colour.
                // Source red 128 at alpha 128/255 gives 255 over a fully transparent target and
                // 128 over opaque black.
                const double blended = channels[c] + target[c] * targetAlpha * (1.0 - alpha);
                target[c] = static_cast<uint8_t>(std::lround(std::min(255.0, blended / outAlpha)));
            }
            target[3] = static_cast<uint8_t>(std::lround(outAlpha * 255.0));
        }
    }
}

bool ScreenSnapshot::write(const std::string& path) {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    Application* application = Application::getInstance();
    if (application != nullptr && application->getView()) {
        const auto& view = application->getView();
        pixels = view->readPresentedPixels();
        width = view->getBackingWidth();
        height = view->getBackingHeight();
    }
    // Also catches a buffer too short for its stated size, which drawViewsOver would run past. A
    // 480 by 320 point screen at scale 2 then gets 960 by 640 zeroed pixels.
    if (pixels.empty() || pixels.size() < static_cast<size_t>(width) * height * 4) {
        const host::Screen& screen = host::Screen::getMain();
        width = static_cast<int>(std::lround(screen.getBounds().size.width * screen.getScale()));
        height = static_cast<int>(std::lround(screen.getBounds().size.height * screen.getScale()));
        pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    }
    drawViewsOver(width, height, pixels);
    return PngWriter::writeBottomUp(path, width, height, pixels);
}

}  // namespace player
}  // namespace kite
