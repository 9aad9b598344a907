/*
 * Turns a member away while its native object is calling out, and logs that.
 */
#include "scripting/jswrapper/OutcallGuard.h"

#include "foundation/Log.h"

namespace se {

bool OutcallGuard::refuses(const char* member) const {
    if (_depth == 0) return false;
    kite::log("%s.%s: refused while it calls out to script; nothing is done", _owner, member);
    return true;
}

}  // namespace se
