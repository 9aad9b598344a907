/*
 * Collects table listers in one shared list and runs them in order for a visitor.
 */
#include "bindings/core/WrapperListing.h"

#include <algorithm>
#include <vector>

namespace kite {
namespace bindings {

namespace {

std::vector<TableLister>& rememberedTables() {
    // Made on the first call, so remembering a table does not depend on the order in which statics
    // are constructed.
    static std::vector<TableLister> tables;
    return tables;
}

}  // namespace

void rememberTable(TableLister lister) {
    std::vector<TableLister>& tables = rememberedTables();
    if (std::find(tables.begin(), tables.end(), lister) == tables.end()) tables.push_back(lister);
}

void forEachRegisteredWrapper(WrapperVisitor visit, void* context) {
    for (TableLister lister : rememberedTables()) lister(visit, context);
}

}  // namespace bindings
}  // namespace kite
