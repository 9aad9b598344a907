#pragma once

#include <cstdint>

#include "host/ui/Geometry.h"

namespace kite {
namespace host {

class View;

// One finger on the screen from the moment it lands until it lifts: the same object is
// handed to every phase of it, so views may keep it to recognise the finger later.
class Touch {
public:
    enum class Phase { Began, Moved, Ended, Cancelled };

    Touch(int64_t identifier, View* view, Point location) : _identifier(identifier), _view(view), _location(location) {}

    int64_t getIdentifier() const { return _identifier; }
    Phase getPhase() const { return _phase; }
    void setPhase(Phase phase) { _phase = phase; }
    // In points, in the window (where the game's view lies, its own coordinates too).
    Point locationInView() const { return _location; }
    void setLocation(Point location) { _location = location; }
    // The view the touch landed on, which gets all its phases.
    View* getView() const { return _view; }
    void setView(View* view) { _view = view; }

private:
    int64_t _identifier;
    View* _view;
    Point _location;
    Phase _phase = Phase::Began;
};

}  // namespace host
}  // namespace kite
