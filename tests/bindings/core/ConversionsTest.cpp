/*
 * Checks how script values become native types and how native values go back to script. Most tests
 * evaluate a JavaScript expression through the fixture, pass the result to one conversion, and
 * compare both the returned success flag and what was left in the output. Outputs usually start
 * with a value no case expects, so a conversion that leaves its output unwritten shows up as a
 * failure. For the opposite direction a test stores the converted value as a script global and
 * lets a second expression read it. Refused inputs matter as much as accepted ones, so the
 * defaults they leave and the text written to stderr are checked too.
 */
#include <cmath>

#include "tests/bindings/core/StartupFixture.h"
#include "bindings/core/ScriptConversions.h"
#include "bindings/core/StandardConversions.h"

namespace {

class Conversions : public StartupFixture {
protected:
    // The parentheses make the engine parse the text as an expression; without them a leading
    // brace would open a block instead of an object literal. A script that fails is reported with
    // its source but does not stop the test, and the caller then gets whatever out holds.
    se::Value value(const std::string& expression) {
        se::Value out;
        EXPECT_TRUE(run("(" + expression + ")", &out)) << expression;
        return out;
    }
};

// One table type serves the int32, uint8 and float cases: a double holds every int32 and uint8
// value exactly, and infinity as well.
struct IntCase {
    const char* expression;
    bool ok;
    double expected;
};

TEST_F(Conversions, Scalars) {
    // Success and value are separate questions: NaN is accepted and gives 0, while a numeric
    // string such as '5' is refused and also leaves 0. Starting out at 99 proves the 0 was written
    // in both cases.
    const IntCase int32Cases[] = {{"-2.9", true, -2},    {"true", true, 1},      {"false", true, 0},
                                  {"NaN", true, 0},      {"'5'", false, 0},      {"null", false, 0},
                                  {"({})", false, 0}};
    for (const IntCase& c : int32Cases) {
        int32_t out = 99;
        EXPECT_EQ(seval_to_int32(value(c.expression), &out), c.ok) << c.expression;
        EXPECT_EQ(out, c.expected) << c.expression;
    }
    // Small integers wrap instead of saturating: 300.7 truncates to 300, and 300 - 256 = 44; -1
    // becomes 255.
    const IntCase uint8Cases[] = {{"300.7", true, 44}, {"-1", true, 255}, {"true", true, 1}, {"'x'", false, 0}};
    for (const IntCase& c : uint8Cases) {
        uint8_t out = 99;
        EXPECT_EQ(seval_to_uint8(value(c.expression), &out), c.ok) << c.expression;
        EXPECT_EQ(out, c.expected) << c.expression;
    }
    // Floats are stricter than integers, refusing NaN and booleans. A number too large for a float
    // is still accepted: 1e39 is beyond the float maximum of about 3.4e38 and becomes infinity.
    const IntCase floatCases[] = {{"0.5", true, 0.5}, {"NaN", false, 0}, {"true", false, 0}, {"1e39", true, INFINITY}};
    for (const IntCase& c : floatCases) {
        float out = 99;
        EXPECT_EQ(seval_to_float(value(c.expression), &out), c.ok) << c.expression;
        EXPECT_EQ(out, float(c.expected)) << c.expression;
    }
}

// The number forms (bodies reading numbers straight from the engine) give what the value
// forms give the same number, at and around the limits of each type.
struct NumberCase {
    double number;
    int32_t int32;
    uint32_t uint32;
    uint16_t uint16;
};

// Runs one number through both routes and expects success and the same result from each. The start
// value 7 appears nowhere in the expected columns, so an output left untouched cannot pass.
template <typename T>
void expectBothForms(double number, T expected) {
    using kite::bindings::StdArg;
    T fromNumber = 7;
    T fromValue = 7;
    EXPECT_TRUE(StdArg<T>::fromNumber(number, &fromNumber)) << number;
    EXPECT_TRUE(StdArg<T>::from(se::Value(number), &fromValue)) << number;
    EXPECT_EQ(fromNumber, expected) << number;
    EXPECT_EQ(fromValue, expected) << number;
}

// A plain TEST is enough here, because the doubles are wrapped natively and no script has to run.
TEST(NumberForms, IntegersTruncateAndSaturateAsTheValueForms) {
    // The 32-bit columns truncate toward zero and then saturate, but the uint16 column is the low
    // 16 bits of the int32 result. So 65536.0 gives 0, -2.9 gives -2 and then 65534, and
    // 2147483648.0 saturates to 2147483647 (0x7FFFFFFF), whose low half is 65535.
    const NumberCase cases[] = {
        {-2.9, -2, 0, 65534},
        {-0.5, 0, 0, 0},
        {-0.0, 0, 0, 0},
        {65535.9, 65535, 65535, 65535},
        {65536.0, 65536, 65536, 0},
        {2147483647.9, 2147483647, 2147483647u, 65535},
        {2147483648.0, 2147483647, 2147483648u, 65535},
        {-2147483648.5, INT32_MIN, 0, 0},
        {-2147483649.0, INT32_MIN, 0, 0},
        {4294967295.5, 2147483647, 4294967295u, 65535},
        {4294967296.0, 2147483647, 4294967295u, 65535},
        {INFINITY, 2147483647, 4294967295u, 65535},
        {-INFINITY, INT32_MIN, 0, 0},
        {NAN, 0, 0, 0},
    };
    for (const NumberCase& c : cases) {
        expectBothForms<int32_t>(c.number, c.int32);
        expectBothForms<uint32_t>(c.number, c.uint32);
        expectBothForms<uint16_t>(c.number, c.uint16);
    }
}

TEST(NumberForms, FloatsRefuseNaNAsTheValueForms) {
    using kite::bindings::StdArg;
    // Covers negative zero, overflow in both directions, the largest finite float written as a
    // double, and NaN, the one entry that must be refused.
    const double numbers[] = {0.5, -0.0, 1e39, -1e39, 3.4028234663852886e38, NAN};
    for (double number : numbers) {
        float fromNumber = 7, fromValue = 7;
        const bool okNumber = StdArg<float>::fromNumber(number, &fromNumber);
        EXPECT_EQ(okNumber, StdArg<float>::from(se::Value(number), &fromValue)) << number;
        EXPECT_EQ(okNumber, !std::isnan(number)) << number;
        // Equality treats -0.0 and 0.0 as the same, so the sign bit is compared separately to
        // catch a route that loses the sign of zero.
        EXPECT_EQ(std::signbit(fromNumber), std::signbit(fromValue)) << number;
        EXPECT_EQ(fromNumber, okNumber ? static_cast<float>(number) : 0.0f) << number;
        EXPECT_EQ(fromValue, fromNumber) << number;
    }
}

TEST_F(Conversions, BooleansAndStringsAlwaysSucceed) {
    const std::pair<const char*, bool> cases[] = {{"0.5", false}, {"'0'", true},    {"''", false},
                                                  {"({})", true}, {"undefined", false}, {"null", false}};
    for (const auto& c : cases) {
        // Starting from the opposite of the expected answer means the check passes only if the
        // conversion really wrote the output.
        bool out = !c.second;
        EXPECT_TRUE(seval_to_boolean(value(c.first), &out));
        EXPECT_EQ(out, c.second) << c.first;
    }
    std::string text;
    EXPECT_TRUE(seval_to_std_string(value("0.1"), &text));
    // Numbers turn into text with 17 significant digits, so the result differs from the "0.1" that
    // script itself would print.
    EXPECT_EQ(text, "0.10000000000000001");
}

TEST_F(Conversions, StructuresReadTheirFieldNames) {
    kite::Vec2 vec;
    EXPECT_TRUE(seval_to_Vec2(value("({x: 1, y: 2})"), &vec));
    EXPECT_EQ(vec.x, 1);
    EXPECT_EQ(vec.y, 2);
    // One bad field refuses the whole structure: x was readable as 1, yet the output goes back to
    // its default and x is 0.
    EXPECT_FALSE(seval_to_Vec2(value("({x: 1, y: 'a'})"), &vec));
    EXPECT_EQ(vec.x, 0) << "a field that is not a number gives the default";

    // The nines differ from the default, so a width of 0 after the refusal shows that the
    // rectangle was reset and not merely left alone.
    kite::Rect rect(9, 9, 9, 9);
    EXPECT_FALSE(seval_to_Rect(value("({x: 1, y: 2, width: 3, height: 4})"), &rect));
    EXPECT_EQ(rect.width, 0);
    EXPECT_TRUE(seval_to_Rect(value("({x: 1, y: 2, w: 3, h: 4})"), &rect));
    EXPECT_EQ(rect.height, 4);

    kite::Color4B color;
    EXPECT_TRUE(seval_to_Color4B(value("({r: 300, g: 0, b: 0, a: 255})"), &color));
    EXPECT_EQ(color.r, 44);
    // A missing alpha refuses the colour and leaves opaque black: r is 0 rather than the readable
    // 1, and a is 255.
    EXPECT_FALSE(seval_to_Color4B(value("({r: 1, g: 2, b: 3})"), &color));
    EXPECT_EQ(color.a, 255);
    EXPECT_EQ(color.r, 0);

    ::testing::internal::CaptureStderr();
    // The output pointer is null, so this refusal has to report its message without writing a
    // result.
    EXPECT_FALSE(seval_to_Size(value("7"), nullptr));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Convert parameter to Size failed!"), std::string::npos);
}

TEST_F(Conversions, MatrixFromPropertiesAndTypedArrays) {
    kite::Mat4 matrix;
    std::string props = "({";
    // Field names carry two digits, m00 to m15, hence the added zero below 10. Each field holds
    // its own index, so a swapped or skipped one changes the matrix.
    for (int i = 0; i < 16; ++i) props += "m" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ": " + std::to_string(i) + ",";
    props += "})";
    EXPECT_TRUE(seval_to_Mat4(value(props), &matrix));
    EXPECT_EQ(matrix.m[15], 15);
    EXPECT_TRUE(seval_to_Mat4(value("new Float32Array([2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1])"), &matrix));
    EXPECT_EQ(matrix.m[10], 2);

    ::testing::internal::CaptureStderr();
    // The text is captured only to keep expected messages out of the test output. GoogleTest
    // allows one stderr capture at a time, so each capture must be closed before the next begins.
    EXPECT_FALSE(seval_to_Mat4(value("new Float32Array(4)"), &matrix)) << "too short to hold a matrix";
    EXPECT_FALSE(seval_to_Mat4(value("[1, 2, 3]"), &matrix));
    ::testing::internal::GetCapturedStderr();
    // The last accepted matrix had 2 here, so reading 1 proves the refusal overwrote it.
    EXPECT_EQ(matrix.m[0], 1);
    EXPECT_EQ(matrix.m[1], 0) << "a refused matrix becomes the identity";
}

TEST_F(Conversions, VariantsRoundTrip) {
    kite::Value variant;
    ASSERT_TRUE(seval_to_kitevalue(value("({a: [1, 'two', true, null], b: {c: 2.5}})"), &variant));
    se::Value back;
    ASSERT_TRUE(kitevalue_to_seval(variant, &back));
    // Script code can reach the converted value only by name, so it is published as a global
    // before eval inspects it.
    global()->setProperty("back", back);
    // The two members are printed separately, so the order in which the map hands back a and b
    // does not affect the text.
    EXPECT_EQ(eval("JSON.stringify(back.a) + JSON.stringify(back.b)"), "[1,\"two\",true,null]{\"c\":2.5}");

    kite::ValueMap map;
    // Null counts as an empty map and succeeds, whereas a number is refused.
    EXPECT_TRUE(seval_to_kitevaluemap(value("null"), &map));
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(seval_to_kitevaluemap(value("3"), &map));

    kite::ValueMap withEmptyKey{{"", kite::Value(1)}, {"k", kite::Value(2)}};
    // The entry with the empty key is dropped without failing the conversion, so two entries go in
    // and only k comes out.
    ASSERT_TRUE(kitevaluemap_to_seval(withEmptyKey, &back));
    global()->setProperty("back", back);
    EXPECT_EQ(eval("Object.keys(back).join(',')"), "k");

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(kitevalue_to_seval(kite::Value(static_cast<unsigned char>(7)), &back));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Could not the way to convert kite::Value::Type (1) type!"),
              std::string::npos);
}

