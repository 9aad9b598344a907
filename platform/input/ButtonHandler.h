#pragma once

namespace kite {

// The confirm button's target: "confirm", and unless the box is held open, completion.
class ButtonHandler {
public:
    void buttonTapped();
};

}  // namespace kite
