#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kite {
namespace renderer {

// Flag words of shared memory that a record expects to find as it noted them, kept as
// runs of adjacent words with their expected values beside them: the words of the nodes
// of one pool unit lie one after another, so a frame compares them a run at a time
// instead of following a pointer for each.
class WatchedWords {
public:
    void clear();
    // The word and the value it is expected to keep.
    void add(const uint32_t* word, uint32_t expected);
    size_t size() const { return _expected.size(); }

    // The bits under mask in which some word differs from its expected value; the bits
    // any word has set are added to seen.
    uint32_t difference(uint32_t mask, uint32_t* seen) const;

    // The places, in the order the words were added, of the words with any of bits set,
    // added to found; false (found then incomplete) once more than most were found.
    bool findSet(uint32_t bits, size_t most, std::vector<uint32_t>* found) const;

private:
    struct Run {
        const uint32_t* first;
        uint32_t count;
        uint32_t expectedAt;
    };
    std::vector<Run> _runs;
    std::vector<uint32_t> _expected;
};

}  // namespace renderer
}  // namespace kite
