#pragma once

// Conversions between script values and native values. Every binding converts its
// arguments with a "seval_to_" function and its results with a "_to_seval" one; all
// return false when the value does not have the expected shape.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Data.h"
#include "foundation/Value.h"
#include "foundation/math/Color3F.h"
#include "foundation/math/Color4B.h"
#include "foundation/math/Mat4.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Size.h"
#include "foundation/math/Vec2.h"
#include "foundation/math/Vec3.h"
#include "foundation/math/Vec4.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/Value.h"

namespace kite {
namespace extension {
struct ManifestAsset;
}
namespace network {
class DownloadTask;
struct DownloaderHints;
}  // namespace network
}  // namespace kite

// Script to native: scalars (the output is written in every case, 0 on refusal).
bool seval_to_int32(const se::Value& v, int32_t* ret);
bool seval_to_uint32(const se::Value& v, uint32_t* ret);
bool seval_to_int8(const se::Value& v, int8_t* ret);
bool seval_to_uint8(const se::Value& v, uint8_t* ret);
bool seval_to_uint16(const se::Value& v, uint16_t* ret);
bool seval_to_long(const se::Value& v, long* ret);
bool seval_to_ulong(const se::Value& v, unsigned long* ret);
bool seval_to_float(const se::Value& v, float* ret);
bool seval_to_double(const se::Value& v, double* ret);
bool seval_to_boolean(const se::Value& v, bool* ret);
// All three keys, the two numbers and the suffix string, or false with 0, 0 and "".
bool seval_to_DownloaderHints(const se::Value& v, kite::network::DownloaderHints* ret);
bool seval_to_std_string(const se::Value& v, std::string* ret);

// Script to native: structures read from named number properties.
bool seval_to_Vec2(const se::Value& v, kite::Vec2* ret);
bool seval_to_Vec3(const se::Value& v, kite::Vec3* ret);
bool seval_to_Size(const se::Value& v, kite::Size* ret);
bool seval_to_Rect(const se::Value& v, kite::Rect* ret);
bool seval_to_Color4B(const se::Value& v, kite::Color4B* ret);
bool seval_to_Mat4(const se::Value& v, kite::Mat4* ret);

namespace kite {
namespace bindings {

// The most levels of objects and arrays a script value converted to a native Value,
// ValueMap or ValueVector may nest; one deeper, or one that contains itself, fails the
// conversion with a message saying so.
inline constexpr size_t kMaxValueDepth = 256;
// The most values (objects, arrays and what they hold, each time it is reached) one
// conversion to a native Value, ValueMap or ValueVector visits; one more fails it with a
// message saying so. A value that reuses its objects (forty arrays each holding the next
// twice) reaches exponentially many without nesting deep or containing itself.
inline constexpr size_t kMaxValueVisits = 1000000;
// The most holes (indices below the length that hold nothing) beyond its own element
// count an array converted element by element may have.
inline constexpr uint32_t kMaxArrayHoles = 1024;

// The length of a script array that a conversion walks element by element: false, with
// a message, for an array whose length passes twice its elements plus kMaxArrayHoles (a
// sparse one, whose walk would cost its length, not what it holds). Found at the cost
// of the elements the array holds.
bool walkableArrayLength(se::Object* array, uint32_t* length);

}  // namespace bindings
}  // namespace kite

// Script to native: variants and containers; a cycle, nesting past kMaxValueDepth or more
// than kMaxValueVisits values fails.
bool seval_to_kitevalue(const se::Value& v, kite::Value* ret);
bool seval_to_kitevaluemap(const se::Value& v, kite::ValueMap* ret);
bool seval_to_kitevaluevector(const se::Value& v, kite::ValueVector* ret);
bool seval_to_std_vector_string(const se::Value& v, std::vector<std::string>* ret);
bool seval_to_std_vector_float(const se::Value& v, std::vector<float>* ret);
bool seval_to_Data(const se::Value& v, kite::Data* ret);

// The native pointer bound to a script object; undefined and null give null and succeed.
template <typename T>
bool scriptToNativePtr(const se::Value& v, T** ret) {
    if (v.isNullOrUndefined()) {
        *ret = nullptr;
        return true;
    }
    if (v.isObject()) {
        *ret = static_cast<T*>(v.toObject()->getPrivateData());
        return *ret != nullptr;
    }
    *ret = nullptr;
    return false;
}

// Native to script: scalars (always succeed).
bool int32_to_seval(int32_t v, se::Value* ret);
bool uint32_to_seval(uint32_t v, se::Value* ret);
bool int16_to_seval(int16_t v, se::Value* ret);
bool uint8_to_seval(uint8_t v, se::Value* ret);
bool boolean_to_seval(bool v, se::Value* ret);
bool float_to_seval(float v, se::Value* ret);
bool double_to_seval(double v, se::Value* ret);
bool long_to_seval(long v, se::Value* ret);
bool longlong_to_seval(long long v, se::Value* ret);
bool std_string_to_seval(const std::string& v, se::Value* ret);

// Native to script: plain objects and arrays, owned by script once handed back.
bool Vec2_to_seval(const kite::Vec2& v, se::Value* ret);
bool Vec3_to_seval(const kite::Vec3& v, se::Value* ret);
bool Vec4_to_seval(const kite::Vec4& v, se::Value* ret);
bool Size_to_seval(const kite::Size& v, se::Value* ret);
bool Rect_to_seval(const kite::Rect& v, se::Value* ret);
bool Color3F_to_seval(const kite::Color3F& v, se::Value* ret);
bool Mat4_to_seval(const kite::Mat4& v, se::Value* ret);
bool ManifestAsset_to_seval(const kite::extension::ManifestAsset& v, se::Value* ret);
// A new plain object with the string properties identifier, requestURL and storagePath.
bool DownloadTask_to_seval(const kite::network::DownloadTask& v, se::Value* ret);
bool Data_to_seval(const kite::Data& v, se::Value* ret);

// Native to script: variants and vectors.
bool kitevalue_to_seval(const kite::Value& v, se::Value* ret);
bool kitevaluevector_to_seval(const kite::ValueVector& v, se::Value* ret);
bool kitevaluemap_to_seval(const kite::ValueMap& v, se::Value* ret);
bool kitevaluemapintkey_to_seval(const kite::ValueMapIntKey& v, se::Value* ret);
bool std_vector_string_to_seval(const std::vector<std::string>& v, se::Value* ret);
bool std_vector_int_to_seval(const std::vector<int>& v, se::Value* ret);
bool std_vector_float_to_seval(const std::vector<float>& v, se::Value* ret);
