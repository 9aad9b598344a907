/*
 * Lays out a card with title, corner buttons and an optional logo, and supplies the field, button
 * and notice builders that cards derived from it share. Both constructors end in loadBaseView(),
 * which also subscribes to the keyboard notifications. Fields passed to followEditing() report
 * themselves through _tempTF while they are edited; the keyboard handlers read that pointer to
 * decide whether and how far the card moves. The SMS wait is kept as an end date in the user
 * defaults, so a new card can pick up a count-down begun on an earlier one.
 */
#include "publisher-sdk/flow/QLBaseView.h"

#include <cmath>

#include "host/device/Screen.h"
#include "host/device/SystemClock.h"
#include "host/device/UserDefaults.h"
#include "host/ui/Image.h"
#include "host/ui/ImageView.h"
#include "host/ui/Keyboard.h"
#include "host/ui/Window.h"
#include "publisher-sdk/config/QLSdkBuildSettings.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/view/UIViewCategory.h"

namespace kite {
namespace sdk {

namespace {
// Corner buttons start hidden; a card that wants one has to unhide it, as QLFindPwdView does with
// the back button.
std::shared_ptr<host::Button> cornerButton(const host::Rect& frame, const std::string& image) {
    auto button = host::Button::buttonWithType(host::Button::Type::Custom);
    button->setFrame(frame);
    button->setImage(host::Image::named("QuillaneSor.bundle/" + image));
    button->setHidden(true);
    return button;
}
}  // namespace

QLBaseView::QLBaseView() : View(host::Screen::getMain().getBounds()) { loadBaseView(); }

// The start point must be stored before loadBaseView() runs, because restingCardFrame() reads it
// there. It moves only the card's origin; the card size and the full-screen outer view stay the
// same.
QLBaseView::QLBaseView(host::Point startPoint)
    : View(host::Screen::getMain().getBounds()), _isCustomFrame(true), _startPoint(startPoint) {
    loadBaseView();
}

// The observers capture this, so they must be gone before the object is.
QLBaseView::~QLBaseView() {
    auto& center = host::NotificationCenter::getDefault();
    center.removeObserver(_showToken);
    center.removeObserver(_hideToken);
}

// The place of the card while no keyboard lifts it. On a 400 x 800 screen without a start point
// the origin is (44, 257.5). It is computed anew on each call, so keyboardDidHide() needs no saved
// frame.
host::Rect QLBaseView::restingCardFrame() const {
    const host::Size screen = host::Screen::getMain().getBounds().size;
    const host::Point origin = _isCustomFrame ? _startPoint
                                              : host::Point{(screen.width - kCardWidth) / 2,
                                                            (screen.height - kCardHeight) / 2};
    return host::Rect{origin, {kCardWidth, kCardHeight}};
}

void QLBaseView::loadBaseView() {
    setBackgroundColor(host::Color::clear());
    _contentView = std::make_shared<host::View>(restingCardFrame());
    _contentView->setBackgroundColor(host::Color::white());
    UIViewCategory::cornerTyper(*_contentView, UIViewCategory::kAllCorners, 10.0);
    addSubview(_contentView);

    // The header fills the card width of 312 without overlap: back button 0 to 40, title 40 to
    // 272, close button 272 to 312.
    _backBtn = cornerButton(host::Rect{{0, 5}, {40, 40}}, "QLBack");
    _backBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { backAction(); });
    _contentView->addSubview(_backBtn);
    _titleLab = std::make_shared<host::Label>(host::Rect{{40, 5}, {232, 40}});
    _titleLab->setFont(host::Font::boldSystemFont(16.0));
    _titleLab->setTextColor(host::Color::black());
    _contentView->addSubview(_titleLab);
    _closeBtn = cornerButton(host::Rect{{272, 5}, {40, 40}}, "QLClose");
    // Close and back share one handler. backAction() is virtual, so an override in a derived card
    // serves both buttons.
    _closeBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { backAction(); });
    _contentView->addSubview(_closeBtn);

