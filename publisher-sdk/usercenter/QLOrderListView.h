#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Value.h"
#include "host/ui/LoadMoreFooter.h"
#include "host/ui/TableView.h"
#include "publisher-sdk/usercenter/QLOrderDetail.h"
#include "publisher-sdk/usercenter/QLOrderListCell.h"
#include "publisher-sdk/usercenter/QLUserContentView.h"

namespace kite {
namespace sdk {

// The order centre of the user centre: the player's orders page by page (ten a page, more
// when the table is scrolled to its end), each with its state; ids can be copied and
// unpaid orders cancelled. Talks to the main SDK server.
class QLOrderListView : public QLUserContentView, public QLOrderListCellDelegate {
public:
    static constexpr double kUnpaidRowHeight = 162.0;
    static constexpr double kRowHeight = 129.0;

    // Builds the page and asks for the first page of orders.
    static std::shared_ptr<QLOrderListView> initWithFrame(const host::Rect& frame);
    explicit QLOrderListView(const host::Rect& frame);
    std::string getClassName() const override { return "QLOrderListView"; }

    void getOrderList();
    int32_t getCurrentPage() const { return _currentPage; }
    const std::vector<std::shared_ptr<QLOrderDetail>>& getOrderArr() const { return _orderArr; }
    host::TableView& getListTB() { return *_listTB; }

    void QLOrderListCellCancelButtonClicked(const host::IndexPath& path) override;
    void QLOrderListCellCopyButtonClicked(const host::IndexPath& path) override;

private:
    std::weak_ptr<QLOrderListView> weakSelf();
    void loadListView();
    void handleListAnswer(const Value& answer);
    void handleCancelAnswer(const std::shared_ptr<QLOrderDetail>& order, const Value& answer);
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, const host::IndexPath& path);
    QLOrderDetail* orderAt(const host::IndexPath& path) const;

    int32_t _currentPage = 1;
    std::shared_ptr<host::TableView> _listTB;
    std::shared_ptr<host::LoadMoreFooter> _footer;
    std::vector<std::shared_ptr<QLOrderDetail>> _orderArr;
};

}  // namespace sdk
}  // namespace kite
