// The binding frame seen from script: one engine for the suite, a small class family
// bound through table rows, and a table of cases (script, result, standard error).
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/core/ClassBinding.h"
#include "foundation/Ref.h"
#include "scripting/jswrapper/SeApi.h"

namespace {

namespace kb = kite::bindings;

// ---- the natives ----

struct Shape : kite::Ref {
    // Counts Probe objects too, as Probe derives from Shape. The count runs on through the whole
    // suite, so the tests compare differences.
    static inline int destroyed = 0;
    ~Shape() override { ++destroyed; }
    // Starts at 0, which lets a script tell a newly bound native object from the one it had set a
    // level on.
    int32_t level = 0;
    int32_t getLevel() const { return level; }
    void setLevel(int32_t value) { level = value; }
    std::string kind() const { return "shape"; }
};

// The echo methods return their argument unchanged, so the script's result shows what the
// conversion of that parameter type made of the value.
struct Probe : Shape {
    // Fractions are cut off and out-of-range numbers clamped: 1.9 arrives as 1, 2147483648 as
    // 2147483647 and NaN as 0. The boolean true arrives as 1, but the string '5' is refused.
    int32_t echoInt(int32_t v) { return v; }
    // Clamps at both ends: -1 arrives as 0 and 4294967296 as 4294967295.
    uint32_t echoUint(uint32_t v) { return v; }
    // The narrow types keep the low bits where uint32 clamps: 65537 arrives as 1 and -1 as 65535.
    uint16_t echoU16(uint16_t v) { return v; }
    // Infinity arrives as 255, the low eight bits of an integer clamped to its largest value, and
    // 256 arrives as 0.
    uint8_t echoU8(uint8_t v) { return v; }
    // Stricter than int32 about its input: a boolean is refused here, while infinities saturate.
    long echoLong(long v) { return v; }
    // A negative number is refused, not clamped to 0 as it is for uint32.
    size_t echoSize(size_t v) { return v; }
    // Does not follow JavaScript's own truth rules for numbers: 0.5 arrives as false. Other values
    // do as usual, 'x' and {} being true and null false.
    bool echoBool(bool v) { return v; }
    // NaN is refused with an error, while the integer conversions turn it into 0.
    float echoFloat(float v) { return v; }
    // Takes values of other types by their text, so 42 arrives as "42" and undefined as
    // "undefined".
    std::string echoText(const std::string& v) { return v; }
    std::string pick(uint32_t) { return "one"; }
    // std::to_string() has no overload for uint8_t, so the values are promoted to int and print as
    // numbers. pick(255, 0, 256, -1) reads "four:255,0,0,255".
    std::string pick(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        return "four:" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," + std::to_string(a);
    }
    // A pointer to a member does not carry its default arguments, so the binding row has to repeat
    // the 7. Change both together, along with the case that expects sum(1, 2) to be 10.
    int32_t sum3(int32_t a, int32_t b, int32_t c = 7) { return a + b + c; }
    // Script null and undefined both arrive as a null pointer. A number, a plain object or an
    // object of an unrelated class is refused before this is called.
    std::string take(Shape* shape) { return shape == nullptr ? "null" : shape->kind(); }
    // A plain pointer that holds no reference. The test that sets it owns the object and clears
    // this before releasing it.
    static inline Shape* kept = nullptr;
    Shape* keptShape() { return kept; }
    static int32_t twice(int32_t v) { return 2 * v; }
};

// Shares only the Ref base with Probe, so its objects serve to show that a receiver or argument of
// the wrong class is refused.
struct Other : kite::Ref {
    int32_t answer() { return 42; }
};

// Not reference counted: deleted only when script made it.
struct Plain {
    static inline int deleted = 0;
    ~Plain() { ++deleted; }
    int32_t value() { return 5; }
};

// Made only from script arguments.
struct Pair : kite::Ref {
    int32_t a = 0, b = 0;
    int32_t sum() const { return a + b; }
};
// The binding takes the argument count and conversions from this signature: Pair(2) is refused for
// its count, Pair(2, 'x') for its second argument. The new object passes to the script object.
Pair* makePair(int32_t a, int32_t b) {
    auto* pair = new Pair();
    pair->a = a;
    pair->b = b;
    return pair;
}

// Made from the call as it is: any count of numbers, none refused.
struct Tally : kite::Ref {
    size_t count = 0;
    size_t getCount() const { return count; }
};
Tally* makeTally(se::State& s) {
    // Null means refused. The script then sees a wrong-count message for 0 arguments and gets an
    // object with no native behind it, on which getCount() reports an invalid native object.
    if (s.args().empty()) return nullptr;
    auto* tally = new Tally();
    tally->count = s.args().size();
    return tally;
}

// Reads the call itself: at least one argument, never a number.
kb::Outcome countWords(Probe*, se::State& s) {
    // The text stands where the number normally does, so the message ends in "was expecting >=1".
    if (s.args().empty()) return kb::Outcome::wrongCount(">=1");
    // errorLine() gives a single "[ERROR]" line with the file and line number. refused(), used in
    // takeOrdered(), puts its text after the name of the wrapper function instead.
    if (s.args()[0].isNumber()) return kb::Outcome::errorLine("arg0 is a number!");
    s.rval().setInt32(static_cast<int32_t>(s.args().size()));
    return kb::Outcome::done();
}

// Operations that check their arguments against one another.
kb::Outcome takeOrdered(Probe*, int32_t low, int32_t high) {
    // Both numbers have been converted by the time this runs, so equal values pass and ordered(2,
    // 1) is refused.
    return low <= high ? kb::Outcome::done() : kb::Outcome::refused("low above high!");
}
// Bound with anyCount(), so arguments are accepted and ignored: identity(1, 2, 3) gives the same
// level as identity().
double identity(Probe* probe) { return probe->level; }

// A conversion that names its refusal.
struct EvenArg {
    static bool from(const se::Value& v, int32_t* out, const char** refusal) {
        // The parity test runs only after a successful conversion, so *out is not read before it
        // has been set. For 3 the remainder is 1, so the result is false and the refusal text
        // replaces "Error processing arguments".
        const bool ok = seval_to_int32(v, out) && *out % 2 == 0;
        if (!ok) *refusal = "arg0 isn't even!";
        return ok;
    }
    // The way out checks nothing, so an odd level set through another property can still be read.
    static bool to(int32_t value, se::Value* out) { return int32_to_seval(value, out); }
};
// Sees even numbers only when called through its row, whose args<EvenArg>() stops odd ones first.
int32_t half(Probe*, int32_t v) { return v / 2; }

// A connection-like class whose construction may leave it without a native object.
struct Line : kite::Ref {
    int32_t state = 1;
};
// A free function whose first parameter is the native object can be bound like a method, here as a
// getter.
int32_t lineState(Line* line) { return line->state; }
void argumentsOf(Line*, se::State& s) { s.rval().setInt32(static_cast<int32_t>(s.args().size())); }
bool constructLine(se::State& state, const kb::WrapperSite&) {
    // Returning true without binding is a successful construction: the script gets an object with
    // no native behind it, and no error is written.
    if (state.args().empty()) return true;  // no native object bound
    // Hands the new Line over to the script object under construction; nothing here releases it.
    se::adoptConstructedNative(state, new Line());
    return true;
}

// ---- the bindings ----

constexpr kb::SourceFile kTestSource = kb::sourceFile("tests/BindingFrameTest.cpp");

// Describes how a family of bindings is named and worded. `name` is the global object that holds
// the classes, and wrapper names are put together from the prefix, the native type and the
// function, as in js_frame_Probe_echoInt.
struct TestModule {
    static constexpr const char* name = "frame";
    static constexpr const char* prefix = "js_frame_";
    static constexpr const kb::SourceFile* source = &kTestSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
};

// A module whose log readers know some of its messages by their lines.
constexpr kb::LocationLine kSpineLikeLines[] = {
    {"js_kite_spine_Bone_setX", kb::MessageKind::NativeThis, 13},
    {"js_kite_spine_Bone_setX", kb::MessageKind::Invoke, 752},
    {"js_kite_spine_Bone_moveX", kb::MessageKind::Invoke, 80},
};
constexpr kb::SourceFile kSpineLikeSource =
    kb::sourceFile("kite/scripting/js-bindings/auto/jsb_kite_spine_auto.cpp", kSpineLikeLines);

// Wordings of the other families, on the same mechanism.
struct SpineLike {
    static constexpr const char* name = "spineLike";
    // The prefix must agree with the names in kSpineLikeLines, or the fixed line numbers are not
    // found.
    static constexpr const char* prefix = "js_kite_spine_";
    static constexpr const kb::SourceFile* source = &kSpineLikeSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Root;
};
struct GLLike {
    static constexpr const char* name = "glLike";
    static constexpr const char* prefix = "JSB_gl";
    static constexpr const kb::SourceFile* source = &kTestSource;
    // Leaves the type out of wrapper names, so the function is reported as JSB_glViewport with no
    // trace of GLHolder.
    static constexpr bool namesClass = false;
    // This style words a wrong count as "Invalid number of arguments", without saying how many
    // were given or expected.
    static constexpr const kb::BindingStyle* style = &kb::kGLStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
};
struct SocketLike {
    static constexpr const char* name = "socketLike";
    static constexpr const char* prefix = "js_";
    static constexpr const kb::SourceFile* source = &kTestSource;
    // This style writes the count message as "Wrong number of arguments: 0, expected: 1", with a
    // capital and without "was expecting".
    static constexpr const kb::BindingStyle* style = &kb::kSocketIOStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
};

// The property row has a script name and a name for its wrappers: `level` is reported as
// js_frame_Shape_prop_getLevel. The scriptCtor() row gives the class `ctor` and `extend`; Other,
// which has no such row, gets no `extend`.
constexpr auto kShape = kb::bindClass<TestModule, Shape>("Shape", kb::constructor<>, kb::finalizer)
    .rows(kb::method("kind", &Shape::kind),
          kb::property("level", "Level", &Shape::getLevel, &Shape::setLevel),
          kb::scriptCtor());

// The third template argument makes Shape the parent, so `kind` and `level` work on a Probe
// without rows here. `sum` is called by that name in script but reported as sum3. It takes two or
// three arguments, and a count outside that range is reported as expecting 3.
constexpr auto kProbe = kb::bindClass<TestModule, Probe, Shape>("Probe", kb::constructor<>, kb::finalizer)
    .rows(kb::method("echoInt", &Probe::echoInt),
          kb::method("echoUint", &Probe::echoUint),
          kb::method("echoU16", &Probe::echoU16),
          kb::method("echoU8", &Probe::echoU8),
          kb::method("echoLong", &Probe::echoLong),
          kb::method("echoSize", &Probe::echoSize),
          kb::method("echoBool", &Probe::echoBool),
          kb::method("echoFloat", &Probe::echoFloat),
          kb::method("echoText", &Probe::echoText),
          kb::overloads("pick", "pick")
              .of(kb::form(kb::pick<std::string(uint32_t)>(&Probe::pick)),
                  kb::form(kb::pick<std::string(uint8_t, uint8_t, uint8_t, uint8_t)>(&Probe::pick))),
          kb::method("sum", "sum3", &Probe::sum3).defaults<2>(7),
          kb::method("take", &Probe::take),
          kb::method("keptShape", &Probe::keptShape),
          kb::staticFunction("twice", &Probe::twice),
          kb::scriptCtor());

// madeBy<> hands script arguments to makePair(), where constructor<> makes the object without any.
constexpr auto kPair =
    kb::bindClass<TestModule, Pair>("Pair", kb::madeBy<&makePair>, kb::finalizer).rows(kb::method("sum", &Pair::sum));

// makeTally() takes the whole call, so no signature limits the arguments: Tally(1, 'a', null)
// counts 3. The size_t result goes to script as a 32-bit unsigned number.
constexpr auto kTally = kb::bindClass<TestModule, Tally>("Tally", kb::madeBy<&makeTally>, kb::finalizer)
    .rows(kb::method("count", "getCount", &Tally::getCount).result<kb::AsUint32>());

// Members added by hand to the class registered above.
constexpr auto kProbeMembers = kb::membersOf<TestModule, Probe>().rows(
    kb::method("ordered", "takeOrdered", &takeOrdered),
    kb::method("words", "countWords", &countWords),
    kb::method("identity", "identity", &identity).anyCount(),
    kb::method("half", "half", &half).args<EvenArg>(),
    kb::property("even", "Even", &Probe::getLevel, &Probe::setLevel).convert<EvenArg>());

// Hand-written accessors whose wrappers are named "js_cls_get_<name>" / "js_cls_set_<name>".
struct HandWrittenAccessorModule {
    // The same name as in TestModule with another prefix: the rows join the same script class, but
    // their errors are worded differently.
    static constexpr const char* name = "frame";
    static constexpr const char* prefix = "js_cls_";
    static constexpr const kb::SourceFile* source = &kTestSource;
    // With the type left out, the wrappers are js_cls_get_stage and js_cls_set_stage, as the
    // accessor wording asks.
    static constexpr bool namesClass = false;
    static constexpr const kb::AccessorWording* accessors = &kb::kHandWrittenAccessors;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
};
// `stage` reads and writes the same native field as `level` and `even`; what differs is the
// wrapper names and the conversion.
constexpr auto kProbeAccessors = kb::membersOf<HandWrittenAccessorModule, Probe>().rows(
    kb::property("stage", "stage", &Probe::getLevel, &Probe::setLevel));

// Without a parent argument the class stands alone, so neither its objects nor its prototype get
// the members of Shape.
constexpr auto kOther =
    kb::bindClass<TestModule, Other>("Other", kb::constructor<>, kb::finalizer).rows(kb::method("answer", &Other::answer));

// Registered under Other's type name too: the first registration must stay.
constexpr auto kOtherAgain =
    kb::bindClass<TestModule, Other>("OtherAgain", kb::constructor<>, kb::finalizer).rows();

// Plain has no reference count to release, so its finalizer has to delete the object, and does so
// only for one made by script.
constexpr auto kPlain =
    kb::bindClass<TestModule, Plain>("Plain", kb::constructor<>, kb::finalizer).rows(kb::method("value", &Plain::value));

// A class script cannot construct.
constexpr auto kSealed =
    kb::bindClass<TestModule, Other>("Sealed", kb::noConstructor, kb::noFinalizer).rows(kb::method("answer", &Other::answer));

struct Bone {
    float x = 0;
    void setX(float v) { x = v; }
    float getX() const { return x; }
    // One static object for the life of the program. Its class is bound without a finalizer, so
    // script cannot delete it when the wrapper goes.
    static Bone* shared() {
        static Bone bone;
        return &bone;
    }
};
constexpr auto kSpineBone = kb::bindClass<SpineLike, Bone>("Bone", kb::noConstructor, kb::noFinalizer)
                                .rows(kb::method("setX", &Bone::setX), kb::method("getX", &Bone::getX),
                                      kb::staticFunction("shared", &Bone::shared),
                                      kb::method("shiftX", &Bone::setX).invokedAs("js_kite_spine_Bone_moveX"));

int32_t glViewportCalls = 0;
void glLikeViewport(int32_t, int32_t, int32_t, int32_t) { ++glViewportCalls; }
// An empty type to hang the functions on. It has no constructor in script and serves no receiver,
// as its only row is a static function.
struct GLHolder {};
constexpr auto kGLFunctions = kb::bindClass<GLLike, GLHolder>("gl", kb::noConstructor, kb::noFinalizer)
    .rows(kb::staticFunction("viewport", "Viewport", &glLikeViewport));

struct SocketClient : kite::Ref {
    void send(const std::string&) {}
};
// Script knows the class as SocketIO, but wrapper names use the native type, so errors speak of
// js_SocketClient_send.
constexpr auto kSocket = kb::bindClass<SocketLike, SocketClient>("SocketIO", kb::constructor<>, kb::finalizer)
    .rows(kb::method("send", &SocketClient::send));

struct QuietModule {
    static constexpr const char* name = "quiet";
    static constexpr const char* prefix = "js_quiet_";
    static constexpr const kb::SourceFile* source = &kTestSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
    // Members called on an object without a native return undefined and write nothing, where the
    // other modules report an invalid native object.
    static constexpr bool quietWithoutNative = true;
};
// constructLine() decides whether a native is bound: Line(1) has one, Line() has none. The null
// setter leaves `state` read-only, and the constants can be read even from an object that has no
// native.
constexpr auto kLine = kb::bindClass<QuietModule, Line>("Line", kb::constructedBy<&constructLine>, kb::finalizer)
    .rows(kb::method("count", "argumentsOf", &argumentsOf),
          kb::property("state", "State", &lineState, nullptr),
          kb::constant("OPEN", 1),
          kb::constant("CLOSED", 3));

// Generated field properties ("get_"/"set_" wrappers) and static overloads.
struct FieldsLike {
    static constexpr const char* name = "fieldsLike";
    static constexpr const char* prefix = "js_fields_";
    static constexpr const kb::SourceFile* source = &kTestSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    // Names the wrappers js_fields_Record_get_count and js_fields_Record_set_count, and words a
    // failed write as "Error processing new value".
    static constexpr const kb::AccessorWording* accessors = &kb::kFieldAccessors;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
};
struct Record {
    uint32_t count = 0;
    static std::string find(int32_t id) { return "id" + std::to_string(id); }
    static std::string find(const std::string& name, int32_t id) { return name + std::to_string(id); }
};
// A data member has no accessor to point at, so these two free functions stand in as getter and
// setter.
uint32_t recordCount(Record* record) { return record->count; }
void setRecordCount(Record* record, uint32_t count) { record->count = count; }
// find is overloaded, so the casts select which address each form gets. The forms differ in
// argument count: find(2) gives "id2", find('a', 1) gives "a1", and find() fits neither.
constexpr auto kRecord = kb::bindClass<FieldsLike, Record>("Record", kb::constructor<>, kb::finalizer)
    .rows(kb::property("count", "count", &recordCount, &setRecordCount),
          kb::staticOverloads("find", "find")
              .of(kb::form(static_cast<std::string (*)(int32_t)>(&Record::find)),
                  kb::form(static_cast<std::string (*)(const std::string&, int32_t)>(&Record::find))));

// The script side of class extension: kt.Class.extend makes a script subclass whose
// constructor runs "ctor".
const char* const kExtendScript = R"(
var kt = { Class: { extend: function (members) {
    var Base = this;
    function Sub() { this.ctor.apply(this, arguments); }
    Sub.prototype = Object.create(Base.prototype);
    for (var key in members) Sub.prototype[key] = members[key];
    return Sub;
} } };
var frame = { marker: 'kept' };
)";