    const std::string& production = QLSdkBuildSettings::getShared().productionHost;
    // The logo appears when the configured domain contains the production host. The empty check
    // matters because find() with an empty string matches at position 0, which would show the logo
    // for every domain.
    if (!production.empty() && QLSdkConfig::instance().urlDomain.find(production) != std::string::npos) {
        // Bottom right corner of the card: x = 312 - 137 = 175, y = 285 - 104 = 181.
        _logo = std::make_shared<host::ImageView>(
            host::Rect{{kCardWidth - kLogoWidth, kCardHeight - kLogoHeight}, {kLogoWidth, kLogoHeight}});
        static_cast<host::ImageView&>(*_logo).setImage(host::Image::named("QuillaneSor.bundle/QLZSlogo"));
        _contentView->addSubview(_logo);
    }

    auto& center = host::NotificationCenter::getDefault();
    // The tokens are kept for the destructor, which needs them to unsubscribe.
    _showToken = center.addObserver(host::Keyboard::kDidShow, [this] { keyboardDidShow(); });
    _hideToken = center.addObserver(host::Keyboard::kWillHide, [this] { keyboardDidHide(); });
}

// Leaving the superview may release the last owner, so an override that touches members afterwards
// has to hold its own reference first.
void QLBaseView::backAction() { removeFromSuperview(); }

void QLBaseView::touchesBegan(const TouchSet&) { endEditing(true); }

void QLBaseView::keyboardDidShow() {
    // No followed field is being edited, so there is nothing to keep visible.
    if (!_tempTF) return;
    const host::Keyboard& keyboard = host::Keyboard::getShared();
    // Keyboard top and field bottom are both compared in screen coordinates, not in those of the
    // card. With a screen height of 800, a keyboard of 300 and a field ending at 560, the keyboard
    // starts at 500 and the card rises by 60.
    const double keyboardTop = host::Screen::getMain().getBounds().size.height - keyboard.getHeight();
    const host::Rect field = _tempTF->getScreenFrame();
    const double fieldBottom = field.origin.y + field.size.height;
    if (keyboardTop >= fieldBottom) return;
    const double lift = fieldBottom - keyboardTop;
    View::animate(keyboard.getAnimationDuration(), [this, lift] {
        // The lift is taken off the current frame, not the resting one. The field was measured
        // where it stands now, so when the card is already raised only the remaining overlap is
        // added.
        host::Rect frame = _contentView->getFrame();
        frame.origin.y -= lift;
        _contentView->setFrame(frame);
    });
}

void QLBaseView::keyboardDidHide() {
    if (!_tempTF) return;
    // Going back to the resting frame undoes any number of lifts at once, without having to add
    // them up.
    View::animate(host::Keyboard::getShared().getAnimationDuration(),
                  [this] { _contentView->setFrame(restingCardFrame()); });
}

std::shared_ptr<host::TextField> QLBaseView::makeField(const host::Rect& frame, const std::string& placeholder) {
    auto field = std::make_shared<host::TextField>(frame);
    field->setBackgroundColor(host::Color{251.0 / 255, 251.0 / 255, 251.0 / 255, 1.0});
    UIViewCategory::borderForColor(*field, host::Color{245.0 / 255, 245.0 / 255, 245.0 / 255, 1.0}, 1.0, 0);
    UIViewCategory::cornerTyper(*field, UIViewCategory::kAllCorners, 3.0);
    field->setFont(host::Font::systemFont(12.0));
    field->setTextColor(host::Color::black());
    field->setPlaceholder(placeholder);
    field->setPlaceholderColor(host::Color::lightGray());
    // The empty left view, 12 wide, indents the text from the field's border.
    field->setLeftView(std::make_shared<host::View>(host::Rect{{0, 0}, {12, 12}}), host::TextField::ViewMode::Always);
    return field;
}

std::shared_ptr<host::Button> QLBaseView::makePrimaryButton(const host::Rect& frame, const std::string& title,
                                                            double radius) {
    auto button = host::Button::buttonWithType(host::Button::Type::Custom);
    button->setFrame(frame);
    // The gradient is placed in the button's own coordinates, hence the zero origin with the size
    // of the frame.
    UIViewCategory::addHorizontalRedGradientLayer(*button, host::Rect{{0, 0}, frame.size});
    UIViewCategory::cornerTyper(*button, UIViewCategory::kAllCorners, radius);
    button->setTitle(title);
    button->setTitleColor(host::Color::white());
    button->getTitleLabel().setFont(host::Font::systemFont(14.0));
    return button;
}

