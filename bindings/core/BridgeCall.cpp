/*
 * Carries one script call to a class method found by name at run time and brings its result back.
 * run() checks the names, looks up the class and then the method's signature, converts the
 * arguments into an invocation, makes the call and converts the return value, stopping at the
 * first step that fails. One-character type codes from the signature choose the conversions, and a
 * single macro table of numeric codes serves arguments and results alike, so a code added there
 * works in both directions.
 */
#include "bindings/core/BridgeCall.h"

#include <exception>

#include "host/app/SystemLog.h"
#include "host/runtime/ClassRegistry.h"
#include "host/runtime/Invocation.h"
#include "host/runtime/RuntimeObject.h"
#include "host/runtime/RuntimeValue.h"

using kite::host::RuntimeValue;

namespace {

// The numeric type codes: the C type, how a script number becomes it, how a result of
// that type is read and how it becomes a script number.
#define KITE_BRIDGE_NUMERIC_CODES(X)                  \
    X('i', int32_t, toInt32, toInt64, setInt32)       \
    X('q', int64_t, toLong, toInt64, setLong)         \
    X('s', int16_t, toInt16, toInt64, setInt16)       \
    X('I', uint32_t, toUint32, toUInt64, setUint32)   \
    X('Q', uint64_t, toUlong, toUInt64, setUlong)     \
    X('S', uint16_t, toUint16, toUInt64, setUint16)   \
    X('f', float, toFloat, toDouble, setFloat)        \
    X('d', double, toNumber, toDouble, setNumber)     \
    X('c', int8_t, toInt8, toInt64, setInt8)          \
    X('C', uint8_t, toUint8, toUInt64, setUint8)

// False leaves *out untouched and means the code takes no number. 'B' is not in the table, so a
// script number is refused for a boolean parameter; '@' gets it boxed as a double.
bool numberArgument(char code, const se::Value& value, RuntimeValue* out) {
    switch (code) {
#define KITE_BRIDGE_ARGUMENT(c, type, fromScript, fromResult, toScript) \
    case c:                                                             \
        *out = RuntimeValue(static_cast<type>(value.fromScript()));     \
        return true;
        KITE_BRIDGE_NUMERIC_CODES(KITE_BRIDGE_ARGUMENT)
#undef KITE_BRIDGE_ARGUMENT
        case '@':
            *out = RuntimeValue(kite::host::RuntimeNumber{value.toNumber(), 'd'});
            return true;
        default:
            return false;
    }
}

bool numberResult(char code, const RuntimeValue& result, se::Value* rval) {
    switch (code) {
#define KITE_BRIDGE_RESULT(c, type, fromScript, fromResult, toScript) \
    case c:                                                           \
        rval->toScript(static_cast<type>(result.fromResult()));       \
        return true;
        KITE_BRIDGE_NUMERIC_CODES(KITE_BRIDGE_RESULT)
#undef KITE_BRIDGE_RESULT
        default:
            return false;
    }
}

// Asks the table itself by converting an empty result into a throwaway value, so no second list of
// codes has to be kept in step. 'B' is not in the table and has to be tested separately.
bool isNumberCode(char code) {
    se::Value ignored;
    return code != '@' && numberResult(code, RuntimeValue(), &ignored);
}

}  // namespace

BridgeCall::BridgeCall(std::string className, std::string methodName)
    : _className(std::move(className)), _methodName(std::move(methodName)) {}

// Returns false so that callers can record the code and leave in one statement. Nothing sets the
// code back to kSuccess, so an object serves one call.
bool BridgeCall::fail(int32_t code) {
    _resultCode = code;
    return false;
}

// Checks the shape of each sequence: the lead byte gives the length, and the bytes after it must
// be 10xxxxxx. For E2 82 AC, 0xE2 >> 4 is 0xE, so the length is 3, and 82 and AC both mask to
// 0x80. A stray continuation byte gets length 0 and fails, as does a sequence cut off by the end.
// Empty text passes, so run() tests for an empty method name itself.
bool BridgeCall::isValidUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

