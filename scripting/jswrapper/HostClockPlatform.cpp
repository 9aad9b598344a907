/*
 * Scales the host clock's seconds to the milliseconds V8 expects.
 */
#include "scripting/jswrapper/HostClockPlatform.h"

#include "host/device/SystemClock.h"

namespace se {

double HostClockPlatform::CurrentClockTimeMillis() { return kite::host::SystemClock::now() * 1000.0; }

}  // namespace se
