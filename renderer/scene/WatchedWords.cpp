/*
 * Groups watched words into runs as they are added, then answers two questions about them: which
 * bits differ from the expected values, and which words have certain bits set. Only the last run
 * can grow, so its written-out values stay together at the end of _expected. The runs hold bare
 * pointers, so the watched memory must stay in place until clear.
 */
#include "renderer/scene/WatchedWords.h"

namespace kite {
namespace renderer {

void WatchedWords::clear() {
    _runs.clear();
    _expected.clear();
    _count = 0;
}

void WatchedWords::add(const uint32_t* word, uint32_t expected) {
    const auto place = static_cast<uint32_t>(_count++);
    // Only a word directly after the last run in memory extends it; a gap or a repeated word
    // starts a new run.
    if (!_runs.empty() && _runs.back().first + _runs.back().count == word) {
        Run& last = _runs.back();
        // If three words expect 5 and a fourth expects 7, the values 5, 5, 5 are written out first
        // and 7 is appended after them.
        if (last.expectedAt == kOneValue && last.value != expected) spreadLastRun();
        if (last.expectedAt != kOneValue) _expected.push_back(expected);
        ++last.count;
        return;
    }
    _runs.push_back({word, 1, place, kOneValue, expected});
}

void WatchedWords::spreadLastRun() {
    Run& last = _runs.back();
    last.expectedAt = static_cast<uint32_t>(_expected.size());
    _expected.insert(_expected.end(), last.count, last.value);
}

uint32_t WatchedWords::difference(uint32_t mask, uint32_t* seen) const {
    Folds folds;
    for (const Run& run : _runs) {
        if (run.expectedAt == kOneValue) {
            const uint32_t value = run.value;
            fold(run, [value](size_t) { return value; }, &folds);
        } else {
            const uint32_t* expected = _expected.data() + run.expectedAt;
            fold(run, [expected](size_t i) { return expected[i]; }, &folds);
        }
    }
    uint32_t differ = 0, set = 0;
    for (size_t lane = 0; lane < kLanes; ++lane) {
        differ |= folds.differ[lane];
        set |= folds.set[lane];
    }
    *seen |= set;
    return differ & mask;
}

template <typename Expected>
void WatchedWords::fold(const Run& run, const Expected& expected, Folds* folds) {
    const uint32_t* words = run.first;
    size_t i = 0;
    for (; i + kLanes <= run.count; i += kLanes) {
        for (size_t lane = 0; lane < kLanes; ++lane) {
            // XOR leaves just the differing bits, and OR gathers them over the run without a
            // branch per word.
            folds->differ[lane] |= words[i + lane] ^ expected(i + lane);
            folds->set[lane] |= words[i + lane];
        }
    }
    // The leftover words can all use lane 0, since difference merges the lanes with OR anyway.
    for (; i < run.count; ++i) {
        folds->differ[0] |= words[i] ^ expected(i);
        folds->set[0] |= words[i];
    }
}

bool WatchedWords::findSet(uint32_t bits, size_t most, std::vector<uint32_t>* found) const {
    // Blocks of words without any of the bits are passed over whole.
    for (const Run& run : _runs) {
        const uint32_t* words = run.first;
        for (size_t i = 0; i < run.count; ++i) {
            if (i % kLanes == 0 && i + kLanes <= run.count) {
                uint32_t block = 0;
                for (size_t k = 0; k < kLanes; ++k) block |= words[i + k];
                if ((block & bits) == 0) {
                    // The loop's own ++i takes the last step: from word 8 this gives 15, and the
                    // next round starts at 16.
                    i += kLanes - 1;
                    continue;
                }
            }
            if ((words[i] & bits) == 0) continue;
            // Tested before adding, so exactly most matches still return true; entries already in
            // found count towards the limit.
            if (found->size() == most) return false;
            found->push_back(run.firstPlace + static_cast<uint32_t>(i));
        }
    }
    return true;
}

}  // namespace renderer
}  // namespace kite
