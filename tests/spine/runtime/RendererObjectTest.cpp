#include <gtest/gtest.h>

#include <vector>

#include "spine/runtime/HasRendererObject.h"

namespace {

std::vector<void*> disposed;

void recordDispose(void* object) { disposed.push_back(object); }

struct ReplacementCase {
    const char* name;
    bool firstIsSet;
    bool firstHasDispose;
    bool secondIsFirst;
    bool expectFirstDisposed;
};

// The old object is disposed only when it has a dispose function, is not null and is not
// the object being installed again.
TEST(RendererObject, OldObjectDisposedOnlyWhenOwnedSetAndReplaced) {
    int first = 0, second = 0;
    const ReplacementCase cases[] = {
        {"owned and replaced", true, true, false, true},
        {"owned and set again", true, true, true, false},
        {"borrowed and replaced", true, false, false, false},
        {"null with a dispose function", false, true, false, false},
    };
    for (const ReplacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        disposed.clear();
        {
            spine::HasRendererObject holder;
            void* old = c.firstIsSet ? &first : nullptr;
            holder.setRendererObject(old, c.firstHasDispose ? recordDispose : nullptr);
            void* next = c.secondIsFirst ? old : &second;
            holder.setRendererObject(next, nullptr);
            EXPECT_EQ(c.expectFirstDisposed ? 1u : 0u, disposed.size());
            if (c.expectFirstDisposed) {
                EXPECT_EQ(old, disposed[0]);
            }
            EXPECT_EQ(next, holder.getRendererObject());
        }
        // The second object had no dispose function, so the holder's death disposes nothing more.
        EXPECT_EQ(c.expectFirstDisposed ? 1u : 0u, disposed.size());
    }
}

TEST(RendererObject, HolderDisposesItsOwnedObjectWhenItDies) {
    int object = 0;
    disposed.clear();
    {
        spine::HasRendererObject holder;
        holder.setRendererObject(&object, recordDispose);
    }
    ASSERT_EQ(1u, disposed.size());
    EXPECT_EQ(&object, disposed[0]);
}

}  // namespace
