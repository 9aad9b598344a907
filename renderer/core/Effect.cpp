/*
 * Serves passes from whichever technique is current. That is a plain pointer to an entry of
 * _techniques, so the methods that replace or empty the list also reset the pointer.
 */
#include "renderer/core/Effect.h"

#include "renderer/core/Pass.h"
#include "renderer/core/Technique.h"

namespace kite {
namespace renderer {

Effect::Effect() = default;

Effect::~Effect() = default;

Vector<Pass>& Effect::getPasses() {
    // A list nobody fills: callers see no passes rather than a null technique.
    _noPasses.clear();
    return _currentTechnique != nullptr ? _currentTechnique->getPasses() : _noPasses;
}

const Vector<Pass>& Effect::getPasses() const {
    return _currentTechnique != nullptr ? _currentTechnique->getPasses() : _noPasses;
}

void Effect::init(const Vector<Technique>& techniques) {
    _techniques = techniques;
    _currentTechnique = _techniques.empty() ? nullptr : _techniques.front();
}

void Effect::switchTechnique(int index) {
    if (index < 0 || static_cast<size_t>(index) >= _techniques.size()) return;
    _currentTechnique = _techniques.at(static_cast<size_t>(index));
}

void Effect::clear() {
    _techniques.clear();
    _currentTechnique = nullptr;
}

void Effect::copy(const Effect& other) {
    // Copying onto itself would append to the very list the loop is walking.
    if (this == &other) return;
    for (Technique* source : other._techniques) {
        auto* technique = new Technique();
        technique->autorelease();
        technique->copy(*source);
        _techniques.pushBack(technique);
    }
    // With two techniques here and three in other, the list ends up with five and the current one
    // returns to index 0, whatever switchTechnique had chosen.
    if (!_techniques.empty()) _currentTechnique = _techniques.front();
}

}  // namespace renderer
}  // namespace kite
