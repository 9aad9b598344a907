#pragma once

#include "middleware/IOBuffer.h"

#include <cstddef>

namespace spine {

class FrameArena;

// A cached frame's vertex or index buffer: its storage comes from the frame's arena, which
// gives it back with the rest of the animation's frames; from the heap, as any IOBuffer's,
// without an arena. Growing leaves the old storage to the arena.
class FrameArenaBuffer : public kite::middleware::IOBuffer {
public:
    FrameArenaBuffer() = default;
    explicit FrameArenaBuffer(FrameArena* arena) : _arena(arena) {}
    ~FrameArenaBuffer() override;

    void resize(size_t newSize, bool needCopy) override;

private:
    FrameArena* _arena = nullptr;
};

}  // namespace spine
