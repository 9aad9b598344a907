#pragma once

#include <memory>
#include <string>

#include "host/ui/Label.h"
#include "host/ui/TableViewCell.h"

namespace kite {
namespace sdk {

// One official answer of a feedback detail, in a grey box.
class QLFeedAnswerCell : public host::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "anCell";

    QLFeedAnswerCell();
    std::string getClassName() const override { return "QLFeedAnswerCell"; }
    host::Label& getAnswerLab() { return *_answerLab; }
    void layoutSubviews() override;

private:
    std::shared_ptr<host::View> _box;
    std::shared_ptr<host::Label> _answerLab;
};

}  // namespace sdk
}  // namespace kite