bool registerTestModules(se::Object* global) {
    // Runs before the registrations: `frame` must already exist for the test that its marker is
    // kept, and kt.Class.extend must be there for classes that take it over.
    se::ScriptEngine::getInstance()->evalString(kExtendScript);
    // kOther stands before kOtherAgain and kSealed, which bind the same native type; the registry
    // keeps the first, so moving them changes what FirstRegistrationOfATypeStays finds.
    kb::registerModule<TestModule, kShape, kProbe, kOther, kOtherAgain, kPlain, kSealed, kPair, kTally>(global);
    // Members can be added only once their class is registered, so these two calls follow
    // registerModule().
    kb::addMembers<kProbeMembers>();
    kb::addMembers<kProbeAccessors>();
    kb::registerModule<SpineLike, kSpineBone>(global);
    kb::registerModule<GLLike, kGLFunctions>(global);
    kb::registerModule<SocketLike, kSocket>(global);
    kb::registerModule<QuietModule, kLine>(global);
    kb::registerModule<FieldsLike, kRecord>(global);
    return true;
}

// ---- the suite ----

class BindingFrameTest : public ::testing::Test {
protected:
    // The hooks and the callback must be in place before start(), which runs the first hook and
    // the registrations. The class registry thus exists before classes are bound and goes only
    // after the engine's cleanup.
    static void SetUpTestSuite() {
        se::ScriptEngine* engine = se::ScriptEngine::getInstance();
        engine->addBeforeInitHook([] { se::ClassRegistry::createClassRegistry(); });
        engine->addAfterCleanupHook([] { se::ClassRegistry::destroyClassRegistry(); });
        engine->addRegisterCallback(registerTestModules);
        ASSERT_TRUE(engine->start());
    }
    static void TearDownTestSuite() { se::ScriptEngine::getInstance()->cleanup(); }

