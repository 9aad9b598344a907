#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kite {
namespace renderer {

// Flag words of shared memory that a record expects to find as it noted them, kept as
// runs of adjacent words with their expected values beside them: the words of the nodes
// of one pool unit lie one after another, so a frame compares them a run at a time
// instead of following a pointer for each. A run whose words all expect one value keeps
// just that value, so a frame reads only the words themselves.
class WatchedWords {
public:
    void clear();
    // The word and the value it is expected to keep.
    void add(const uint32_t* word, uint32_t expected);
    size_t size() const { return _count; }

    // The bits under mask in which some word differs from its expected value; the bits
    // any word has set are added to seen.
    uint32_t difference(uint32_t mask, uint32_t* seen) const;
    // The places, in the order the words were added, of the words with any of bits set,
    // added to found; false (found then incomplete) once more than most were found.
    bool findSet(uint32_t bits, size_t most, std::vector<uint32_t>* found) const;

private:
    static constexpr uint32_t kOneValue = UINT32_MAX;
    struct Run {
        const uint32_t* first;
        uint32_t count;
        // The place of its first word among all added.
        uint32_t firstPlace;
        // Where its expected values start in _expected, or kOneValue when they are all value.
        uint32_t expectedAt;
        uint32_t value;
    };
    // Ends the last run's one value: its words' expected values written out.
    void spreadLastRun();
    // Eight lanes, so that a long run is folded whole vectors of words at a time.
    static constexpr size_t kLanes = 8;
    struct Folds {
        uint32_t differ[kLanes] = {};
        uint32_t set[kLanes] = {};
    };
    // The run's words against their expected values (expected(i) of word i) into folds.
    template <typename Expected>
    static void fold(const Run& run, const Expected& expected, Folds* folds);

    std::vector<Run> _runs;
    std::vector<uint32_t> _expected;
    size_t _count = 0;
};

}  // namespace renderer
}  // namespace kite
