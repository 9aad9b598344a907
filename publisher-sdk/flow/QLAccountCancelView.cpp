/*
 * Takes a player from reading the notes to an account-cancellation request. The agreement box
 * reports each change of its tick to the card, which lets the OK button work only while the box is
 * ticked. The button opens a confirmation dialog, an accepted request replaces that dialog with a
 * success dialog, and its button logs the player out. Cards come from create(), which connects the
 * box to the card after construction. _isFromUserCenter decides both where the dialogs open and
 * how much a close takes away.
 */
#include "publisher-sdk/flow/QLAccountCancelView.h"

#include "host/ui/Image.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/flow/QLAnswerReader.h"
#include "publisher-sdk/flow/QLUIManager.h"
#include "publisher-sdk/purchase/QLViewUserVM.h"
#include "publisher-sdk/usercenter/QLUserCenterLayout.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/view/QLViewTool.h"
#include "publisher-sdk/view/UIViewCategory.h"
#include "publisher-sdk/widget/QLDialogAction.h"
#include "publisher-sdk/widget/QLDialogBox.h"

namespace kite {
namespace sdk {

namespace {
constexpr const char* kNotes =
    "账号注销须知：\n1、账号注销有15天确认期，期间您可以登录游戏选择取消账号注销申请。\n2、账号成功注销后，该账号下的所有内容、"
    "信息、记录将会被删除或匿名化处理，您也无法再找回您的个人信息，也无权要求我们找回。\n3、如果账号注销期间存在权属纠纷，"
    "我们有权终止注销申请。\n4、因注销账户所带来的不便或不利后果，由您自行承担。";
constexpr const char* kNotesHeading = "账号注销须知：";

// The notes with their heading in bold, wherever the table's translation puts it.
host::AttributedString notesText() {
    const std::string notes = QLLanguage::text(kNotes);
    const std::string heading = QLLanguage::text(kNotesHeading);
    const host::Font plain = host::Font::systemFont(12.0);
    host::AttributedString text;
    // The two texts are translated separately, so the heading need not occur in the notes; then
    // everything is set in the plain font. An empty heading is ruled out first, because find would
    // report it at 0 and add an empty bold run.
    const size_t at = heading.empty() ? std::string::npos : notes.find(heading);
    if (at == std::string::npos) {
        text.append({notes, {}, plain, {}});
        return text;
    }
    // Untranslated, the heading stands at offset 0, so no run comes before it and the plain rest
    // starts at heading.size(). Offsets and sizes both count bytes, so the cuts fall exactly
    // around the heading.
    if (at > 0) text.append({notes.substr(0, at), {}, plain, {}});
    text.append({heading, {}, host::Font::boldSystemFont(12.0), {}});
    text.append({notes.substr(at + heading.size()), {}, plain, {}});
    return text;
}
}  // namespace

// No shared pointer to the card exists while its constructor runs, so the agreement box can get
// its delegate only here, once the card is owned. A card built directly by a constructor still
// lacks this connection.
std::shared_ptr<QLAccountCancelView> QLAccountCancelView::withDelegate(std::shared_ptr<QLAccountCancelView> view) {
    view->_apv->setAgrDelegate(view);
    return view;
}

std::shared_ptr<QLAccountCancelView> QLAccountCancelView::create() {
    return withDelegate(std::make_shared<QLAccountCancelView>());
}

std::shared_ptr<QLAccountCancelView> QLAccountCancelView::create(host::Point startPoint) {
    return withDelegate(std::make_shared<QLAccountCancelView>(startPoint));
}

QLAccountCancelView::QLAccountCancelView() { loadMainView(); }

// Opening at a start point marks the card as part of the user centre. This is also the one place
// that fills the dialog origin through loadSubXY, which makeDialog reads.
QLAccountCancelView::QLAccountCancelView(host::Point startPoint)
    : QLBaseView(startPoint), _isFromUserCenter(true) {
    loadMainView();
    loadSubXY();
}

// Lays the card out from top to bottom. Each control takes its top from the bottom of the one
// before, so the order of creation matters.
void QLAccountCancelView::loadMainView() {
    host::View& card = getContentView();
    getCloseBtn().setHidden(false);
    getTitleLab().setText(QLLanguage::text("注销账号"));
    const double top = UIViewCategory::baseBottom(getTitleLab()) + 5;
    // The notes take the height that is left after 100 points are kept below them: a gap of 5, the
    // agreement box of 30 and another gap of 5 use 40, which leaves 60 for the button and the
    // margin under it.
    _notes = std::make_shared<host::TextView>(
        host::Rect{{kFieldX, top}, {kFieldWidth, kCardHeight - top - 100}});
    _notes->setEditable(false);
    _notes->setAttributedText(notesText());
    card.addSubview(_notes);

    const host::Color accent = host::Color::fromRgb(208, 43, 44);
    _apv = std::make_shared<QLProtocolView>(
        host::Rect{{0, UIViewCategory::baseBottom(*_notes) + 5}, {kCardWidth, 30}},
        QLLanguage::text("我已阅读并同意<<账户注销协议>>"), host::Color::black(),
        std::vector<std::string>{QLLanguage::text("<<账户注销协议>>")},
        std::vector<std::string>{QLSdkConfig::instance().getAccountCancel()}, accent, host::Font::systemFont(11.0),
        host::Rect{{0, 0}, {30, 30}});
    _apv->setPageSize(getFrame().size);
    _apv->setNormalChoiceImage(host::Image::named("QuillaneSor.bundle/QLChoice_nor"));
    _apv->setSelectedChoiceImage(host::Image::named("QuillaneSor.bundle/QLChoice_sel"));
    card.addSubview(_apv);

    // The rectangle sits at the origin because the background images are drawn in their own
    // coordinates; the button's frame takes only its size.
    const host::Rect size{{0, 0}, {kFieldWidth, kFieldHeight}};
    _okBtn = host::Button::buttonWithType(host::Button::Type::Custom);
    _okBtn->setFrame(host::Rect{{kFieldX, UIViewCategory::baseBottom(*_apv) + 5}, size.size});
    UIViewCategory::cornerTyper(*_okBtn, UIViewCategory::kAllCorners, 4.0);
    _okBtn->setTitle(QLLanguage::text("确定"));
    _okBtn->setTitleColor(host::Color::white());
    _okBtn->getTitleLabel().setFont(host::Font::systemFont(14.0));
    _okBtn->setBackgroundImage(QLViewTool::imageWithColor(host::Color::lightGray(), size, 0),
                               host::Control::kStateDisabled);
    _okBtn->setBackgroundImage(
        QLViewTool::createGradientImageWithRect(size, {UIViewCategory::redStart(), UIViewCategory::redEnd()}),
        host::Control::kStateNormal);
    // The handler holds a bare this. The card owns the button, so a shared pointer here would make
    // the card keep itself alive, and none can be had during construction anyway.
    _okBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { confirmAction(); });
    // The delegate is not connected yet, so the first state is set by a direct call. It must come
    // after _okBtn is made, since the method uses the button at once.
    QLProtocolViewSelectStatusChanged(_apv->isArgreed());
    card.addSubview(_okBtn);
}

void QLAccountCancelView::loadSubXY() {
    const host::Point origin = QLUserCenterLayout::cardOrigin();
    _subViewX = origin.x;
    _subViewY = origin.y;
}

void QLAccountCancelView::QLProtocolViewSelectStatusChanged(bool ticked) {
    _okBtn->setUserInteractionEnabled(ticked);
    _okBtn->setEnabled(ticked);
}

// Both dialogs of the card are built here, so they share position and style. The icon is a bare
// name: "QLWarn" becomes "QuillaneSor.bundle/QLWarn". Only a card from the user centre passes an
// origin.
std::shared_ptr<QLDialogBox> QLAccountCancelView::makeDialog(const std::string& title, const std::string& content,
                                                             const std::string& icon) const {
    auto image = host::Image::named("QuillaneSor.bundle/" + icon);
    auto dialog = _isFromUserCenter
                      ? QLDialogBox::initWithTitle(title, content, 1, image, host::Point{_subViewX, _subViewY})
                      : QLDialogBox::initWithTitle(title, content, 1, image);
    dialog->setTextAlignment(host::TextAlignment::Center);
    dialog->setFontColor(host::Color::black());
    return dialog;
}

void QLAccountCancelView::confirmAction() {
    auto dialog = makeDialog(QLLanguage::text("确认注销账号"), QLLanguage::text("您确认注销账号吗?"), "QLWarn");
    // The strong pointer keeps the card alive until the answer arrives, as showDeleteSuccessView
    // needs it. The card must therefore be owned by a shared pointer when this runs.
    auto self = std::static_pointer_cast<QLAccountCancelView>(shared_from_this());
    auto apply = QLDialogAction::initWithTitle(QLLanguage::text("确认注销"), [self](QLDialogBox& box) {
        // The dialog may be gone before the answer comes, so the request holds it weakly and the
        // removal below is skipped when it no longer exists.
        std::weak_ptr<host::View> shown = box.shared_from_this();
        QLViewUserVM::VMapplyDeleteAccountWithIsDelete(
            true,
            [self, shown](const Value& answer) {
                // A refusal ends here with the confirmation still open, and a network error does
                // the same through its empty handler.
                if (!QLAnswerReader::isAccepted(answer)) return;
                if (auto box = shown.lock()) box->removeFromSuperview();
                self->showDeleteSuccessView();
            },
            [](const host::UrlError*) {});
    });
    // The dialog stays while the application runs, so a refusal can be retried.
    apply->isHideBox = false;
    auto back = QLDialogAction::initWithTitle(QLLanguage::text("返回"), [](QLDialogBox&) {});
    back->btnColor = host::Color::lightGray();
    dialog->addAction({apply, back});
    dialog->show();
}

void QLAccountCancelView::showDeleteSuccessView() {
    auto dialog = makeDialog(QLLanguage::text("注销申请提交成功"),
                             QLLanguage::text("账号注销申请提交成功！15天内可登录游戏取消账号注销申请。"), "QLRedSuccess");
    auto confirm = QLDialogAction::initWithTitle(QLLanguage::text("确认"),
                                                 [](QLDialogBox&) { QLUIManager::shareIns()->logoutGame(); });
    dialog->addAction({confirm});
    dialog->show();
}

// The base class's close may drop the last reference to the card, and _isFromUserCenter is read
// after it, so the card is held until the end. In the user centre only this card is closed;
// elsewhere all SDK views go with it.
void QLAccountCancelView::backAction() {
    auto keepAlive = shared_from_this();
    QLBaseView::backAction();
    if (!_isFromUserCenter) QLUIManager::shareIns()->closeAllView();
}

}  // namespace sdk
}  // namespace kite
