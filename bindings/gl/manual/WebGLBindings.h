#pragma once

#include <cstdint>

// The framebuffer that was bound when the `gl` functions were registered: the view's own,
// which the `gl` interface draws into when script binds "no framebuffer".
uint32_t jsb_gl_default_framebuffer();
