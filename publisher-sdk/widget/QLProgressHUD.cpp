/*
 * Shows a dark panel over a view and takes it away again, at once, with a fade or after a delay.
 * The static functions put an overlay on a view or find the topmost one there, so a caller need
 * not keep a pointer. Mode and content feed layoutSubviews(), which sizes the panel around what is
 * visible. Hiding runs through hideAnimated() to finishHiding(), which hides the overlay and, if
 * so set, detaches it. Setting a label's text does not by itself call the layout here, so set
 * texts before setMode() or setCustomView(), which do.
 */
#include "publisher-sdk/widget/QLProgressHUD.h"

#include <algorithm>

namespace kite {
namespace sdk {

using host::Color;
using host::Point;
using host::Rect;
using host::Size;

namespace {
constexpr double kMargin = 20.0;
constexpr double kIndicatorSize = 37.0;
constexpr double kMaxBezelWidth = 280.0;
}  // namespace

std::shared_ptr<QLProgressHUD> QLProgressHUD::showHUDAddedTo(host::View& view, bool animated) {
    auto hud = std::make_shared<QLProgressHUD>(view.getBounds());
    view.addSubview(hud);
    if (animated) {
        // Transparent first, so that the fade has somewhere to start from.
        hud->setAlpha(0.0);
        host::View::animate(kFadeDuration, [&hud] { hud->setAlpha(1.0); });
    }
    return hud;
}

QLProgressHUD* QLProgressHUD::HUDForView(host::View& view) {
    const auto& subviews = view.getSubviews();
    // Searched from the back, because subviews added later lie on top. Only direct children are
    // looked at.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto* hud = dynamic_cast<QLProgressHUD*>(it->get())) return hud;
    }
    return nullptr;
}

bool QLProgressHUD::hideHUDForView(host::View& view, bool animated) {
    QLProgressHUD* hud = HUDForView(view);
    if (hud == nullptr) return false;
    // Without this the overlay would only be hidden and HUDForView() would go on finding it. The
    // true returned means that hiding has begun, not that a fade is over.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hideAnimated(animated);
    return true;
}

// Only the size of the frame is used; the overlay sits at the origin of the view it covers.
QLProgressHUD::QLProgressHUD(Rect frame)
    : View(Rect{Point{}, frame.size}),
      _bezel(std::make_shared<host::View>()),
      _indicator(std::make_shared<host::View>(Rect{Point{}, Size{kIndicatorSize, kIndicatorSize}})),
      _label(std::make_shared<host::Label>()),
      _detailsLabel(std::make_shared<host::Label>()) {
    setBackgroundColor(Color::clear());
    _bezel->setBackgroundColor(Color{0.0, 0.0, 0.0, 0.8});
    _bezel->getLayer().setCornerRadius(5.0);
    _indicator->getLayer().setCornerRadius(kIndicatorSize / 2.0);
    _indicator->getLayer().setBorderWidth(3.0);
    _indicator->getLayer().setBorderColor(Color::white());
    _label->setFont(host::Font::boldSystemFont(16.0));
    _label->setTextColor(Color::white());
    _label->setTextAlignment(host::TextAlignment::Center);
    _detailsLabel->setFont(host::Font::boldSystemFont(12.0));
    _detailsLabel->setTextColor(Color::white());
    _detailsLabel->setTextAlignment(host::TextAlignment::Center);
    _detailsLabel->setNumberOfLines(0);
    addSubview(_bezel);
    _bezel->addSubview(_indicator);
    _bezel->addSubview(_label);
    _bezel->addSubview(_detailsLabel);
    layoutSubviews();
}

QLProgressHUD::~QLProgressHUD() {
    if (_hideTimer != 0) host::HostTimers::getMain().cancel(_hideTimer);
}

void QLProgressHUD::setMode(Mode mode) {
    _mode = mode;
    layoutSubviews();
}

void QLProgressHUD::setCustomView(std::shared_ptr<host::View> view) {
    // The old view must leave the panel before its pointer is replaced, or it would stay there
    // unmanaged. Passing null just clears it.
    if (_customView) _customView->removeFromSuperview();
    _customView = std::move(view);
    if (_customView) _bezel->addSubview(_customView);
    layoutSubviews();
}

void QLProgressHUD::layoutSubviews() {
    // The bezel stacks, top to bottom: indicator or custom view, label, details.
    _indicator->setHidden(_mode != Mode::Indeterminate);
    if (_customView) _customView->setHidden(_mode != Mode::CustomView);
    host::View* top = _mode == Mode::Indeterminate ? _indicator.get()
                      : _mode == Mode::CustomView   ? _customView.get()
                                                    : nullptr;
    const double textWidth = kMaxBezelWidth - 2 * kMargin;
    const Size label = _label->getText().empty() ? Size{} : _label->getIntrinsicContentSize();
    const Size details = _detailsLabel->getText().empty() ? Size{} : _detailsLabel->sizeThatFits(Size{textWidth, 0});
    const Size topSize = top != nullptr ? top->getFrame().size : Size{};
    // Text is held to 240, which with a margin of 20 on both sides gives the widest panel, 280. A
    // label 100 wide under the 37 wide indicator gives 100 + 40 = 140.
    const double width =
        std::min(kMaxBezelWidth, std::max({topSize.width, label.width, details.width}) + 2 * kMargin);
    double y = kMargin;
    auto stack = [&](host::View* view, Size size) {
        // Empty parts take neither space nor a gap.
        if (view == nullptr || size.height <= 0.0) return;
        view->setFrame(Rect{Point{(width - size.width) / 2.0, y}, size});
        y += size.height + 4.0;
    };
    stack(top, topSize);
    stack(_label.get(), Size{std::min(label.width, textWidth), label.height});
    stack(_detailsLabel.get(), Size{std::min(details.width, textWidth), details.height});
    // Takes back the gap after the last part. An indicator of 37 and a label 20 high bring y from
    // 20 to 61 and then 85, so the height is 85 - 4 + 20 = 101. With nothing to show it falls back
    // to 40.
    const double height = std::max(y - 4.0 + kMargin, 2 * kMargin);
    const Size bounds = getFrame().size;
    _bezel->setFrame(Rect{Point{(bounds.width - width) / 2.0, (bounds.height - height) / 2.0}, Size{width, height}});
}

void QLProgressHUD::hideAnimated(bool animated) { hideAnimated(animated, 0.0); }

void QLProgressHUD::hideAnimated(bool animated, double afterDelay) {
    // A new request replaces a delayed one still waiting, so the latest delay and animation choice
    // count.
    if (_hideTimer != 0) host::HostTimers::getMain().cancel(_hideTimer);
    _hideTimer = 0;
    std::weak_ptr<View> weakSelf = shared_from_this();
    auto hide = [weakSelf, animated] {
        auto self = weakSelf.lock();
        if (!self) return;
        auto& hud = static_cast<QLProgressHUD&>(*self);
        hud._hideTimer = 0;
        if (!animated) {
            hud.finishHiding();
            return;
        }
        // The fade outlives this call, so its completion takes a fresh lock and does nothing if
        // the overlay is gone by then.
        host::View::animate(kFadeDuration, [&hud] { hud.setAlpha(0.0); }, [weakSelf](bool) {
            if (auto gone = weakSelf.lock()) static_cast<QLProgressHUD&>(*gone).finishHiding();
        });
    };
    if (afterDelay > 0.0) {
        _hideTimer = host::HostTimers::getMain().schedule(afterDelay, hide);
    } else {
        hide();
    }
}

// Removal can drop the superview's reference, possibly the last but for the lock held by the
// caller, so nothing should follow it here.
void QLProgressHUD::finishHiding() {
    setHidden(true);
    if (_removeFromSuperViewOnHide) removeFromSuperview();
}

}  // namespace sdk
}  // namespace kite