// Values script makes without end: each fails its conversion with the reason, at once and
// without running the native stack out; the shapes that end convert as before.
struct ShapeCase {
    const char* name;
    const char* expression;
    bool ok;
    const char* stderrText;  // "" when the conversion writes nothing
};

// Builds a chain of exactly depth containers: one is made before the loop and depth - 1 inside it.
// It loops instead of recursing, so building 100000 levels does not use up the script's own stack.
constexpr const char* kNest =
    "(function (depth, make) { var top = make(), at = top; for (var i = 1; i < depth; ++i) {"
    " var next = make(); if (Array.isArray(at)) at.push(next); else at.n = next; at = next; } return top; })";

// Cases sit on both sides of each limit: 256 levels pass and 257 fail, 1024 holes pass and 1025
// fail. A value counts as containing itself only when it lies inside itself, so a shared object
// reached twice is fine. The doubled arrays are only 41 levels deep with no cycle, so nothing but
// the count of values can stop them. Writing index 0xFFFFFFFE (4294967294) makes the length
// 4294967295.
const ShapeCase kShapes[] = {
    {"an object that holds itself", "(function () { var o = {a: 1}; o.self = o; return o; })()", false,
     "the value contains itself"},
    {"an array that holds itself", "(function () { var v = [1]; v.push(v); return v; })()", false,
     "the value contains itself"},
    {"a cycle through two objects", "(function () { var a = {}, b = {a: a}; a.b = [b]; return a; })()", false,
     "the value contains itself"},
    {"one object reached twice", "(function () { var s = {x: [1]}; return {a: s, b: [s, s]}; })()", true, ""},
    {"objects 100000 deep", "NEST(100000, function () { return {}; })", false, "nested deeper than 256 levels"},
    {"arrays 100000 deep", "NEST(100000, function () { return []; })", false, "nested deeper than 256 levels"},
    {"objects 256 deep", "NEST(256, function () { return {}; })", true, ""},
    {"objects 257 deep", "NEST(257, function () { return {}; })", false, "nested deeper than 256 levels"},
    {"a proxy that is deeper at every read",
     "(function () { var h = {get: function () { return new Proxy({}, h); }, has: function () { return true; },"
     " ownKeys: function () { return ['k']; },"
     " getOwnPropertyDescriptor: function () { return {value: 1, enumerable: true, configurable: true}; } };"
     " return new Proxy({}, h); })()",
     false, "nested deeper than 256 levels"},
    {"forty arrays each holding the next twice (2^40 values)",
     "(function () { var a = []; for (var i = 0; i < 40; ++i) a = [a, a]; return a; })()", false,
     "failed: more than 1000000 values"},
    {"forty objects each holding the next twice (2^40 values)",
     "(function () { var o = {}; for (var i = 0; i < 40; ++i) o = {l: o, r: o}; return o; })()", false,
     "failed: more than 1000000 values"},
    {"an array of length 2^32-1 holding one element", "(function () { var a = []; a[0xFFFFFFFE] = 'x'; return [a]; })()",
     false, "an array of length 4294967295 holds 1 elements (sparse)"},
    {"an array of 1024 holes", "new Array(1024)", true, ""},
    {"an array of 1025 holes", "new Array(1025)", false, "an array of length 1025 holds 0 elements (sparse)"},
    {"an array with a few holes", "[1, , 3, , , 6]", true, ""},
    {"an array that grows while it is read",
     "(function () { var a = [0, 1]; Object.defineProperty(a, 0, {get: function () {"
     " for (var i = 0; i < 1000; ++i) a.push(a.length); return 'g'; }, enumerable: true}); return a; })()",
     true, ""},
    {"an array that empties while it is read",
     "(function () { var a = [0, 1, 2, 3]; Object.defineProperty(a, 0, {get: function () { a.length = 1; return 'g'; },"
     " enumerable: true}); return a; })()",
     true, ""},
    {"an array whose element holds the array through a getter",
     "(function () { var a = [0]; Object.defineProperty(a, 0, {get: function () { return {up: a}; }, enumerable: true});"
     " return a; })()",
     false, "the value contains itself"},
};

