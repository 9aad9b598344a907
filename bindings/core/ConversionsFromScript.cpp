/*
 * Turns script values into native ones, from single numbers and strings to float structures,
 * colours, matrices, raw bytes and nested value trees. Each converter fills an output pointer and
 * returns whether it accepted the value; many refusals also leave a defined result there, such as
 * zero, identity or an empty container. Nested trees are handled by three functions that call one
 * another and share one walk object, which limits depth and total size and detects a value that
 * contains itself. The loops over script arrays first obtain a checked length, so a very sparse
 * array is refused before any index is visited.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "network/DownloaderHints.h"
#include "scripting/jswrapper/BindingMessages.h"
#include "bindings/core/NumberConversions.h"
#include "bindings/core/CoreSources.h"
#include "bindings/core/ScriptConversions.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kConversionsSource.path;

namespace {

// Scalars accept numbers and booleans (as 1 or 0); anything else refuses with 0.
template <typename T, typename Read>
bool numberOrBoolean(const se::Value& v, T* ret, Read read) {
    if (v.isNumber() || v.isBoolean()) {
        *ret = read(v);
        return true;
    }
    *ret = 0;
    return false;
}

// Reads one number property; false when it is missing or not a number.
bool readNumber(se::Object* object, const char* name, se::Value* out) {
    return object->getProperty(name, out) && out->isNumber();
}

// Fills `count` floats from the named number properties of an object.
bool readFloats(se::Object* object, const char* const* names, size_t count, float* out) {
    se::Value property;
    // Stops at the first bad property with the earlier floats already written, so on false the
    // contents of `out` are partial and must not be used.
    for (size_t i = 0; i < count; ++i) {
        if (!readNumber(object, names[i], &property)) return false;
        out[i] = property.toFloat();
    }
    return true;
}

// The caller has checked that the value is an object.
template <typename T, size_t N>
bool floatStructure(const se::Value& v, T* ret, const char* const (&names)[N], float* fields) {
    // The floats are collected here first, so a failure on a later name never leaves the output
    // half old and half new: it becomes T() as a whole.
    float read[N] = {};
    if (!readFloats(v.toObject(), names, N, read)) {
        *ret = T();
        return false;
    }
    // Writes N floats in one go starting at the first member, so those members must be consecutive
    // floats in the same order as `names`. For Vec3 that is 12 bytes from &ret->x.
    memcpy(fields, read, sizeof(read));
    return true;
}

template <typename T>
T saturated(double v) {
    return kite::bindings::saturatedNumber<T>(v);
}

// The narrow integer conversions keep the low bits of the saturated 32-bit one.
template <typename T>
T lowBitsOfInt32(const se::Value& v) {
    // Going through 32 bits first makes the final cast drop high bits: 300 is 0x12C, so uint8_t
    // receives 0x2C, which is 44, and -1 becomes 255.
    return static_cast<T>(saturated<int32_t>(v.toNumber()));
}

// The object test comes first because toObject() is only meaningful for a value that holds an
// object.
bool isArrayObject(const se::Value& v) { return v.isObject() && v.toObject()->isArray(); }

}  // namespace

bool seval_to_int32(const se::Value& v, int32_t* ret) {
    return numberOrBoolean(v, ret, [](const se::Value& x) { return saturated<int32_t>(x.toNumber()); });
}

bool seval_to_uint32(const se::Value& v, uint32_t* ret) {
    return numberOrBoolean(v, ret, [](const se::Value& x) { return saturated<uint32_t>(x.toNumber()); });
}

bool seval_to_int8(const se::Value& v, int8_t* ret) {
    return numberOrBoolean(v, ret, lowBitsOfInt32<int8_t>);
}

bool seval_to_uint8(const se::Value& v, uint8_t* ret) {
    return numberOrBoolean(v, ret, lowBitsOfInt32<uint8_t>);
}

bool seval_to_uint16(const se::Value& v, uint16_t* ret) {
    return numberOrBoolean(v, ret, lowBitsOfInt32<uint16_t>);
}

// Takes numbers only: true is refused with 0 here, while seval_to_int32 accepts it as 1.
bool seval_to_long(const se::Value& v, long* ret) {
    *ret = v.isNumber() ? long(saturated<int64_t>(v.toNumber())) : 0;
    return v.isNumber();
}

bool seval_to_ulong(const se::Value& v, unsigned long* ret) {
    *ret = v.isNumber() ? (unsigned long)(saturated<uint64_t>(v.toNumber())) : 0;
    return v.isNumber();
}

bool seval_to_float(const se::Value& v, float* ret) {
    // The helper's own result is returned, so being a number is necessary for success but the
    // helper still has the last word.
    if (v.isNumber()) return kite::bindings::floatFromNumber(v.toNumber(), ret);
    *ret = 0;
    return false;
}

bool seval_to_double(const se::Value& v, double* ret) {
    if (v.isNumber()) return kite::bindings::doubleFromNumber(v.toNumber(), ret);
    *ret = 0;
    return false;
}

bool seval_to_DownloaderHints(const se::Value& v, kite::network::DownloaderHints* ret) {
    // Defaults are written before any check, so every refusal below leaves zero counts and an
    // empty suffix.
    ret->countOfMaxProcessingTasks = 0;
    ret->timeoutInSeconds = 0;
    ret->tempFileNameSuffix.clear();
    SE_PRECONDITION2(v.isObject(), false, "Convert parameter to DownloaderHints failed!");
    se::Object* object = v.toObject();
    se::Value count;
    se::Value timeout;
    se::Value suffix;
    // All three properties are read and type-checked before any is stored, which keeps the hints
    // from being filled in part.
    const bool complete = readNumber(object, "countOfMaxProcessingTasks", &count) &&
                          readNumber(object, "timeoutInSeconds", &timeout) &&
                          object->getProperty("tempFileNameSuffix", &suffix) && suffix.isString();
    if (!complete) return false;
    // The results can be ignored: both values are known to be numbers by now, and seval_to_uint32
    // accepts every number.
    seval_to_uint32(count, &ret->countOfMaxProcessingTasks);
    seval_to_uint32(timeout, &ret->timeoutInSeconds);
    ret->tempFileNameSuffix = suffix.toString();
    return true;
}

// Never refuses a value. Strings are judged by length alone, so "false" and "0" both give true and
// only "" gives false; an object gives true even when it has no properties, and null or undefined
// falls to the default, false.
bool seval_to_boolean(const se::Value& v, bool* ret) {
    switch (v.getType()) {
        case se::Value::Type::Number: *ret = v.toInt32() != 0; break;
        case se::Value::Type::Boolean: *ret = v.toBoolean(); break;
        case se::Value::Type::String: *ret = !v.toString().empty(); break;
        case se::Value::Type::Object: *ret = true; break;
        default: *ret = false; break;
    }
    return true;
}

// Reports success for every value, so the result cannot be used to tell whether the script passed
// a string.
bool seval_to_std_string(const se::Value& v, std::string* ret) {
    *ret = v.toStringForce();
    return true;
}

// The two refusals differ: a value that is not an object leaves the output untouched, while an
// object with a missing or non-number field resets it to Vec2(). Vec3, Size and Rect behave the
// same way.
bool seval_to_Vec2(const se::Value& v, kite::Vec2* ret) {
    SE_PRECONDITION2(v.isObject(), false, "Convert parameter to Vec2 failed!");
    static const char* const names[] = {"x", "y"};
    return floatStructure(v, ret, names, &ret->x);
}

bool seval_to_Vec3(const se::Value& v, kite::Vec3* ret) {
    SE_PRECONDITION2(v.isObject(), false, "Convert parameter to Vec3 failed!");
    static const char* const names[] = {"x", "y", "z"};
    return floatStructure(v, ret, names, &ret->x);
}

bool seval_to_Size(const se::Value& v, kite::Size* ret) {
    SE_PRECONDITION2(v.isObject(), false, "Convert parameter to Size failed!");
    static const char* const names[] = {"width", "height"};
    return floatStructure(v, ret, names, &ret->width);
}

bool seval_to_Rect(const se::Value& v, kite::Rect* ret) {
    SE_PRECONDITION2(v.isObject(), false, "Convert parameter to Rect failed!");
    // Script spells the extents "w" and "h" here, unlike the "width" and "height" of Size. The
    // values go into the four floats that start at x, in this order.
    static const char* const names[] = {"x", "y", "w", "h"};
    return floatStructure(v, ret, names, &ret->x);
}

bool seval_to_Color4B(const se::Value& v, kite::Color4B* ret) {
    SE_PRECONDITION2(v.isObject(), false, "Convert parameter to Color4B failed!");
    static const char* const names[] = {"r", "g", "b", "a"};
    uint8_t channels[4] = {};
    se::Value property;
    for (int i = 0; i < 4; ++i) {
        // All four channels are required, alpha included: an object with only r, g and b is
        // refused and the output becomes opaque black.
        if (!readNumber(v.toObject(), names[i], &property)) {
            *ret = kite::Color4B(0, 0, 0, 255);
            return false;
        }
        // Keeps the low eight bits instead of clamping, so 256 gives 0 and 300 gives 44.
        channels[i] = static_cast<uint8_t>(property.toUint16() & 0xff);
    }
    *ret = kite::Color4B(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

bool seval_to_Mat4(const se::Value& v, kite::Mat4* ret) {
    SE_PRECONDITION2(v.isObject(), false, "Convert parameter to Matrix4 failed!");
    se::Object* object = v.toObject();
    // A typed array is copied byte for byte with no conversion, so its elements must already have
    // the layout of ret->m. Bytes beyond that size are ignored, and a refusal leaves the matrix as
    // it was.
    if (object->isTypedArray()) {
        uint8_t* data = nullptr;
        size_t length = 0;
        // A shorter array would be read past its end: it is refused, not copied.
        const bool complete = object->getTypedArrayData(&data, &length) && length >= sizeof(ret->m);
        SE_PRECONDITION2(complete, false, "Convert parameter to Matrix4 failed!");
        memcpy(ret->m, data, sizeof(ret->m));
        return true;
    }
    se::Value property;
    for (unsigned i = 0; i < 16; ++i) {
        // Holds "m00" to "m15": three characters and the terminator fill the four bytes exactly,
        // so a longer name would be cut short.
        char name[4];
        snprintf(name, sizeof(name), "m%02u", i);
        // Elements are stored straight into the output as they are read, so a failure at m05 would
        // leave five new values among old ones; resetting to identity removes that mix.
        if (!object->getProperty(name, &property)) {
            *ret = kite::Mat4::IDENTITY;
            return false;
        }
        if (!property.isNumber()) {
            fprintf(stderr, "[ERROR] (%s, %d): %u, not supported type in matrix\n", kite::bindings::kConversionsSource.path,
                    kite::bindings::kConversionsSource.lineOf("seval_to_Mat4", kite::bindings::MessageKind::Refusal, nullptr, __LINE__), i);
            *ret = kite::Mat4::IDENTITY;
            return false;
        }
        ret->m[i] = property.toFloat();
    }
    return true;
}

namespace {

// A walk through a script value converted to native values: the objects it is inside,
// outermost first, and how many values it has visited. Script makes such values without
// bound (an object that holds itself, one nested a hundred thousand deep, forty arrays
// each holding the next twice, which reach 2^40 values): the walk refuses them before the
// native stack runs out or the frame stalls in a loop the watchdog cannot stop.
class ValueWalk {
public:
    // False, with the reason printed, once the walk has visited kMaxValueVisits values.
    bool visit(const char* what) {
        // Tested before counting, so exactly kMaxValueVisits values pass and the next is refused.
        // The count is never lowered by leave(), which is what stops the forty doubled arrays:
        // they are neither deep nor cyclic.
        if (_visited >= kite::bindings::kMaxValueVisits) {
            SE_PRECONDITION2(false, false, "Convert parameter to %s failed: more than %zu values\n", what,
                             kite::bindings::kMaxValueVisits);
        }
        ++_visited;
        return true;
    }
    // False, with the reason printed, when the object is one the walk is inside, the walk
    // would go deeper than kMaxValueDepth or it has visited all the values it may.
    bool enter(const char* what, se::Object* object) {
        // Nothing is pushed on any refusal, so a caller calls leave() only after enter() has
        // returned true.
        if (!visit(what)) return false;
        if (_path.size() >= kite::bindings::kMaxValueDepth) {
            SE_PRECONDITION2(false, false, "Convert parameter to %s failed: nested deeper than %zu levels\n", what,
                             kite::bindings::kMaxValueDepth);
        }
        const int hash = object->getIdentityHash();
        // Only the objects still open are compared, so one object used twice side by side, as in
        // {a: o, b: o}, is accepted: o has been left before b is reached. The hash is a quick
        // filter, and isSameObject settles the case of two objects sharing a hash.
        for (const Step& step : _path) {
            if (step.hash == hash && step.object->isSameObject(object)) {
                SE_PRECONDITION2(false, false, "Convert parameter to %s failed: the value contains itself\n", what);
            }
        }
        _path.push_back({hash, object});
        return true;
    }
    // Must pair with a successful enter(), innermost object first; popping an empty path is
    // undefined behaviour.
    void leave() { _path.pop_back(); }

private:
    struct Step {
        int hash;
        se::Object* object;  // held by the value the caller is converting
    };
    std::vector<Step> _path;
    size_t _visited = 0;
};

// Declared ahead because mapOf and vectorOf call it for their children, and it calls them back for
// nested objects.
bool valueOf(const se::Value& v, kite::Value* ret, ValueWalk* walk);

bool mapOf(const se::Value& v, kite::ValueMap* ret, ValueWalk* walk) {
    ret->clear();
    // Null and undefined count as an empty map and succeed, whereas vectorOf refuses them.
    if (v.isNullOrUndefined()) return true;
    if (!v.isObject()) return false;
    se::Object* object = v.toObject();
    std::vector<std::string> keys;
    if (!walk->enter("ValueMap", object)) return false;
    bool ok = object->getAllKeys(&keys);
    se::Value property;
    // Failures are carried in `ok` instead of returning from the loop, so leave() below runs on
    // every path once the object has been entered.
    for (size_t i = 0; ok && i < keys.size(); ++i) {
        kite::Value converted;
        ok = object->getProperty(keys[i].c_str(), &property) && valueOf(property, &converted, walk);
        if (ok) ret->emplace(keys[i], std::move(converted));
    }
    walk->leave();
    // One property that cannot be read or converted discards the whole map; callers never see a
    // partial one.
    if (!ok) ret->clear();
    return ok;
}

bool vectorOf(const se::Value& v, kite::ValueVector* ret, ValueWalk* walk) {
    ret->clear();
    uint32_t length = 0;
    if (!isArrayObject(v) || !kite::bindings::walkableArrayLength(v.toObject(), &length)) return false;
    if (!walk->enter("ValueVector", v.toObject())) return false;
    bool ok = true;
    // Reused for each index, and it holds the child object while the recursive call keeps a raw
    // pointer to it on the path.
    se::Value element;
    for (uint32_t i = 0; ok && i < length; ++i) {
        // An index that cannot be read is skipped, and later elements move down: if index 1 of
        // three fails, the result has two entries. homogeneousVector refuses the array in that
        // case.
        if (!v.toObject()->getArrayElement(i, &element)) continue;
        kite::Value converted;
        ok = valueOf(element, &converted, walk);
        if (ok) ret->push_back(std::move(converted));
    }
    walk->leave();
    if (!ok) ret->clear();
    return ok;
}

bool valueOf(const se::Value& v, kite::Value* ret, ValueWalk* walk) {
    // An object counts where the walk enters it.
    if (!v.isObject() && !walk->visit("Value")) {
        *ret = kite::Value::Null;
        return false;
    }
    switch (v.getType()) {
        case se::Value::Type::Number: *ret = kite::Value(v.toNumber()); return true;
        case se::Value::Type::Boolean: *ret = kite::Value(v.toBoolean()); return true;
        case se::Value::Type::String: *ret = kite::Value(v.toString()); return true;
        case se::Value::Type::Undefined:
        case se::Value::Type::Null: *ret = kite::Value::Null; return true;
        case se::Value::Type::Object: {
            bool ok;
            // Arrays must be picked out first, since they are objects too and would otherwise be
            // converted as maps keyed by property name.
            if (v.toObject()->isArray()) {
                kite::ValueVector vector;
                ok = vectorOf(v, &vector, walk);
                if (ok) *ret = kite::Value(std::move(vector));
            } else {
                kite::ValueMap map;
                ok = mapOf(v, &map, walk);
                if (ok) *ret = kite::Value(std::move(map));
            }
            // The failure is also returned, so a single refused leaf makes each enclosing
            // container fail in turn up to the top-level call.
            if (!ok) *ret = kite::Value::Null;
            return ok;
        }
    }
    SE_PRECONDITION2(false, false, "type not supported!");
    return false;
}

}  // namespace

namespace kite {
namespace bindings {

// Guards loops that run by index up to the length: a script can give an almost empty array a huge
// length at no cost. On false, `length` is 0.
bool walkableArrayLength(se::Object* array, uint32_t* length) {
    uint32_t held = 0;
    if (!array->getArrayLength(length) || !array->getOwnElementCount(&held)) {
        *length = 0;
        return false;
    }
    // Computed in 64 bits because doubling can exceed 32: 3000000000 held elements give
    // 6000000000. An array holding 10 elements passes up to a length of 20 plus kMaxArrayHoles.
    const uint64_t bound = 2 * uint64_t(held) + kMaxArrayHoles;
    if (*length > bound) {
        // Saved for the message, since the output has to be zeroed before the macro returns.
        const uint32_t refused = *length;
        *length = 0;
        SE_PRECONDITION2(false, false, "Convert parameter failed: an array of length %u holds %u elements (sparse)\n",
                         refused, held);
    }
    return true;
}

}  // namespace bindings
}  // namespace kite

bool seval_to_kitevalue(const se::Value& v, kite::Value* ret) {
    // A fresh walk for each top-level call starts with an empty path and a zero count, so the
    // limits apply to one conversion and not across calls.
    ValueWalk walk;
    return valueOf(v, ret, &walk);
}

bool seval_to_kitevaluemap(const se::Value& v, kite::ValueMap* ret) {
    ValueWalk walk;
    return mapOf(v, ret, &walk);
}

bool seval_to_kitevaluevector(const se::Value& v, kite::ValueVector* ret) {
    ValueWalk walk;
    return vectorOf(v, ret, &walk);
}

namespace {

// Arrays whose every element has one type; the first other element empties the output.
// The caller has checked that the value is an array.
template <typename T, typename Accept>
bool homogeneousVector(const se::Value& v, std::vector<T>* ret, Accept accept) {
    uint32_t length = 0;
    // Returns without touching `ret`, and the loop below only appends, so callers must clear the
    // vector beforehand, as both do.
    if (!kite::bindings::walkableArrayLength(v.toObject(), &length)) return false;
    se::Value element;
    for (uint32_t i = 0; i < length; ++i) {
        T converted;
        // An unreadable index is treated like an element of the wrong type, so on success the
        // output has exactly `length` entries and indexes match the script's.
        if (!v.toObject()->getArrayElement(i, &element) || !accept(element, &converted)) {
            ret->clear();
            return false;
        }
        ret->push_back(std::move(converted));
    }
    return true;
}

}  // namespace

bool seval_to_std_vector_string(const se::Value& v, std::vector<std::string>* ret) {
    // Cleared ahead of the check so that a value that is not an array also leaves an empty vector.
    ret->clear();
    SE_PRECONDITION2(isArrayObject(v), false, "Convert parameter to vector of String failed!");
    return homogeneousVector(v, ret,
                             [](const se::Value& e, std::string* out) {
                                 // Elements are not coerced: ["a", 1] is refused as a whole,
                                 // although seval_to_std_string would accept the 1.
                                 if (!e.isString()) return false;
                                 *out = e.toString();
                                 return true;
                             });
}

bool seval_to_std_vector_float(const se::Value& v, std::vector<float>* ret) {
    ret->clear();
    SE_PRECONDITION2(isArrayObject(v), false, "Convert parameter to vector of float failed!");
    return homogeneousVector(v, ret,
                             [](const se::Value& e, float* out) {
                                 // Booleans are refused here, as in seval_to_float.
                                 if (!e.isNumber()) return false;
                                 *out = e.toFloat();
                                 return true;
                             });
}

bool seval_to_Data(const se::Value& v, kite::Data* ret) {
    uint8_t* bytes = nullptr;
    size_t length = 0;
    const bool viewed =
        v.isObject() && v.toObject()->isTypedArray() && v.toObject()->getTypedArrayData(&bytes, &length);
    // Only typed arrays are accepted, so a plain array of numbers is refused, and `ret` keeps its
    // earlier contents. The check must precede the copy because `bytes` is still null when no view
    // was obtained.
    SE_PRECONDITION2(viewed, false, "Convert parameter to Data failed!");
    ret->copyFrom(bytes, int64_t(length));
    return true;
}
