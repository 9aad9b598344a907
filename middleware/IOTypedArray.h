#pragma once

#include "middleware/IOBuffer.h"

namespace se {
class Object;
}

namespace kite {
namespace middleware {

// An IOBuffer whose bytes live in a script typed array, so script reads what native
// code wrote without a copy. The memory belongs to the script engine and is never freed
// here.
class IOTypedArray final : public IOBuffer {
public:
    IOTypedArray(int arrayType, size_t defaultSize, bool usePool = false);
    ~IOTypedArray() override;

    void resize(size_t newSize, bool needCopy) override;

    se::Object* getTypeArray() const { return _typeArray; }

private:
    se::Object* obtainArray(size_t size) const;
    void giveBack(se::Object* array, size_t size) const;
    void takeStorageOf(se::Object* array);

    int _arrayType;
    se::Object* _typeArray = nullptr;
    bool _usePool;
};

}  // namespace middleware
}  // namespace kite
