#pragma once

#include "bindings/core/WrapperSite.h"

namespace kite {
namespace bindings {

// What each wrapper of a table is told as, for readers of the tables (the messages' names
// and locations without a failure to make them).
using WrapperVisitor = void (*)(const WrapperSite& site, void* context);
using TableLister = void (*)(WrapperVisitor visit, void* context);

// Keeps a registered table's lister, once however often the table is registered.
void rememberTable(TableLister lister);

// Every wrapper of every table registered in this process, tables in their first
// registration order, rows in table order.
void forEachRegisteredWrapper(WrapperVisitor visit, void* context);

}  // namespace bindings
}  // namespace kite
