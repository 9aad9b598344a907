/*
 * Describes the members of a feedback question to the object mapper through one property table,
 * and creates empty records of the same type. The two layout heights are listed next to the
 * server's fields, so they can be read and set by name too.
 */
#include "publisher-sdk/usercenter/QLFeedQuestionInfo.h"

#include "publisher-sdk/usercenter/QLFeedProperties.h"

namespace kite {
namespace sdk {

namespace {
host::PropertyTable makeTable() {
    using Properties = QLFeedProperties<QLFeedQuestionInfo>;
    host::PropertyTable table("QLFeedQuestionInfo");
    Properties::addWhole(table, "feedId", &QLFeedQuestionInfo::feedId);
    Properties::addText(table, "content", &QLFeedQuestionInfo::content);
    Properties::addText(table, "created_at", &QLFeedQuestionInfo::created_at);
    Properties::addWhole(table, "has_unread", &QLFeedQuestionInfo::has_unread);
    Properties::addTexts(table, "images", &QLFeedQuestionInfo::images);
    Properties::addFloat(table, "contentHeight", &QLFeedQuestionInfo::contentHeight);
    Properties::addFloat(table, "cellHeight", &QLFeedQuestionInfo::cellHeight);
    // Ties the member name to the differing key of the answer; the other properties keep their own
    // names as keys.
    table.map("feedId", "id");
    return table;
}
}  // namespace

const host::PropertyTable& QLFeedQuestionInfo::getPropertyTable() const {
    // Built on the first call and shared by all questions afterwards.
    static const host::PropertyTable table = makeTable();
    return table;
}

std::unique_ptr<QLDataModel> QLFeedQuestionInfo::makeEmpty() const {
    return std::unique_ptr<QLDataModel>(new QLFeedQuestionInfo());
}

}  // namespace sdk
}  // namespace kite
