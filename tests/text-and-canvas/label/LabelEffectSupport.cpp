/*
 * Builds by hand the small effect that label tests draw with, and reads values back out of the
 * copies a label makes of it. The effect is assembled from the inside out, pass, then technique,
 * then effect, because each level is handed the finished one below it.
 */
#include "LabelEffectSupport.h"

#include "renderer/core/Effect.h"
#include "renderer/core/Pass.h"
#include "renderer/core/Technique.h"
#include "renderer/core/TechniqueParameter.h"

namespace kite {
namespace test {

using Parameter = renderer::Technique::Parameter;

renderer::EffectVariant* makeLabelEffect(const std::string& program, const std::string& stage) {
    renderer::Pass::Properties properties;
    const Parameter texture("texture", Parameter::Type::TEXTURE_2D);
    const Parameter outlineColor("outlineColor", Parameter::Type::COLOR4);
    const Parameter outlineSize("outlineSize", Parameter::Type::FLOAT);
    for (const Parameter* p : {&texture, &outlineColor, &outlineSize}) properties.emplace(p->getHashName(), *p);
    auto* pass = new renderer::Pass(program, properties, ValueMap());
    pass->setStage(stage);
    Vector<renderer::Pass> passes;
    passes.pushBack(pass);
    // The vector holds its own reference, so dropping the creation reference leaves it as the
    // owner. The technique and the effect below are handed over in the same way.
    pass->release();
    auto* technique = new renderer::Technique("label", passes);
    Vector<renderer::Technique> techniques;
    techniques.pushBack(technique);
    technique->release();
    auto* effect = new renderer::Effect();
    effect->init(techniques);
    auto* variant = new renderer::EffectVariant(effect);
    effect->release();
    variant->autorelease();
    return variant;
}

renderer::Texture2D* textureOf(renderer::EffectBase* effect) {
    // A null effect or an absent property gives null, which lets a test assert on the result
    // before reading through it.
    const Parameter* texture = effect != nullptr ? effect->getProperty("texture") : nullptr;
    return texture != nullptr ? texture->getTexture() : nullptr;
}

const float* floatsOf(renderer::EffectBase* effect, const std::string& name) {
    const Parameter* parameter = effect != nullptr ? effect->getProperty(name) : nullptr;
    return parameter != nullptr ? static_cast<const float*>(parameter->getValue()) : nullptr;
}

}  // namespace test
}  // namespace kite
