/*
 * Builds the feedback page in code and runs its two-step submission. Picked pictures are held in
 * two lists that run in parallel: _picArr is what the collection view shows, _picParamArr is what
 * the submission works on, so additions and deletions must touch both at the same index. The
 * submit button enters sendFeedPictures, whose answer goes to handleUploadAnswer, then
 * uploadFeedInfo, then handleFeedbackAnswer; when no picture waits, the upload step is skipped.
 * The activity display opened for the upload stays up across both requests, so every way out of
 * the chain has to hide it.
 */
#include "publisher-sdk/usercenter/QLAddFeedbackView.h"

#include <cmath>

#include "foundation/image/Image.h"
#include "host/device/HostDevice.h"
#include "host/ui/ImagePickerController.h"
#include "host/ui/Keyboard.h"
#include "host/ui/Window.h"
#include "publisher-sdk/device/QLTool.h"
#include "publisher-sdk/flow/QLAnswerReader.h"
#include "publisher-sdk/flow/QLBaseView.h"
#include "publisher-sdk/flow/QLUIManager.h"
#include "publisher-sdk/usercenter/QLUserCenterNavigationView.h"
#include "publisher-sdk/usercenter/QLUserCenterNet.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/view/UIViewCategory.h"
#include "publisher-sdk/widget/QLDialogBox.h"
#include "publisher-sdk/widget/QLProgressHUDCategory.h"

namespace kite {
namespace sdk {

namespace {
constexpr double kSide = 16.0;
constexpr double kTextHeight = 150.0;
constexpr double kButtonWidth = 276.0;
constexpr double kButtonHeight = 38.0;

const Value& member(const Value& answer, const char* key) { return QLAnswerReader::member(answer, key); }
// An answer without a code counts as refused, so the null test comes before the number is read.
bool accepted(const Value& answer) { return !member(answer, "code").isNull() && member(answer, "code").toInt() == 0; }

// The 200 is written out here and must change together with kMaxLength.
std::string counterText(size_t length) { return std::to_string(length) + "/200"; }

// The picture as the upload encodes it: decoded pixels of the engine's image type.
Image* engineImage(const host::Image& picture) {
    std::vector<uint8_t> png = picture.pngData();
    auto* image = new Image();
    if (png.empty() || !image->initWithImageData(png.data(), static_cast<int64_t>(png.size()))) {
        image->release();
        return nullptr;
    }
    return image;
}
}  // namespace

// Besides being shown, this text marks an untouched page: the editing handlers and
// sendFeedPictures compare the view's text with it, so the view must be filled with exactly this
// string.
std::string QLAddFeedbackView::placeHolder() {
    return QLLanguage::text(
        "如果您在使用产品过程中遇到功能\\故障BUG,或有好想法\\建议可在此页面提交您的反馈或想法\\建议...\n"
        "需要注意:\n"
        "1.需您详细描述遇到的BUG,并提交BUG截图\n"
        "2.请提交您的手机型号,系统版本等信息\n"
        "3.请您详细描述您的想法\\建议");
}

// The views are loaded here and not in the constructor because loadMainView calls self(), and
// shared_from_this works only once a shared_ptr owns the page.
std::shared_ptr<QLAddFeedbackView> QLAddFeedbackView::initWithFrame(const host::Rect& frame) {
    auto page = std::make_shared<QLAddFeedbackView>(frame);
    page->loadMainView();
    return page;
}

QLAddFeedbackView::QLAddFeedbackView(const host::Rect& frame) : QLUserContentView(frame) {}

QLAddFeedbackView::~QLAddFeedbackView() {
    // A page that was constructed but never loaded has no observer, and its token is only the
    // default value.
    if (_observing) host::NotificationCenter::getDefault().removeObserver(_keyboardToken);
}

std::shared_ptr<QLAddFeedbackView> QLAddFeedbackView::self() {
    return std::static_pointer_cast<QLAddFeedbackView>(shared_from_this());
}

void QLAddFeedbackView::loadMainView() {
    getTitleLab().setText(QLLanguage::text("意见反馈"));
    const host::Size size = getFrame().size;
    const double top = getTitleLab().getFrame().maxY();
    _infoTX = std::make_shared<host::TextView>(host::Rect{{kSide, top}, {size.width - 2 * kSide, kTextHeight}});
    _infoTX->setFont(host::Font::systemFont(12));
    _infoTX->setTextColor(host::Color::black());
    _infoTX->setText(placeHolder());
    _infoTX->setChangeRule([this](host::TextView&, size_t start, size_t length, const std::string& replacement) {
        return shouldChangeText(start, length, replacement);
    });
    // The placeholder is real text in the view, so it is taken out when editing begins and put
    // back when editing ends with nothing typed.
    _infoTX->setEditingHandlers(
        [](host::TextView& text) {
            if (text.getText() == placeHolder()) text.setText("");
        },
        [](host::TextView& text) {
            if (text.getText().empty()) text.setText(placeHolder());
        },
        nullptr);
    addSubview(_infoTX);

    const host::Rect text = _infoTX->getFrame();
    // The counter lies over the bottom right corner of the text view, 60 wide and 16 high, and is
    // added after it so that it stays on top.
    _countLab = std::make_shared<host::Label>(host::Rect{{text.maxX() - 60, text.maxY() - 16}, {60, 16}});
    _countLab->setFont(host::Font::systemFont(10));
    _countLab->setTextColor(host::Color::black());
    _countLab->setTextAlignment(host::TextAlignment::Right);
    // Starts at 0 although the placeholder fills the view; from here on only shouldChangeText
    // updates the counter.
    _countLab->setText(counterText(0));
    addSubview(_countLab);

    loadCollection(text.maxY());

    _submitButton = QLBaseView::makePrimaryButton(
        host::Rect{{(size.width - kButtonWidth) / 2, size.height - 16 - kButtonHeight}, {kButtonWidth, kButtonHeight}},
        QLLanguage::text("提交反馈"), 3);
    _submitButton->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { sendFeedPictures(); });
    addSubview(_submitButton);

