#pragma once

#include "foundation/Value.h"
#include "host/runtime/RuntimeObject.h"

namespace kite {
namespace host {

// The runtime's dictionary object (launch options and the like).
class DictionaryObject : public RuntimeObject {
public:
    explicit DictionaryObject(ValueMap entries = {}) : RuntimeObject("NSDictionary"), _entries(std::move(entries)) {}

    bool isDictionary() const override { return true; }
    const ValueMap& getEntries() const { return _entries; }

private:
    ValueMap _entries;
};

}  // namespace host
}  // namespace kite
