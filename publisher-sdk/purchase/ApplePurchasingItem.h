#pragma once

#include <string>

namespace kite {
namespace sdk {

// One row of the pending-purchase table: the order a store product is being bought for.
struct ApplePurchasingItem {
    std::string productId;
    // The order's price text as the game gave it.
    std::string money;
    // The SDK order id the server created.
    std::string orderId;
};

}  // namespace sdk
}  // namespace kite
