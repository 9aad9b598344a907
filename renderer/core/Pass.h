#pragma once

#include "foundation/Ref.h"
#include "foundation/RefVector.h"
#include "foundation/Value.h"
#include "renderer/core/ProgramLib.h"
#include "renderer/core/Technique.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace kite {
namespace renderer {

class Texture2D;

// One draw with one shader program: program name, defines, properties, 27 render-state
// words and a stage name. Whatever a pass does not set itself it takes from its parent,
// the parent's parent and so on, and finally from the default table.
class Pass final : public Ref {
public:
    enum StateWord : int {
        CULL_MODE = 0,
        BLEND,
        BLEND_EQ,
        BLEND_SRC,
        BLEND_DST,
        BLEND_ALPHA_EQ,
        BLEND_SRC_ALPHA,
        BLEND_DST_ALPHA,
        BLEND_COLOR,
        DEPTH_TEST,
        DEPTH_WRITE,
        DEPTH_FUNC,
        STENCIL_TEST,
        STENCIL_FUNC_FRONT,
        STENCIL_REF_FRONT,
        STENCIL_MASK_FRONT,
        STENCIL_FAIL_OP_FRONT,
        STENCIL_ZFAIL_OP_FRONT,
        STENCIL_ZPASS_OP_FRONT,
        STENCIL_WRITE_MASK_FRONT,
        STENCIL_FUNC_BACK,
        STENCIL_REF_BACK,
        STENCIL_MASK_BACK,
        STENCIL_FAIL_OP_BACK,
        STENCIL_ZFAIL_OP_BACK,
        STENCIL_ZPASS_OP_BACK,
        STENCIL_WRITE_MASK_BACK,
        STATE_WORD_COUNT
    };

    using Properties = std::unordered_map<uint64_t, Technique::Parameter>;
    using Defines = ProgramLib::DefineMap;

    // The value a word resolves to when no pass of the chain sets it.
    static int32_t getDefaultState(int index);

    // The parent is retained: a pass inherits from it for as long as the pass lives.
    Pass(const std::string& programName, Pass* parent);
    Pass(const std::string& programName, const Properties& properties, const ValueMap& defines);
    // Empty, no parent: the target of copy.
    Pass();
    ~Pass() override;

    const std::string& getProgramName() const { return _programName; }
    uint64_t getHashName() const { return _programNameHash; }
    Pass* getParent() const { return _parent; }

    void setCullMode(int32_t mode);
    void setBlend(bool enabled, int32_t eq, int32_t src, int32_t dst, int32_t eqAlpha, int32_t srcAlpha,
                  int32_t dstAlpha, uint32_t color);
    void setDepth(bool test, bool write, int32_t func);
    // Both turn the stencil test on.
    void setStencilFront(int32_t func, int32_t ref, int32_t mask, int32_t failOp, int32_t zFailOp, int32_t zPassOp,
                         int32_t writeMask);
    void setStencilBack(int32_t func, int32_t ref, int32_t mask, int32_t failOp, int32_t zFailOp, int32_t zPassOp,
                        int32_t writeMask);
    // 0 off, 1 on, 2 the default; any value, all bits set included, counts as set here.
    void setStencilTest(int32_t value);
    // Sets one word on this pass (script descriptions carry the words one by one).
    void setState(int index, int32_t value);
    // The word as this pass sees it: its own when set, else inherited, else the default.
    int32_t getState(int index) const;
    bool isStateSet(int index) const;

    // The first non-empty stage along the chain.
    const std::string& getStage() const;
    void setStage(const std::string& stage) { _stage = stage; }

    // Own, else inherited; null when no pass of the chain has it.
    const Technique::Parameter* getProperty(const std::string& name) const;
    const Technique::Parameter* getProperty(uint64_t nameHash) const;
    void setProperty(const std::string& name, const Technique::Parameter& parameter);
    // Only for a property the pass or an ancestor has; keeps the alpha-atlas define of
    // the property up to date.
    void setProperty(const std::string& name, Texture2D* texture);
    const Properties& getProperties() const { return _properties; }

    const Value* getDefine(const std::string& name) const;
    void define(const std::string& name, const Value& value);
    const Defines& getDefines() const { return _defines; }
    uint64_t getDefinesHash() const { return _definesHash; }
    // Root pass first: mixes every pass's defines hash into hash and lists its defines.
    void collectDefines(uint64_t& hash, ProgramLib::DefineMaps& list) const;

    void copy(const Pass& other);
    // Appends a new copy of every source pass (parent links included) to into.
    static void appendCopies(const Vector<Pass>& sources, Vector<Pass>& into);

private:
    void setParent(Pass* parent);
    void setWord(int index, int32_t value);
    bool definesAnywhere(const std::string& name) const;
    void updateDefinesHash();

    std::string _programName;
    uint64_t _programNameHash = 0;
    Pass* _parent = nullptr;
    Properties _properties;
    Defines _defines;
    uint64_t _definesHash = 0;
    std::array<int32_t, STATE_WORD_COUNT> _states{};
    // Bit i: word i is set on this pass. A separate mask, because every 32-bit value,
    // opaque white's all-bits-set blend colour among them, is a value a pass may set.
    uint32_t _statesSet = 0;
    std::string _stage;
};

}  // namespace renderer
}  // namespace kite
