#include "transcoder/ColourLine.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kite::basis {

namespace {

// The fit over the first `Channels` channels only: the others' covariance is zero and
// their axis component stays zero, so leaving them out changes no sum.
template <int Channels>
void fitLine(const BlockPixels& pixels, float mean[4], float axis[4], float& lowest, float& highest) {
    // Channel rows, so the per-pixel steps vectorise; every sum still adds its terms
    // pixel by pixel in order, as float sums depend on it.
    int sums[Channels] = {};
    uint8_t bytes[Channels][16];
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < Channels; ++c) bytes[c][i] = pixels[i][c];
    }
    for (int c = 0; c < Channels; ++c) {
        for (int i = 0; i < 16; ++i) sums[c] += bytes[c][i];  // exact, as the float sum of these integers is
        mean[c] = static_cast<float>(sums[c]) * (1.0f / 16.0f);
    }
    float values[Channels][16];
    for (int c = 0; c < Channels; ++c) {
        for (int i = 0; i < 16; ++i) values[c][i] = static_cast<float>(bytes[c][i]) - mean[c];
    }

    float covariance[Channels][Channels] = {};
    for (int i = 0; i < Channels; ++i) {
        for (int j = i; j < Channels; ++j) {
            float products[16];
            for (int p = 0; p < 16; ++p) products[p] = values[i][p] * values[j][p];
            float sum = 0.0f;
            for (int p = 0; p < 16; ++p) sum += products[p];
            covariance[i][j] = sum;
        }
    }
    for (int i = 0; i < Channels; ++i) {
        for (int j = 0; j < i; ++j) covariance[i][j] = covariance[j][i];
    }
    // Power iteration from the grey diagonal converges on the main axis in a few steps.
    for (int c = 0; c < Channels; ++c) axis[c] = 1.0f;
    for (int iteration = 0; iteration < 6; ++iteration) {
        float next[Channels] = {};
        float length = 0.0f;
        for (int i = 0; i < Channels; ++i) {
            for (int j = 0; j < Channels; ++j) next[i] += covariance[i][j] * axis[j];
            length += next[i] * next[i];
        }
        if (length < 1e-6f) break;  // every pixel alike: any axis will do
        const float scale = 1.0f / std::sqrt(length);
        for (int c = 0; c < Channels; ++c) axis[c] = next[c] * scale;
    }
    float norm = 0.0f;
    for (int c = 0; c < Channels; ++c) norm += axis[c] * axis[c];
    for (int c = 0; c < Channels; ++c) axis[c] /= std::sqrt(norm);

    float along[16];
    for (int p = 0; p < 16; ++p) along[p] = values[0][p] * axis[0];
    for (int c = 1; c < Channels; ++c) {
        for (int p = 0; p < 16; ++p) along[p] += values[c][p] * axis[c];
    }
    lowest = highest = 0.0f;
    for (const float t : along) {
        if (t < lowest) lowest = t;
        if (t > highest) highest = t;
    }
}

