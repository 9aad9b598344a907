#pragma once

#include "foundation/Data.h"
#include "text-and-canvas/canvas/CanvasRenderingContext2D.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kite {

// A canvas whose deliveries are kept, so tests can read the delivered pixels.
class CanvasFixture : public testing::Test {
protected:
    using Rgba = std::array<int, 4>;

    struct InkBox {
        int left = 0;
        int top = 0;
        int right = -1;  // inclusive; right < left means no ink
        int bottom = -1;
        bool empty() const { return right < left; }
    };

    explicit CanvasFixture(float width = 40.0f, float height = 40.0f) : canvas(width, height) {
        canvas.setCanvasBufferUpdatedCallback([this](const Data& data) {
            ++deliveries;
            delivered.assign(data.getBytes(), data.getBytes() + data.getSize());
        });
    }

    // Flushes and returns the pixel at (x, y) of the delivered bitmap.
    Rgba pixel(int x, int y) {
        canvas.flush();
        const size_t at = (static_cast<size_t>(y) * static_cast<int>(canvas.getWidth()) + x) * 4;
        return Rgba{delivered[at], delivered[at + 1], delivered[at + 2], delivered[at + 3]};
    }

    int alpha(int x, int y) { return pixel(x, y)[3]; }

    // The bounding box of every pixel with any coverage.
    InkBox inkBox() {
        canvas.flush();
        const int width = static_cast<int>(canvas.getWidth());
        const int height = static_cast<int>(canvas.getHeight());
        InkBox box{width, height, -1, -1};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (delivered[(static_cast<size_t>(y) * width + x) * 4 + 3] != 0) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x);
                    box.bottom = std::max(box.bottom, y);
                }
            }
        }
        return box;
    }

    CanvasRenderingContext2D canvas;
    std::vector<uint8_t> delivered;
    int deliveries = 0;
};

}  // namespace kite
