#pragma once

namespace kite {
namespace bindings {

// The hand-written members of `jsb.CanvasRenderingContext2D`: the style accessors, the
// buffer-updated callback and `_setPremultiply`, on the prototype the class registration
// installed. A context with a callback hands its pixels over once per frame, after the
// frame's script ran, when it changed during the frame.
void registerCanvasManualBindings();

// Hands every changed context's pixels to its callback now.
void flushCanvasDeliveries();

}  // namespace bindings
}  // namespace kite