// fitLine<3> for kLanes blocks side by side: every lane takes the same float steps in
// the same order as its own fit would, lanes that have settled on an axis stop
// moving it, so each lane's result is that fit's to the last bit.
#if defined(__SSE2__)
// One register holds a value of all four lanes; IEEE single steps give each lane the
// same bits as the scalar steps would, so every operation below mirrors fitLine<3>'s.
void fitLines(const BlockPixels* const pixels[ColourLine::kLanes], float mean[][ColourLine::kLanes],
              float axis[][ColourLine::kLanes], float lowest[ColourLine::kLanes], float highest[ColourLine::kLanes]) {
    static_assert(ColourLine::kLanes == 4, "a register holds four lanes");
    constexpr int kChannels = 3;
    __m128 values[kChannels][16];
    for (int c = 0; c < kChannels; ++c) {
        // Each lane's pixels four at a time, turned round so a register holds one pixel of
        // every lane.
        __m128 quarters[4][4];  // [lane][quarter]
        for (int l = 0; l < 4; ++l) {
            const __m128i* rows = reinterpret_cast<const __m128i*>(pixels[l]->data());
            __m128i sum = _mm_setzero_si128();
            for (int q = 0; q < 4; ++q) {
                const __m128i channel = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(rows + q), 8 * c), _mm_set1_epi32(0xFF));
                sum = _mm_add_epi32(sum, channel);
                quarters[l][q] = _mm_cvtepi32_ps(channel);
            }
            sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
            sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
            mean[c][l] = static_cast<float>(_mm_cvtsi128_si32(sum)) * (1.0f / 16.0f);
        }
        const __m128 means = _mm_loadu_ps(mean[c]);
        for (int q = 0; q < 4; ++q) {
            __m128 r0 = quarters[0][q], r1 = quarters[1][q], r2 = quarters[2][q], r3 = quarters[3][q];
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            values[c][4 * q + 0] = _mm_sub_ps(r0, means);
            values[c][4 * q + 1] = _mm_sub_ps(r1, means);
            values[c][4 * q + 2] = _mm_sub_ps(r2, means);
            values[c][4 * q + 3] = _mm_sub_ps(r3, means);
        }
    }
    __m128 covariance[kChannels][kChannels];
    for (int i = 0; i < kChannels; ++i) {
        for (int j = i; j < kChannels; ++j) {
            __m128 sum = _mm_setzero_ps();
            for (int p = 0; p < 16; ++p) sum = _mm_add_ps(sum, _mm_mul_ps(values[i][p], values[j][p]));
            covariance[i][j] = covariance[j][i] = sum;
        }
    }
    __m128 moving = _mm_castsi128_ps(_mm_set1_epi32(-1));
    __m128 axes[kChannels] = {_mm_set1_ps(1.0f), _mm_set1_ps(1.0f), _mm_set1_ps(1.0f)};
    for (int iteration = 0; iteration < 6; ++iteration) {
        __m128 next[kChannels];
        __m128 length = _mm_setzero_ps();
        for (int i = 0; i < kChannels; ++i) {
            next[i] = _mm_setzero_ps();
            for (int j = 0; j < kChannels; ++j) next[i] = _mm_add_ps(next[i], _mm_mul_ps(covariance[i][j], axes[j]));
            length = _mm_add_ps(length, _mm_mul_ps(next[i], next[i]));
        }
        // Every pixel alike: any axis will do.
        moving = _mm_andnot_ps(_mm_cmplt_ps(length, _mm_set1_ps(1e-6f)), moving);
        if (_mm_movemask_ps(moving) == 0) break;
        const __m128 scale = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(length));
        for (int c = 0; c < kChannels; ++c)
            axes[c] = _mm_or_ps(_mm_and_ps(moving, _mm_mul_ps(next[c], scale)), _mm_andnot_ps(moving, axes[c]));
    }
    __m128 norm = _mm_setzero_ps();
    for (int c = 0; c < kChannels; ++c) norm = _mm_add_ps(norm, _mm_mul_ps(axes[c], axes[c]));
    const __m128 root = _mm_sqrt_ps(norm);
    for (int c = 0; c < kChannels; ++c) axes[c] = _mm_div_ps(axes[c], root);
    __m128 low = _mm_setzero_ps(), high = _mm_setzero_ps();
    for (int p = 0; p < 16; ++p) {
        __m128 t = _mm_mul_ps(values[0][p], axes[0]);
        for (int c = 1; c < kChannels; ++c) t = _mm_add_ps(t, _mm_mul_ps(values[c][p], axes[c]));
        low = _mm_min_ps(t, low);    // t where t < low, as the scalar comparison keeps
        high = _mm_max_ps(t, high);  // t where t > high
    }
    for (int c = 0; c < kChannels; ++c) _mm_storeu_ps(axis[c], axes[c]);
    _mm_storeu_ps(lowest, low);
    _mm_storeu_ps(highest, high);
}
#else
void fitLines(const BlockPixels* const pixels[ColourLine::kLanes], float mean[][ColourLine::kLanes],
              float axis[][ColourLine::kLanes], float lowest[ColourLine::kLanes], float highest[ColourLine::kLanes]) {
    constexpr int kChannels = 3;
    constexpr int kLanes = ColourLine::kLanes;
    float values[kChannels][16][kLanes];
    for (int l = 0; l < kLanes; ++l) {
        for (int c = 0; c < kChannels; ++c) {
            int sum = 0;
            for (int i = 0; i < 16; ++i) sum += (*pixels[l])[i][c];
            mean[c][l] = static_cast<float>(sum) * (1.0f / 16.0f);
            for (int i = 0; i < 16; ++i) values[c][i][l] = static_cast<float>((*pixels[l])[i][c]) - mean[c][l];
        }
    }
    float covariance[kChannels][kChannels][kLanes];
    for (int i = 0; i < kChannels; ++i) {
        for (int j = i; j < kChannels; ++j) {
            float sum[kLanes] = {};
            for (int p = 0; p < 16; ++p) {
                for (int l = 0; l < kLanes; ++l) sum[l] += values[i][p][l] * values[j][p][l];
            }
            for (int l = 0; l < kLanes; ++l) covariance[i][j][l] = covariance[j][i][l] = sum[l];
        }
    }
    bool moving[kLanes];
    for (int l = 0; l < kLanes; ++l) {
        moving[l] = true;
        for (int c = 0; c < kChannels; ++c) axis[c][l] = 1.0f;
    }
    for (int iteration = 0; iteration < 6; ++iteration) {
        float next[kChannels][kLanes] = {};
        float length[kLanes] = {};
        for (int i = 0; i < kChannels; ++i) {
            for (int j = 0; j < kChannels; ++j) {
                for (int l = 0; l < kLanes; ++l) next[i][l] += covariance[i][j][l] * axis[j][l];
            }
            for (int l = 0; l < kLanes; ++l) length[l] += next[i][l] * next[i][l];
        }
        bool anyMoving = false;
        for (int l = 0; l < kLanes; ++l) {
            moving[l] = moving[l] && !(length[l] < 1e-6f);  // every pixel alike: any axis will do
            anyMoving |= moving[l];
        }
        if (!anyMoving) break;
        for (int l = 0; l < kLanes; ++l) {
            if (!moving[l]) continue;
            const float scale = 1.0f / std::sqrt(length[l]);
            for (int c = 0; c < kChannels; ++c) axis[c][l] = next[c][l] * scale;
        }
    }
    for (int l = 0; l < kLanes; ++l) {
        float norm = 0.0f;
        for (int c = 0; c < kChannels; ++c) norm += axis[c][l] * axis[c][l];
        const float root = std::sqrt(norm);
        for (int c = 0; c < kChannels; ++c) axis[c][l] /= root;
        lowest[l] = highest[l] = 0.0f;
        for (int p = 0; p < 16; ++p) {
            float t = values[0][p][l] * axis[0][l];
            for (int c = 1; c < kChannels; ++c) t += values[c][p][l] * axis[c][l];
            if (t < lowest[l]) lowest[l] = t;
            if (t > highest[l]) highest[l] = t;
        }
    }
}
#endif

}  // namespace

