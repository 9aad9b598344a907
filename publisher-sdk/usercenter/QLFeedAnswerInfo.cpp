/*
 * Describes the answer's fields in a property table, through which the base model can fill them by
 * name, and supplies the empty object of the same type.
 */
#include "publisher-sdk/usercenter/QLFeedAnswerInfo.h"

#include "publisher-sdk/usercenter/QLFeedProperties.h"

namespace kite {
namespace sdk {

namespace {
host::PropertyTable makeTable() {
    using Properties = QLFeedProperties<QLFeedAnswerInfo>;
    host::PropertyTable table("QLFeedAnswerInfo");
    Properties::addWhole(table, "feedId", &QLFeedAnswerInfo::feedId);
    Properties::addText(table, "content", &QLFeedAnswerInfo::content);
    Properties::addText(table, "created_at", &QLFeedAnswerInfo::created_at);
    Properties::addFloat(table, "cellHeight", &QLFeedAnswerInfo::cellHeight);
    // The server's key differs from the member's name, so without this mapping feedId would not be
    // filled from "id".
    table.map("feedId", "id");
    return table;
}
}  // namespace

const host::PropertyTable& QLFeedAnswerInfo::getPropertyTable() const {
    // Built on the first call and then shared by all instances.
    static const host::PropertyTable table = makeTable();
    return table;
}

std::unique_ptr<QLDataModel> QLFeedAnswerInfo::makeEmpty() const {
    return std::unique_ptr<QLDataModel>(new QLFeedAnswerInfo());
}

}  // namespace sdk
}  // namespace kite
