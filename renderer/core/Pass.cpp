/*
 * Resolves render states, stage, properties and defines through a chain of passes: each lookup
 * starts at the pass itself and climbs the parent links until one holds the item. Writes go to the
 * pass they are called on and never change an ancestor, so a child overrides without affecting its
 * siblings. State words carry a bit mask that tells set from unset, while the defines carry a hash
 * that must be recomputed whenever they change. That hash and the define maps, gathered from the
 * root down, are what select a program variant.
 */
#include "renderer/core/Pass.h"

#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/Texture2D.h"

namespace kite {
namespace renderer {

namespace {

// Indexed by StateWord, so the order here must follow the enum exactly: entry 8 is the blend
// colour, 12 the stencil test, 13 to 19 the front face and 20 to 26 the back face.
constexpr std::array<int32_t, Pass::STATE_WORD_COUNT> kDefaultStates = {
    1029,                                      // cull mode: GL_BACK
    0,     32774, 770, 771, 32774, 770, 771,   // blending off, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
    -1,                                        // blend colour: opaque white
    0,     0,     513,                         // depth test and write off, GL_LESS
    2,                                         // stencil test: the default
    519,   0,     255, 7680, 7680, 7680, 255,  // front: GL_ALWAYS, ref 0, masks 255, GL_KEEP
    519,   0,     255, 7680, 7680, 7680, 255,  // back
};

}  // namespace

int32_t Pass::getDefaultState(int index) {
    if (index < 0 || index >= STATE_WORD_COUNT) return 0;
    return kDefaultStates[static_cast<size_t>(index)];
}

Pass::Pass(const std::string& programName, Pass* parent)
    : _programName(programName), _programNameHash(hashName(programName)) {
    _properties.max_load_factor(1.0f);
    setParent(parent);
}

Pass::Pass(const std::string& programName, const Properties& properties, const ValueMap& defines)
    : _programName(programName), _programNameHash(hashName(programName)), _properties(properties) {
    _properties.max_load_factor(1.0f);
    // Filling the map directly and hashing once at the end avoids rebuilding the hash for each
    // entry, as define would.
    for (const auto& entry : defines) _defines.emplace(entry.first, entry.second);
    updateDefinesHash();
}

Pass::Pass() { _properties.max_load_factor(1.0f); }

Pass::~Pass() { setParent(nullptr); }

void Pass::setParent(Pass* parent) {
    if (parent == _parent) return;
    // Retain comes before release because the old parent may hold the last reference to the new
    // one, as when a pass is moved up to its grandparent.
    if (parent != nullptr) parent->retain();
    if (_parent != nullptr) _parent->release();
    _parent = parent;
}

// Does no range check: callers pass enum constants or, like setState, test the index first. The 27
// words fit the 32-bit mask; more than 32 would need a wider one.
void Pass::setWord(int index, int32_t value) {
    _states[static_cast<size_t>(index)] = value;
    _statesSet |= 1u << index;
}

void Pass::setState(int index, int32_t value) {
    if (index >= 0 && index < STATE_WORD_COUNT) setWord(index, value);
}

void Pass::setCullMode(int32_t mode) { setWord(CULL_MODE, mode); }

void Pass::setBlend(bool enabled, int32_t eq, int32_t src, int32_t dst, int32_t eqAlpha, int32_t srcAlpha,
                    int32_t dstAlpha, uint32_t color) {
    // The words follow the enum order from BLEND to BLEND_COLOR, because the loop stores them by
    // offset. The colour keeps its bit pattern, so 0xFFFFFFFF is stored as -1.
    const int32_t words[] = {enabled ? 1 : 0, eq, src, dst, eqAlpha, srcAlpha, dstAlpha, static_cast<int32_t>(color)};
    for (int i = 0; i < 8; ++i) setWord(BLEND + i, words[i]);
}

void Pass::setDepth(bool test, bool write, int32_t func) {
    setWord(DEPTH_TEST, test ? 1 : 0);
    setWord(DEPTH_WRITE, write ? 1 : 0);
    setWord(DEPTH_FUNC, func);
}

void Pass::setStencilFront(int32_t func, int32_t ref, int32_t mask, int32_t failOp, int32_t zFailOp,
                           int32_t zPassOp, int32_t writeMask) {
    const int32_t words[] = {func, ref, mask, failOp, zFailOp, zPassOp, writeMask};
    setWord(STENCIL_TEST, 1);
    for (int i = 0; i < 7; ++i) setWord(STENCIL_FUNC_FRONT + i, words[i]);
}

void Pass::setStencilBack(int32_t func, int32_t ref, int32_t mask, int32_t failOp, int32_t zFailOp, int32_t zPassOp,
                          int32_t writeMask) {
    const int32_t words[] = {func, ref, mask, failOp, zFailOp, zPassOp, writeMask};
    setWord(STENCIL_TEST, 1);
    for (int i = 0; i < 7; ++i) setWord(STENCIL_FUNC_BACK + i, words[i]);
}

void Pass::setStencilTest(int32_t value) { setWord(STENCIL_TEST, value); }

bool Pass::isStateSet(int index) const {
    return index >= 0 && index < STATE_WORD_COUNT && (_statesSet & (1u << index)) != 0;
}

// The nearest pass with the bit set wins, even if its value is 0. An index out of range is set on
// no pass, so it runs through the chain and comes back as 0 from getDefaultState.
int32_t Pass::getState(int index) const {
    for (const Pass* pass = this; pass != nullptr; pass = pass->_parent) {
        if (pass->isStateSet(index)) return pass->_states[static_cast<size_t>(index)];
    }
    return getDefaultState(index);
}

const std::string& Pass::getStage() const {
    for (const Pass* pass = this; pass != nullptr; pass = pass->_parent) {
        if (!pass->_stage.empty()) return pass->_stage;
    }
    // Every stage in the chain is empty here, this one included, so the member serves as an empty
    // string that is still valid to return by reference.
    return _stage;
}

const Technique::Parameter* Pass::getProperty(const std::string& name) const { return getProperty(hashName(name)); }

const Technique::Parameter* Pass::getProperty(uint64_t nameHash) const {
    for (const Pass* pass = this; pass != nullptr; pass = pass->_parent) {
        auto found = pass->_properties.find(nameHash);
        if (found != pass->_properties.end()) return &found->second;
    }
    return nullptr;
}

void Pass::setProperty(const std::string& name, const Technique::Parameter& parameter) {
    _properties[hashName(name)] = parameter;
}

void Pass::setProperty(const std::string& name, Texture2D* texture) {
    const uint64_t nameHash = hashName(name);
    auto own = _properties.find(nameHash);
    if (own == _properties.end()) {
        // The parameter is copied down from the ancestor before it is changed, so the new texture
        // shows on this pass and its children but not on the ancestor's other children.
        const Technique::Parameter* inherited = _parent != nullptr ? _parent->getProperty(nameHash) : nullptr;
        if (inherited == nullptr) return;
        own = _properties.emplace(nameHash, *inherited).first;
    }
    Technique::Parameter& parameter = own->second;
    parameter.setTexture(texture);
    // Without a 2D texture to inspect there is nothing to derive the macro from, so the define
    // keeps its earlier value.
    if (parameter.getType() != Technique::Parameter::Type::TEXTURE_2D || parameter.getTexture() == nullptr) return;
    const bool alphaAtlas = parameter.getTexture()->isAlphaAtlas();
    const std::string macro = "KT_USE_ALPHA_ATLAS_" + (parameter.getName().empty() ? name : parameter.getName());
    // False is written only where the chain already has the macro, so that it overrides an earlier
    // or inherited true. A plain texture on a chain without it adds no define and so asks for no
    // extra program variant.
    if (alphaAtlas || definesAnywhere(macro)) define(macro, Value(alphaAtlas));
}

const Value* Pass::getDefine(const std::string& name) const {
    for (const Pass* pass = this; pass != nullptr; pass = pass->_parent) {
        auto found = pass->_defines.find(name);
        if (found != pass->_defines.end()) return &found->second;
    }
    return nullptr;
}

bool Pass::definesAnywhere(const std::string& name) const { return getDefine(name) != nullptr; }

void Pass::define(const std::string& name, const Value& value) {
    auto inserted = _defines.emplace(name, Value());
    // A new name changes the generated source ("#define NAME 0") even when its value is
    // empty, so it changes the hash too.
    if (!inserted.second && inserted.first->second == value) return;
    inserted.first->second = value;
    updateDefinesHash();
}

// Must run after every change to _defines, since program lookup sees the hash and not the values.
// Unsigned values A 3 and B 1 give the key "A=3;B=1;", whichever was added first.
void Pass::updateDefinesHash() {
    // Separators keep {A: 12} and {A1: 2} apart; names are GLSL identifiers, which hold
    // neither '=' nor ';'.
    std::string key;
    for (const auto& entry : _defines) {
        key += entry.first;
        key += '=';
        key += std::to_string(entry.second.toUnsigned());
        key += ';';
    }
    _definesHash = combineHash(0, hashName(key));
}

// The recursion runs before this pass adds its own part, so the list ends with the most derived
// pass, whose values win in ProgramLib. The hash is mixed in the same order, and the caller
// supplies its starting value.
void Pass::collectDefines(uint64_t& hash, ProgramLib::DefineMaps& list) const {
    if (_parent != nullptr) _parent->collectDefines(hash, list);
    hash = combineHash(hash, _definesHash);
    list.push_back(&_defines);
}

// The parent is shared with the source, not duplicated, so later changes to that parent reach both
// passes. The pass's own defines, properties and states become independent.
void Pass::copy(const Pass& other) {
    _programName = other._programName;
    _programNameHash = other._programNameHash;
    setParent(other._parent);
    _stage = other._stage;
    if (this != &other) {
        _defines = other._defines;
        _properties = other._properties;
        _properties.max_load_factor(other._properties.max_load_factor());
    }
    _definesHash = other._definesHash;
    _states = other._states;
    _statesSet = other._statesSet;
}

void Pass::appendCopies(const Vector<Pass>& sources, Vector<Pass>& into) {
    for (Pass* source : sources) {
        auto* pass = new Pass();
        // Gives up the creation reference to the autorelease pool, which leaves the list's
        // reference to keep the copy alive.
        pass->autorelease();
        pass->copy(*source);
        into.pushBack(pass);
    }
}

}  // namespace renderer
}  // namespace kite
