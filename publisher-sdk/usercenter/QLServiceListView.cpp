/*
 * Shows the player's feedback questions in a table that grows page by page. First build, load-more
 * footer and a sent feedback all end in getFeedList, and handleListAnswer appends the rows, moves
 * the page number on and picks between table and empty state. The views must exist before the
 * first request, because the answer handler uses them unchecked. Callbacks of the table, footer,
 * network call and feedback writer hold the page weakly and do nothing once it is gone.
 */
#include "publisher-sdk/usercenter/QLServiceListView.h"

#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "publisher-sdk/flow/QLAnswerReader.h"
#include "publisher-sdk/flow/QLBaseView.h"
#include "publisher-sdk/usercenter/QLAddFeedbackView.h"
#include "publisher-sdk/usercenter/QLFeedDetailView.h"
#include "publisher-sdk/usercenter/QLServiceCell.h"
#include "publisher-sdk/usercenter/QLUserCenterNet.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/view/UIViewCategory.h"

namespace kite {
namespace sdk {

namespace {
constexpr double kTitleBand = 40.0;
constexpr double kButtonWidth = 276.0;
constexpr double kButtonHeight = 38.0;

const Value& member(const Value& answer, const char* key) { return QLAnswerReader::member(answer, key); }

std::shared_ptr<host::Label> centredLabel(const std::string& key, const host::Color& color, const host::Rect& frame) {
    auto label = std::make_shared<host::Label>(frame);
    label->setText(QLLanguage::text(key));
    label->setTextColor(color);
    label->setFont(host::Font::systemFont(12));
    label->setTextAlignment(host::TextAlignment::Center);
    return label;
}
}  // namespace

// Building takes two steps because loadListView calls shared_from_this, which works only once a
// shared_ptr owns the page; the constructor is too early for it.
std::shared_ptr<QLServiceListView> QLServiceListView::initWithFrame(const host::Rect& frame) {
    auto page = std::make_shared<QLServiceListView>(frame);
    page->loadListView();
    return page;
}

QLServiceListView::QLServiceListView(const host::Rect& frame) : QLUserContentView(frame) {}

void QLServiceListView::loadListView() {
    getTitleLab().setText(QLLanguage::text("意见反馈"));
    _currentPage = 1;
    const host::Size size = getFrame().size;
    // The table ends 70 above the bottom edge and the button begins 54 above it, a gap of 16. On a
    // page 400 high the table covers 40 to 330 and the button 346 to 384.
    _listTB = std::make_shared<host::TableView>(
        host::Rect{{0, kTitleBand}, {size.width, size.height - kTitleBand - 70}});
    _listTB->setRowHeight(kRowHeight);
    _listTB->setHidden(true);
    // The page owns the table and the footer, and these hold the lambdas below. A strong pointer
    // in them would form a cycle and the page would never be freed.
    std::weak_ptr<QLServiceListView> weak = std::static_pointer_cast<QLServiceListView>(shared_from_this());
    _listTB->setDataSource({[](host::TableView&) { return 1; },
                            [weak](host::TableView&, int) {
                                auto page = weak.lock();
                                return page ? static_cast<int>(page->_questionArr.size()) : 0;
                            },
                            [weak](host::TableView& table, const host::IndexPath& path) {
                                auto page = weak.lock();
                                return page ? page->cellForRow(table, path.row) : nullptr;
                            }});
    _listTB->setDelegate({[](host::TableView&, const host::IndexPath&) { return kRowHeight; },
                          [weak](host::TableView& table, const host::IndexPath& path) {
                              if (auto page = weak.lock()) page->didSelectRow(table, path.row);
                          }});
    _footer = std::make_shared<host::LoadMoreFooter>([weak] {
        if (auto page = weak.lock()) page->getFeedList();
    });
    _listTB->setLoadMoreFooter(_footer);
    addSubview(_listTB);

    _addButton = QLBaseView::makePrimaryButton(
        host::Rect{{(size.width - kButtonWidth) / 2, size.height - 16 - kButtonHeight}, {kButtonWidth, kButtonHeight}},
        QLLanguage::text("填写反馈"), 3);
    _addButton->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { addFeedAction(); });
    addSubview(_addButton);
    loadNoInfoView();
    getFeedList();
}

void QLServiceListView::loadNoInfoView() {
    const host::Size size = getFrame().size;
    // The area ends exactly where the button starts: on a page 400 high it covers 40 to 346. The
    // bubble rests on its lower edge, 85 to 135 right of the centre, just above the right end of
    // the button, which reaches 138.
    _noInfoView = std::make_shared<host::View>(host::Rect{{0, kTitleBand}, {size.width, size.height - kTitleBand - 54}});
    _noInfoView->setHidden(true);
    const host::Size area = _noInfoView->getFrame().size;
    const double centreX = area.width / 2, centreY = area.height / 2;
    auto bugle = std::make_shared<host::ImageView>(host::Rect{{centreX - 161.0 / 2, centreY - 97.0 / 2}, {161, 97}});
    bugle->setImage(host::Image::named("QuillaneSor.bundle/QLBugle"));
    _noInfoView->addSubview(bugle);
    _noInfoView->addSubview(centredLabel("当前暂无反馈内容", host::Color::black(),
                                         host::Rect{{centreX - 161.0 / 2, bugle->getFrame().maxY()}, {161, 16}}));
    auto bubble = std::make_shared<host::ImageView>(host::Rect{{centreX + 110 - 25, area.height - 27}, {50, 27}});
    bubble->setImage(host::Image::named("QuillaneSor.bundle/QLBubble"));
    bubble->addSubview(centredLabel("点我", host::Color::fromRgb(255, 128, 0), host::Rect{{0, 0}, {50, 23}}));
    _noInfoView->addSubview(bubble);
    addSubview(_noInfoView);
}

void QLServiceListView::getFeedList() {
    std::weak_ptr<QLServiceListView> weak = std::static_pointer_cast<QLServiceListView>(shared_from_this());
    QLUserCenterNet::getFeedListWithPageNum(
        _currentPage,
        [weak](const Value& answer) {
            if (auto page = weak.lock()) page->handleListAnswer(answer);
        },
        [](const host::UrlError*) {});
}

void QLServiceListView::handleListAnswer(const Value& answer) {
    const Value& code = member(answer, "code");
    // A missing code counts as a failure, just as a non-zero one does; the rows and the page
    // number then stay, so the next call asks for the same page.
    if (code.isNull() || code.toInt() != 0) return;
    const Value& data = member(answer, "data");
    const Value& more = member(data, "more");
    if (!more.isNull() && more.toBool()) {
        // _currentPage names the next page to fetch, not the last one shown: after page 1 with
        // more to come it is 2, and the footer then asks for 2.
        ++_currentPage;
        // A list started again after a submission may have said "no more" before.
        _footer->resetNoMoreData();
        _footer->endRefreshing();
    } else {
        _footer->endRefreshingWithNoMoreData();
    }
    const Value& list = member(data, "list");
    if (list.getType() == Value::Type::VECTOR) {
        for (const Value& item : list.getVector()) {
            if (item.getType() != Value::Type::MAP) continue;
            auto question = std::make_shared<QLFeedQuestionInfo>();
            question->fill(item.getMap());
            _questionArr.push_back(std::move(question));
        }
    }
    // The choice rests on all rows gathered so far, so an empty later page keeps the table in
    // view.
    const bool any = !_questionArr.empty();
    _noInfoView->setHidden(any);
    _listTB->setHidden(!any);
    if (any) _listTB->reloadData();
}

std::shared_ptr<host::TableViewCell> QLServiceListView::cellForRow(host::TableView& table, int row) {
    auto cell = std::dynamic_pointer_cast<QLServiceCell>(table.dequeueReusableCell(QLServiceCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QLServiceCell>();
    // The table can still ask for an old row after a sent feedback has emptied _questionArr and
    // before the new answer reloads it.
    if (row < 0 || static_cast<size_t>(row) >= _questionArr.size()) return cell;
    const QLFeedQuestionInfo& question = *_questionArr[static_cast<size_t>(row)];
    cell->getTimeLab().setText(question.created_at);
    cell->getContentLab().setText(question.content);
    // Set in both directions, since a reused cell still carries the dot state of its former row.
    cell->getRotView().setHidden(question.has_unread == 0);
    return cell;
}

void QLServiceListView::didSelectRow(host::TableView& table, int row) {
    if (row < 0 || static_cast<size_t>(row) >= _questionArr.size()) return;
    QLFeedQuestionInfo& question = *_questionArr[static_cast<size_t>(row)];
    // Clearing the flag in the stored question keeps the dot off when cellForRow fills the row
    // again.
    question.has_unread = 0;
    auto detail = QLFeedDetailView::initWithFrame(getBounds());
    detail->getFeedDetailInfoWithQuestionId(question.feedId);
    UIViewCategory::presentSubView(*this, detail);
    if (auto* cell = dynamic_cast<QLServiceCell*>(table.cellForRow(host::IndexPath{0, row}))) {
        cell->getRotView().setHidden(true);
    }
}

void QLServiceListView::addFeedAction() {
    auto writer = QLAddFeedbackView::initWithFrame(getBounds());
    std::weak_ptr<QLServiceListView> weak = std::static_pointer_cast<QLServiceListView>(shared_from_this());
    writer->setSuccessBlock([weak] {
        auto page = weak.lock();
        if (!page) return;
        // The list starts over: the number has to be reset before getFeedList reads it, and the
        // old rows must go because handleListAnswer only appends.
        page->_currentPage = 1;
        page->_questionArr.clear();
        page->getFeedList();
    });
    UIViewCategory::presentSubView(*this, writer);
}

void QLServiceListView::backAction() {
    // Closing may drop the last outside reference to the page; this one keeps it alive until
    // _backCb has been read and run.
    auto keepAlive = shared_from_this();
    QLUserContentView::backAction();
    if (_backCb) _backCb();
}

}  // namespace sdk
}  // namespace kite
