#pragma once

#include <cstdint>
#include <string>

#include "foundation/Value.h"
#include "publisher-sdk/config/QLDataModel.h"

namespace kite {
namespace sdk {

// One question of the feedback list, filled from the user centre's answer ("id" fills
// `feedId`); the two heights are the detail page's layout.
class QLFeedQuestionInfo : public QLDataModel {
public:
    const host::PropertyTable& getPropertyTable() const override;

    int64_t feedId = 0;
    std::string content;
    std::string created_at;
    int64_t has_unread = 0;
    // The picture addresses, as texts.
    ValueVector images;
    float contentHeight = 0;
    float cellHeight = 0;

protected:
    std::unique_ptr<QLDataModel> makeEmpty() const override;
};

}  // namespace sdk
}  // namespace kite
