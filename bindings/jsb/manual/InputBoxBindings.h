#pragma once

namespace se {
class Object;
}

// Defines `showInputBox`, `hideInputBox` and `updateInputBoxRect` on the `jsb` object.
bool jsb_register_input_box_functions(se::Object* jsb);
