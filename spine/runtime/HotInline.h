#pragma once

// For the few helpers of the per-frame work that the compiler's size limits would keep out
// of line although each has one or two callers there.
#if defined(__GNUC__) || defined(__clang__)
#define SPINE_HOT_INLINE inline __attribute__((always_inline))
#else
#define SPINE_HOT_INLINE inline
#endif
