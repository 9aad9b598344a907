#pragma once

#include "foundation/Ref.h"
#include "foundation/RefVector.h"
#include "foundation/Value.h"
#include "renderer/core/Technique.h"

#include <cstdint>
#include <string>

namespace kite {
namespace renderer {

class Pass;
class Texture2D;

// What every material offers: per-pass operations on one pass (0..count - 1) or, with
// passIdx -1, on all of them in list order. A rejected index writes the operation's
// message and changes nothing; getters then answer null.
class EffectBase : public Ref {
public:
    ~EffectBase() override;

    virtual Vector<Pass>& getPasses() = 0;
    virtual const Vector<Pass>& getPasses() const = 0;

    // The first pass with an answer gives it (own or inherited value).
    const Value* getDefine(const std::string& name, int passIdx = -1) const;
    void define(const std::string& name, const Value& value, int passIdx = -1);
    const Technique::Parameter* getProperty(const std::string& name, int passIdx = -1) const;
    void setProperty(const std::string& name, const Technique::Parameter& value, int passIdx = -1);
    void setProperty(const std::string& name, Texture2D* texture, int passIdx = -1);
    void setCullMode(int32_t mode, int passIdx = -1);
    void setBlend(bool enabled, int32_t eq, int32_t src, int32_t dst, int32_t eqAlpha, int32_t srcAlpha,
                  int32_t dstAlpha, uint32_t color, int passIdx = -1);
    void setStencilTest(int32_t value, int passIdx = -1);
    // The same values on both faces; turns the stencil test on.
    void setStencil(int32_t func, int32_t ref, int32_t mask, int32_t failOp, int32_t zFailOp, int32_t zPassOp,
                    int32_t writeMask, int passIdx = -1);
    void setDepth(bool test, bool write, int32_t func, int passIdx = -1);

    bool isDirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }

protected:
    EffectBase() = default;

private:
    // Applies operation to the chosen passes; false (after the message of the operation
    // at messageLine) for an index outside the list.
    template <typename Operation>
    bool forPasses(int passIdx, int messageLine, const char* operationName, Operation operation);
    template <typename Lookup>
    auto findInPasses(int passIdx, int messageLine, const char* operationName, Lookup lookup) const
        -> decltype(lookup(static_cast<const Pass*>(nullptr)));

    bool _dirty = true;
};

}  // namespace renderer
}  // namespace kite
