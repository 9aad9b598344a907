#pragma once

#include <memory>

#include "host/ui/View.h"

namespace kite {

// The engine's OpenGL view, which the platform views of this layer are placed against,
// and its content scale factor (1 without a view). A harness without an application may
// name a view of its own.
class GLViewAccess {
public:
    static std::shared_ptr<host::View> getView();
    static double getContentScaleFactor();
    static void setViewOverride(std::shared_ptr<host::View> view);
};

}  // namespace kite
