/*
 * Checks how script objects are tied to native ones: construction, method and property calls, one
 * wrapper per bound pointer, finalizers, rooting, class inheritance and the text written when a
 * call fails. The fixture's registerModule publishes the shared test classes and three small
 * helpers while the engine starts, so the scripts in the tests find them as globals. Finalizers
 * leave their traces in testbindings::events and in the alive counters of Sprite and Node. SetUp
 * clears the event list and TearDown checks the counters after cleanup, so a test that leaks a
 * native object fails there even when its own expectations hold.
 */
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "TestBindings.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = "tests/ClassTest.cpp";

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testbindings::Node;
using testbindings::NodeChild;
using testbindings::Sprite;

// Named by the SE_BIND_CTOR line below, so it has to exist at file scope; the class itself is
// created inside the one test that constructs a NodeChild from script.
se::Class* nodeChildClass = nullptr;
// Counted by a lambda without captures, so the count has to live outside the test body.
int perObjectFinalizeCalls = 0;

// Compares the se::Object pointers, not the script values. The answer is therefore true only when
// both arguments were turned into the same wrapper.
bool js_test_sameObject(se::State& s) {
    const se::ValueArray& args = s.args();
    s.rval().setBoolean(args.size() == 2 && args[0].toObject() == args[1].toObject());
    return true;
}
SE_BIND_FUNC(js_test_sameObject)

// joinAtLeastTwo(a, b, ...): the range form of the argument-count line.
bool js_test_joinAtLeastTwo(se::State& s) {
    // The expected count is passed as text, which is what lets the line say ">=2". Returning false
    // afterwards makes the binding add its own "Failed to invoke" line.
    if (s.args().size() < 2) {
        SE_REPORT_WRONG_ARGC_RANGE(s.args().size(), ">=2");
        return false;
    }
    s.rval().setNumber(static_cast<double>(s.args().size()));
    return true;
}
SE_BIND_FUNC(js_test_joinAtLeastTwo)

bool js_test_argsOfGetter(se::State& s) {
    // Compares addresses: a getter has no arguments, and its state must refer to the one shared
    // empty array instead of building a new one for each read.
    s.rval().setBoolean(&s.args() == &se::EmptyValueArray);
    return true;
}
SE_BIND_PROP_GET(js_test_argsOfGetter)

bool js_test_Node_finalize_forChild(se::State& s) { return se::releaseFinalizedNative<Node>(s); }
// NodeChild is finalized as a Node, its base class, through this separately named binding.
SE_BIND_FINALIZE_FUNC(js_test_Node_finalize_forChild)

bool js_test_NodeChild_constructor(se::State& s) {
    se::adoptConstructedNative(s, new NodeChild());
    return true;
}
SE_BIND_CTOR(js_test_NodeChild_constructor, nodeChildClass, js_test_Node_finalize_forChild)