bool BridgeCall::run(const se::ValueArray& args, se::Value* rval) {
    if (!isValidUtf8(_className) || !isValidUtf8(_methodName)) return fail(kInvalidArguments);
    const kite::host::RuntimeClass* cls = kite::host::ClassRegistry::getInstance().findClass(_className);
    if (cls == nullptr) return fail(kClassNotFound);
    if (_methodName.empty()) return fail(kMethodNotFound);
    const kite::host::MethodSignature* signature = cls->getClassMethodSignature(_methodName);
    if (signature == nullptr) {
        kite::host::systemLog("%s.%s method isn't found!", _className.c_str(), _methodName.c_str());
        return fail(kMethodNotFound);
    }
    // Both counts include two leading entries: args starts with the class and method names, and
    // the signature's first parameter is at index 2. A method with one parameter therefore needs 3
    // on each side. The check also keeps the indexes used by setArguments() within the signature.
    if (signature->getNumberOfArguments() != args.size()) return fail(kInvalidArguments);
    kite::host::Invocation invocation(*signature);
    invocation.setTarget(cls);
    invocation.setSelector(_methodName);
    if (!setArguments(args, &invocation)) return fail(kTypeNotSupported);
    const size_t returnLength = signature->getMethodReturnLength();
    const std::string returnType = signature->getMethodReturnType();
    if (!invoke(&invocation)) return false;
    // A method that returns nothing succeeds with rval left as the caller passed it.
    if (returnLength == 0) return true;
    // The method has already run here, so this failure means an unconvertible result, not a call
    // that was never made.
    if (!convertResult(invocation.getReturnValue(), returnType, rval)) {
        kite::host::systemLog("not support return type = %s", returnType.c_str());
        return fail(kTypeNotSupported);
    }
    return true;
}

bool BridgeCall::setArguments(const se::ValueArray& args, kite::host::Invocation* invocation) {
    const kite::host::MethodSignature& signature = invocation->getMethodSignature();
    for (size_t i = 2; i < args.size(); ++i) {
        RuntimeValue argument;
        if (!convertArgument(args[i], signature.getArgumentTypeAtIndex(i), &argument)) return false;
        // Undefined and null are accepted for any type code, numeric ones included; their slot is
        // simply not set.
        if (!argument.isNil()) invocation->setArgument(argument, i);
    }
    return true;
}

bool BridgeCall::convertArgument(const se::Value& value, const std::string& typeCode, RuntimeValue* out) {
    // Longer codes (structs, pointers to types) match nothing.
    const char code = typeCode.size() == 1 ? typeCode[0] : '\0';
    switch (value.getType()) {
        case se::Value::Type::Undefined:
        case se::Value::Type::Null:
            return true;
        case se::Value::Type::Number:
            if (numberArgument(code, value, out)) return true;
            break;
        case se::Value::Type::Boolean:
            // A boolean goes only to 'B'; it is neither turned into a number nor boxed for '@'.
            if (code == 'B') {
                *out = RuntimeValue(value.toBoolean());
                return true;
            }
            break;
        case se::Value::Type::String:
            // Only an object parameter can take a text object; a number parameter would
            // otherwise receive the text's address as its value.
            if (code == '@') {
                *out = RuntimeValue(value.toString());
                return true;
            }
            break;
        case se::Value::Type::Object:
            kite::host::systemLog("Unsupported argument type, se::Value::Type: %d", static_cast<int>(value.getType()));
            return false;
    }
    kite::host::systemLog("Unsupported argument type: %s", typeCode.c_str());
    return false;
}

bool BridgeCall::invoke(kite::host::Invocation* invocation) {
    // A method that throws must not unwind through the script engine: the call fails
    // with its own result code instead.
    try {
        if (!invocation->invoke()) return fail(kMethodNotFound);
    } catch (const std::exception& error) {
        kite::host::systemLog("%s.%s raised an exception: %s", _className.c_str(), _methodName.c_str(), error.what());
        return fail(kExceptionOccurred);
    } catch (...) {
        kite::host::systemLog("%s.%s raised an exception", _className.c_str(), _methodName.c_str());
        return fail(kExceptionOccurred);
    }
    return true;
}

bool BridgeCall::convertResult(const RuntimeValue& result, const std::string& returnType, se::Value* rval) {
    if (returnType.size() != 1) return false;
    const char code = returnType[0];
    if (code == '@') {
        convertObjectResult(result, rval);
        return true;
    }
    if (code == 'B') {
        rval->setBoolean(result.toBool());
        return true;
    }
    return numberResult(code, result, rval);
}

// The order of the tests matters: getObject() is dereferenced only once nil, boxed numbers, text
// and plain scalars are ruled out. Dictionaries become undefined, while other objects reach script
// as their description text.
void BridgeCall::convertObjectResult(const RuntimeValue& result, se::Value* rval) {
    if (result.isNil()) {
        rval->setUndefined();
    } else if (const kite::host::RuntimeNumber* number = result.getNumber()) {
        if (number->typeCode == 'B') {
            rval->setBoolean(number->value != 0);
        } else if (isNumberCode(number->typeCode)) {
            rval->setNumber(number->value);
        } else {
            rval->setUndefined();
        }
    } else if (result.isString()) {
        rval->setString(result.toString());
    } else if (result.isScalar()) {
        // A plain value where an object was declared: read it as its boxed number.
        if (result.getTypeCode() == "B") {
            rval->setBoolean(result.toBool());
        } else {
            rval->setNumber(result.toDouble());
        }
    } else if (result.getObject()->isDictionary()) {
        rval->setUndefined();
    } else {
        rval->setString(result.getObject()->description());
    }
}
