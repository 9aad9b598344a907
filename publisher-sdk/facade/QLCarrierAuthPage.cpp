/*
 * Builds an alert-level window the size of the screen, with a dimmed backdrop and a centred pop-up
 * whose parts are placed from the page settings. The constructor makes the pop-up first, because
 * the add methods measure it, then the number, login button and agreement, and last hands the
 * finished button's frame to the settings' custom area. From then on taps drive it: the login
 * button checks the box before it runs the login action, and a link in the agreement lays a web
 * page over everything until its back button removes it. Nothing here hides the window; whoever
 * holds it does that.
 */
#include "publisher-sdk/facade/QLCarrierAuthPage.h"

#include <algorithm>

#include "host/device/Screen.h"
#include "host/ui/AttributedString.h"
#include "host/ui/Label.h"
#include "media-views/WebPageView.h"
#include "publisher-sdk/widget/QLProgressHUDCategory.h"

namespace kite {
namespace sdk {

namespace {

constexpr double kWebBarHeight = 64.0;

// The agreement with the carrier's terms in their place and each name a link.
host::AttributedString linkedAgreement(const QLCarrierPageSettings& settings) {
    std::string text = settings.agreement;
    const std::string placeholder = QLCarrierAuthPage::kTermsPlaceholder;
    // Only the first placeholder is replaced, and before the search for names, so a link whose
    // name is the carrier's terms can match the inserted text.
    const size_t mark = text.find(placeholder);
    if (mark != std::string::npos) text.replace(mark, placeholder.size(), QLCarrierAuthPage::kCarrierTerms);
    host::AttributedString sentence;
    size_t cursor = 0;
    // Each pass takes the name that starts nearest to the cursor, adds the plain text before it,
    // then the link, and moves past it. With links "A" and "B", "Read A and B" becomes "Read ",
    // link "A", " and ", link "B".
    while (cursor < text.size()) {
        size_t nearest = std::string::npos;
        const std::pair<std::string, std::string>* found = nullptr;
        for (const auto& link : settings.links) {
            const size_t at = text.find(link.first, cursor);
            // A name that isn't found gives npos, the largest size_t, so it fails the comparison.
            // An empty name would match at the cursor and never move it forward, which would loop
            // for ever. When two names start at the same place, the one listed first wins.
            if (!link.first.empty() && at < nearest) {
                nearest = at;
                found = &link;
            }
        }
        if (found == nullptr) {
            sentence.append({text.substr(cursor), {}, {}, {}});
            break;
        }
        if (nearest > cursor) sentence.append({text.substr(cursor, nearest - cursor), {}, {}, {}});
        sentence.append({found->first, settings.linkColor, {}, found->second});
        cursor = nearest + found->first.size();
    }
    return sentence;
}

}  // namespace

// The settings are copied into the window because the tip, the links and the web bar's look are
// read on later taps, when the caller's object may be gone.
QLCarrierAuthPage::QLCarrierAuthPage(const QLCarrierPageSettings& settings, LoginAction login)
    : Window(host::Screen::getMain().getBounds()), _settings(settings), _login(std::move(login)) {
    setWindowLevel(kLevelAlert);
    const host::Size screen = getFrame().size;
    // The window's first view stands for what lies beneath; the pop-up above it takes the touches.
    auto backdrop = std::make_shared<host::View>(host::Rect{{0, 0}, screen});
    backdrop->setBackgroundColor(host::Color{0.0, 0.0, 0.0, 0.4});
    addSubview(backdrop);
    // A factor above 1 is held to the full screen width. On a screen 400 wide, a factor of 0.8
    // gives a pop-up 320 wide with its left edge at 40.
    const double width = screen.width * std::min(settings.widthFactor, 1.0);
    const double height = screen.height * settings.heightFactor;
    _popup = std::make_shared<host::View>(
        host::Rect{{(screen.width - width) / 2, (screen.height - height) / 2}, {width, height}});
    _popup->setBackgroundColor(host::Color::white());
    _popup->getLayer().setCornerRadius(settings.cornerRadius);
    // Without the mask, the contents of the pop-up would still be drawn over its rounded corners.
    _popup->getLayer().setMasksToBounds(true);
    addSubview(_popup);
    addNumber(settings);
    addLoginButton(settings);
    addAgreement(settings);
    // Runs last because it needs the login button's frame; views it adds to the pop-up also come
    // after the page's own.
    if (settings.customArea) settings.customArea(*_popup, _loginButton->getFrame());
}

void QLCarrierAuthPage::addNumber(const QLCarrierPageSettings& settings) {
    const host::Size size = _popup->getFrame().size;
    // The offset is measured to the label's lower edge. In a pop-up 400 high with an offset of
    // 180, the label's top is at 400 - 180 - 30 = 190. The page is given no number, so the text is
    // a fixed mask.
    auto number = std::make_shared<host::Label>(
        host::Rect{{0, size.height - settings.numberOffsetFromBottom - 30}, {size.width, 30}});
    number->setFont(host::Font::boldSystemFont(20.0));
    number->setTextAlignment(host::TextAlignment::Center);
    number->setText("***********");
    _popup->addSubview(number);
}

void QLCarrierAuthPage::addLoginButton(const QLCarrierPageSettings& settings) {
    const host::Size size = _popup->getFrame().size;
    const double bottom = size.height - settings.loginButtonOffsetFromBottom;
    _loginButton = host::Button::buttonWithType(host::Button::Type::Custom);
    // In a pop-up of 320 by 400 with the default settings, the button's lower edge is at 275, its
    // top at 235, and its width is 320 - 2 * 50 = 220.
    _loginButton->setFrame(host::Rect{{settings.loginButtonInset, bottom - settings.loginButtonHeight},
                                      {size.width - 2 * settings.loginButtonInset, settings.loginButtonHeight}});
    _loginButton->setTag(kLoginButtonTag);
    _loginButton->setTitle(kLoginButtonTitle);
    _loginButton->setTitleColor(host::Color::white());
    const uint32_t states[] = {host::Control::kStateNormal, host::Control::kStateHighlighted,
                               host::Control::kStateDisabled};
    // Images pair with the states by position. A shorter list leaves the remaining states without
    // an image, and entries after the third are ignored, which keeps the index inside the states
    // array.
    for (size_t i = 0; i < settings.loginButtonImages.size() && i < 3; ++i) {
        _loginButton->setBackgroundImage(settings.loginButtonImages[i], states[i]);
    }
    _loginButton->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { loginTapped(); });
    _popup->addSubview(_loginButton);
}

void QLCarrierAuthPage::addAgreement(const QLCarrierPageSettings& settings) {
    const host::Size size = _popup->getFrame().size;
    // The left and right settings are margins, not positions: a pop-up 320 wide with 70 and 50
    // leaves 200 for the text.
    const double textWidth = size.width - settings.agreementLeft - settings.agreementRight;
    const double bottom = size.height - settings.agreementOffsetFromBottom;
    const double textHeight = 40.0;
    _agreement = std::make_shared<host::TextView>(
        host::Rect{{settings.agreementLeft, bottom - textHeight}, {textWidth, textHeight}});
    _agreement->setEditable(false);
    _agreement->setFont(host::Font::systemFont(11.0));
    _agreement->setBackgroundColor(host::Color::clear());
    _agreement->setAttributedText(linkedAgreement(settings));
    // The link text is the address stored beside the name in the settings. The page opens it
    // itself in its own web view and answers false to the text view.
    _agreement->setLinkRule([this](host::TextView&, const std::string& link) {
        openLink(link);
        return false;
    });
    _popup->addSubview(_agreement);

    _checkBox = host::Button::buttonWithType(host::Button::Type::Custom);
    // Centres the box on the text's height. With the lower edge at 390, text 40 high and a box of
    // 30, the box runs from 355 to 385 and the text from 350 to 390, both with their middle at
    // 370.
    _checkBox->setFrame(host::Rect{{settings.checkBoxLeft, bottom - (textHeight + settings.checkBoxSize) / 2},
                                   {settings.checkBoxSize, settings.checkBoxSize}});
    _checkBox->setTag(kCheckBoxTag);
    _checkBox->setImage(settings.uncheckedImage, host::Control::kStateNormal);
    _checkBox->setImage(settings.checkedImage, host::Control::kStateSelected);
    _checkBox->setSelected(settings.initiallyTicked);
    // The selected state is the only record of the user's agreement; loginTapped reads it at the
    // moment of the tap.
    _checkBox->addTarget(host::Control::Event::TouchUpInside,
                         [](host::Control& box) { box.setSelected(!box.isSelected()); });
    _popup->addSubview(_checkBox);
}

void QLCarrierAuthPage::loginTapped() {
    if (!_checkBox->isSelected()) {
        QLProgressHUDCategory::showMessage(_settings.uncheckedTip);
        return;
    }
    // The page stays up after the action, so a further tap runs it again until the window is
    // hidden.
    if (_login) _login();
}

// The name's page over the authorisation page, under a bar with the way back.
void QLCarrierAuthPage::openLink(const std::string& address) {
    const host::Size screen = getFrame().size;
    auto page = std::make_shared<host::View>(host::Rect{{0, 0}, screen});
    page->setBackgroundColor(host::Color::white());
    auto bar = std::make_shared<host::View>(host::Rect{{0, 0}, {screen.width, kWebBarHeight}});
    bar->setBackgroundColor(_settings.webBarColor);
    page->addSubview(bar);
    auto title = std::make_shared<host::Label>(host::Rect{{60, 20}, {screen.width - 120, 44}});
    title->setFont(_settings.webTitleFont);
    title->setTextColor(host::Color::black());
    title->setTextAlignment(host::TextAlignment::Center);
    // The title is found by looking the address up again, as the link rule passes no name. If
    // several names share an address, the last one listed is shown; if none matches, the title
    // stays unset.
    for (const auto& link : _settings.links) {
        if (link.second == address) title->setText(link.first);
    }
    bar->addSubview(title);
    auto web = std::make_shared<WebPageView>();
    web->setFrame(host::Rect{{0, kWebBarHeight}, {screen.width, screen.height - kWebBarHeight}});
    page->addSubview(web);
    web->loadRequest(address);
    auto back = host::Button::buttonWithType(host::Button::Type::Custom);
    back->setFrame(host::Rect{{10, 20}, {44, 44}});
    back->setImage(_settings.webBackImage, host::Control::kStateNormal);
    // The handler holds a plain pointer because the page owns the bar, which owns the button and
    // its handler; a shared pointer here would form a cycle and keep the page alive after removal.
    host::View* shown = page.get();
    back->addTarget(host::Control::Event::TouchUpInside, [shown](host::Control&) {
        // Removing the page can drop its last owner, and with it the button whose handler is
        // running, so a shared reference keeps it alive until the removal is done.
        if (auto keep = shown->shared_from_this()) shown->removeFromSuperview();
    });
    bar->addSubview(back);
    addSubview(page);
}

}  // namespace sdk
}  // namespace kite