TEST_F(Conversions, ValuesThatNeverEndFailWithTheReason) {
    // Several expressions in the table call NEST, so it has to exist as a global before the loop
    // evaluates them.
    run(std::string("var NEST = ") + kNest + ";");
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        // Evaluated before the capture starts, so the captured text comes from the conversion
        // alone.
        const se::Value shape = value(c.expression);
        kite::Value converted;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(seval_to_kitevalue(shape, &converted), c.ok);
        const std::string written = ::testing::internal::GetCapturedStderr();
        if (*c.stderrText == '\0') {
            EXPECT_EQ(written, "");
        } else {
            EXPECT_NE(written.find(c.stderrText), std::string::npos) << written;
        }
        // A refused value must not leave a partly converted tree behind.
        if (!c.ok) EXPECT_TRUE(converted.isNull());
    }
}

// The containers' own conversions walk the same way; the arrays of one type refuse a
// sparse array before reading it.
TEST_F(Conversions, ContainersRefuseTheSameShapes) {
    run(std::string("var NEST = ") + kNest + ";");
    kite::ValueMap map;
    // One capture spans all the refusals below, and the messages are looked up together once it is
    // closed.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(seval_to_kitevaluemap(value("(function () { var o = {}; o.o = {o: o}; return o; })()"), &map));
    EXPECT_FALSE(seval_to_kitevaluemap(value("NEST(300, function () { return {}; })"), &map));
    EXPECT_TRUE(map.empty());
    kite::ValueVector vector;
    EXPECT_FALSE(seval_to_kitevaluevector(value("(function () { var v = []; v.push([v]); return v; })()"), &vector));
    EXPECT_FALSE(seval_to_kitevaluevector(value("(function () { var a = []; a[0xFFFFFFFE] = 1; return a; })()"), &vector));
    EXPECT_TRUE(vector.empty());
    std::vector<std::string> strings;
    // Two elements are set here, the first and the last, which tells this message apart from the
    // ValueVector case above, where the sparse array holds one.
    EXPECT_FALSE(seval_to_std_vector_string(value("(function () { var a = ['s']; a[0xFFFFFFFE] = 's'; return a; })()"), &strings));
    std::vector<float> floats;
    EXPECT_FALSE(seval_to_std_vector_float(value("(function () { var a = [1]; a[0xFFFFFFFE] = 1; return a; })()"), &floats));
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("Convert parameter to ValueMap failed: the value contains itself"), std::string::npos);
    EXPECT_NE(written.find("Convert parameter to ValueMap failed: nested deeper than 256 levels"), std::string::npos);
    EXPECT_NE(written.find("Convert parameter to ValueVector failed: the value contains itself"), std::string::npos);
    EXPECT_NE(written.find("holds 2 elements (sparse)"), std::string::npos) << written;
}

