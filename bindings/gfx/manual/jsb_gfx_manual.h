#pragma once

namespace se {
class Object;
}

// Module register callback of the hand-written `gfx` members: the class
// `VertexFormatNative` and the members of `Device`, `VertexBuffer`, `IndexBuffer` and
// `FrameBuffer` that take script structures, added to the prototypes that the generated
// `gfx` callback registered (so that callback runs first).
bool registerGfxManualBindings(se::Object* global);