    // Runs code in the suite's one engine and returns the result as text. Globals and prototype
    // changes outlive the call, which is why cases that set _ctor delete it again. `errors` is
    // overwritten with what the call wrote to standard error, even when the script throws.
    static std::string eval(const std::string& code, std::string* errors) {
        ::testing::internal::CaptureStderr();
        se::Value out;
        const bool ran = se::ScriptEngine::getInstance()->evalString(code.c_str(), -1, &out, "frame.js");
        *errors = ::testing::internal::GetCapturedStderr();
        // A refused native call does not throw: it yields undefined, read here as "undefined".
        // "<exception>" means that the script itself failed.
        return ran ? out.toStringForce() : "<exception>";
    }

    // Collects twice, since an object that the first pass makes unreachable may go only in the
    // second.
    static void collect() {
        se::ScriptEngine::getInstance()->garbageCollect();
        se::ScriptEngine::getInstance()->garbageCollect();
    }
};

struct FrameCase {
    const char* name;
    const char* script;
    // Compared as text, so scripts with several results join them into one string; undefined
    // becomes an empty item in a joined array, as in ",,2".
    const char* result;
    const char* stderrPattern;  // regular expression searched in standard error; "" for none written
};

// The rows run from top to bottom in the same engine, so a variable such as `p` may still hold an
// object from an earlier row; declare what a row needs within it. Patterns are searched for
// anywhere in the output unless ^ and $ pin them, which matters where the exact number of messages
// is being checked.
const FrameCase kCases[] = {
    // shapes
    {"method", "new frame.Probe().echoInt(3)", "3", ""},
    {"static function", "frame.Probe.twice(21)", "42", ""},
    {"inherited method", "new frame.Probe().kind()", "shape", ""},
    {"property read and write", "var p = new frame.Probe(); p.level = 9; p.level", "9", ""},
    {"property on plain object",
     "Object.create(frame.Shape.prototype).level", "undefined",
     "js_frame_Shape_prop_getLevel : Invalid Native Object\\[ERROR\\] Failed to invoke js_frame_Shape_prop_getLevel"},
    // counts
    {"exact count", "new frame.Probe().echoInt(1, 2)", "undefined",
     "^\\[ERROR\\] \\(.*BindingFrameTest.cpp, [0-9]+\\): wrong number of arguments: 2, was expecting 1\n"
     "\\[ERROR\\] Failed to invoke js_frame_Probe_echoInt, location: .*BindingFrameTest.cpp:[0-9]+\n$"},
    {"defaults, fewest", "new frame.Probe().sum(1, 2)", "10", ""},
    {"defaults, all", "new frame.Probe().sum(1, 2, 3)", "6", ""},
    {"defaults, too many", "new frame.Probe().sum(1, 2, 3, 4)", "undefined",
     "wrong number of arguments: 4, was expecting 3\n\\[ERROR\\] Failed to invoke js_frame_Probe_sum3"},
    {"defaults, too few", "new frame.Probe().sum(1)", "undefined", "wrong number of arguments: 1, was expecting 3"},
    {"overload, one", "new frame.Probe().pick(7)", "one", ""},
    {"overload, four", "new frame.Probe().pick(255, 0, 256, -1)", "four:255,0,0,255", ""},
    {"overload, no form converts", "new frame.Probe().pick('red')", "undefined",
     "wrong number of arguments: 1\n\\[ERROR\\] Failed to invoke js_frame_Probe_pick"},
    {"overload, no form counts", "new frame.Probe().pick(1, 2)", "undefined", "wrong number of arguments: 2\n"},
    // receivers
    {"plain object as this", "frame.Probe.prototype.echoInt.call({}, 1)", "undefined",
     "jsb: ERROR: File .*BindingFrameTest.cpp: Line: [0-9]+, Function: js_frame_Probe_echoInt\n"
     "js_frame_Probe_echoInt : Invalid Native Object\\[ERROR\\] Failed to invoke js_frame_Probe_echoInt, location: "},
    {"prototype as this", "frame.Probe.prototype.echoInt(1)", "undefined", "Invalid Native Object"},
    {"another class's object as this", "frame.Probe.prototype.echoInt.call(new frame.Other(), 1)", "undefined",
     "js_frame_Probe_echoInt : Invalid Native Object"},
    {"parent's object as this", "frame.Probe.prototype.echoInt.call(new frame.Shape(), 1)", "undefined",
     "Invalid Native Object"},
    {"subclass object as parent's this", "frame.Shape.prototype.kind.call(new frame.Probe())", "shape", ""},
    {"class without constructor", "new frame.Sealed().answer()", "undefined",
     "js_frame_Other_answer : Invalid Native Object"},
    // A real receiver's layout is remembered by the wrapper; an object made with `new` of
    // a class without a constructor has that layout too, so it must carry no pointer.
    {"class without constructor after a real receiver",
     "var bone = spineLike.Bone.shared(); bone.setX(2); bone.getX(); [new spineLike.Bone().getX(), new spineLike.Bone().setX(5),"
     " bone.getX()].join()",
     ",,2", "js_kite_spine_Bone_getX : Invalid Native Object(.|\n)*js_kite_spine_Bone_setX : Invalid Native Object"},
    // pointers
    {"pointer from undefined", "new frame.Probe().take(undefined)", "null", ""},
    {"pointer from null", "new frame.Probe().take(null)", "null", ""},
    {"pointer from subclass", "new frame.Probe().take(new frame.Probe())", "shape", ""},
    {"pointer from number", "new frame.Probe().take(3)", "undefined",
     "js_frame_Probe_take : Error processing arguments\\[ERROR\\] Failed to invoke js_frame_Probe_take"},
    {"pointer from plain object", "new frame.Probe().take({})", "undefined", "Error processing arguments"},
    {"pointer from another class", "new frame.Probe().take(new frame.Other())", "undefined",
     "js_frame_Probe_take : Error processing arguments"},
    // numbers
    {"int32 truncates", "[new frame.Probe().echoInt(1.9), new frame.Probe().echoInt(-1.9)].join()", "1,-1", ""},
    {"int32 from boolean", "new frame.Probe().echoInt(true)", "1", ""},
    {"int32 from string", "new frame.Probe().echoInt('5')", "undefined", "Error processing arguments"},
    {"int32 edges",
     "var p = new frame.Probe(); [p.echoInt(NaN), p.echoInt(Infinity), p.echoInt(-Infinity), p.echoInt(2147483648)].join()",
     "0,2147483647,-2147483648,2147483647", ""},
    {"uint32 clamps",
     "var p = new frame.Probe(); [p.echoUint(-1), p.echoUint(4294967296), p.echoUint(NaN), p.echoUint(2147483648)].join()",
     "0,4294967295,0,2147483648", ""},
    {"uint16 keeps low bits", "var p = new frame.Probe(); [p.echoU16(-1), p.echoU16(65536), p.echoU16(65537)].join()",
     "65535,0,1", ""},
    {"uint8 keeps low bits", "var p = new frame.Probe(); [p.echoU8(-1), p.echoU8(256), p.echoU8(Infinity)].join()",
     "255,0,255", ""},
    {"long saturates", "var p = new frame.Probe(); [p.echoLong(-Infinity) < -9e18, p.echoLong(2.5)].join()", "true,2",
     ""},
    {"long refuses boolean", "new frame.Probe().echoLong(true)", "undefined", "Error processing arguments"},
    {"size refuses negative", "new frame.Probe().echoSize(-1)", "undefined", "js_frame_Probe_echoSize : Error processing"},
    {"bool", "var p = new frame.Probe(); [p.echoBool(0.5), p.echoBool('x'), p.echoBool(null), p.echoBool({})].join()",
     "false,true,false,true", ""},
    {"float refuses NaN", "new frame.Probe().echoFloat(NaN)", "undefined", "Error processing arguments"},
    {"text of anything", "var p = new frame.Probe(); [p.echoText(42), p.echoText(undefined)].join()", "42,undefined",
     ""},
    // constructors
    {"_ctor after binding",
     "var seen; frame.Probe.prototype._ctor = function (a, b) { seen = [this.echoInt(a), b, arguments.length]; };"
     "new frame.Probe(4, 'x'); delete frame.Probe.prototype._ctor; seen.join()",
     "4,x,2", ""},
    {"_ctor that is no function", "frame.Probe.prototype._ctor = 3; var v = new frame.Probe().echoInt(1);"
                                  "delete frame.Probe.prototype._ctor; v",
     "1", ""},
    {"constructor without new", "try { frame.Probe(); 'called' } catch (e) { 'threw' }", "called",
     "^\\[ERROR\\] Failed to invoke js_frame_Probe_constructor"},
    {"extend made by the class", "typeof frame.Probe.extend + typeof frame.Other.extend", "functionundefined", ""},
    {"subclass made with extend",
     "var Sub = frame.Probe.extend({ triple: function (v) { return 3 * this.echoInt(v); } });"
     "var s = new Sub(); [s.triple(2), s.kind(), new frame.Probe().take(s)].join()",
     "6,shape,shape", ""},
    {"ctor on an object that has a native object binds a new one",
     "var q = new frame.Probe(); q.level = 4; q.ctor(); [q.level, q.echoInt(8)].join()", "0,8", ""},
    {"ctor of another class on a bound object", "var q = new frame.Probe(); q.level = 4;"
     "frame.Shape.prototype.ctor.call(q); q.level", "4", "Failed to invoke js_frame_Shape_ctor"},
    {"ctor on a plain object", "var o = {}; frame.Probe.prototype.ctor.call(o); Object.keys(o).length + ',' + "
     "(function () { try { return frame.Probe.prototype.echoInt.call(o, 3); } catch (e) { return 'threw'; } })()",
     "0,undefined", "Failed to invoke js_frame_Probe_ctor[\\s\\S]*Invalid Native Object"},
    {"ctor without a receiver", "(function () { frame.Probe.prototype.ctor.call(undefined); })();"
     "typeof frame.Probe.prototype.echoInt.call(globalThis, 2)",
     "undefined", "Failed to invoke js_frame_Probe_ctor[\\s\\S]*Invalid Native Object"},
    {"constructor with arguments", "new frame.Pair(2, 5).sum()", "7", ""},
    {"constructor reading the call", "new frame.Tally(1, 'a', null).count()", "3", ""},
    {"constructor reading the call, refused", "new frame.Tally().count()", "undefined",
     "\\): wrong number of arguments: 0\n\\[ERROR\\] Failed to invoke js_frame_Tally_constructor[\\s\\S]*"
     "js_frame_Tally_getCount : Invalid Native Object"},
    {"method reading the call", "new frame.Probe().words('a', 'b', 'c')", "3", ""},
    {"method reading the call, count", "new frame.Probe().words()", "undefined",
     "^\\[ERROR\\] \\(.*BindingFrameTest.cpp, [0-9]+\\): wrong number of arguments: 0, was expecting >=1\n"
     "\\[ERROR\\] Failed to invoke js_frame_Probe_countWords"},
    {"method reading the call, error line", "new frame.Probe().words(4)", "undefined",
     "^\\[ERROR\\] \\(.*BindingFrameTest.cpp, [0-9]+\\): arg0 is a number!\n"
     "\\[ERROR\\] Failed to invoke js_frame_Probe_countWords"},
    {"constructor with arguments, count", "var p = new frame.Pair(2); p.sum()", "undefined",
     "\\): wrong number of arguments: 1\n\\[ERROR\\] Failed to invoke js_frame_Pair_constructor[\\s\\S]*"
     "js_frame_Pair_sum : Invalid Native Object"},
    {"constructor with arguments, conversion", "new frame.Pair(2, 'x').sum()", "undefined",
     "js_frame_Pair_constructor : Error processing arguments\\[ERROR\\] Failed to invoke js_frame_Pair_constructor"},
    // members added to a registered class
    {"added method", "new frame.Probe().ordered(1, 2)", "undefined", ""},
    {"added method on a subclass object", "var Sub2 = frame.Probe.extend({}); new Sub2().half(4)", "2", ""},
    {"operation refuses", "new frame.Probe().ordered(2, 1)", "undefined",
     "Function: js_frame_Probe_takeOrdered\nlow above high!\\[ERROR\\] Failed to invoke js_frame_Probe_takeOrdered"},
    {"added method checks this", "frame.Probe.prototype.ordered.call(new frame.Other(), 1, 2)", "undefined",
     "js_frame_Probe_takeOrdered : Invalid Native Object"},
    {"any count", "var p = new frame.Probe(); p.level = 3; [p.identity(), p.identity(1, 2, 3)].join()", "3,3", ""},
    {"conversion names its refusal", "new frame.Probe().half(3)", "undefined",
     "Function: js_frame_Probe_half\narg0 isn't even!\\[ERROR\\] Failed to invoke js_frame_Probe_half"},
    {"accessor wording of the module", "var p = new frame.Probe(); p.stage = 'x'; frame.Probe.prototype.stage",
     "undefined", "js_cls_set_stage : Error processing arguments(.|\n)*js_cls_get_stage : Invalid Native Object"},
    {"added accessor", "var p = new frame.Probe(); p.even = 6; p.even = 7; p.even", "6",
     "Function: js_frame_Probe_prop_setEven\narg0 isn't even!\\[ERROR\\] Failed to invoke"},
    // modules
    {"field property", "var r = new fieldsLike.Record(); r.count = 4; r.count", "4", ""},
    {"field value that does not convert", "var r = new fieldsLike.Record(); r.count = 'many'; r.count", "0",
     "js_fields_Record_set_count : Error processing new value\\[ERROR\\] Failed to invoke js_fields_Record_set_count"},
    {"field on plain object", "Object.create(fieldsLike.Record.prototype).count",
     "undefined", "js_fields_Record_get_count : Invalid Native Object"},
    {"static overloads", "[fieldsLike.Record.find(2), fieldsLike.Record.find('a', 1)].join()", "id2,a1", ""},
    {"static overloads, no form counts", "fieldsLike.Record.find()", "undefined", "wrong number of arguments: 0\n"},
    {"existing namespace object reused", "frame.marker", "kept", ""},
    {"wrapper names of another module", "new spineLike.Bone()", "[object Object]", ""},
    {"spine wording", "spineLike.Bone.prototype.setX.call({}, 1)", "undefined",
     "Function: js_kite_spine_Bone_setX\njs_kite_spine_Bone_setX : Invalid Native Object"},
    {"a module's one source path in its messages", "spineLike.Bone.prototype.setX.call({}, 1)", "undefined",
     "File kite/scripting/js-bindings/auto/jsb_kite_spine_auto.cpp: Line: [0-9]+, Function: js_kite_spine_Bone_setX\n"
     "(.|\n)*location: kite/scripting/js-bindings/auto/jsb_kite_spine_auto.cpp:[0-9]+\n"},
    {"the lines its log readers know", "spineLike.Bone.prototype.setX.call({}, 1)", "undefined",
     "^jsb: ERROR: File kite/scripting/js-bindings/auto/jsb_kite_spine_auto.cpp: Line: 13, Function: "
     "js_kite_spine_Bone_setX\njs_kite_spine_Bone_setX : Invalid Native Object\\[ERROR\\] Failed to invoke "
     "js_kite_spine_Bone_setX, location: kite/scripting/js-bindings/auto/jsb_kite_spine_auto.cpp:752\n$"},
    {"the entry's own name in the invoke line", "spineLike.Bone.prototype.shiftX.call({}, 1)", "undefined",
     "js_kite_spine_Bone_shiftX : Invalid Native Object\\[ERROR\\] Failed to invoke js_kite_spine_Bone_moveX, "
     "location: kite/scripting/js-bindings/auto/jsb_kite_spine_auto.cpp:80\n$"},
    {"gl wording, count", "glLike.gl.viewport(1)", "undefined",
     "Function: JSB_glViewport\nInvalid number of arguments\\[ERROR\\] Failed to invoke JSB_glViewport"},
    {"gl wording, conversion", "glLike.gl.viewport(1, 2, 3, 'x')", "undefined",
     "Function: JSB_glViewport\nError processing arguments\\[ERROR\\]"},
    // constants, members without a native object, the argument array
    {"constant on class, prototype and instances",
     "[quiet.Line.OPEN, quiet.Line.CLOSED, quiet.Line.prototype.OPEN, new quiet.Line(1).OPEN, new quiet.Line().CLOSED].join()",
     "1,3,1,1,3", ""},
    {"members without a native object answer undefined quietly",
     "var l = new quiet.Line(); [typeof l.state, typeof l.count(1, 2)].join()", "undefined,undefined", ""},
    {"members with a native object", "var l = new quiet.Line(1); [l.state, l.count(), l.count(1, 'a', {})].join()",
     "1,0,3", ""},
    {"socket.io wording", "new socketLike.SocketIO().send()", "undefined",
     "\\): Wrong number of arguments: 0, expected: 1\n\\[ERROR\\] Failed to invoke js_SocketClient_send"},
};

