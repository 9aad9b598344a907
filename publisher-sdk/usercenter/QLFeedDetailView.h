#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Value.h"
#include "host/ui/TableView.h"
#include "publisher-sdk/usercenter/QLFeedAnswerInfo.h"
#include "publisher-sdk/usercenter/QLFeedQuestionInfo.h"
#include "publisher-sdk/usercenter/QLUserContentView.h"

namespace kite {
namespace sdk {

// One feedback question with its pictures, followed by the official answers. Every row's
// height is worked out here from the texts before the table shows them.
class QLFeedDetailView : public QLUserContentView {
public:
    static constexpr double kQuestionGaps = 58.0;
    static constexpr double kAnswerGaps = 21.0;

    // Builds the page and has the user centre's unread state refreshed.
    static std::shared_ptr<QLFeedDetailView> initWithFrame(const host::Rect& frame);
    explicit QLFeedDetailView(const host::Rect& frame);
    std::string getClassName() const override { return "QLFeedDetailView"; }

    void getFeedDetailInfoWithQuestionId(int64_t questionId);
    void loadFeedDetailUI();

    float getWidImage() const { return _widImage; }
    double getTextWidth() const { return getFrame().size.width - 52.0; }
    const std::shared_ptr<QLFeedQuestionInfo>& getQuestion() const { return _question; }
    const std::vector<std::shared_ptr<QLFeedAnswerInfo>>& getAnswerArr() const { return _answerArr; }
    host::TableView& getDetailTB() { return *_detailTB; }
    // The laid-out height of a text of the page (12-point system font, the text width).
    double textHeight(const std::string& text) const;

private:
    void loadMainView();
    void handleAnswer(const Value& answer);
    double heightForRow(int row) const;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, int row);

    float _widImage;
    std::shared_ptr<host::TableView> _detailTB;
    std::shared_ptr<QLFeedQuestionInfo> _question;
    std::vector<std::shared_ptr<QLFeedAnswerInfo>> _answerArr;
};

}  // namespace sdk
}  // namespace kite
