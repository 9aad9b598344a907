#include "host/ui/AttributedString.h"

namespace kite {
namespace host {

std::string AttributedString::getString() const {
    std::string text;
    for (const Run& run : _runs) text += run.text;
    return text;
}

std::string AttributedString::linkAt(size_t byteOffset) const {
    size_t start = 0;
    for (const Run& run : _runs) {
        if (byteOffset >= start && byteOffset < start + run.text.size()) return run.link;
        start += run.text.size();
    }
    return {};
}

}  // namespace host
}  // namespace kite
