/*
 * Describes an order to the object mapper through one property table, and creates empty records of
 * the same type. Every property is a text, the amount and the state included: the list compares
 * the state with constants such as "1" and shows the amount as it came.
 */
#include "publisher-sdk/usercenter/QLOrderDetail.h"

#include "publisher-sdk/usercenter/QLFeedProperties.h"

namespace kite {
namespace sdk {

namespace {
host::PropertyTable makeTable() {
    using Properties = QLFeedProperties<QLOrderDetail>;
    host::PropertyTable table("QLOrderDetail");
    // The property names equal the keys, so no mapping follows.
    Properties::addText(table, "order_id", &QLOrderDetail::order_id);
    Properties::addText(table, "coupon_id", &QLOrderDetail::coupon_id);
    Properties::addText(table, "order_money", &QLOrderDetail::order_money);
    Properties::addText(table, "status", &QLOrderDetail::status);
    Properties::addText(table, "subject", &QLOrderDetail::subject);
    Properties::addText(table, "created_at", &QLOrderDetail::created_at);
    Properties::addText(table, "coupon_content", &QLOrderDetail::coupon_content);
    return table;
}
}  // namespace

const host::PropertyTable& QLOrderDetail::getPropertyTable() const {
    // Built once, on the first call; the returned reference stays valid for later callers.
    static const host::PropertyTable table = makeTable();
    return table;
}

std::unique_ptr<QLDataModel> QLOrderDetail::makeEmpty() const { return std::unique_ptr<QLDataModel>(new QLOrderDetail()); }

}  // namespace sdk
}  // namespace kite
