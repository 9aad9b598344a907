#include "host/ui/Button.h"

namespace kite {
namespace host {

std::shared_ptr<Button> Button::buttonWithType(Type type) {
    auto button = std::make_shared<Button>();
    // The system type draws its title in the tint blue.
    if (type == Type::System) button->_defaultTitleColor = Color{0.0, 122.0 / 255.0, 1.0, 1.0};
    button->applyState();
    return button;
}

Button::Button(Rect frame)
    : Control(frame), _titleLabel(std::make_shared<Label>()), _imageView(std::make_shared<ImageView>()) {
    _titleLabel->setFont(Font::systemFont(15.0));
    _titleLabel->setTextAlignment(TextAlignment::Center);
    _titleLabel->setUserInteractionEnabled(false);
    addSubview(_imageView);
    addSubview(_titleLabel);
    applyState();
}

void Button::describe(Attributes& attributes) const {
    attributes.emplace_back("title", getCurrentTitle());
    const auto image = getCurrentImage();
    attributes.emplace_back("image", image ? image->getName() : std::string());
    Control::describe(attributes);
}

template <typename T>
T Button::forState(const std::map<uint32_t, T>& values, uint32_t state, T fallback) {
    auto found = values.find(state);
    if (found != values.end()) return found->second;
    // A highlighted selected button looks selected when it has nothing of its own.
    if ((state & kStateSelected) != 0) {
        found = values.find(kStateSelected);
        if (found != values.end()) return found->second;
    }
    found = values.find(kStateNormal);
    return found != values.end() ? found->second : fallback;
}

void Button::setTitle(const std::string& title, uint32_t state) {
    _titles[state] = title;
    applyState();
}

std::string Button::titleForState(uint32_t state) const { return forState(_titles, state, std::string()); }

void Button::setTitleColor(const Color& color, uint32_t state) {
    _titleColors[state] = color;
    applyState();
}

Color Button::titleColorForState(uint32_t state) const { return forState(_titleColors, state, _defaultTitleColor); }

void Button::setImage(std::shared_ptr<Image> image, uint32_t state) {
    _images[state] = std::move(image);
    applyState();
}

std::shared_ptr<Image> Button::imageForState(uint32_t state) const {
    return forState(_images, state, std::shared_ptr<Image>());
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, uint32_t state) {
    _backgroundImages[state] = std::move(image);
    changed();
}

std::shared_ptr<Image> Button::backgroundImageForState(uint32_t state) const {
    return forState(_backgroundImages, state, std::shared_ptr<Image>());
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
    _titleEdgeInsets = insets;
    setNeedsLayout();
    layoutSubviews();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets) {
    _imageEdgeInsets = insets;
    setNeedsLayout();
    layoutSubviews();
}

void Button::stateChanged() { applyState(); }

void Button::applyState() {
    const uint32_t state = getState();
    _titleLabel->setText(titleForState(state));
    _titleLabel->setTextColor(titleColorForState(state));
    _imageView->setImage(imageForState(state));
    layoutSubviews();
}

Size Button::getIntrinsicContentSize() const {
    const Size title = _titleLabel->getIntrinsicContentSize();
    const auto image = getCurrentImage();
    const Size imageSize = image ? image->getSize() : Size{};
    return Size{std::max(0.0, title.width) + imageSize.width, std::max(std::max(0.0, title.height), imageSize.height)};
}

void Button::layoutSubviews() {
    // Image and title sit side by side in the middle of the button, each then moved by
    // its insets (a positive left inset moves right, as on the platform: half of left
    // minus right).
    const Rect bounds = getBounds();
    const auto image = getCurrentImage();
    const Size imageSize = image ? image->getSize() : Size{};
    Size titleSize = _titleLabel->getIntrinsicContentSize();
    titleSize.width = std::max(0.0, std::min(titleSize.width, bounds.size.width - imageSize.width));
    titleSize.height = std::max(0.0, titleSize.height);
    const double total = imageSize.width + titleSize.width;
    const double left = (bounds.size.width - total) / 2.0;
    auto place = [&bounds](double x, Size size, const EdgeInsets& insets) {
        return Rect{Point{x + (insets.left - insets.right) / 2.0,
                          (bounds.size.height - size.height) / 2.0 + (insets.top - insets.bottom) / 2.0},
                    size};
    };
    _imageView->setFrame(place(left, imageSize, _imageEdgeInsets));
    _titleLabel->setFrame(place(left + imageSize.width, titleSize, _titleEdgeInsets));
}

void Button::drawContent(cairo_t* context) const {
    if (const auto background = backgroundImageForState(getState())) {
        ImageView::drawImage(context, *background, getBounds());
    }
}

}  // namespace host
}  // namespace kite
