#pragma once

#include <memory>

#include "host/ui/Label.h"
#include "host/ui/TableViewCell.h"

namespace kite {
namespace sdk {

// What the feedback pages' rows share: black labels in the system font and the grey
// rounded box their texts sit in.
class QLFeedCellStyle {
public:
    static std::shared_ptr<host::Label> label(double size);
    static std::shared_ptr<host::View> greyBox();
    // The plain cell's own labels stay unused by these rows.
    static void hidePlainLabels(host::TableViewCell& cell);
};

}  // namespace sdk
}  // namespace kite
