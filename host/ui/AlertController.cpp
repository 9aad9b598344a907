#include "host/ui/AlertController.h"

#include <algorithm>

#include "host/ui/Button.h"
#include "host/ui/Label.h"

namespace kite {
namespace host {

namespace {

constexpr double kPanelWidth = 270.0;
constexpr double kInset = 16.0;
constexpr double kLineHeight = 22.0;
constexpr double kButtonHeight = 44.0;

}  // namespace

std::shared_ptr<AlertController> AlertController::alertControllerWithTitle(const std::string& title,
                                                                           const std::string& message, Style style) {
    return std::make_shared<AlertController>(title, message, style);
}

AlertController::AlertController(std::string title, std::string message, Style style)
    : _title(std::move(title)), _message(std::move(message)), _style(style) {}

void AlertController::loadView() {
    // The view covers the screen once presented; the panel is centred on it as it appears.
    auto cover = std::make_shared<View>(Rect{});
    cover->setBackgroundColor(Color{0.0, 0.0, 0.0, 0.4});
    cover->setOpaque(false);
    auto panel = std::make_shared<View>(Rect{});
    panel->setBackgroundColor(Color::white());
    panel->getLayer().setCornerRadius(13.0);
    double y = kInset;
    for (const std::string* text : {&_title, &_message}) {
        if (text->empty()) continue;
        auto label = std::make_shared<Label>(Rect{{kInset, y}, {kPanelWidth - 2 * kInset, kLineHeight}});
        label->setText(*text);
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        panel->addSubview(label);
        y += kLineHeight;
    }
    y += kInset / 2;
    for (size_t i = 0; i < _actions.size(); ++i) {
        std::shared_ptr<Button> button = buttonFor(i);
        button->setFrame(Rect{{0.0, y}, {kPanelWidth, kButtonHeight}});
        panel->addSubview(button);
        y += kButtonHeight;
    }
    panel->setFrame(Rect{{0.0, 0.0}, {kPanelWidth, y}});
    cover->addSubview(panel);
    setView(cover);
    _panel = panel;
}

void AlertController::viewWillAppear(bool) {
    if (_panel == nullptr) return;
    const Rect bounds = getView()->getBounds();
    const Size size = _panel->getFrame().size;
    _panel->setFrame(Rect{{(bounds.size.width - size.width) / 2, (bounds.size.height - size.height) / 2}, size});
}

std::shared_ptr<Button> AlertController::buttonFor(size_t index) {
    std::shared_ptr<Button> button = Button::buttonWithType(Button::Type::System);
    button->setTitle(_actions[index].title);
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    button->addTarget(Control::Event::TouchUpInside, [weakSelf, index](Control&) {
        std::shared_ptr<ViewController> self = weakSelf.lock();
        if (self == nullptr) return;
        std::function<void()> handler = static_cast<AlertController&>(*self)._actions[index].handler;
        self->dismissViewController(true, [handler] {
            if (handler) handler();
        });
    });
    return button;
}

}  // namespace host
}  // namespace kite
