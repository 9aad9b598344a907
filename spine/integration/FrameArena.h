#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace spine {

// The memory of one cached animation's frames: their records, bone matrices, colour runs,
// segments and buffers, handed out front to back from a few blocks. A frame is written once
// and kept whole, so nothing of it is given back on its own; when the animation's frames are
// dropped, the blocks are kept for the frames baked in their place, which an animation
// cleared for a new skin or attachment gets as soon as a player reaches it again. Baking
// then pays a handful of allocations per second of animation instead of half a dozen per
// frame, and writes into memory the process already has instead of pages the system must
// first hand over, one fault each. The blocks go when the arena does.
class FrameArena {
public:
    // Every address handed out is a multiple of this.
    static constexpr size_t kAlignment = 16;

    FrameArena() = default;
    ~FrameArena();
    FrameArena(const FrameArena&) = delete;
    FrameArena& operator=(const FrameArena&) = delete;

    // Room for bytes, kept until rewind; null when the system has no memory left.
    void* allocate(size_t bytes);
    // Hands the blocks out again from the first: whatever was handed out is gone.
    void rewind();
    // The bytes of all blocks held, handed out or not.
    size_t heldBytes() const { return _heldBytes; }

private:
    struct Block {
        uint8_t* start;
        size_t bytes;
    };

    // Blocks start small, for animations of a frame or two, and double up to the largest,
    // which stays below the size the system allocator maps pages for one by one.
    static constexpr size_t kFirstBlockBytes = 4096;
    static constexpr size_t kLargestBlockBytes = 64 * 1024;

    void* takeKeptBlock(size_t bytes);
    void* takeNewBlock(size_t bytes);
    void* startBlock(const Block& block, size_t bytes);

    std::vector<Block> _blocks;
    // The blocks before this one have been handed out from since the last rewind.
    size_t _nextBlock = 0;
    uint8_t* _next = nullptr;
    uint8_t* _end = nullptr;
    size_t _heldBytes = 0;
};

}  // namespace spine
