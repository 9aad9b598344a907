#include "TestBindings.h"

#include "scripting/jswrapper/SeApi.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = "tests/TestBindings.cpp";

namespace testbindings {

int Sprite::alive = 0;
int Node::alive = 0;
se::Class* spriteClass = nullptr;
se::Class* nodeClass = nullptr;
std::vector<std::string> events;

namespace {

bool js_test_Sprite_finalize(se::State& s) {
    events.push_back(se::ScriptEngine::getInstance()->isGarbageCollecting() ? "Sprite finalize" : "Sprite finalize outside GC");
    return se::releaseFinalizedNative<Sprite>(s);
}
SE_BIND_FINALIZE_FUNC(js_test_Sprite_finalize)

bool js_test_Sprite_constructor(se::State& s) {
    const se::ValueArray& args = s.args();
    if (args.size() != 2) {
        SE_REPORT_WRONG_ARGC(args.size(), 2);
        return false;
    }
    se::adoptConstructedNative(s, new Sprite(args[0].toNumber(), args[1].toNumber()));
    return true;
}
SE_BIND_CTOR(js_test_Sprite_constructor, spriteClass, js_test_Sprite_finalize)

bool js_test_Sprite_area(se::State& s) {
    auto* sprite = static_cast<Sprite*>(s.nativeThisObject());
    SE_PRECONDITION2(sprite, false, "js_test_Sprite_area : Invalid Native Object");
    s.rval().setNumber(sprite->width * sprite->height);
    return true;
}
SE_BIND_FUNC(js_test_Sprite_area)

bool js_test_Sprite_get_width(se::State& s) {
    auto* sprite = static_cast<Sprite*>(s.nativeThisObject());
    SE_PRECONDITION2(sprite, false, "js_test_Sprite_get_width : Invalid Native Object");
    s.rval().setNumber(sprite->width);
    return true;
}
SE_BIND_PROP_GET(js_test_Sprite_get_width)

bool js_test_Sprite_set_width(se::State& s) {
    auto* sprite = static_cast<Sprite*>(s.nativeThisObject());
    SE_PRECONDITION2(sprite, false, "js_test_Sprite_set_width : Invalid Native Object");
    SE_PRECONDITION2(s.args()[0].isNumber(), false, "js_test_Sprite_set_width : Error processing new value");
    sprite->width = s.args()[0].toNumber();
    return true;
}
SE_BIND_PROP_SET(js_test_Sprite_set_width)

bool js_test_Sprite_count(se::State& s) {
    s.rval().setInt32(Sprite::alive);
    return true;
}
SE_BIND_FUNC(js_test_Sprite_count)

// The script object of `this`, found from the native pointer: one per native object.
bool js_test_Sprite_sameThis(se::State& s) {
    se::Object* thisObject = s.thisObject();
    s.rval().setBoolean(thisObject != nullptr && !s.args().empty() && s.args()[0].toObject() == thisObject);
    return true;
}
SE_BIND_FUNC(js_test_Sprite_sameThis)

bool js_test_Node_finalize(se::State& s) {
    events.push_back("Node finalize");
    return se::releaseFinalizedNative<Node>(s);
}
SE_BIND_FINALIZE_FUNC(js_test_Node_finalize)

bool js_test_Node_constructor(se::State& s) {
    se::adoptConstructedNative(s, new Node());
    return true;
}
SE_BIND_CTOR(js_test_Node_constructor, nodeClass, js_test_Node_finalize)

bool js_test_Node_get_tag(se::State& s) {
    auto* node = static_cast<Node*>(s.nativeThisObject());
    SE_PRECONDITION2(node, false, "js_test_Node_get_tag : Invalid Native Object");
    s.rval().setInt32(node->tag);
    return true;
}
SE_BIND_PROP_GET(js_test_Node_get_tag)

bool js_test_Node_set_tag(se::State& s) {
    auto* node = static_cast<Node*>(s.nativeThisObject());
    SE_PRECONDITION2(node, false, "js_test_Node_set_tag : Invalid Native Object");
    node->tag = s.args()[0].toInt32();
    return true;
}
SE_BIND_PROP_SET(js_test_Node_set_tag)

}  // namespace

void registerTestClasses(se::Object* global) {
    se::Class* sprite = se::Class::create("Sprite", global, nullptr, _SE(js_test_Sprite_constructor));
    sprite->defineProperty("width", _SE(js_test_Sprite_get_width), _SE(js_test_Sprite_set_width));
    sprite->defineFunction("area", _SE(js_test_Sprite_area));
    sprite->defineFunction("sameThis", _SE(js_test_Sprite_sameThis));
    sprite->defineStaticFunction("count", _SE(js_test_Sprite_count));
    sprite->defineFinalizeFunction(_SE(js_test_Sprite_finalize));
    sprite->install();
    se::ClassRegistry::registerClass<Sprite>(sprite);
    spriteClass = sprite;

    se::Class* node = se::Class::create("Node", global, nullptr, _SE(js_test_Node_constructor));
    node->defineProperty("tag", _SE(js_test_Node_get_tag), _SE(js_test_Node_set_tag));
    node->defineFinalizeFunction(_SE(js_test_Node_finalize));
    node->install();
    se::ClassRegistry::registerClass<Node>(node);
    nodeClass = node;
}

}  // namespace testbindings
