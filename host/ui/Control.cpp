/*
 * Keeps the enabled, selected and highlighted flags of a control and turns touches into calls of
 * its targets. A touch that begins sets the highlight and sends TouchDown; one that ends clears it
 * and sends TouchUpInside if it lifted inside; a cancelled one just clears it. The flag setters
 * store the value, then call changed() and stateChanged(), so a subclass can restyle itself from
 * getState().
 */
#include "host/ui/Control.h"

namespace kite {
namespace host {

// Adds these two attributes alone; the version in View is not called from here.
void Control::describe(Attributes& attributes) const {
    attributes.emplace_back("selected", _selected);
    attributes.emplace_back("enabled", _enabled);
}

void Control::setEnabled(bool enabled) {
    // Stored before the two calls below, so that stateChanged() sees the new value through
    // getState(). Both calls are made even if the value is the same as before.
    _enabled = enabled;
    changed();
    stateChanged();
}

void Control::setSelected(bool selected) {
    _selected = selected;
    changed();
    stateChanged();
}

void Control::setHighlighted(bool highlighted) {
    _highlighted = highlighted;
    changed();
    stateChanged();
}

// Combines the flags as bits: highlighted and disabled give 1 | 2 = 3, and a control with none of
// them stays at kStateNormal, 0.
uint32_t Control::getState() const {
    uint32_t state = kStateNormal;
    if (_highlighted) state |= kStateHighlighted;
    if (!_enabled) state |= kStateDisabled;
    if (_selected) state |= kStateSelected;
    return state;
}

// Targets are appended without a check for duplicates, so an action added twice for an event runs
// twice, in the order of adding.
void Control::addTarget(Event event, Action action) { _targets.push_back(Target{event, std::move(action)}); }

void Control::removeAllTargets() { _targets.clear(); }

// The control must be owned by a shared_ptr, as shared_from_this() throws otherwise; it therefore
// cannot be called from a constructor. Targets removed by an action still run in this round, and
// those added wait for the next event.
void Control::sendActions(Event event) {
    // An action may remove this control, or add targets: run over a copy, kept alive.
    std::shared_ptr<View> keep = shared_from_this();
    const auto targets = _targets;
    for (const Target& target : targets) {
        if (target.event == event && target.action) target.action(*this);
    }
}

View* Control::hitTest(Point point) {
    // A disabled control swallows nothing: touches go to what lies beneath.
    if (!_enabled) return nullptr;
    return View::hitTest(point);
}

void Control::touchesBegan(const TouchSet& touches) {
    setHighlighted(true);
    sendActions(Event::TouchDown);
}

// The highlight goes first, so actions already see the control released. Without a touch there is
// no position to test, and no action is sent.
void Control::touchesEnded(const TouchSet& touches) {
    setHighlighted(false);
    if (touches.empty()) return;
    // The location is converted from window coordinates because pointInside() is asked about the
    // control's own.
    const Point point = convertFromWindow(touches.front()->locationInView());
    if (pointInside(point)) sendActions(Event::TouchUpInside);
}

void Control::touchesCancelled(const TouchSet& touches) { setHighlighted(false); }

}  // namespace host
}  // namespace kite
