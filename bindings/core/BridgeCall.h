#pragma once

#include <cstdint>
#include <string>

#include "scripting/jswrapper/Value.h"

namespace kite {
namespace host {
class Invocation;
class RuntimeValue;
}  // namespace host
}  // namespace kite

// One call of `JavaScriptObjCBridge.callStaticMethod`: the class method of a class of the
// host's class registry, called with script values converted by the method's type codes
// and its result converted back. Only registered classes can be reached.
class BridgeCall {
public:
    enum ResultCode : int32_t {
        kSuccess = 0,
        kTypeNotSupported = -1,
        kInvalidArguments = -2,
        kMethodNotFound = -3,
        // The invoked method failed (threw) instead of returning.
        kExceptionOccurred = -4,
        kClassNotFound = -5,
    };

    BridgeCall(std::string className, std::string methodName);

    // args: the class name, the method name, then the method's arguments. False with
    // the result code set when the call could not be made or its result not converted.
    bool run(const se::ValueArray& args, se::Value* rval);

    int32_t getResultCode() const { return _resultCode; }
    const std::string& getClassName() const { return _className; }
    const std::string& getMethodName() const { return _methodName; }

private:
    bool fail(int32_t code);
    bool setArguments(const se::ValueArray& args, kite::host::Invocation* invocation);
    bool convertArgument(const se::Value& value, const std::string& typeCode, kite::host::RuntimeValue* out);
    bool invoke(kite::host::Invocation* invocation);
    bool convertResult(const kite::host::RuntimeValue& result, const std::string& returnType, se::Value* rval);
    static void convertObjectResult(const kite::host::RuntimeValue& result, se::Value* rval);
    static bool isValidUtf8(const std::string& text);

    int32_t _resultCode = kSuccess;
    std::string _className;
    std::string _methodName;
};