TEST_F(Conversions, Vectors) {
    std::vector<std::string> strings{"stale"};
    // The first element is a valid string, but the second refuses the whole array. The output ends
    // up empty, with neither the stale entry nor 'a' in it.
    EXPECT_FALSE(seval_to_std_vector_string(value("['a', 1]"), &strings));
    EXPECT_TRUE(strings.empty());
    EXPECT_TRUE(seval_to_std_vector_string(value("[]"), &strings));
    EXPECT_TRUE(seval_to_std_vector_string(value("['a', 'b']"), &strings));
    EXPECT_EQ(strings, (std::vector<std::string>{"a", "b"}));

    std::vector<float> floats;
    EXPECT_TRUE(seval_to_std_vector_float(value("[0.5, 2]"), &floats));
    EXPECT_EQ(floats, (std::vector<float>{0.5f, 2.0f}));

    se::Value back;
    ASSERT_TRUE(std_vector_int_to_seval({3, -4}, &back));
    global()->setProperty("back", back);
    EXPECT_EQ(eval("back.join(',')"), "3,-4");
}

TEST_F(Conversions, DataAndTypedArrays) {
    kite::Data data;
    EXPECT_TRUE(seval_to_Data(value("new Uint8Array([1, 2, 3])"), &data));
    EXPECT_EQ(data.getSize(), 3);
    ::testing::internal::CaptureStderr();
    // A bare ArrayBuffer is refused although a Uint8Array is accepted. The refusal leaves data as
    // it was: the bytes 1, 2, 3 read earlier are converted back to script below.
    EXPECT_FALSE(seval_to_Data(value("new ArrayBuffer(4)"), &data));
    ::testing::internal::GetCapturedStderr();

    se::Value back;
    EXPECT_TRUE(Data_to_seval(kite::Data(), &back));
    EXPECT_TRUE(back.isNull()) << "empty data is null, not an empty array";
    EXPECT_TRUE(Data_to_seval(data, &back));
    global()->setProperty("back", back);
    EXPECT_EQ(eval("back instanceof Uint8Array && back.join(',')"), "1,2,3");
}

TEST_F(Conversions, PlainObjectsUseTheirOwnFieldNames) {
    se::Value back;
    // Rectangles do not round-trip: going to script the size is written as width and height, but
    // reading one back needs w and h.
    ASSERT_TRUE(Rect_to_seval(kite::Rect(1, 2, 3, 4), &back));
    global()->setProperty("back", back);
    EXPECT_EQ(eval("[back.x, back.y, back.width, back.height].join(',')"), "1,2,3,4");
    kite::Rect rect;
    EXPECT_FALSE(seval_to_Rect(back, &rect)) << "the script side reads w and h";
}

TEST_F(Conversions, NativePointerOfPlainObjectIsNull) {
    // The address 1 is never dereferenced; it is just a non-null start, so that the null check
    // shows the refusal cleared the pointer.
    int* pointer = reinterpret_cast<int*>(1);
    EXPECT_FALSE(scriptToNativePtr(value("({})"), &pointer));
    EXPECT_EQ(pointer, nullptr);
    // Undefined is accepted where a plain object or a number is refused.
    EXPECT_TRUE(scriptToNativePtr(value("undefined"), &pointer));
    EXPECT_FALSE(scriptToNativePtr(value("5"), &pointer));
}

}  // namespace
