#pragma once

#include <cstdint>
#include <string>

#include "publisher-sdk/config/QLDataModel.h"

namespace kite {
namespace sdk {

// One answer to a feedback question, filled from the user centre's answer ("id" fills
// `feedId`); the height is the detail page's layout.
class QLFeedAnswerInfo : public QLDataModel {
public:
    const host::PropertyTable& getPropertyTable() const override;

    int64_t feedId = 0;
    std::string content;
    std::string created_at;
    float cellHeight = 0;

protected:
    std::unique_ptr<QLDataModel> makeEmpty() const override;
};

}  // namespace sdk
}  // namespace kite
