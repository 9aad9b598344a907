/*
 * Holds a method's type codes as one list, with the receiver and selector codes in front of the
 * declared parameters, and works out byte sizes from one-character codes.
 */
#include "host/runtime/MethodSignature.h"

#include <cstdint>

namespace kite {
namespace host {

MethodSignature::MethodSignature(std::string returnType, std::vector<std::string> parameterTypes, size_t returnLength)
    : _returnType(std::move(returnType)) {
    // Appends after the default "@" and ":", so a single "i" parameter sits at index 2 and the
    // count is 3.
    _argumentTypes.insert(_argumentTypes.end(), parameterTypes.begin(), parameterTypes.end());
    _returnLength = returnLength == kComputed ? sizeOfTypeCode(_returnType) : returnLength;
}

const std::string& MethodSignature::getArgumentTypeAtIndex(size_t index) const {
    // Static, since the returned reference must outlive the call.
    static const std::string none;
    return index < _argumentTypes.size() ? _argumentTypes[index] : none;
}

size_t MethodSignature::sizeOfTypeCode(const std::string& typeCode) {
    if (typeCode.size() != 1) return 0;
    switch (typeCode[0]) {
        case 'B': case 'c': case 'C': return 1;
        case 's': case 'S': return 2;
        case 'i': case 'I': case 'f': return 4;
        case 'q': case 'Q': case 'd': return 8;
        case '@': case ':': case '#': case '*': return sizeof(void*);
        default: return 0;
    }
}

}  // namespace host
}  // namespace kite