ColourLine::ColourLine(const BlockPixels& pixels, int channels) : channels_(channels) {
    if (channels == 3) {
        fitLine<3>(pixels, mean_, axis_, lowest_, highest_);
    } else {
        fitLine<4>(pixels, mean_, axis_, lowest_, highest_);
    }
}

void ColourLine::fitRgb(const BlockPixels* const pixels[kLanes], ColourLine lines[kLanes]) {
    float mean[3][kLanes], axis[3][kLanes], lowest[kLanes], highest[kLanes];
    fitLines(pixels, mean, axis, lowest, highest);
    for (int l = 0; l < kLanes; ++l) {
        ColourLine& line = lines[l];
        line.channels_ = 3;
        for (int c = 0; c < 3; ++c) line.mean_[c] = mean[c][l], line.axis_[c] = axis[c][l];
        line.mean_[3] = line.axis_[3] = 0.0f;
        line.lowest_ = lowest[l], line.highest_ = highest[l];
    }
}

namespace {

// std::lround without the library call: halves away from zero, exact for every float
// in range (the sum is formed in double, where adding a half loses nothing).
int roundToInt(float value) {
    return value >= 0.0f ? static_cast<int>(static_cast<double>(value) + 0.5)
                         : -static_cast<int>(0.5 - static_cast<double>(value));
}

}  // namespace

void ColourLine::ends(int low[4], int high[4]) const {
    for (int c = 0; c < 4; ++c) {
        if (c >= channels_) {
            low[c] = high[c] = 255;
            continue;
        }
        low[c] = clampToByte(roundToInt(mean_[c] + axis_[c] * lowest_));
        high[c] = clampToByte(roundToInt(mean_[c] + axis_[c] * highest_));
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
    // Differences fit 16 bits, and their squares are summed in 32.
    const int16_t alphaWeight = channels == 4 ? 1 : 0;
    int16_t values[4][16];
    for (int i = 0; i < 16; ++i) {
        values[0][i] = pixels[i].r, values[1][i] = pixels[i].g, values[2][i] = pixels[i].b;
        values[3][i] = static_cast<int16_t>(pixels[i].a * alphaWeight);
    }
    int bestError[16];
    for (int i = 0; i < 16; ++i) bestError[i] = 1 << 30, indices[i] = 0;
    for (int k = 0; k < count; ++k) {
        const int16_t r = palette[k].r, g = palette[k].g, b = palette[k].b;
        const int16_t a = static_cast<int16_t>(palette[k].a * alphaWeight);
        for (int i = 0; i < 16; ++i) {
            const int16_t dr = static_cast<int16_t>(values[0][i] - r), dg = static_cast<int16_t>(values[1][i] - g);
            const int16_t db = static_cast<int16_t>(values[2][i] - b), da = static_cast<int16_t>(values[3][i] - a);
            const int error = int{dr} * dr + int{dg} * dg + int{db} * db + int{da} * da;
            const bool better = error < bestError[i];
            bestError[i] = better ? error : bestError[i];
            indices[i] = better ? k : indices[i];
        }
    }
}

}  // namespace kite::basis
