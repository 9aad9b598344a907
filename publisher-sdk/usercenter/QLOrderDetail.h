#pragma once

#include <string>

#include "publisher-sdk/config/QLDataModel.h"

namespace kite {
namespace sdk {

// One order of the order centre's list, its members named as the server's keys.
class QLOrderDetail : public QLDataModel {
public:
    static constexpr const char* kUnpaid = "1";
    static constexpr const char* kPaid = "2";
    static constexpr const char* kCancelled = "8";

    const host::PropertyTable& getPropertyTable() const override;

    std::string order_id;
    std::string coupon_id;
    std::string order_money;
    std::string status;
    std::string subject;
    std::string created_at;
    std::string coupon_content;

protected:
    std::unique_ptr<QLDataModel> makeEmpty() const override;
};

}  // namespace sdk
}  // namespace kite
