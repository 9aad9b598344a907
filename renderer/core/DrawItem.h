#pragma once

namespace kite {
namespace renderer {

class EffectBase;
class InputAssembler;
class Model;

// One model as one view draws it; nothing is retained, an item lives for one view.
struct DrawItem {
    Model* model = nullptr;
    InputAssembler* ia = nullptr;
    EffectBase* effect = nullptr;
};

}  // namespace renderer
}  // namespace kite