    // The observer holds the page weakly. A strong pointer would keep the page alive through the
    // notification centre, and the destructor that removes the observer would never run.
    std::weak_ptr<QLAddFeedbackView> weak = self();
    _keyboardToken = host::NotificationCenter::getDefault().addObserver(host::Keyboard::kDidShow, [weak] {
        if (auto page = weak.lock()) page->keyboardDidShow();
    });
    _observing = true;
}

void QLAddFeedbackView::loadCollection(double top) {
    const host::Size size = getFrame().size;
    host::CollectionView::FlowLayout layout;
    // Three items per row: 52 is the two side margins of 16 plus two gaps of 10. With a width of
    // 320 the item is floor(268 / 3) = 89, and 3 * 89 + 20 = 287 fits the 288 wide collection;
    // without rounding down, a fraction too much could push the third item to the next row.
    const double item = std::floor((size.width - 52) / 3);
    layout.itemSize = host::Size{item, item};
    layout.minimumInteritemSpacing = 10;
    layout.minimumLineSpacing = 10;
    // The lower edge ends 70 above the page's bottom. The submit button begins 54 above it (16
    // margin plus 38 height), which leaves a gap of 16.
    _collView = std::make_shared<host::CollectionView>(
        host::Rect{{kSide, top}, {size.width - 2 * kSide, size.height - 70 - top}}, layout);
    _collView->setBackgroundColor(host::Color::clear());
    std::weak_ptr<QLAddFeedbackView> weak = self();
    _collView->setDataSource({[weak](host::CollectionView&) {
                                  auto page = weak.lock();
                                  // One cell more than there are pictures: the last one is the
                                  // place to add a picture, and it remains even when the limit is
                                  // reached.
                                  return page ? static_cast<int>(page->_picArr.size()) + 1 : 0;
                              },
                              [weak](host::CollectionView& collection, int index) -> std::shared_ptr<host::CollectionViewCell> {
                                  auto page = weak.lock();
                                  auto cell = std::dynamic_pointer_cast<QLFeedImageCell>(
                                      collection.dequeueReusableCell(QLFeedImageCell::kReuseIdentifier));
                                  if (!cell) cell = std::make_shared<QLFeedImageCell>();
                                  if (!page) return cell;
                                  const size_t at = static_cast<size_t>(index);
                                  // The extra last cell gets null instead of a picture. Reused
                                  // cells may carry an old picture, so it is set in both cases.
                                  cell->setFeedImage(at < page->_picArr.size() ? page->_picArr[at] : nullptr);
                                  cell->setCellDelegate(page);
                                  // The cell reports this index back on deletion, which is why
                                  // each change of the lists reloads the collection and numbers
                                  // the cells afresh.
                                  cell->setCellIndex(index);
                                  return cell;
                              }});
    _collView->setDelegate({[weak](host::CollectionView&, int index) {
        if (auto page = weak.lock()) page->didSelectItem(index);
    }});
    addSubview(_collView);
}

// Builds the text as it would be after the edit and measures that; returning false refuses the
// edit. Length counts UTF-16 units, so a character outside the basic plane takes two. With 198
// units present, adding 2 gives "200/200", while adding 3 would make 201 and is refused with the
// counter left at 198.
bool QLAddFeedbackView::shouldChangeText(size_t start, size_t length, const std::string& replacement) {
    std::string result = _infoTX->getText();
    // std::string::replace throws when the start lies past the end; a length that reaches too far
    // is merely cut off.
    if (start > result.size()) return false;
    result.replace(start, length, replacement);
    const size_t units = QLStringUtils::utf16Length(result);
    if (units > kMaxLength) {
        toast("最多输入200字");
        return false;
    }
    _countLab->setText(counterText(units));
    return true;
}

void QLAddFeedbackView::keyboardDidShow() {
    // The page is lifted only in the two portrait orientations; in any other the keyboard leaves
    // it where it is.
    const int orientation = host::HostDevice::getInstance().getStatusBarOrientation();
    if (orientation != host::HostDevice::kOrientationPortrait &&
        orientation != host::HostDevice::kOrientationPortraitUpsideDown) {
        return;
    }
    QLUIManager::shareIns()->userNavView()->keyBoardShowAndMoveY(kPortraitLift);
}

void QLAddFeedbackView::didSelectItem(int item) {
    // Any tap in the collection closes the keyboard first, also one on a picture, which does
    // nothing more.
    endEditing(true);
    // The add cell's index equals the number of pictures: with two pictures, items 0 and 1 are
    // pictures and item 2 adds one.
    if (static_cast<size_t>(item) != _picArr.size()) return;
    if (_picArr.size() >= kMaxPictures) {
        toast("最多上传3张图片哦");
        return;
    }
    openPicker();
}

void QLAddFeedbackView::openPicker() {
    std::shared_ptr<host::ViewController> current = QLTool::getCurrentVC();
    if (!current) return;
    auto picker = std::make_shared<host::ImagePickerController>();
    std::weak_ptr<QLAddFeedbackView> weak = self();
    picker->setDelegate({[weak](host::ImagePickerController& shown, const std::shared_ptr<host::Image>& picture) {
                             // The picker is dismissed even when the page has gone in the
                             // meantime; only the picture is dropped then.
                             if (auto page = weak.lock()) page->didPickPicture(picture);
                             shown.dismissViewController(true);
                         },
                         [](host::ImagePickerController& shown) { shown.dismissViewController(true); }});
    current->presentViewController(picker, true);
}

void QLAddFeedbackView::didPickPicture(const std::shared_ptr<host::Image>& picture) {
    if (!picture) return;
    _picArr.push_back(picture);
    // The new entry starts as a picture, which marks it as not yet uploaded; handleUploadAnswer
    // later replaces it with its address.
    _picParamArr.emplace_back(picture);
    _collView->reloadData();
}

void QLAddFeedbackView::qlFeedImageCell(QLFeedImageCell&, int32_t photoDeleteIndex) {
    // An index outside the list is ignored, since erasing there would be undefined behaviour.
    if (photoDeleteIndex < 0 || static_cast<size_t>(photoDeleteIndex) >= _picArr.size()) return;
    _picArr.erase(_picArr.begin() + photoDeleteIndex);
    _picParamArr.erase(_picParamArr.begin() + photoDeleteIndex);
    _collView->reloadData();
}

host::View* QLAddFeedbackView::toastView() { return getWindow() != nullptr ? this : nullptr; }

void QLAddFeedbackView::toast(const std::string& key) { QLProgressHUDCategory::showMessage(QLLanguage::text(key), toastView()); }

// Checks the text, then sends only the entries that still hold a picture. If an earlier attempt
// already got addresses for all of them, or none was picked, it goes straight on to
// uploadFeedInfo.
void QLAddFeedbackView::sendFeedPictures() {
    const std::string text = _infoTX->getText();
    if (text.empty() || text == placeHolder()) {
        toast("反馈内容不能为空哦");
        return;
    }
    std::vector<Image*> waiting;
    for (const PictureParameter& parameter : _picParamArr) {
        if (const auto* picture = std::get_if<std::shared_ptr<host::Image>>(&parameter)) {
            // A picture that cannot be converted keeps its place as null, so the list stays in
            // step with the waiting entries that the answer's addresses are matched to.
            waiting.push_back(*picture ? engineImage(**picture) : nullptr);
        }
    }
    if (waiting.empty()) {
        uploadFeedInfo();
        return;
    }
    QLProgressHUDCategory::showActivityMessage("", this);
    // The answer keeps the page until it has run, even when the player closed it meanwhile.
    auto page = self();
    const std::vector<const Image*> pictures(waiting.begin(), waiting.end());
    QLUserCenterNet::uploadPictures(
        pictures, [page](const Value& answer) { page->handleUploadAnswer(answer); },
        [page](const host::UrlError*) {
            QLProgressHUDCategory::hideHUDForView(page.get());
            page->toast("网络错误,请重试");
        });
    // Gives up the references engineImage handed over, now that the upload call has returned.
    for (Image* image : waiting) {
        if (image != nullptr) image->release();
    }
}

// Hands the addresses out by order: each one goes to the next entry that still holds a picture.
// With entries {address, picture, picture} and two urls, the first url goes to entry 1 and the
// second to entry 2. If only one url came, entry 2 stays a picture, the feedback is not sent, and
// the next attempt uploads that one alone.
void QLAddFeedbackView::handleUploadAnswer(const Value& answer) {
    if (!accepted(answer)) {
        QLProgressHUDCategory::hideHUDForView(this);
        toast("图片处理有误,请重试");
        return;
    }
    const Value& urls = member(member(answer, "data"), "urls");
    size_t next = 0;
    if (urls.getType() == Value::Type::VECTOR) {
        for (const Value& address : urls.getVector()) {
            // Entries that got their address in an earlier attempt were not part of this upload
            // and must not use up one of its urls.
            while (next < _picParamArr.size() && !std::holds_alternative<std::shared_ptr<host::Image>>(_picParamArr[next])) {
                ++next;
            }
            if (next >= _picParamArr.size()) break;
            // Anything but an address leaves its picture waiting.
            if (address.getType() == Value::Type::STRING) _picParamArr[next] = address.toString();
            ++next;
        }
    }
    // A picture the answer gave no address must not go as anything else: it waits for the
    // next attempt, and the player hears the upload went wrong.
    for (const PictureParameter& parameter : _picParamArr) {
        if (std::holds_alternative<std::shared_ptr<host::Image>>(parameter)) {
            QLProgressHUDCategory::hideHUDForView(this);
            toast("图片处理有误,请重试");
            return;
        }
    }
    // The activity display stays up on purpose here; the feedback request's callbacks hide it.
    uploadFeedInfo();
}

void QLAddFeedbackView::uploadFeedInfo() {
    // Addresses keep the order in which the pictures were picked, and an entry still holding a
    // picture would be left out.
    std::vector<std::string> addresses;
    for (const PictureParameter& parameter : _picParamArr) {
        if (const auto* address = std::get_if<std::string>(&parameter)) addresses.push_back(*address);
    }
    // As with the upload, the callbacks own the page until the answer has come, so they may use it
    // without a check.
    auto page = self();
    QLUserCenterNet::sendFeedBackInfo(
        _infoTX->getText(), addresses, [page](const Value& answer) { page->handleFeedbackAnswer(answer); },
        [page](const host::UrlError*) {
            QLProgressHUDCategory::hideHUDForView(page.get());
            page->toast("网络错误");
        });
}

void QLAddFeedbackView::handleFeedbackAnswer(const Value& answer) {
    QLProgressHUDCategory::hideHUDForView(this);
    if (accepted(answer)) {
        loadFeedBackSuccessInfo();
        return;
    }
    const Value& message = member(answer, "msg");
    // A refusal shows the server's own message, or an empty one when the answer has none.
    QLProgressHUDCategory::showMessage(message.isNull() ? std::string() : message.toString(), toastView());
}

void QLAddFeedbackView::loadFeedBackSuccessInfo() {
    // The success block runs as soon as the feedback is accepted, before the player confirms the
    // dialog; the page itself closes only on that confirmation.
    if (_successBlock) _successBlock();
    auto dialog = QLDialogBox::initWithTitle(QLLanguage::text("温馨提示"), QLLanguage::text("感谢您的反馈,请耐心等待官方回复"),
                                             1, nullptr, shared_from_this());
    dialog->setBackgroundColor(host::Color{0, 0, 0, 0.3});
    dialog->setTextAlignment(host::TextAlignment::Center);
    dialog->setFontColor(host::Color::black());
    std::weak_ptr<QLAddFeedbackView> weak = self();
    dialog->addAction({QLDialogAction::initWithTitle(QLLanguage::text("确认"), [weak](QLDialogBox&) {
        if (auto page = weak.lock()) UIViewCategory::disMissView(*page);
    })});
    dialog->show();
}

}  // namespace sdk
}  // namespace kite
