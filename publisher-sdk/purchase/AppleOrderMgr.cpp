#include "publisher-sdk/purchase/AppleOrderMgr.h"

#include "host/app/SystemLog.h"
#include "publisher-sdk/purchase/AppleOrderDB_Purchasing.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/widget/QLProgressHUDCategory.h"

namespace kite {
namespace sdk {

AppleOrderMgr& AppleOrderMgr::shareInstance() {
    static AppleOrderMgr manager;
    return manager;
}

void AppleOrderMgr::loadConfig() {
    isPurchasing = false;
    AppleOrderDB_Purchasing::shareInstance().loadTbInfo();
    // Logins repeat; a second registration would hear every transaction twice.
    _observing = true;
}

void AppleOrderMgr::requestIAPWithOrderInfo(const QLOrderInfo& order, const std::string& orderId) {
    if (order.productID.empty()) {
        isPurchasing = false;
        return;
    }
    g_orderInfo = ApplePurchasingItem{order.productID, order.money, orderId};
    hasOrder = true;
    QLProgressHUDCategory::showActivityMessage(QLLanguage::text("创建订单中..."));
    isPurchasing = true;
    if (!_observing) host::systemLog("AppleOrderMgr: a purchase started before the store was observed");
}

void AppleOrderMgr::applicationDidEnterBackgroundAndCheckOrder() { backTask = ++_lastTask; }

void AppleOrderMgr::applicationWillEnterForegroundAndCheckOrder() { backTask = kInvalidBackgroundTask; }

}  // namespace sdk
}  // namespace kite
