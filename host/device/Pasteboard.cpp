#include "host/device/Pasteboard.h"

namespace kite {
namespace host {

Pasteboard& Pasteboard::getGeneral() {
    static Pasteboard pasteboard;
    return pasteboard;
}

}  // namespace host
}  // namespace kite
