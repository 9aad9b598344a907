#include "transcoder/ColourLine.h"

#include <cmath>

namespace kite::basis {

ColourLine::ColourLine(const BlockPixels& pixels, int channels) : channels_(channels) {
    float values[16][4];
    for (int i = 0; i < 16; ++i) {
        values[i][0] = pixels[i].r, values[i][1] = pixels[i].g, values[i][2] = pixels[i].b, values[i][3] = pixels[i].a;
        for (int c = 0; c < 4; ++c) mean_[c] += values[i][c];
    }
    for (float& m : mean_) m *= 1.0f / 16.0f;

    float covariance[4][4] = {};
    for (auto& v : values) {
        for (int c = 0; c < 4; ++c) v[c] -= mean_[c];
        for (int i = 0; i < 4; ++i) {
            for (int j = i; j < 4; ++j) covariance[i][j] += v[i] * v[j];
        }
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < i; ++j) covariance[i][j] = covariance[j][i];
    }
    for (int c = channels; c < 4; ++c) {
        for (int k = 0; k < 4; ++k) covariance[c][k] = covariance[k][c] = 0.0f;
    }
    // Power iteration from the grey diagonal converges on the main axis in a few steps.
    for (int c = 0; c < 4; ++c) axis_[c] = c < channels ? 1.0f : 0.0f;
    for (int iteration = 0; iteration < 6; ++iteration) {
        float next[4] = {};
        float length = 0.0f;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) next[i] += covariance[i][j] * axis_[j];
            length += next[i] * next[i];
        }
        if (length < 1e-6f) break;  // every pixel alike: any axis will do
        const float scale = 1.0f / std::sqrt(length);
        for (int c = 0; c < 4; ++c) axis_[c] = next[c] * scale;
    }
    float norm = 0.0f;
    for (float a : axis_) norm += a * a;
    for (float& a : axis_) a /= std::sqrt(norm);

    lowest_ = highest_ = 0.0f;
    for (const auto& v : values) {
        const float t = v[0] * axis_[0] + v[1] * axis_[1] + v[2] * axis_[2] + v[3] * axis_[3];
        if (t < lowest_) lowest_ = t;
        if (t > highest_) highest_ = t;
    }
}

void ColourLine::ends(int low[4], int high[4]) const {
    for (int c = 0; c < 4; ++c) {
        if (c >= channels_) {
            low[c] = high[c] = 255;
            continue;
        }
        low[c] = clampToByte(static_cast<int>(std::lround(mean_[c] + axis_[c] * lowest_)));
        high[c] = clampToByte(static_cast<int>(std::lround(mean_[c] + axis_[c] * highest_)));
    }
}

int nearestEntry(const Rgba& pixel, const Rgba* palette, int count, int channels) {
    const int alphaWeight = channels == 4 ? 1 : 0;
    int best = 0;
    int bestError = 1 << 30;
    for (int i = 0; i < count; ++i) {
        const int dr = pixel.r - palette[i].r, dg = pixel.g - palette[i].g, db = pixel.b - palette[i].b;
        const int da = pixel.a - palette[i].a;
        const int error = dr * dr + dg * dg + db * db + alphaWeight * da * da;
        if (error < bestError) bestError = error, best = i;
    }
    return best;
}

}  // namespace kite::basis

namespace kite::basis {

void nearestEntries(const BlockPixels& pixels, const Rgba* palette, int count, int channels, int indices[16]) {
    // All sixteen pixels at once per entry, channel by channel, so the loop vectorises;
    // the first entry of the least error wins, as in nearestEntry().
    const int alphaWeight = channels == 4 ? 1 : 0;
    int values[4][16];
    for (int i = 0; i < 16; ++i) {
        values[0][i] = pixels[i].r, values[1][i] = pixels[i].g, values[2][i] = pixels[i].b, values[3][i] = pixels[i].a;
    }
    int bestError[16];
    for (int i = 0; i < 16; ++i) bestError[i] = 1 << 30, indices[i] = 0;
    for (int k = 0; k < count; ++k) {
        const int r = palette[k].r, g = palette[k].g, b = palette[k].b, a = palette[k].a;
        for (int i = 0; i < 16; ++i) {
            const int dr = values[0][i] - r, dg = values[1][i] - g, db = values[2][i] - b, da = values[3][i] - a;
            const int error = dr * dr + dg * dg + db * db + alphaWeight * da * da;
            const bool better = error < bestError[i];
            bestError[i] = better ? error : bestError[i];
            indices[i] = better ? k : indices[i];
        }
    }
}

}  // namespace kite::basis