std::shared_ptr<host::Label> QLBaseView::makeNotice(const std::string& text, double top) {
    const host::Font font = host::Font::systemFont(10.0);
    // The height is measured with the font and width that the label gets below; changing one
    // without the other would cut the text or leave a gap.
    const double height = QLStringUtils::heightForStringWithFontSize(text, font, static_cast<float>(kFieldWidth));
    auto notice = std::make_shared<host::Label>(host::Rect{{kFieldX, top}, {kFieldWidth, height}});
    notice->setFont(font);
    notice->setTextColor(host::Color::lightGray());
    notice->setNumberOfLines(0);
    notice->setText(text);
    return notice;
}

std::shared_ptr<QLCodeButton> QLBaseView::attachCodeButton(host::TextField& field, double width) {
    auto box = std::make_shared<host::View>(host::Rect{{0, 0}, {width, kFieldHeight}});
    auto separator = std::make_shared<host::View>(host::Rect{{0, 12}, {1, 16}});
    separator->setBackgroundColor(host::Color{245.0 / 255, 245.0 / 255, 245.0 / 255, 1.0});
    box->addSubview(separator);
    auto button = QLCodeButton::buttonWithType(0);
    button->setFrame(host::Rect{{0, 0}, {width, kFieldHeight}});
    button->setBtnTitle(QLLanguage::text("验证码"));
    const host::Color accent = host::Color::fromRgb(208, 43, 44);
    button->setNormalTitleColor(accent);
    button->setCountTitleColor(accent);
    // The button covers the whole box including the separator, so its background has to stay clear
    // in both states for the line to show through.
    button->setNormalBackColor(host::Color::clear());
    button->setCountBackColor(host::Color::clear());
    button->setTitleFont(host::Font::systemFont(13.0));
    box->addSubview(button);
    field.setRightView(box, host::TextField::ViewMode::Always);
    return button;
}

void QLBaseView::resumeCountDown(QLCodeButton& button, const std::string& key) {
    const Value stored = host::UserDefaults::getStandard().getValue(key);
    // A key that was never stored, or that holds something other than a number, leaves the button
    // in its normal state.
    if (stored.getType() != Value::Type::DOUBLE && stored.getType() != Value::Type::INTEGER) return;
    // The fraction is cut off: 25.6 seconds left resume at 25, and 0.7 seconds left become 0 and
    // start nothing. A date in the past gives a negative number or 0 and is skipped as well.
    const int remaining = static_cast<int>(std::trunc(stored.toDouble() - host::SystemClock::now()));
    if (remaining > 0) button.startDownCount(remaining);
}

void QLBaseView::rememberCountDown(const std::string& key) {
    // The user defaults write every change through, so the date survives the process.
    host::UserDefaults::getStandard().setValue(key, Value(host::SystemClock::now() + kCodeCountSeconds));
}

// The field is added to the card and followed for the keyboard lift here, so callers need neither
// step. It starts at x = (312 - 268) / 2 = 22.
std::shared_ptr<host::TextField> QLBaseView::addCardField(double top, const std::string& placeholder,
                                                          bool clearButton) {
    auto field = makeField(host::Rect{{kFieldX, top}, {kFieldWidth, kFieldHeight}}, placeholder);
    if (clearButton) field->setClearButtonMode(host::TextField::ViewMode::WhileEditing);
    followEditing(*field);
    _contentView->addSubview(field);
    return field;
}

void QLBaseView::followEditing(host::TextField& field) {
    // The handler is stored in the field itself, so it takes a plain pointer; a shared one would
    // make the field own itself. The follower captures this too, so the field must not be used
    // beyond the life of the card.
    host::TextField* editing = &field;
    field.addTarget(host::Control::Event::EditingDidBegin, [this, editing](host::Control&) { setTempTF(editing); });
    field.addTarget(host::Control::Event::EditingDidEnd, [this](host::Control&) { setTempTF(nullptr); });
}

}  // namespace sdk
}  // namespace kite
