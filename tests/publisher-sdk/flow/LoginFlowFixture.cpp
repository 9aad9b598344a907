#include "tests/publisher-sdk/flow/LoginFlowFixture.h"

#include "publisher-sdk/network/QLNetBusiness.h"
#include "publisher-sdk/usercenter/QLUserCenterNet.h"

namespace kite {
namespace sdk {

size_t LoginFlowTest::settledCount(bool userCentre, const std::string& path) {
    // The SDK's requests leave one after the other, so once this one is answered every
    // earlier one has reached its server.
    call([](auto success, auto failure) { QLNetBusiness::getPayWay(success, failure); });
    call([](auto success, auto failure) {
        QLUserCenterNet::getFeedListWithPageNum(1, success, failure);
    });
    size_t found = 0;
    for (const Value& request : userCentre ? userCentreRequests() : sdkRequests()) {
        found += request.getMap().at("path").toString() == path ? 1 : 0;
    }
    return found;
}

}  // namespace sdk
}  // namespace kite
