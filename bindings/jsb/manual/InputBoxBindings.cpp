/*
 * Lets script show, hide and move the native input box. To show it, the one options object is read
 * through a table of rows, each with a property name, an expected kind and a pointer into a
 * ShowInfo on the stack, and the box opens only once every row has passed. A wrong argument count
 * or a value of the wrong kind makes the call return false before the input box is touched.
 */
#include "bindings/jsb/manual/InputBoxBindings.h"

#include <cstdint>
#include <string>

#include "platform/input/InputBox.h"
#include "bindings/jsb/manual/EngineModule.h"
#include "scripting/jswrapper/SeApi.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kEngineManualSource.path;

namespace {

// One option of `showInputBox` and where it goes. An optional option that is absent (or
// undefined) keeps the default already in the ShowInfo.
struct BoxOption {
    enum class Kind { Text, Integer, Boolean };
    const char* name;
    Kind kind;
    bool required;
    const char* message;
    // Must point at a std::string for Text, an int32_t for Integer and a bool for Boolean: store
    // casts by kind alone, so a mismatch would compile and then overwrite memory.
    void* target;
};

bool hasKind(const se::Value& value, BoxOption::Kind kind) {
    switch (kind) {
        case BoxOption::Kind::Text: return value.isString();
        case BoxOption::Kind::Integer: return value.isNumber();
        case BoxOption::Kind::Boolean: return value.isBoolean();
    }
    return false;
}

void store(const se::Value& value, const BoxOption& option) {
    switch (option.kind) {
        case BoxOption::Kind::Text: *static_cast<std::string*>(option.target) = value.toString(); break;
        case BoxOption::Kind::Integer: *static_cast<int32_t*>(option.target) = value.toInt32(); break;
        case BoxOption::Kind::Boolean: *static_cast<bool*>(option.target) = value.toBoolean(); break;
    }
}

bool readOption(se::Object* options, const BoxOption& option) {
    se::Value value;
    // Undefined counts as absent but null does not. With width left out or undefined the default
    // stays; with width null the option is present, fails the number check below and the whole
    // call is refused.
    const bool present = options->getProperty(option.name, &value) && !value.isUndefined();
    if (!present && !option.required) return true;
    SE_PRECONDITION2(present && hasKind(value, option.kind), false, "%s", option.message);
    store(value, option);
    return true;
}

bool readShowInfo(se::Object* options, kite::InputBox::ShowInfo* info) {
    using Kind = BoxOption::Kind;
    // Rows are checked from top to bottom, so when several options are wrong only the first is
    // reported. The targets point into the caller's ShowInfo and are used only during this call.
    const BoxOption table[] = {
        {"defaultValue", Kind::Text, true, "defaultValue is invalid!", &info->defaultValue},
        {"maxLength", Kind::Integer, true, "maxLength is invalid!", &info->maxLength},
        {"multiple", Kind::Boolean, true, "multiple is invalid!", &info->isMultiline},
        {"confirmHold", Kind::Boolean, false, "confirmHold is invalid!", &info->confirmHold},
        {"confirmType", Kind::Text, false, "confirmType is invalid!", &info->confirmType},
        {"inputType", Kind::Text, false, "inputType is invalid!", &info->inputType},
        {"originX", Kind::Integer, false, "originX is invalid!", &info->x},
        {"originY", Kind::Integer, false, "originY is invalid!", &info->y},
        {"width", Kind::Integer, false, "width is invalid!", &info->width},
        {"height", Kind::Integer, false, "height is invalid!", &info->height},
    };
    for (const BoxOption& option : table) {
        // Earlier rows have already been written to info by now, so after false the caller must
        // discard it.
        if (!readOption(options, option)) return false;
    }
    return true;
}

bool JSB_showInputBox(se::State& s) {
    const auto& args = s.args();
    if (args.size() != 1) {
        SE_REPORT_WRONG_ARGC(args.size(), 1);
        return false;
    }
    // Anything but an object has no options to read.
    SE_PRECONDITION2(args[0].isObject(), false, "options is invalid!");
    kite::InputBox::ShowInfo info;
    if (!readShowInfo(args[0].toObject(), &info)) return false;
    kite::InputBox::show(info);
    return true;
}
SE_BIND_FUNC(JSB_showInputBox)

bool JSB_hideInputBox(se::State& s) {
    kite::InputBox::hide();
    return true;
}
SE_BIND_FUNC(JSB_hideInputBox)

bool JSB_updateInputBoxRect(se::State& s) {
    const auto& args = s.args();
    if (args.size() != 4) {
        SE_REPORT_WRONG_ARGC(args.size(), 4);
        return false;
    }
    static const char* const messages[] = {"x is invalid!", "y is invalid!", "width is invalid!", "height is invalid!"};
    int32_t rect[4] = {};
    // All four values are checked before the box moves, so a bad one leaves its rectangle alone:
    // (0, 0, "1", 50) stops at i = 2 with "width is invalid!".
    for (size_t i = 0; i < 4; ++i) {
        SE_PRECONDITION2(args[i].isNumber(), false, "%s", messages[i]);
        rect[i] = args[i].toInt32();
    }
    kite::InputBox::updateRect(rect[0], rect[1], rect[2], rect[3]);
    return true;
}
SE_BIND_FUNC(JSB_updateInputBoxRect)

}  // namespace

bool jsb_register_input_box_functions(se::Object* jsb) {
    // _SE names the wrapper that SE_BIND_FUNC generates, so each function needs its SE_BIND_FUNC
    // line above this point.
    jsb->defineFunction("showInputBox", _SE(JSB_showInputBox));
    jsb->defineFunction("hideInputBox", _SE(JSB_hideInputBox));
    jsb->defineFunction("updateInputBoxRect", _SE(JSB_updateInputBoxRect));
    return true;
}
