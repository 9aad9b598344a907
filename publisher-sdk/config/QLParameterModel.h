#pragma once

#include <cstdint>
#include <string>

namespace kite {
namespace sdk {

// The parameters the game hands to the SDK's initialisation; each has the meaning of the
// configuration property of the same name.
struct QLParameterModel {
    std::string channelID;
    std::string appID;
    std::string appKey;
    std::string reYunKey;
    std::string urlDomain;
    std::string dnsDomain;
    bool reYunEnabled = false;
    std::string TYRZSDKAPPID;
    std::string TYRZSDKAPPKEY;
    bool reYunLogEnabled = false;
    int64_t deviceIdType = 0;
    int64_t adGameId = 0;
};

}  // namespace sdk
}  // namespace kite