TEST_F(BindingFrameTest, ScriptSeesEachShapeFormAndConversion) {
    for (const FrameCase& c : kCases) {
        std::string errors;
        EXPECT_EQ(eval(c.script, &errors), c.result) << c.name;
        // An empty pattern would match any output in regex_search(), so this case needs its own
        // check that nothing was written.
        if (c.stderrPattern[0] == '\0') {
            EXPECT_EQ(errors, "") << c.name;
        } else {
            // The captured text is printed on failure, since the row's name alone does not show
            // which message changed.
            EXPECT_TRUE(std::regex_search(errors, std::regex(c.stderrPattern))) << c.name << "\nstderr: " << errors;
        }
    }
}

TEST_F(BindingFrameTest, ScriptObjectsHoldExactlyOneReference) {
    std::string errors;
    // Clears away what earlier scripts left behind, so that their objects are not counted as
    // destroyed in the steps below.
    collect();
    // Made by a script constructor: the finalizer's release deletes it.
    const int destroyedBefore = Shape::destroyed;
    // The function scope keeps the three objects out of global variables, so nothing holds them
    // when the collection runs.
    eval("(function () { for (var i = 0; i < 3; ++i) new frame.Probe(); })()", &errors);
    collect();
    EXPECT_EQ(Shape::destroyed - destroyedBefore, 3);

    // Wrapped by a result: one reference while script holds it, none after.
    auto* kept = new Shape();
    Probe::kept = kept;
    eval("var k1 = new frame.Probe().keptShape(); var k2 = new frame.Probe().keptShape(); k1 === k2", &errors);
    // One reference is the test's own from `new`, the other belongs to script. Both calls return
    // the same script object, so two wrapped results still add just one.
    EXPECT_EQ(kept->referenceCount(), 2);
    // Both variables must be cleared, as either would keep the shared script object and its
    // reference alive.
    eval("k1 = k2 = undefined", &errors);
    collect();
    EXPECT_EQ(kept->referenceCount(), 1);
    // Cleared first, because the release that follows drops the last reference and deletes the
    // object.
    Probe::kept = nullptr;
    kept->release();

    // "ctor" again on a bound object: the old native object goes at once, the new one with
    // the script object.
    const int destroyedBeforeRebind = Shape::destroyed;
    eval("var r = new frame.Probe(); r.ctor(); r.ctor();", &errors);
    // The constructor and two ctor() calls make three natives. Two are gone before any explicit
    // collection, as each ctor() lets go of the one it replaces; the third goes with `r`.
    EXPECT_EQ(Shape::destroyed - destroyedBeforeRebind, 2);
    eval("r = undefined", &errors);
    collect();
    EXPECT_EQ(Shape::destroyed - destroyedBeforeRebind, 3);

    // Not reference counted: deleted only because script made it.
    const int deletedBefore = Plain::deleted;
    // Calling value() shows that the object was really bound before it is collected.
    eval("(function () { new frame.Plain().value(); })()", &errors);
    collect();
    EXPECT_EQ(Plain::deleted - deletedBefore, 1);
}

TEST_F(BindingFrameTest, FirstRegistrationOfATypeStays) {
    // The registry is keyed by the native type's name, so Other, OtherAgain and Sealed compete for
    // one entry.
    se::Class* registered = se::ClassRegistry::find(typeid(Other).name());
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->getName(), "Other");
}

}  // namespace
