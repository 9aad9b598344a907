#include "renderer/scene/WatchedWords.h"

namespace kite {
namespace renderer {

void WatchedWords::clear() {
    _runs.clear();
    _expected.clear();
}

void WatchedWords::add(const uint32_t* word, uint32_t expected) {
    const auto at = static_cast<uint32_t>(_expected.size());
    _expected.push_back(expected);
    if (!_runs.empty()) {
        Run& last = _runs.back();
        if (last.first + last.count == word) {
            ++last.count;
            return;
        }
    }
    _runs.push_back({word, 1, at});
}

uint32_t WatchedWords::difference(uint32_t mask, uint32_t* seen) const {
    // Eight lanes of each, so that a long run is folded whole vectors at a time.
    uint32_t differ[8] = {}, set[8] = {};
    uint32_t tailDiffer = 0, tailSet = 0;
    for (const Run& run : _runs) {
        const uint32_t* words = run.first;
        const uint32_t* expected = _expected.data() + run.expectedAt;
        size_t i = 0;
        for (; i + 8 <= run.count; i += 8) {
            for (size_t lane = 0; lane < 8; ++lane) {
                differ[lane] |= words[i + lane] ^ expected[i + lane];
                set[lane] |= words[i + lane];
            }
        }
        for (; i < run.count; ++i) {
            tailDiffer |= words[i] ^ expected[i];
            tailSet |= words[i];
        }
    }
    for (size_t lane = 0; lane < 8; ++lane) {
        tailDiffer |= differ[lane];
        tailSet |= set[lane];
    }
    *seen |= tailSet;
    return tailDiffer & mask;
}

bool WatchedWords::findSet(uint32_t bits, size_t most, std::vector<uint32_t>* found) const {
    // Blocks of eight words without any of the bits are passed over whole.
    constexpr size_t kBlock = 8;
    for (const Run& run : _runs) {
        const uint32_t* words = run.first;
        for (size_t i = 0; i < run.count; ++i) {
            if (i % kBlock == 0 && i + kBlock <= run.count) {
                uint32_t block = 0;
                for (size_t k = 0; k < kBlock; ++k) block |= words[i + k];
                if ((block & bits) == 0) {
                    i += kBlock - 1;
                    continue;
                }
            }
            if ((words[i] & bits) == 0) continue;
            if (found->size() == most) return false;
            found->push_back(run.expectedAt + static_cast<uint32_t>(i));
        }
    }
    return true;
}

}  // namespace renderer
}  // namespace kite
