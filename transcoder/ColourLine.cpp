#include "transcoder/ColourLine.h"

#include <cmath>

namespace kite::basis {

ColourLine::ColourLine(const BlockPixels& pixels, int channels) : channels_(channels) {
    for (const Rgba& p : pixels) {
        for (int c = 0; c < channels; ++c) mean_[c] += p[c];
    }
    for (int c = 0; c < channels; ++c) mean_[c] /= 16.0f;

    float covariance[4][4] = {};
    for (const Rgba& p : pixels) {
        for (int i = 0; i < channels; ++i) {
            for (int j = 0; j < channels; ++j) covariance[i][j] += (p[i] - mean_[i]) * (p[j] - mean_[j]);
        }
    }
    // Power iteration from the grey diagonal converges on the main axis in a few steps.
    for (int c = 0; c < channels; ++c) axis_[c] = 1.0f;
    for (int iteration = 0; iteration < 8; ++iteration) {
        float next[4] = {};
        float length = 0.0f;
        for (int i = 0; i < channels; ++i) {
            for (int j = 0; j < channels; ++j) next[i] += covariance[i][j] * axis_[j];
            length += next[i] * next[i];
        }
        if (length < 1e-6f) break;  // every pixel alike: any axis will do
        length = std::sqrt(length);
        for (int c = 0; c < channels; ++c) axis_[c] = next[c] / length;
    }
    float norm = 0.0f;
    for (int c = 0; c < channels; ++c) norm += axis_[c] * axis_[c];
    norm = std::sqrt(norm);
    for (int c = 0; c < channels; ++c) axis_[c] /= norm;

    lowest_ = highest_ = 0.0f;
    for (const Rgba& p : pixels) {
        float t = 0.0f;
        for (int c = 0; c < channels; ++c) t += (p[c] - mean_[c]) * axis_[c];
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
    int best = 0;
    int bestError = 1 << 30;
    for (int i = 0; i < count; ++i) {
        int error = 0;
        for (int c = 0; c < channels; ++c) {
            const int d = pixel[c] - palette[i][c];
            error += d * d;
        }
        if (error < bestError) bestError = error, best = i;
    }
    return best;
}

}  // namespace kite::basis
