#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/Value.h"
#include "host/ui/Button.h"
#include "host/ui/LoadMoreFooter.h"
#include "host/ui/TableView.h"
#include "publisher-sdk/usercenter/QLFeedQuestionInfo.h"
#include "publisher-sdk/usercenter/QLUserContentView.h"

namespace kite {
namespace sdk {

// The player's feedback questions page by page, a red dot on those with unread replies;
// a row opens its detail, the button below writes a new feedback, and an illustrated
// empty state shows while there is none.
class QLServiceListView : public QLUserContentView {
public:
    static constexpr double kRowHeight = 80.0;

    // Builds the page and asks for the first page of questions.
    static std::shared_ptr<QLServiceListView> initWithFrame(const host::Rect& frame);
    explicit QLServiceListView(const host::Rect& frame);
    std::string getClassName() const override { return "QLServiceListView"; }

    void setBackCb(std::function<void()> block) { _backCb = std::move(block); }
    void getFeedList();
    void addFeedAction();
    // Closes the page as the base page does, then tells the opener.
    void backAction() override;

    int32_t getCurrentPage() const { return _currentPage; }
    const std::vector<std::shared_ptr<QLFeedQuestionInfo>>& getQuestionArr() const { return _questionArr; }
    host::TableView& getListTB() { return *_listTB; }
    host::View& getNoInfoView() { return *_noInfoView; }
    host::Button& getAddButton() { return *_addButton; }

private:
    void loadListView();
    void loadNoInfoView();
    void handleListAnswer(const Value& answer);
    void didSelectRow(host::TableView& table, int row);
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, int row);

    int32_t _currentPage = 1;
    std::function<void()> _backCb;
    std::shared_ptr<host::TableView> _listTB;
    std::shared_ptr<host::LoadMoreFooter> _footer;
    std::shared_ptr<host::Button> _addButton;
    std::shared_ptr<host::View> _noInfoView;
    std::vector<std::shared_ptr<QLFeedQuestionInfo>> _questionArr;
};

}  // namespace sdk
}  // namespace kite
