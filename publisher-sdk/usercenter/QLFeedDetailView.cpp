/*
 * Shows one feedback question and its answers in a table, with the question in row 0 and answer n
 * in row n + 1. getFeedDetailInfoWithQuestionId requests the data, handleAnswer turns it into
 * model objects, and loadFeedDetailUI stores each row's height in them before reloading the table.
 * The table's callbacks then only read those stored values, so the heights must be computed before
 * any reload.
 */
#include "publisher-sdk/usercenter/QLFeedDetailView.h"

#include <cmath>

#include "publisher-sdk/flow/QLAnswerReader.h"
#include "publisher-sdk/flow/QLUIManager.h"
#include "publisher-sdk/usercenter/QLFeedAnswerCell.h"
#include "publisher-sdk/usercenter/QLFeedQuestionCell.h"
#include "publisher-sdk/usercenter/QLUserCenterNet.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "publisher-sdk/view/QLLanguage.h"

namespace kite {
namespace sdk {

namespace {
const Value& member(const Value& answer, const char* key) { return QLAnswerReader::member(answer, key); }
}  // namespace

// Loading waits until a shared_ptr owns the page, because loadMainView calls shared_from_this.
std::shared_ptr<QLFeedDetailView> QLFeedDetailView::initWithFrame(const host::Rect& frame) {
    auto page = std::make_shared<QLFeedDetailView>(frame);
    page->loadMainView();
    return page;
}

QLFeedDetailView::QLFeedDetailView(const host::Rect& frame)
    : QLUserContentView(frame), _widImage(static_cast<float>((frame.size.width - 72.0) / 3.0)) {}

void QLFeedDetailView::loadMainView() {
    getTitleLab().setText(QLLanguage::text("反馈详情"));
    const double top = getTitleLab().getFrame().maxY();
    const host::Size size = getFrame().size;
    _detailTB = std::make_shared<host::TableView>(host::Rect{{0, top}, {size.width, size.height - top}});
    // The page owns the table and the table owns these callbacks, so a strong pointer here would
    // form a cycle and neither would be freed.
    std::weak_ptr<QLFeedDetailView> weak = std::static_pointer_cast<QLFeedDetailView>(shared_from_this());
    _detailTB->setDataSource({[](host::TableView&) { return 1; },
                              [weak](host::TableView&, int) {
                                  auto page = weak.lock();
                                  // The question's row is counted even before an answer has
                                  // arrived; heightForRow gives it no height until then.
                                  return page ? static_cast<int>(page->_answerArr.size()) + 1 : 0;
                              },
                              [weak](host::TableView& table, const host::IndexPath& path) {
                                  auto page = weak.lock();
                                  return page ? page->cellForRow(table, path.row) : nullptr;
                              }});
    _detailTB->setDelegate({[weak](host::TableView&, const host::IndexPath& path) {
                                auto page = weak.lock();
                                return page ? page->heightForRow(path.row) : 0.0;
                            },
                            nullptr});
    addSubview(_detailTB);
    QLUIManager::shareIns()->updateRotStatus();
}

void QLFeedDetailView::getFeedDetailInfoWithQuestionId(int64_t questionId) {
    std::weak_ptr<QLFeedDetailView> weak = std::static_pointer_cast<QLFeedDetailView>(shared_from_this());
    QLUserCenterNet::getFeedInfoDetailWithQuestionId(
        questionId,
        [weak](const Value& answer) {
            if (auto page = weak.lock()) page->handleAnswer(answer);
        },
        [](const host::UrlError*) {});
}

void QLFeedDetailView::handleAnswer(const Value& answer) {
    const Value& code = member(answer, "code");
    // A missing or non-zero code keeps whatever the page shows.
    if (code.isNull() || code.toInt() != 0) return;
    const Value& data = member(answer, "data");
    // A fresh object each time, so fields the new answer lacks fall back to their defaults instead
    // of keeping old values.
    _question = std::make_shared<QLFeedQuestionInfo>();
    const Value& question = member(data, "question");
    if (question.getType() == Value::Type::MAP) _question->fill(question.getMap());
    std::vector<std::shared_ptr<QLFeedAnswerInfo>> answers;
    const Value& list = member(data, "answer");
    if (list.getType() == Value::Type::VECTOR) {
        for (const Value& item : list.getVector()) {
            // Entries that are not maps are skipped and take up no row.
            if (item.getType() != Value::Type::MAP) continue;
            auto reply = std::make_shared<QLFeedAnswerInfo>();
            reply->fill(item.getMap());
            answers.push_back(std::move(reply));
        }
    }
    _answerArr = std::move(answers);
    loadFeedDetailUI();
}

double QLFeedDetailView::textHeight(const std::string& text) const {
    if (text.empty()) return 0.0;
    // Rounded up to a whole number so that the last line of text is not cut off by a fraction.
    return std::ceil(QLStringUtils::heightForStringWithFontSize(text, host::Font::systemFont(12.0),
                                                                static_cast<float>(getTextWidth())));
}

// Works out the heights the table asks for. The question's row is its text, the fixed gaps and, if
// it has pictures, their rows with 10 between each two.
void QLFeedDetailView::loadFeedDetailUI() {
    if (_question) {
        _question->contentHeight = static_cast<float>(textHeight(_question->content));
        const size_t n = _question->images.size();
        float height = _question->contentHeight + static_cast<float>(kQuestionGaps);
        if (n > 0) {
            // Integer division gives the number of picture rows after the first: 3 pictures give 0
            // and one row, 4 give 1 and thus two rows with one gap of 10. The n > 0 test is needed
            // because n is unsigned and n - 1 would wrap around.
            const float rows = static_cast<float>((n - 1) / 3);
            height += _widImage * (rows + 1) + 10.0f * rows;
        }
        _question->cellHeight = height;
    }
    for (const auto& reply : _answerArr) {
        // The prefix is written into the content itself and must come before the measuring, since
        // it can add a line. It also means this may run only once for each list of answers;
        // handleAnswer builds new objects before every call.
        reply->content = QLLanguage::text("官方回复:") + reply->content;
        reply->cellHeight = static_cast<float>(textHeight(reply->content) + kAnswerGaps);
    }
    _detailTB->reloadData();
}

// Takes the same row numbering as cellForRow; a row without data gets height 0.
double QLFeedDetailView::heightForRow(int row) const {
    if (row == 0) return _question ? _question->cellHeight : 0.0;
    const size_t index = static_cast<size_t>(row - 1);
    return index < _answerArr.size() ? _answerArr[index]->cellHeight : 0.0;
}

std::shared_ptr<host::TableViewCell> QLFeedDetailView::cellForRow(host::TableView& table, int row) {
    if (row == 0) {
        // A cell from the reuse queue may still show another row's data, so all texts and pictures
        // are set again below.
        auto cell = std::dynamic_pointer_cast<QLFeedQuestionCell>(table.dequeueReusableCell(QLFeedQuestionCell::kReuseIdentifier));
        if (!cell) cell = std::make_shared<QLFeedQuestionCell>();
        if (_question) {
            cell->getTimeLab().setText(_question->created_at);
            cell->getQuestionsLab().setText(_question->content);
            cell->setQuestionsLabHeight(_question->contentHeight);
            // Gets the same picture width that the row height was computed with; the two must
            // agree for the pictures to fit the row.
            cell->setPicArr(_question->images, _widImage);
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QLFeedAnswerCell>(table.dequeueReusableCell(QLFeedAnswerCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QLFeedAnswerCell>();
    // Row 1 is the first answer, index 0, because the question takes row 0.
    const size_t index = static_cast<size_t>(row - 1);
    if (index < _answerArr.size()) cell->getAnswerLab().setText(_answerArr[index]->content);
    return cell;
}

}  // namespace sdk
}  // namespace kite
