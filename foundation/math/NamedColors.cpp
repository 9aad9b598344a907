#include "foundation/math/Color3B.h"
#include "foundation/math/Color4B.h"
#include "foundation/math/Color4F.h"

namespace kite {

// One row per named colour: its bytes and its float form. The float forms are the
// rounded values the engine has always used (orange's green is 0.5, gray is 0.65),
// not byte / 255.
#define KITE_NAMED_COLORS(X)                        \
    X(WHITE, 255, 255, 255, 1.0f, 1.0f, 1.0f)       \
    X(YELLOW, 255, 255, 0, 1.0f, 1.0f, 0.0f)        \
    X(GREEN, 0, 255, 0, 0.0f, 1.0f, 0.0f)           \
    X(BLUE, 0, 0, 255, 0.0f, 0.0f, 1.0f)            \
    X(RED, 255, 0, 0, 1.0f, 0.0f, 0.0f)             \
    X(MAGENTA, 255, 0, 255, 1.0f, 0.0f, 1.0f)       \
    X(BLACK, 0, 0, 0, 0.0f, 0.0f, 0.0f)             \
    X(ORANGE, 255, 127, 0, 1.0f, 0.5f, 0.0f)        \
    X(GRAY, 166, 166, 166, 0.65f, 0.65f, 0.65f)

#define KITE_DEFINE_NAMED_COLOR(name, r, g, b, fr, fg, fb) \
    const Color3B Color3B::name(r, g, b);                  \
    const Color4B Color4B::name(r, g, b, 255);             \
    const Color4F Color4F::name(fr, fg, fb, 1.0f);
KITE_NAMED_COLORS(KITE_DEFINE_NAMED_COLOR)
#undef KITE_DEFINE_NAMED_COLOR
#undef KITE_NAMED_COLORS

}  // namespace kite
