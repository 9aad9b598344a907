/*
 * Declares the base of views that react to touches, with a set of state flags and a list of
 * callbacks per event. Owners register callbacks with addTarget(); touches, or a subclass calling
 * sendActions(), run them. Subclasses learn of a new state through stateChanged() and read it with
 * getState().
 */
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/ui/View.h"

namespace kite {
namespace host {

// A view that turns touches into actions: a touch that lifts inside it sends
// TouchUpInside to its targets.
class Control : public View {
public:
    // The touch handlers of Control send TouchDown and TouchUpInside; the other events reach
    // targets when some other code passes them to sendActions().
    enum class Event { TouchDown, TouchUpInside, ValueChanged, EditingChanged, EditingDidBegin, EditingDidEnd };
    // State bits; normal is 0.
    static constexpr uint32_t kStateNormal = 0;
    // Each of these has a bit of its own so that they can be combined with |: highlighted and
    // selected is 5. A new state needs the next free bit, 8.
    static constexpr uint32_t kStateHighlighted = 1;
    static constexpr uint32_t kStateDisabled = 2;
    static constexpr uint32_t kStateSelected = 4;
    using Action = std::function<void(Control&)>;

    using View::View;
    std::string getKind() const override { return "UIControl"; }
    void describe(Attributes& attributes) const override;

    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted);
    // Built from the three flags on each call, so there is no stored state to keep in step with
    // them.
    uint32_t getState() const;

    void addTarget(Event event, Action action);
    void removeAllTargets();
    void sendActions(Event event);

    // Gives null while the control is disabled, which also hides its subviews from touches that
    // pass through it.
    View* hitTest(Point point) override;
    void touchesBegan(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;

protected:
    // Called by the three flag setters after the flag is stored. An override that calls one of
    // those setters is entered again, so it needs a condition that ends the recursion.
    virtual void stateChanged() {}

private:
    struct Target {
        Event event;
        // May be empty; sendActions() skips such a target.
        Action action;
    };
    std::vector<Target> _targets;
    bool _enabled = true;
    bool _selected = false;
    // Follows the touch: set when it begins, cleared when it ends or is cancelled.
    bool _highlighted = false;
};

}  // namespace host
}  // namespace kite