class ClassTest : public EngineFixture {
protected:
    // Called from within engine start, so a test that starts a second engine gets the same globals
    // again.
    void registerModule(se::Object* global) override {
        testbindings::registerTestClasses(global);
        global->defineFunction("sameObject", _SE(js_test_sameObject));
        global->defineFunction("joinAtLeastTwo", _SE(js_test_joinAtLeastTwo));
        global->defineProperty("argsOfGetterAreShared", _SE(js_test_argsOfGetter), nullptr);
    }
    void SetUp() override {
        // Cleared before the engine starts, so that traces of an earlier test cannot be counted in
        // this one.
        testbindings::events.clear();
        perObjectFinalizeCalls = 0;
        EngineFixture::SetUp();
    }
    void TearDown() override {
        // Has to come before the counters are read: cleanup is what finalizes the objects that
        // script still holds at the end of a test.
        EngineFixture::TearDown();
        EXPECT_EQ(Sprite::alive, 0) << "every script-created sprite is deleted by cleanup";
        EXPECT_EQ(Node::alive, 0);
    }
    // Collects and swallows what the collection prints. GoogleTest allows one capture of standard
    // output at a time, so this must not be called while another is open.
    void collect() {
        ::testing::internal::CaptureStdout();
        se::ScriptEngine::getInstance()->garbageCollect();
        ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(ClassTest, ScriptCreatedObjectCallsMethodsPropertiesAndStatics) {
    EXPECT_EQ(number("var s = new Sprite(2, 3); s.area()"), 6.0);
    EXPECT_EQ(number("s.width"), 2.0);
    // The height stays 3, so 5 * 3 = 15 shows that the setter changed the value area() reads.
    EXPECT_EQ(number("s.width = 5; s.area()"), 15.0);
    EXPECT_EQ(number("Sprite.count()"), 1.0);
    se::Value out;
    ASSERT_TRUE(run("s instanceof Sprite && Object.getPrototypeOf(s) === Sprite.prototype", &out));
    EXPECT_TRUE(out.toBoolean());
    // One sprite was made, so there is one entry from native pointer to script object.
    EXPECT_EQ(se::NativePtrToSeObjectMap::size(), 1u);
}

TEST_F(ClassTest, OneScriptObjectPerNativePointer) {
    se::Value out;
    ASSERT_TRUE(run("var s = new Sprite(1, 1); s.sameThis(s)", &out));
    EXPECT_TRUE(out.toBoolean());
    ASSERT_TRUE(run("sameObject(s, s)", &out));
    EXPECT_TRUE(out.toBoolean()) << "a bound object is found again through its native pointer";
    ASSERT_TRUE(run("var o = {}; sameObject(o, o)", &out));
    EXPECT_FALSE(out.toBoolean()) << "an unbound object gets a temporary wrapper per argument";
}

TEST_F(ClassTest, CtorRunsAfterTheNativeObjectIsBound) {
    // The native area is 2 * 3 = 6, and 6 + 2 + 3 gives 11. Were _ctor called before binding,
    // this.area() would find no native object and the script would fail.
    EXPECT_EQ(number("Sprite.prototype._ctor = function (w, h) { this.made = this.area() + w + h; };"
                     "new Sprite(2, 3).made"),
              11.0);
}

TEST_F(ClassTest, ScriptSubclassConstructsThroughTheNativeConstructor) {
    // super(4, 5) reaches the native constructor, and the inherited area() then gives 4 * 5 = 20.
    EXPECT_EQ(number("class Big extends Sprite { constructor() { super(4, 5); } }; new Big().area()"), 20.0);
}

TEST_F(ClassTest, FinalizerDeletesScriptCreatedObjectsOnForceGC) {
    // The function scope matters: no global variable refers to the sprites, so all three are
    // unreachable once the call returns.
    run("(function () { for (var i = 0; i < 3; ++i) new Sprite(i, i); })()");
    EXPECT_EQ(Sprite::alive, 3);
    ::testing::internal::CaptureStdout();
    run("forceGC()");
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Sprite::alive, 0);
    EXPECT_THAT(testbindings::events, ElementsAre("Sprite finalize", "Sprite finalize", "Sprite finalize"))
        << "each finalizer runs with the engine's garbage-collecting flag set";
    // The flag is set while the finalizers run and must be off again once the collection is over.
    EXPECT_FALSE(se::ScriptEngine::getInstance()->isGarbageCollecting());
    // The begin line counts the three bound sprites, and the end line shows that their entries
    // went with them.
    EXPECT_THAT(printed, HasSubstr("GC begin ..., (js->native map) size: 3"));
    EXPECT_THAT(printed, HasSubstr("GC end ..., (js->native map) size: 0"));
}

TEST_F(ClassTest, FinalizerOfAReceivedObjectDoesNotDeleteIt) {
    // Lives on the stack, so a finalizer that deleted it would free memory that was never
    // allocated on its own. It goes out of scope before TearDown expects the counter to be 0.
    Sprite received(7, 1);
    {
        se::Object* object = se::Object::createObjectWithClass(testbindings::spriteClass);
        object->setPrivateData(&received);  // the map now owns the creation reference
    }
    collect();
    EXPECT_THAT(testbindings::events, ElementsAre("Sprite finalize"));
    EXPECT_EQ(Sprite::alive, 1) << "only objects script constructed are deleted";
}

TEST_F(ClassTest, RootedObjectSurvivesCollectionUntilUnrooted) {
    auto* node = new Node();
    se::Object* object = se::Object::createObjectWithClass(testbindings::nodeClass);
    object->setPrivateData(node);
    // Roots are counted. Two root() calls and one unroot() leave a count of 1, which keeps the
    // object through the first collection; the second unroot() brings it to 0.
    object->root();
    object->root();
    object->unroot();
    collect();
    EXPECT_EQ(Node::alive, 1);
    se::Object* found = se::Object::getObjectWithPtr(node);
    EXPECT_EQ(found, object);
    // The lookup returned a counted reference, which is given back here so that it does not
    // outlive the test.
    found->decRef();
    object->unroot();
    collect();
    EXPECT_EQ(Node::alive, 0) << "the finalizer gave back the script's reference";
}

TEST_F(ClassTest, UnrootWithoutRootLeavesTheObjectWeak) {
    se::Object* object = se::Object::createPlainObject();
    // The count is unsigned, so taking one from 0 would wrap to a huge value and leave the object
    // looking rooted. It must stay at 0.
    object->unroot();
    EXPECT_EQ(object->getRootCount(), 0u);
    EXPECT_FALSE(object->isRooted());
    // No native pointer was bound, so the creation reference still belongs to the caller.
    object->decRef();
}

TEST_F(ClassTest, NativeHandoverKeepsAReferenceCountedObjectWhileNativeHoldsIt) {
    auto* node = new Node();
    node->tag = 9;
    // The node now has two references, its first one and this one. The finalizer gives back one,
    // so the node outlives its script object.
    node->retain();  // native code keeps its own reference
    se::Object* object = se::Object::createObjectWithClass(testbindings::nodeClass);
    object->setPrivateData(node);
    // The global property is what keeps the unrooted object reachable until the script sets it to
    // null.
    global()->setProperty("handed", se::Value(object));
    EXPECT_EQ(number("handed.tag"), 9.0);
    run("handed.tag = 4; handed = null;");
    collect();
    EXPECT_EQ(Node::alive, 1);
    EXPECT_EQ(node->tag, 4);
    // Gives back the last reference; without it the node would still be counted in TearDown.
    node->release();
}

TEST_F(ClassTest, PerObjectFinalizeCallbackReplacesTheClassFinalizer) {
    Sprite received(1, 1);
    se::Object* object = se::Object::createObjectWithClass(testbindings::spriteClass);
    // Set on this one object, not on its class. The class finalizer would have recorded "Sprite
    // finalize", so an empty event list shows that it did not run as well.
    object->setFinalizeCallback([](void*) { ++perObjectFinalizeCalls; });
    object->setPrivateData(&received);
    collect();
    EXPECT_EQ(perObjectFinalizeCalls, 1);
    EXPECT_TRUE(testbindings::events.empty());
}

TEST_F(ClassTest, MethodOnAnObjectWithoutNativePointerReportsInvalidNativeObject) {
    se::Value out;
    ASSERT_TRUE(run("var s = new Sprite(1, 2); s", &out));
    // Read before the pointer is cleared, because afterwards the script object no longer leads to
    // the sprite.
    auto* sprite = static_cast<Sprite*>(out.toObject()->getPrivateData());
    out.toObject()->clearPrivateData();
    out.toObject()->decRef();  // the reference the mapping owned
    const std::string printed = stderrOf("s.area()");
    EXPECT_THAT(printed, HasSubstr("jsb: ERROR: File "));
    EXPECT_THAT(printed, HasSubstr("Function: js_test_Sprite_area\njs_test_Sprite_area : Invalid Native Object"));
    EXPECT_THAT(printed, HasSubstr("[ERROR] Failed to invoke js_test_Sprite_area, location: "));
    // The finalizer can no longer reach the sprite once its pointer is cleared, so the test
    // deletes it itself.
    delete sprite;
}

TEST_F(ClassTest, MethodOnAForeignReceiverFindsNoNativeObject) {
    run("var s = new Sprite(2, 2); s.area();");
    // None of these receivers has a native pointer of its own. Object.create(s) is the subtle one:
    // it inherits from a bound sprite, but the lookup must not follow the prototype chain to it.
    for (const char* receiver : {"{}", "Sprite.prototype", "[]", "function () {}", "Object.create(s)"}) {
        const std::string printed = stderrOf(std::string("Sprite.prototype.area.call(") + receiver + ")");
        EXPECT_THAT(printed, HasSubstr("js_test_Sprite_area : Invalid Native Object")) << receiver;
        // Puts a good call between the foreign ones, so that a native pointer remembered from the
        // last valid receiver would show up in the next round.
        run("s.area()");
    }
    // The real sprite still works after a collection: 2 * 2 = 4.
    EXPECT_EQ(number("forceGC(); s.area()"), 4.0);
}

TEST_F(ClassTest, SetterConversionFailureNamesTheNewValue) {
    run("var s = new Sprite(1, 2);");
    const std::string printed = stderrOf("s.width = 'wide';");
    EXPECT_THAT(printed, HasSubstr("js_test_Sprite_set_width : Error processing new value"));
    // The failed conversion must leave the native width at the 1 it was constructed with.
    EXPECT_EQ(number("s.width"), 1.0);
}

TEST_F(ClassTest, WrongArgumentCountIsReportedAndNothingIsBound) {
    const std::string printed = stderrOf("var bad = new Sprite(1);");
    EXPECT_THAT(printed, HasSubstr("): wrong number of arguments: 1, was expecting 2\n"));
    EXPECT_THAT(printed, HasSubstr("[ERROR] Failed to invoke js_test_Sprite_constructor"));
    // The constructor failed before a native object was bound, so the map stays empty.
    EXPECT_EQ(se::NativePtrToSeObjectMap::size(), 0u);
}

TEST_F(ClassTest, ArgumentCountRangeIsNamedAsText) {
    const std::string printed = stderrOf("joinAtLeastTwo(1)");
    EXPECT_THAT(printed, HasSubstr("): wrong number of arguments: 1, was expecting >=2\n"));
    EXPECT_THAT(printed, HasSubstr("[ERROR] Failed to invoke js_test_joinAtLeastTwo, location: "));
    // With enough arguments the function returns their count, here 3.
    EXPECT_EQ(number("joinAtLeastTwo(1, 2, 3)"), 3.0);
}

TEST_F(ClassTest, ConstructorCalledWithoutNewBindsNothing) {
    const std::string printed = stderrOf("Sprite(1, 2);");
    EXPECT_THAT(printed, HasSubstr("[ERROR] Failed to invoke js_test_Sprite_constructor"));
    EXPECT_EQ(Sprite::alive, 0);
    // Without new, a plain call of this kind has the global object as its receiver, so a
    // constructor that went ahead would have bound a sprite to it.
    EXPECT_EQ(global()->getPrivateData(), nullptr);
}

TEST_F(ClassTest, GetterStateSharesTheEmptyArgumentArray) {
    se::Value out;
    ASSERT_TRUE(run("argsOfGetterAreShared", &out));
    EXPECT_TRUE(out.toBoolean());
}

TEST_F(ClassTest, ParentPrototypeGivesInstanceofAndInheritedMembers) {
    // The third argument is the parent's prototype, which makes instances of the new class inherit
    // from Node. The finalizer is defined before install().
    nodeChildClass = se::Class::create("NodeChild", global(), testbindings::nodeClass->getProto(),
                                       _SE(js_test_NodeChild_constructor));
    nodeChildClass->defineFinalizeFunction(_SE(js_test_Node_finalize_forChild));
    ASSERT_TRUE(nodeChildClass->install());
    se::Value out;
    // The tag accessor is defined for Node and not here, so reading back 3 shows that inheritance
    // works in both directions, set and get.
    ASSERT_TRUE(run("var c = new NodeChild(); c.tag = 3; (c instanceof Node) + ',' + c.tag", &out));
    EXPECT_EQ(out.toString(), "true,3");
}

TEST_F(ClassTest, RegistryFallsBackToTheStaticTypeAndKeepsTheFirstClass) {
    // NodeChild has no registration at this point, so the lookup by dynamic type finds nothing and
    // the static type Node decides.
    NodeChild child;
    Node* asBase = &child;
    EXPECT_EQ(se::scriptClassForNative(asBase), testbindings::nodeClass);
    // Registered under the sprite class, which does not fit the type but makes the answer differ
    // from the fallback. The registry is destroyed after cleanup, so later tests do not see this
    // entry.
    se::ClassRegistry::registerClass<NodeChild>(testbindings::spriteClass);
    EXPECT_EQ(se::scriptClassForNative(asBase), testbindings::spriteClass) << "the dynamic type wins";
    se::ClassRegistry::registerClass<NodeChild>(testbindings::nodeClass);
    EXPECT_EQ(se::scriptClassForNative(asBase), testbindings::spriteClass) << "the first registration stays";
}

TEST_F(ClassTest, ClassWithoutPrototypeObjectStillInstallsItsConstructor) {
    se::Class* bare = se::Class::create("Bare", global(), nullptr, nullptr);
    // Has to be set before install(), which is where the class is built.
    bare->setCreateProto(false);
    ASSERT_TRUE(bare->install());
    EXPECT_EQ(bare->getProto(), nullptr);
    se::Value out;
    ASSERT_TRUE(run("typeof Bare", &out));
    EXPECT_EQ(out.toString(), "function");
}

// Each case runs in a machine of its own, so that it is the first to touch the methods.
struct PrototypeMemberCase {
    // Shown when the case fails.
    const char* what;
    // The value of its last expression is the verdict and must be the boolean true.
    const char* script;
};

// Several of these scripts replace, delete or redefine Sprite.prototype.area, which would spoil
// the cases after them if they shared an engine.
const PrototypeMemberCase kPrototypeMemberCases[] = {
    {"the members enumerate accessors first, then the methods in their order",
     "Object.keys(Sprite.prototype).join() === 'width,area,sameThis'"},
    {"a method is one function however it is reached",
     "var p = Sprite.prototype; p.area === p.area && new Sprite(1, 1).area === p.area"},
    {"a method carries its name",
     "var f = Sprite.prototype.area; f.name === 'area' && f.length === 0 && "
     "String(f) === 'function area() { [native code] }'"},
    {"a method has a prototype of its own, as any function made from a template",
     "typeof Sprite.prototype.area.prototype === 'object'"},
    {"a method's descriptor is a writable, enumerable, configurable value",
     "var d = Object.getOwnPropertyDescriptor(Sprite.prototype, 'area'); "
     "typeof d.value === 'function' && d.writable && d.enumerable && d.configurable && !('get' in d)"},
    {"an instance's own assignment shadows the method for that instance only",
     "var a = new Sprite(2, 3), b = new Sprite(2, 3); a.area = function () { return -1; }; "
     "a.area() === -1 && b.area() === 6 && a.hasOwnProperty('area') && !b.hasOwnProperty('area')"},
    {"an assignment to the prototype replaces the method for every instance",
     "Sprite.prototype.area = function () { return 'mine'; }; new Sprite(2, 3).area() === 'mine'"},
    {"a deleted method is gone", "delete Sprite.prototype.area && !('area' in new Sprite(1, 1))"},
    {"a redefined method holds what it was defined as",
     "Object.defineProperty(Sprite.prototype, 'area', {value: 7}); new Sprite(1, 1).area === 7"},
};

TEST_F(ClassTest, MethodsAreThePrototypesPlainFunctionProperties) {
    for (const PrototypeMemberCase& check : kPrototypeMemberCases) {
        // The fixture has already started an engine, so each round first ends the running one. The
        // engine of the last round is ended by TearDown.
        se::ScriptEngine::getInstance()->cleanup();
        startEngine();
        se::Value out;
        ASSERT_TRUE(run(check.script, &out)) << check.what;
        // Checks the type too, since toBoolean() alone could let a merely truthy result such as a
        // function pass.
        EXPECT_TRUE(out.isBoolean() && out.toBoolean()) << check.what;
    }
}

TEST_F(ClassTest, NativeRefFunctionsCallTheScriptsOwn) {
    se::Object* a = se::Object::createPlainObject();
    se::Object* b = se::Object::createPlainObject();
    // Without a global jsb object there is nothing to forward to, and the call says so by
    // returning false.
    EXPECT_FALSE(a->registerNativeRef(b)) << "no jsb object yet";
    run("var jsb = { pairs: 0, registerNativeRef(o, p) { jsb.pairs++; }, unregisterNativeRef(o, p) { jsb.pairs--; } };");
    EXPECT_TRUE(a->registerNativeRef(b));
    EXPECT_EQ(number("jsb.pairs"), 1.0);
    EXPECT_TRUE(a->unregisterNativeRef(b));
    EXPECT_EQ(number("jsb.pairs"), 0.0);
    a->decRef();
    b->decRef();
}

}  // namespace
