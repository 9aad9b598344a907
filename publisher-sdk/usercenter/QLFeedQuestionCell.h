#pragma once

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "host/ui/Label.h"
#include "host/ui/TableViewCell.h"

namespace kite {
namespace sdk {

// The question of a feedback detail: its time, and in a grey box its text and a grid of
// its pictures, three to a row.
class QLFeedQuestionCell : public host::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "quCell";
    static constexpr double kPictureGap = 10.0;

    QLFeedQuestionCell();
    std::string getClassName() const override { return "QLFeedQuestionCell"; }

    host::Label& getTimeLab() { return *_timeLab; }
    host::Label& getQuestionsLab() { return *_questionsLab; }
    host::View& getPicView() { return *_picView; }

    // One picture per address, loaded from the network, side by side on rows of three.
    void setPicArr(const ValueVector& addresses, float side);
    void setQuestionsLabHeight(float height);
    void layoutSubviews() override;

private:
    std::shared_ptr<host::Label> _timeLab;
    std::shared_ptr<host::View> _questionBK;
    std::shared_ptr<host::Label> _questionsLab;
    std::shared_ptr<host::View> _picView;
    float _questionsLabHeight = 0;
};

}  // namespace sdk
}  // namespace kite
