#include "host/device/Screen.h"

namespace kite {
namespace host {

Screen& Screen::getMain() {
    static Screen screen;
    return screen;
}

}  // namespace host
}  // namespace kite
