/*
 * Drives a draggable round button that can unfold into a bar of menu buttons and fold back again.
 * A touch passes through three handlers: the first cancels a waiting slide, the second moves the
 * frame, and the last tells a tap from a drag. A tap on a ball with a menu goes through
 * setIsOpen() to unfold() or fold(), and folding ends in windowMoveSide(), which schedules the
 * slide to an edge. Both animations work from the folded size set in the constructor and the open
 * width worked out in buildMenu(). The ball must be owned by a shared_ptr, because animations and
 * timers hold weak references to it.
 */
#include "publisher-sdk/widget/QLFloatingBall.h"

#include <algorithm>

#include "host/device/Screen.h"
#include "host/ui/Window.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "publisher-sdk/view/UIButtonTool.h"

namespace kite {
namespace sdk {

namespace {
const char* const kBasePictures = "QuillaneBaseSor.bundle/";
constexpr double kTitleFontSize = 8.0;
constexpr double kTitleMeasureHeight = 15.0;
constexpr double kMenuButtonHeight = 40.0;
constexpr double kImageTitleSpace = 5.0;
// Menu buttons are tagged from here up, so muBtnAction() gets the index back by subtraction: tag
// 102 is index 2.
constexpr int kFirstMenuTag = 100;

std::shared_ptr<host::Image> basePicture(const std::string& name) { return host::Image::named(kBasePictures + name); }

// Drag points are taken in the superview's space because the ball moves under the finger; in its
// own space each move would shift the origin being measured from. Without a superview the touch's
// own location is used unchanged.
host::Point locationInSuperview(const host::View& view, const host::Touch& touch) {
    const host::View* parent = view.getSuperview();
    return parent != nullptr ? parent->convertFromWindow(touch.locationInView()) : touch.locationInView();
}
}  // namespace

std::shared_ptr<QLFloatingBall> QLFloatingBall::initWithNormalPicArr(Names normal, Names selected, Names titles,
                                                                     const host::Rect& frame) {
    return std::make_shared<QLFloatingBall>(std::move(normal), std::move(selected), std::move(titles), frame);
}

// The ball's height is its width plus 5, and the height passed in sizes only the icon. A frame of
// 60 x 60 gives a ball of 60 x 65 with the icon 2.5 down. The icon is added after the menu so that
// it lies over the end of the bar.
QLFloatingBall::QLFloatingBall(Names normal, Names selected, Names titles, const host::Rect& frame)
    : View(host::Rect{frame.origin, {frame.size.width, frame.size.width + 5.0}}),
      _widthBegan(frame.size.width),
      _heightBegan(frame.size.width + 5.0),
      _floatIconWid(frame.size.width),
      _floatIconHei(frame.size.height),
      _norArr(std::move(normal)),
      _selArr(std::move(selected)),
      _titleArr(std::move(titles)) {
    _iconIV = std::make_shared<host::ImageView>(
        host::Rect{{0, (_heightBegan - _floatIconWid) / 2.0}, {_floatIconWid, _floatIconHei}});
    if (_norArr) buildMenu();
    addSubview(_iconIV);
}

std::shared_ptr<QLFloatingBall> QLFloatingBall::self() {
    return std::static_pointer_cast<QLFloatingBall>(shared_from_this());
}

double QLFloatingBall::screenWidth() { return host::Screen::getMain().getBounds().size.width; }

// Gives the buttons one shared width, that of the widest title, but at least kMinButtonWidth.
double QLFloatingBall::measureButtonWidth() const {
    double widest = kMinButtonWidth;
    if (!_titleArr) return widest;
    for (const std::string& title : *_titleArr) {
        widest = std::max(widest, QLStringUtils::widthForStringWithFontSize(
                                      title, host::Font::systemFont(kTitleFontSize), kTitleMeasureHeight));
    }
    return widest;
}

void QLFloatingBall::buildMenu() {
    // The bar starts with no width at the middle of the icon, so it stays invisible until unfold()
    // widens it; clipping keeps its buttons from showing outside it.
    _buttonBK = std::make_shared<host::View>(host::Rect{{_floatIconWid / 2.0, 0}, {0, _heightBegan}});
    _buttonBK->setBackgroundColor(host::Color::fromRgb(234, 238, 244));
    _buttonBK->getLayer().setCornerRadius(_heightBegan / 2.0);
    _buttonBK->setClipsToBounds(true);
    addSubview(_buttonBK);

    const double buttonWidth = measureButtonWidth();
    const double count = _titleArr ? static_cast<double>(_titleArr->size()) : 0.0;
    // For an icon 60 wide, a ball 65 high and three titles at a button width of 20, this is 60 +
    // 20 + 30 + 65 + 40 = 215. The bar itself takes 185 of it, since it begins half an icon in.
    _widthChange = buttonWidth * count + kButtonSpace * (count + 1.0) + _floatIconWid / 2.0 + _heightBegan +
                   kHideButtonSize;
    for (size_t j = 0; j < _norArr->size(); ++j) _buttonBK->addSubview(makeMenuButton(j, buttonWidth));

    _hideBtn = host::Button::buttonWithType(host::Button::Type::Custom);
    _hideBtn->setFrame(host::Rect{{0, 0}, {kHideButtonSize, kHideButtonSize}});
    _hideBtn->setImage(basePicture("QL_FloatLeftArrow"));
    _hideBtn->setCenter(host::Point{_widthChange - _floatIconWid / 2.0 - _heightBegan / 2.0, _heightBegan / 2.0});
    _hideBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { hideAction(); });
    _buttonBK->addSubview(_hideBtn);
}

std::shared_ptr<host::Button> QLFloatingBall::makeMenuButton(size_t index, double buttonWidth) {
    auto button = host::Button::buttonWithType(host::Button::Type::Custom);
    // Leaves room for the hide button at the left end, where unfold() puts it when the bar opens
    // leftwards. With a height of 65 the first button starts at 57.5, and the hide button, centred
    // at 32.5, ends at 52.5. The menu buttons therefore keep their places whichever way the bar
    // opens.
    const double x = kButtonSpace + _heightBegan / 2.0 + kHideButtonSize / 2.0 + (buttonWidth + kButtonSpace) * index;
    button->setFrame(host::Rect{{x, (_heightBegan - kMenuButtonHeight) / 2.0}, {buttonWidth, kMenuButtonHeight}});
    if (_titleArr && index < _titleArr->size()) button->setTitle((*_titleArr)[index]);
    button->setTitleColor(host::Color::fromRgb(33, 37, 43));
    button->getTitleLabel().setFont(host::Font::systemFont(kTitleFontSize));
    button->setTag(kFirstMenuTag + static_cast<int>(index));
    button->addTarget(host::Control::Event::TouchUpInside, [this](host::Control& tapped) { muBtnAction(tapped); });
    setMenuPicture(button, (*_norArr)[index], host::Control::kStateNormal);
    if (_selArr && index < _selArr->size()) {
        setMenuPicture(button, (*_selArr)[index], host::Control::kStateHighlighted);
    }
    return button;
}

// An entry that starts with "http" is loaded as a remote picture, with the arranging step handed
// over as a callback; other entries name a picture in the bundle and are arranged at once, after
// the image is set.
void QLFloatingBall::setMenuPicture(const std::shared_ptr<host::Button>& button, const std::string& entry,
                                    uint32_t state) {
    auto arrange = [](host::Button& shown) {
        UIButtonTool::layoutButtonWithEdgeInsetsStyle(shown, UIButtonTool::ImageTop, kImageTitleSpace);
    };
    if (entry.rfind("http", 0) == 0) {
        UIButtonTool::loadPicture(button, entry, nullptr, state, arrange);
        return;
    }
    button->setImage(basePicture(entry), state);
    arrange(*button);
}

// Does nothing without a key window or when the ball already has a superview, so repeated calls
// add it once.
void QLFloatingBall::show() {
    host::Window* window = host::Window::getKeyWindow();
    if (!getSuperview() && window) window->addSubview(shared_from_this());
}

void QLFloatingBall::hide() {
    if (getSuperview()) removeFromSuperview();
}

void QLFloatingBall::setBallImage(std::shared_ptr<host::Image> image) { _iconIV->setImage(std::move(image)); }

void QLFloatingBall::setIsOpen(bool open) {
    // Folding a folded ball would shift it by the bar's width.
    if (!_buttonBK || open == _isOpen) return;
    // Set before the animation starts, so a repeated call with the same value is ignored while it
    // runs.
    _isOpen = open;
    if (open) {
        unfold();
    } else {
        fold();
    }
}

// The bar opens towards the middle of the screen, chosen by which half the icon's centre is in. On
// the right half the icon moves to the far end of the widened frame, so that it seems to stay put
// while the bar grows leftwards.
void QLFloatingBall::unfold() {
    const host::Rect frame = getFrame();
    const double x = frame.origin.x, y = frame.origin.y;
    const double sw = screenWidth(), W = _widthChange, w = _widthBegan, h = _heightBegan;
    std::weak_ptr<QLFloatingBall> weak = self();
    if (x + _floatIconWid / 2.0 > sw / 2.0) {
        _hideBtn->setImage(basePicture("QL_FloatRightArrow"));
        animate(
            kAnimationSeconds,
            [&] {
                // A ball hanging more than a quarter of its width off the right edge is pulled in
                // to exactly a quarter; otherwise its right edge stays where it was. With a screen
                // of 400, w = 60 and W = 300, x = 370 gives left = 115 and a right edge at 415,
                // while x = 330 gives 90 and 390.
                const double left = x + w > sw + w / 4.0 ? sw - W + w / 4.0 : x - W + w;
                setFrame(host::Rect{{left, y}, {W, h}});
                _iconIV->setFrame(host::Rect{{W - _floatIconWid, (h - _floatIconHei) / 2.0}, _iconIV->getFrame().size});
                _buttonBK->setFrame(host::Rect{{0, 0}, {W - _floatIconWid / 2.0, h}});
                _hideBtn->setCenter(host::Point{h / 2.0, h / 2.0});
            },
            [weak](bool) {
                if (auto ball = weak.lock()) ball->_dir = 1;
            });
        return;
    }
    _hideBtn->setImage(basePicture("QL_FloatLeftArrow"));
    animate(
        kAnimationSeconds,
        [&] {
            // The same quarter limit on the left side: a half hidden ball 60 wide at x = -30 opens
            // at -15.
            setFrame(host::Rect{{std::max(x, -w / 4.0), y}, {W, h}});
            _buttonBK->setFrame(host::Rect{{_floatIconWid / 2.0, 0}, {W - _floatIconWid / 2.0, h}});
            _hideBtn->setCenter(host::Point{W - _floatIconWid / 2.0 - h / 2.0, h / 2.0});
        },
        [weak](bool) {
            if (auto ball = weak.lock()) ball->_dir = 0;
        });
}

void QLFloatingBall::fold() {
    const host::Rect frame = getFrame();
    // After opening leftwards the icon is at the right end, so the folded frame must move right by
    // the width it loses. With widths of 300 and 60, a bar at 115 folds to a ball at 355, and the
    // right edge stays at 415.
    const double shift = _dir == 1 ? _widthChange - _widthBegan : 0.0;
    const double h = _heightBegan;
    std::weak_ptr<QLFloatingBall> weak = self();
    animate(
        kAnimationSeconds,
        [&] {
            setFrame(host::Rect{{frame.origin.x + shift, frame.origin.y}, {_widthBegan, h}});
            _iconIV->setFrame(host::Rect{{0, (h - _floatIconHei) / 2.0}, _iconIV->getFrame().size});
            _buttonBK->setFrame(host::Rect{{_floatIconWid / 2.0, 0}, {0, h}});
        },
        [weak](bool) {
            // The slide is requested only once folding has finished, so that the side is chosen
            // from the folded frame.
            if (auto ball = weak.lock()) ball->windowMoveSide();
        });
}

void QLFloatingBall::muBtnAction(host::Control& button) {
    if (auto delegate = _floatBallDelegate.lock()) {
        delegate->QLFloatingBallButtonClickedWithIndex(button.getTag() - kFirstMenuTag);
    }
}

void QLFloatingBall::hideAction() { setIsOpen(false); }

void QLFloatingBall::windowMoveSide() {
    if (_isFixed) return;
    const host::Rect frame = getFrame();
    const double centre = frame.origin.x + frame.size.width / 2.0;
    const double sw = screenWidth();
    // Half the icon stays on screen at either edge. On a screen of 400 with an icon 60 wide, a
    // centre at 130 gives -30 and a centre at 270 gives 370; a ball exactly in the middle goes
    // right.
    const double target = centre < sw - centre ? -_floatIconWid / 2.0 : sw - _floatIconWid / 2.0;
    // An id still held means a slide was already scheduled; cancelSlide() must clear it before
    // another can be.
    if (_timer != 0) return;
    std::weak_ptr<QLFloatingBall> weak = self();
    _timer = host::HostTimers::getMain().schedule(kSlideDelaySeconds, [weak, target] {
        auto ball = weak.lock();
        if (!ball) return;
        animate(kAnimationSeconds, [&] {
            // The side was settled when the timer was set, but the height is read when it fires.
            const double y = ball->getFrame().origin.y;
            ball->setFrame(host::Rect{{target, y}, {ball->_widthBegan, ball->_heightBegan}});
        });
    });
}

void QLFloatingBall::cancelSlide() {
    if (_timer != 0) host::HostTimers::getMain().cancel(_timer);
    _timer = 0;
}

void QLFloatingBall::touchesBegan(const TouchSet& touches) {
    if (touches.empty()) return;
    _startPoint = _prePoint = locationInSuperview(*this, *touches.front());
    cancelSlide();
}

// Moves by the difference from the previous point, so the ball keeps its offset from the finger.
// _startPoint is left alone for isTap() to compare with.
void QLFloatingBall::touchesMoved(const TouchSet& touches) {
    if (touches.empty()) return;
    const host::Point position = locationInSuperview(*this, *touches.front());
    host::Rect frame = getFrame();
    frame.origin.x += position.x - _prePoint.x;
    frame.origin.y += position.y - _prePoint.y;
    setFrame(frame);
    _prePoint = position;
}

// Only the first and last points are compared, and they must match exactly. The touch must also be
// on the icon, so touching the open bar beside it does not toggle the menu.
bool QLFloatingBall::isTap(const host::Touch& touch) const {
    if (_startPoint.x != _endPoint.x || _startPoint.y != _endPoint.y) return false;
    return _iconIV->getFrame().contains(convertFromWindow(touch.locationInView()));
}

void QLFloatingBall::touchesEnded(const TouchSet& touches) {
    if (touches.empty()) return;
    // The delegate may drop the last outside reference to the ball, and the code after the call
    // still uses it.
    auto keepAlive = self();
    _endPoint = locationInSuperview(*this, *touches.front());
    if (isTap(*touches.front())) {
        if (hasMenu()) {
            setIsOpen(!_isOpen);
            return;
        }
        if (auto delegate = _floatBallDelegate.lock()) delegate->QLFloatingBallClicked();
        // The slide cancelled when this touch began has to be asked for again. It comes after the
        // delegate call, so a delegate that fixes the ball in place there prevents it.
        windowMoveSide();
        return;
    }
    // An open bar stays where it was dragged; it slides only after folding.
    if (!_isOpen) windowMoveSide();
}

}  // namespace sdk
}  // namespace kite
