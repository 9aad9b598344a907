#pragma once

#include "spine/integration/DrawnShape.h"
#include "spine/integration/SlotColorMemo.h"

#include <cstddef>
#include <cstdint>

namespace kite {
class Mat4;
namespace middleware {
class IOBuffer;
class MeshBuffer;
}  // namespace middleware
namespace renderer {
class CustomAssembler;
class Texture2D;
}  // namespace renderer
}  // namespace kite

namespace spine {

class Attachment;
class AttachmentVertices;
class Color;
class MeshAttachment;
class RegionAttachment;
class SkeletonRenderer;
class SkeletonClipping;
class Slot;
struct TriangleData;
class VertexEffect;

// One render of one skeleton renderer: walks the draw order, copies each visible region
// and mesh into the mesh buffer of the renderer's vertex format, poses, colours, clips and
// batches it into the node's custom assembler, and fills the debug data.
class SkeletonDrawing {
public:
    explicit SkeletonDrawing(SkeletonRenderer& renderer) : _renderer(renderer) {}
    SkeletonDrawing(const SkeletonDrawing&) = delete;
    SkeletonDrawing& operator=(const SkeletonDrawing&) = delete;

    void draw();

private:
    using Shape = DrawnShape;

    bool begin();
    bool enterSlotRange(const Slot& slot);
    // Where the plain path writes, held in registers between its calls out: a write into the
    // buffers may alias anything as far as the compiler knows, and would have it read the
    // streams' state again after every store. leavePlain puts it back into the buffers, for
    // whatever reads them, and enterPlain takes it up again after anything that may move it.
    struct PlainCursor {
        uint8_t* vertices;
        uint8_t* vertex;
        uint8_t* vertexEnd;
        // The number of the vertex written next, counted on rather than divided out.
        size_t vertexNumber;
        uint8_t* indices;
        uint8_t* index;
        uint8_t* indexEnd;
        // How many more quads of two triangles both streams take as they stand: such a quad
        // checks one count instead of the room in both streams.
        size_t quads;
        int segmentLength;
        // The page texture of the last region that joined the open batch, which has a GL
        // texture; none (not null) after anything that may have opened another batch or
        // turned the page.
        kite::middleware::Texture2D* batchTexture;
        // The renderer's batching flag, which moves the vertices into world space: read once,
        // since any store into the buffers would have it read again.
        bool toWorld;
    };
    template <bool Tint>
    PlainCursor enterPlain() const;
    template <bool Tint>
    static size_t quadsFitting(const PlainCursor& cursor);
    void leavePlain(const PlainCursor& cursor);
    // Renders of every slot with plain regions, until a slot starts a clip: returns the
    // slot after it, or count. Tint says the vertex format, fixed for the render, so the
    // strides are constants.
    template <bool Tint>
    size_t drawPlainSlots(Slot** slots, size_t count);
    // True when the slot starts a clip.
    template <bool Tint>
    [[gnu::always_inline]] inline bool drawPlainSlot(Slot& slot, PlainCursor& cursor);
    template <bool Tint, int Indices>
    [[gnu::always_inline]] inline void writePlainRegion(Slot& slot, RegionAttachment& region, PackedColors colors,
                                                        kite::middleware::Texture2D* texture,
                                                        const TriangleData& triangles, PlainCursor& cursor);
    // A region whose colours do not pack: what it does before that on the general path.
    template <bool Tint>
    [[gnu::noinline]] void passUnpackedRegion(Slot& slot, RegionAttachment& region, AttachmentVertices& vertices,
                                              PlainCursor& cursor);
    // Room for a quad of vbSize and ibSize bytes made as the general path makes it, the
    // cursor taken up again after; false when none could be made.
    template <bool Tint>
    [[gnu::noinline]] bool makePlainRoom(size_t vbSize, size_t ibSize, PlainCursor& cursor);
    // Opens a batch for the region unless the open one has its texture name and blend mode,
    // and takes its page texture down as the open batch's. Once or twice a render.
    [[gnu::noinline]] void joinBatch(kite::middleware::Texture2D* texture, int blendMode, PlainCursor& cursor);
    // Draws the slots from first on, any attachment, range, effect, debug data or clip.
    void drawSlots(Slot** slots, size_t first, size_t count);
    // True when the slot starts a clip, which its own end must not close again.
    [[gnu::always_inline]] inline bool drawSlot(Slot& slot);
    [[gnu::always_inline]] inline bool drawAttachment(Slot& slot);
    bool drawOtherAttachment(Slot& slot, Attachment* attachment);
    // Shapes go by value: only the paths that need one in memory make it there.
    [[gnu::always_inline]] inline void drawTakenShape(Slot& slot, Shape shape);
    void reportMissingTexture(Attachment* attachment);
    void drawShape(Slot& slot, Shape shape, kite::renderer::Texture2D* texture);
    [[gnu::always_inline]] inline void drawRegion(Slot& slot, Shape shape, kite::renderer::Texture2D* texture);
    // The colour words of a region of the slot, taken from the last slot's when its colours
    // have the same bits. False when they cannot be packed. Tint says whether the dark word
    // is written at all.
    template <bool Tint>
    [[gnu::always_inline]] inline bool packRegionColors(Slot& slot, const Color& own, PackedColors* colors);
    // What packSlotColors needs for a region of the slot, gathered only when called.
    template <bool Tint>
    [[gnu::always_inline]] inline auto regionColorInputs(Slot& slot, const Color& own, const Color* dark) const;
    // A region whose ready-made vertices are not a quad's, drawn as any shape, from its
    // attachment alone: the plain path need not keep its shape in memory for it.
    [[gnu::noinline]] void drawRegionAsShape(Slot& slot, RegionAttachment* region, kite::renderer::Texture2D* texture);
    bool makeRoom();
    // Takes down where both streams stop taking writes as they are, and whether the page
    // turned since the last batch; after anything that may have grown them or turned it.
    void noteRoom();
    void packColors();
    void moveToWorld(uint8_t* first, size_t count) const;
    void copyShape(Slot& slot, const Shape& shape);
    bool computeColors(Slot& slot, const Shape& shape);
    bool clip();
    void colorVertices(uint8_t* first, size_t count);
    void colorVerticesThroughEffect(uint8_t* first, size_t count);
    [[gnu::always_inline]] inline void batch(Slot& slot, kite::renderer::Texture2D* texture);
    void openBatch(kite::renderer::Texture2D* texture, uint32_t textureName, int blendMode);
    void closeBatch();
    void commit();
    void writeDebugShape(const Shape& shape);
    void writeDebugBones();
    void finishDebug();
    float* vertexAt(size_t bytePosition) const;

