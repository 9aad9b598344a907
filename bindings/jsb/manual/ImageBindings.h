#pragma once

namespace se {
class Object;
}

// Defines `loadImage` and `saveImageData` on the `jsb` object.
bool jsb_register_image_functions(se::Object* jsb);
