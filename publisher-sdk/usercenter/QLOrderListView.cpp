/*
 * Loads the orders page by page, shows them in a table, and handles copying an id and cancelling
 * an order. Each accepted answer is appended to the order list, and the number of orders against
 * the server's total decides whether the footer may ask for another page. Table rows, heights and
 * button taps all find their order through orderAt with the row index. Callbacks of the table, the
 * footer and the network hold the page weakly and do nothing useful once it is gone.
 */
#include "publisher-sdk/usercenter/QLOrderListView.h"

#include "host/device/Pasteboard.h"
#include "publisher-sdk/flow/QLAnswerReader.h"
#include "publisher-sdk/network/QLNetBusiness.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/widget/QLProgressHUDCategory.h"

namespace kite {
namespace sdk {

namespace {
// Height kept free at the top for the title; the table takes the rest.
constexpr double kTitleBand = 40.0;

const Value& member(const Value& answer, const char* key) { return QLAnswerReader::member(answer, key); }
// Success is an explicit code of 0. The null check comes first so that an answer without a code
// counts as refused and is not read as 0.
bool accepted(const Value& answer) { return !member(answer, "code").isNull() && member(answer, "code").toInt() == 0; }
}  // namespace

// Works in two steps because loadListView needs shared_from_this, which is not usable until a
// shared_ptr owns the page; the constructor alone gives a page without a table.
std::shared_ptr<QLOrderListView> QLOrderListView::initWithFrame(const host::Rect& frame) {
    auto page = std::make_shared<QLOrderListView>(frame);
    page->loadListView();
    return page;
}

QLOrderListView::QLOrderListView(const host::Rect& frame) : QLUserContentView(frame) {}

std::weak_ptr<QLOrderListView> QLOrderListView::weakSelf() {
    return std::static_pointer_cast<QLOrderListView>(shared_from_this());
}

void QLOrderListView::loadListView() {
    getTitleLab().setText(QLLanguage::text("订单中心"));
    _currentPage = 1;
    const host::Size size = getFrame().size;
    _listTB = std::make_shared<host::TableView>(host::Rect{{0, kTitleBand}, {size.width, size.height - kTitleBand}});
    // The page owns the table and the footer, which own these closures; a strong pointer here
    // would form a cycle and the page would never be freed.
    std::weak_ptr<QLOrderListView> weak = weakSelf();
    _listTB->setDataSource({[](host::TableView&) { return 1; },
                            [weak](host::TableView&, int) {
                                auto page = weak.lock();
                                return page ? static_cast<int>(page->_orderArr.size()) : 0;
                            },
                            [weak](host::TableView& table, const host::IndexPath& path) {
                                auto page = weak.lock();
                                return page ? page->cellForRow(table, path) : nullptr;
                            }});
    _listTB->setDelegate({[weak](host::TableView&, const host::IndexPath& path) {
                              auto page = weak.lock();
                              const QLOrderDetail* order = page ? page->orderAt(path) : nullptr;
                              // Unpaid rows are taller to hold the cancel button. A missing order
                              // gets the normal height.
                              return order != nullptr && order->status == QLOrderDetail::kUnpaid ? kUnpaidRowHeight
                                                                                                 : kRowHeight;
                          },
                          nullptr});
    _footer = std::make_shared<host::LoadMoreFooter>([weak] {
        if (auto page = weak.lock()) page->getOrderList();
    });
    _listTB->setLoadMoreFooter(_footer);
    addSubview(_listTB);
    // Comes last, since handleListAnswer uses both the footer and the table.
    getOrderList();
}

// Returns null for a row outside the list, which callers must check. The pointer is borrowed from
// the list and not meant to be kept.
QLOrderDetail* QLOrderListView::orderAt(const host::IndexPath& path) const {
    if (path.row < 0 || static_cast<size_t>(path.row) >= _orderArr.size()) return nullptr;
    return _orderArr[static_cast<size_t>(path.row)].get();
}

std::shared_ptr<host::TableViewCell> QLOrderListView::cellForRow(host::TableView& table, const host::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<QLOrderListCell>(table.dequeueReusableCell(QLOrderListCell::kReuseIdentifier));
    // Covers both an empty reuse queue and a queued cell of another type, for which the cast gives
    // null.
    if (!cell) cell = std::make_shared<QLOrderListCell>();
    const QLOrderDetail* order = orderAt(path);
    if (order == nullptr) return cell;
    cell->setStatus(order->status);
    cell->getNameLab().setText(order->subject);
    cell->getBuyTimeLab().setText(order->created_at);
    cell->getIdLab().setText(order->order_id);
    cell->getMarkLab().setText(order->coupon_content);
    cell->setMoney(order->order_money);
    // Ties the row's buttons to this order; the tap handlers look the order up again by this path.
    cell->setCellIndexPath(path);
    cell->setCellDelegate(std::static_pointer_cast<QLOrderListView>(shared_from_this()));
    return cell;
}

// Requests the page in _currentPage, which is the next one to load. The number advances in
// handleListAnswer and not here, so a failed request leaves it unchanged and the same page is
// asked for next time.
void QLOrderListView::getOrderList() {
    std::weak_ptr<QLOrderListView> weak = weakSelf();
    QLNetBusiness::getOrderListWithPage(
        _currentPage,
        [weak](const Value& answer) {
            if (auto page = weak.lock()) page->handleListAnswer(answer);
        },
        [](const host::UrlError*) {});
}

void QLOrderListView::handleListAnswer(const Value& answer) {
    if (!accepted(answer)) return;
    const Value& data = member(answer, "data");
    const Value& items = member(data, "items");
    if (items.getType() == Value::Type::VECTOR) {
        for (const Value& item : items.getVector()) {
            // Entries that are not maps are skipped and do not count as orders.
            if (item.getType() != Value::Type::MAP) continue;
            auto order = std::make_shared<QLOrderDetail>();
            order->fill(item.getMap());
            _orderArr.push_back(std::move(order));
        }
    }
    const Value& total = member(data, "total");
    // Without a total the expected number is 0, so the list counts as complete after this answer.
    const double expected = total.isNull() ? 0.0 : total.toDouble();
    // With a total of 23 and ten orders a page, 10 and then 20 orders lead to pages 2 and 3; at 23
    // the footer is told that no more follow.
    if (static_cast<double>(_orderArr.size()) < expected) {
        ++_currentPage;
        _footer->endRefreshing();
    } else {
        _footer->endRefreshingWithNoMoreData();
    }
    // The table reads its row count from the order list, so it is reloaded after the new orders
    // are in.
    _listTB->reloadData();
}

void QLOrderListView::QLOrderListCellCancelButtonClicked(const host::IndexPath& path) {
    if (orderAt(path) == nullptr) return;
    // Takes shared ownership of the record rather than the row index, so the later answer changes
    // exactly this order and the record lives until then.
    std::shared_ptr<QLOrderDetail> order = _orderArr[static_cast<size_t>(path.row)];
    std::weak_ptr<QLOrderListView> weak = weakSelf();
    QLNetBusiness::cancelOrderWithOrderId(
        order->order_id,
        [weak, order](const Value& answer) {
            if (auto page = weak.lock()) page->handleCancelAnswer(order, answer);
        },
        [weak](const host::UrlError*) {
            // A network failure leaves the order unchanged and only shows a message.
            if (auto page = weak.lock()) QLProgressHUDCategory::showMessage(QLLanguage::text("网络超时"), page.get());
        });
}

void QLOrderListView::handleCancelAnswer(const std::shared_ptr<QLOrderDetail>& order, const Value& answer) {
    // On a refusal the order keeps its state, and the server's message is shown, or an empty text
    // if there is none.
    if (!accepted(answer)) {
        const Value& message = member(answer, "msg");
        QLProgressHUDCategory::showMessage(message.isNull() ? std::string() : message.toString(), this);
        return;
    }
    // Changes the local record instead of loading the list again. The reload then redraws the row
    // with the new state, without its cancel button, and at height 129 instead of 162.
    order->status = QLOrderDetail::kCancelled;
    _listTB->reloadData();
    QLProgressHUDCategory::showMessage(QLLanguage::text("取消成功"), this);
}

void QLOrderListView::QLOrderListCellCopyButtonClicked(const host::IndexPath& path) {
    const QLOrderDetail* order = orderAt(path);
    if (order == nullptr || order->order_id.empty()) return;
    host::Pasteboard& pasteboard = host::Pasteboard::getGeneral();
    // Writes only if the pasteboard holds something else; the confirmation below appears in both
    // cases.
    if (pasteboard.getString() != order->order_id) pasteboard.setString(order->order_id);
    QLProgressHUDCategory::showMessage(order->order_id + "已复制", this);
}

}  // namespace sdk
}  // namespace kite
