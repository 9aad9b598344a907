#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kite {
namespace host {

// The type codes of one method, as the class runtime describes it: arguments 0 and 1
// are the receiver ("@") and the selector (":"), the declared parameters follow.
class MethodSignature {
public:
    MethodSignature() = default;
    // returnLength: the byte size of the result; computed from the code when not given
    // (only a struct or union result needs it).
    MethodSignature(std::string returnType, std::vector<std::string> parameterTypes, size_t returnLength = kComputed);

    size_t getNumberOfArguments() const { return _argumentTypes.size(); }
    // Empty past the end.
    const std::string& getArgumentTypeAtIndex(size_t index) const;
    const std::string& getMethodReturnType() const { return _returnType; }
    size_t getMethodReturnLength() const { return _returnLength; }

    // Byte size of a one-character type code; 0 for "v" and codes it does not know.
    static size_t sizeOfTypeCode(const std::string& typeCode);

private:
    static constexpr size_t kComputed = static_cast<size_t>(-1);

    std::string _returnType = "v";
    std::vector<std::string> _argumentTypes{"@", ":"};
    size_t _returnLength = 0;
};

}  // namespace host
}  // namespace kite
