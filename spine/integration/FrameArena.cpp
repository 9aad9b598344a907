#include "spine/integration/FrameArena.h"

#include <cstdlib>

namespace spine {

FrameArena::~FrameArena() {
    for (const Block& block : _blocks) std::free(block.start);
}

void* FrameArena::allocate(size_t bytes) {
    const size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    if (rounded < bytes) return nullptr;
    if (rounded <= static_cast<size_t>(_end - _next)) {
        uint8_t* given = _next;
        _next += rounded;
        return given;
    }
    // What is left of the current block stays unused: the requests are a frame's few
    // records, and a block lasts several frames.
    void* kept = takeKeptBlock(rounded);
    return kept != nullptr ? kept : takeNewBlock(rounded);
}

void* FrameArena::takeKeptBlock(size_t bytes) {
    // A kept block too small for the request waits for the next rewind.
    while (_nextBlock < _blocks.size()) {
        const Block& block = _blocks[_nextBlock++];
        if (block.bytes >= bytes) return startBlock(block, bytes);
    }
    return nullptr;
}

void* FrameArena::takeNewBlock(size_t bytes) {
    size_t blockBytes = kFirstBlockBytes;
    for (size_t i = 0; i < _blocks.size() && blockBytes < kLargestBlockBytes; ++i) blockBytes *= 2;
    if (blockBytes < bytes) blockBytes = bytes;
    auto* start = static_cast<uint8_t*>(std::aligned_alloc(kAlignment, blockBytes));
    if (start == nullptr) return nullptr;
    _blocks.push_back(Block{start, blockBytes});
    _nextBlock = _blocks.size();
    _heldBytes += blockBytes;
    return startBlock(_blocks.back(), bytes);
}

void* FrameArena::startBlock(const Block& block, size_t bytes) {
    _next = block.start + bytes;
    _end = block.start + block.bytes;
    return block.start;
}

void FrameArena::rewind() {
    _nextBlock = 0;
    _next = _end = nullptr;
}

}  // namespace spine
