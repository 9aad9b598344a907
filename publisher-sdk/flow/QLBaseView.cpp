#include "publisher-sdk/flow/QLBaseView.h"

#include "host/device/Screen.h"
#include "host/ui/Image.h"
#include "host/ui/ImageView.h"
#include "host/ui/Keyboard.h"
#include "host/ui/Window.h"
#include "publisher-sdk/config/QLSdkBuildSettings.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/view/UIViewCategory.h"

namespace kite {
namespace sdk {

namespace {
std::shared_ptr<host::Button> cornerButton(const host::Rect& frame, const std::string& image) {
    auto button = host::Button::buttonWithType(host::Button::Type::Custom);
    button->setFrame(frame);
    button->setImage(host::Image::named("QuillaneSor.bundle/" + image));
    button->setHidden(true);
    return button;
}
}  // namespace

QLBaseView::QLBaseView() : View(host::Screen::getMain().getBounds()) { loadBaseView(); }

QLBaseView::QLBaseView(host::Point startPoint)
    : View(host::Screen::getMain().getBounds()), _isCustomFrame(true), _startPoint(startPoint) {
    loadBaseView();
}

QLBaseView::~QLBaseView() {
    auto& center = host::NotificationCenter::getDefault();
    center.removeObserver(_showToken);
    center.removeObserver(_hideToken);
}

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

    _backBtn = cornerButton(host::Rect{{0, 5}, {40, 40}}, "QLBack");
    _backBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { backAction(); });
    _contentView->addSubview(_backBtn);
    _titleLab = std::make_shared<host::Label>(host::Rect{{40, 5}, {232, 40}});
    _titleLab->setFont(host::Font::boldSystemFont(16.0));
    _titleLab->setTextColor(host::Color::black());
    _contentView->addSubview(_titleLab);
    _closeBtn = cornerButton(host::Rect{{272, 5}, {40, 40}}, "QLClose");
    _closeBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { backAction(); });
    _contentView->addSubview(_closeBtn);

    const std::string& production = QLSdkBuildSettings::getShared().productionHost;
    if (!production.empty() && QLSdkConfig::instance().urlDomain.find(production) != std::string::npos) {
        _logo = std::make_shared<host::ImageView>(
            host::Rect{{kCardWidth - kLogoWidth, kCardHeight - kLogoHeight}, {kLogoWidth, kLogoHeight}});
        static_cast<host::ImageView&>(*_logo).setImage(host::Image::named("QuillaneSor.bundle/QLZSlogo"));
        _contentView->addSubview(_logo);
    }

    auto& center = host::NotificationCenter::getDefault();
    _showToken = center.addObserver(host::Keyboard::kDidShow, [this] { keyboardDidShow(); });
    _hideToken = center.addObserver(host::Keyboard::kWillHide, [this] { keyboardDidHide(); });
}

void QLBaseView::backAction() { removeFromSuperview(); }

void QLBaseView::touchesBegan(const TouchSet&) { endEditing(true); }

void QLBaseView::keyboardDidShow() {
    if (!_tempTF) return;
    const host::Keyboard& keyboard = host::Keyboard::getShared();
    const double keyboardTop = host::Screen::getMain().getBounds().size.height - keyboard.getHeight();
    const host::Rect field = _tempTF->getScreenFrame();
    const double fieldBottom = field.origin.y + field.size.height;
    if (keyboardTop >= fieldBottom) return;
    const double lift = fieldBottom - keyboardTop;
    View::animate(keyboard.getAnimationDuration(), [this, lift] {
        host::Rect frame = _contentView->getFrame();
        frame.origin.y -= lift;
        _contentView->setFrame(frame);
    });
}

void QLBaseView::keyboardDidHide() {
    if (!_tempTF) return;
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
    field->setLeftView(std::make_shared<host::View>(host::Rect{{0, 0}, {12, 12}}), host::TextField::ViewMode::Always);
    return field;
}

std::shared_ptr<host::Button> QLBaseView::makePrimaryButton(const host::Rect& frame, const std::string& title,
                                                            double radius) {
    auto button = host::Button::buttonWithType(host::Button::Type::Custom);
    button->setFrame(frame);
    UIViewCategory::addHorizontalRedGradientLayer(*button, host::Rect{{0, 0}, frame.size});
    UIViewCategory::cornerTyper(*button, UIViewCategory::kAllCorners, radius);
    button->setTitle(title);
    button->setTitleColor(host::Color::white());
    button->getTitleLabel().setFont(host::Font::systemFont(14.0));
    return button;
}

}  // namespace sdk
}  // namespace kite