    SkeletonRenderer& _renderer;
    kite::renderer::CustomAssembler* _assembler = nullptr;
    SkeletonClipping* _clipper = nullptr;
    kite::middleware::MeshBuffer* _meshBuffer = nullptr;
    kite::middleware::IOBuffer* _vb = nullptr;
    kite::middleware::IOBuffer* _ib = nullptr;
    kite::middleware::IOBuffer* _debug = nullptr;
    const kite::Mat4* _world = nullptr;
    VertexEffect* _vertexEffect = nullptr;
    size_t _vertexSize = 20;
    size_t _strideFloats = 5;

    // 255 × node × skeleton colour, the same for every region of the render.
    float _nodeSkeleton[4] = {0, 0, 0, 0};
    float _color[4] = {0, 0, 0, 0};
    float _darkColor[4] = {0, 0, 0, 0};
    // The colours last packed into vertex bytes, and their bytes: neighbouring slots mostly
    // share their colours, and packing them again would cost more than comparing.
    float _packedColors[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint32_t _packedLight = 0;
    uint32_t _packedDark = 0;
    // The same for plain regions, whose colours are packed in registers.
    SlotColorMemo _regionColors;
    bool _inRange = true;
    // No slot range, so every slot is in it.
    bool _everySlot = true;
    // Regions outside a clip take the one-pass path: no vertex effect or debug data to feed.
    bool _plainRegions = false;
    int _materialLen = 0;
    int _preISegWritePos = -1;
    int _curISegLen = 0;
    // -1 when the next draw opens a batch whatever its texture.
    int64_t _preTextureIndex = -1;
    int _preBlendMode = -1;
    size_t _batchPage = 0;
    // Bytes and counts of the attachment being written, not yet committed.
    size_t _vbSize = 0;
    size_t _ibSize = 0;
    size_t _vertexCount = 0;
    // Where the streams stop taking writes without a change (noteRoom).
    size_t _vbEnd = 0;
    size_t _ibEnd = 0;
};

}  // namespace spine
