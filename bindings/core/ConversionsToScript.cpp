/*
 * Turns native values into script values: each function writes its result through `ret` and tells
 * by its return value whether the conversion worked. Scalars are set directly, small structs
 * become plain objects, and containers go through the shared templates. `kitevalue_to_seval` and
 * the container functions call each other, so nested data is converted depth first, and a failure
 * at an inner level comes back up through each enclosing level as false. New objects are rooted
 * while they are filled and handed to `ret` at the end.
 */
#include <cstdio>
#include <string>

#include "hot-update/ManifestAsset.h"
#include "network/DownloadTask.h"
#include "scripting/jswrapper/RootedObject.h"
#include "bindings/core/ScriptConversions.h"

namespace {

// One property for `plainObjectOfNumbers`. The name is a borrowed pointer, which the callers fill
// with string literals. A float value widens to double, so 0.1f reaches script as about
// 0.10000000149.
struct NamedNumber {
    const char* name;
    double value;
};

// A new plain object with number properties, weak in the output: script owns it from here.
template <size_t N>
bool plainObjectOfNumbers(const NamedNumber (&fields)[N], se::Value* ret) {
    // The root keeps the new object from being collected while its properties are set, and ends
    // when this function returns.
    se::RootedObject object(se::Object::createPlainObject());
    for (const NamedNumber& field : fields) object->setProperty(field.name, se::Value(field.value));
    ret->setObject(object.get(), false);
    return true;
}

// A new array with one element per input item, each converted by `convert`.
template <typename Container, typename Convert>
bool arrayOf(const Container& items, se::Value* ret, Convert convert) {
    // The array gets its full length up front. An empty container gives an empty array and true,
    // not null.
    se::RootedObject array(se::Object::createArrayObject(items.size()));
    uint32_t index = 0;
    se::Value element;
    for (const auto& item : items) {
        // The order matters: an item that fails to convert is neither stored nor counted. The
        // first failure gives up the whole array, so script never sees one that is half filled.
        if (!convert(item, &element) || !array->setArrayElement(index++, element)) {
            ret->setUndefined();
            return false;
        }
    }
    ret->setObject(array.get(), false);
    return true;
}

// A new plain object with one property per entry, named by `keyText`; empty names skipped.
template <typename Map, typename KeyText>
bool objectOfEntries(const Map& map, se::Value* ret, KeyText keyText) {
    se::RootedObject object(se::Object::createPlainObject());
    se::Value converted;
    for (const auto& entry : map) {
        const std::string key = keyText(entry.first);
        // The key is tested before the value is converted, so a value of an unsupported type under
        // an empty key does not make the map fail.
        if (key.empty()) continue;
        // One failing entry discards the whole object, including the entries already set.
        if (!kitevalue_to_seval(entry.second, &converted) || !object->setProperty(key.c_str(), converted)) {
            ret->setUndefined();
            return false;
        }
    }
    ret->setObject(object.get(), false);
    return true;
}

}  // namespace

// The scalar conversions return true whatever the value; only the setter differs, and it decides
// which kind of script value comes out.
bool int32_to_seval(int32_t v, se::Value* ret) { ret->setInt32(v); return true; }
bool uint32_to_seval(uint32_t v, se::Value* ret) { ret->setUint32(v); return true; }
bool int16_to_seval(int16_t v, se::Value* ret) { ret->setInt16(v); return true; }
bool uint8_to_seval(uint8_t v, se::Value* ret) { ret->setUint8(v); return true; }
bool boolean_to_seval(bool v, se::Value* ret) { ret->setBoolean(v); return true; }
bool float_to_seval(float v, se::Value* ret) { ret->setFloat(v); return true; }
bool double_to_seval(double v, se::Value* ret) { ret->setNumber(v); return true; }
bool long_to_seval(long v, se::Value* ret) { ret->setLong(v); return true; }
bool longlong_to_seval(long long v, se::Value* ret) { ret->setLong(v); return true; }
bool std_string_to_seval(const std::string& v, se::Value* ret) { ret->setString(v); return true; }

bool Vec2_to_seval(const kite::Vec2& v, se::Value* ret) {
    // The array length N is deduced from the braces: two entries here make N = 2, so adding a
    // field needs no change in the template.
    return plainObjectOfNumbers({{"x", v.x}, {"y", v.y}}, ret);
}

bool Vec3_to_seval(const kite::Vec3& v, se::Value* ret) {
    return plainObjectOfNumbers({{"x", v.x}, {"y", v.y}, {"z", v.z}}, ret);
}

bool Vec4_to_seval(const kite::Vec4& v, se::Value* ret) {
    return plainObjectOfNumbers({{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}}, ret);
}

bool Size_to_seval(const kite::Size& v, se::Value* ret) {
    return plainObjectOfNumbers({{"width", v.width}, {"height", v.height}}, ret);
}

bool Rect_to_seval(const kite::Rect& v, se::Value* ret) {
    return plainObjectOfNumbers({{"x", v.x}, {"y", v.y}, {"width", v.width}, {"height", v.height}}, ret);
}

