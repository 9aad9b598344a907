/*
 * Builds the nodes, passes and effects that renderer tests draw with, and counts matching log
 * lines. A caller that needs one of the made objects for longer than the pool does has to retain
 * it.
 */
#include "RendererTestSupport.h"

#include "foundation/RefVector.h"
#include "renderer/core/Effect.h"
#include "renderer/core/Pass.h"
#include "renderer/core/Technique.h"

#include <sstream>

namespace kite {
namespace renderer {
namespace test {

// Elements 12 to 14 are the translation. The matrix is reset first, so a rotation given earlier
// through setWorld is lost.
void FakeNode::setPosition(const Vec3& position) {
    _world.setIdentity();
    _world.m[12] = position.x;
    _world.m[13] = position.y;
    _world.m[14] = position.z;
}

FakeNode* makeNode(const Vec3& position) {
    auto* node = new FakeNode(position);
    node->autorelease();
    return node;
}

Pass* makePass(const std::string& program, const std::string& stage) {
    auto* pass = new Pass(program, nullptr);
    pass->setStage(stage);
    pass->autorelease();
    return pass;
}

Effect* makeEffect(const std::vector<Pass*>& passes) {
    Vector<Pass> list;
    for (Pass* pass : passes) list.pushBack(pass);
    auto* technique = new Technique("test", list);
    Vector<Technique> techniques;
    techniques.pushBack(technique);
    // The list holds its own reference, so the one from new is given back here.
    technique->release();
    auto* effect = new Effect();
    effect->init(techniques);
    effect->autorelease();
    return effect;
}

Technique::Parameter colorParameter(const std::string& name, float r, float g, float b, float a) {
    const float rgba[4] = {r, g, b, a};
    // The count is 1 because it counts FLOAT4 values, not floats.
    return Technique::Parameter(name, Technique::Parameter::Type::FLOAT4, rgba, 1);
}

size_t countLines(const std::string& log, const std::string& text) {
    std::istringstream lines(log);
    size_t count = 0;
    // A line that contains the text twice still counts once.
    for (std::string line; std::getline(lines, line);) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

}  // namespace test
}  // namespace renderer
}  // namespace kite
