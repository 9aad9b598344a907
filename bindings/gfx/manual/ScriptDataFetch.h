#pragma once

#include <cstddef>
#include <cstdint>

#include "scripting/jswrapper/Value.h"

namespace kite {
namespace bindings {

// A buffer's data-fetch callback: the bytes of the "_data" typed array of the buffer's
// script object. It holds that object counted but not rooted, so the buffer's script
// object stays collectable (rooting it from its own native object would keep both
// forever); once the engine collected it, the callback answers nothing.
class ScriptDataFetch {
public:
    explicit ScriptDataFetch(se::Object* owner) : _owner(owner) {}

    // Null, with the byte count untouched, when there is nothing to read.
    uint8_t* operator()(size_t* byteLength) const;

private:
    se::Value _owner;
};

}  // namespace bindings
}  // namespace kite