bool Color3F_to_seval(const kite::Color3F& v, se::Value* ret) {
    return plainObjectOfNumbers({{"r", v.r}, {"g", v.g}, {"b", v.b}}, ret);
}

bool Mat4_to_seval(const kite::Mat4& v, se::Value* ret) {
    se::RootedObject array(se::Object::createArrayObject(16));
    // Elements keep the order of `m`: script index 5 is `m[5]`, with no transposing.
    for (uint32_t i = 0; i < 16; ++i) array->setArrayElement(i, se::Value(double(v.m[i])));
    ret->setObject(array.get(), false);
    return true;
}

bool ManifestAsset_to_seval(const kite::extension::ManifestAsset& v, se::Value* ret) {
    se::RootedObject object(se::Object::createPlainObject());
    // The property names are spelled out, so renaming a native field does not change what script
    // reads.
    object->setProperty("md5", se::Value(v.md5));
    object->setProperty("path", se::Value(v.path));
    object->setProperty("compressed", se::Value(v.compressed));
    object->setProperty("size", se::Value(v.size));
    object->setProperty("downloadState", se::Value(v.downloadState));
    ret->setObject(object.get(), false);
    return true;
}

bool DownloadTask_to_seval(const kite::network::DownloadTask& v, se::Value* ret) {
    se::RootedObject object(se::Object::createPlainObject());
    object->setProperty("identifier", se::Value(v.identifier));
    object->setProperty("requestURL", se::Value(v.requestURL));
    object->setProperty("storagePath", se::Value(v.storagePath));
    ret->setObject(object.get(), false);
    return true;
}

bool Data_to_seval(const kite::Data& v, se::Value* ret) {
    // Missing or empty data becomes null and still counts as success, so script has to test for
    // null, not for a length of 0. The check also keeps a negative size from turning into a huge
    // `size_t` below.
    if (v.getBytes() == nullptr || v.getSize() <= 0) {
        ret->setNull();
        return true;
    }
    se::Object* array = se::Object::createTypedArray(se::Object::TypedArrayType::UINT8, v.getBytes(), size_t(v.getSize()));
    // Here the output is told to hold the object, unlike the weak results elsewhere, so the
    // reference from creation can be given up straight after.
    ret->setObject(array, true);
    array->decRef();
    return true;
}

bool kitevalue_to_seval(const kite::Value& v, se::Value* ret) {
    using Type = kite::Value::Type;
    switch (v.getType()) {
        case Type::NONE: ret->setNull(); return true;
        case Type::INTEGER: ret->setInt32(v.toInt()); return true;
        // Unsigned values have their own case because 3000000000 read as a signed 32-bit number
        // would reach script as -1294967296.
        case Type::UNSIGNED: ret->setUint32(v.toUnsigned()); return true;
        case Type::FLOAT:
        case Type::DOUBLE: ret->setNumber(v.toDouble()); return true;
        case Type::BOOLEAN: ret->setBoolean(v.toBool()); return true;
        case Type::STRING: ret->setString(v.toString()); return true;
        // The three container cases recurse: each element comes back to this function, so the
        // nesting of the data sets the depth of the calls.
        case Type::VECTOR: return kitevaluevector_to_seval(v.getVector(), ret);
        case Type::MAP: return kitevaluemap_to_seval(v.getMap(), ret);
        case Type::INT_KEY_MAP: return kitevaluemapintkey_to_seval(v.getIntKeyMap(), ret);
        default: break;
    }
    // A type without a case above is logged by its number. `ret` is left as it was; an enclosing
    // container then sets its own output to undefined.
    fprintf(stderr, "Could not the way to convert kite::Value::Type (%d) type!", int(v.getType()));
    return false;
}

bool kitevaluevector_to_seval(const kite::ValueVector& v, se::Value* ret) {
    return arrayOf(v, ret, [](const kite::Value& item, se::Value* out) { return kitevalue_to_seval(item, out); });
}

bool kitevaluemap_to_seval(const kite::ValueMap& v, se::Value* ret) {
    // String keys pass through unchanged, so an entry under "" is the one kind that gets left out.
    return objectOfEntries(v, ret, [](const std::string& key) { return key; });
}

bool kitevaluemapintkey_to_seval(const kite::ValueMapIntKey& v, se::Value* ret) {
    // Integer keys become decimal property names: 7 gives "7" and -1 gives "-1". Such text is
    // never empty, so no entry is skipped.
    return objectOfEntries(v, ret, [](int key) { return std::to_string(key); });
}

bool std_vector_string_to_seval(const std::vector<std::string>& v, se::Value* ret) {
    // The converter cannot fail, so false can only come from storing an element.
    return arrayOf(v, ret, [](const std::string& item, se::Value* out) { out->setString(item); return true; });
}

bool std_vector_int_to_seval(const std::vector<int>& v, se::Value* ret) {
    return arrayOf(v, ret, [](int item, se::Value* out) { out->setInt32(item); return true; });
}

bool std_vector_float_to_seval(const std::vector<float>& v, se::Value* ret) {
    return arrayOf(v, ret, [](float item, se::Value* out) { out->setFloat(item); return true; });
}
