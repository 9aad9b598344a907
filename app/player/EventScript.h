#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/app/AudioSession.h"
#include "host/device/MotionManager.h"
#include "host/device/ReachabilityMonitor.h"
#include "platform/input/TextInputEvent.h"
#include "app/player/TouchInput.h"
#include "app/player/UiEvents.h"

namespace kite {
namespace player {

// The events of the player's event file, one JSON object a line, each played just
// before the frame it names:
//   {"frame": N, "type": "touchstart" | "touchmove" | "touchend" | "touchcancel",
//    "touches": [{"id": 1, "x": 10, "y": 20}, ...]}      (points)
//   {"frame": N, "type": "inactive" | "active" | "background" | "foreground" |
//    "terminate" | "memory-warning"}
//   {"frame": N, "type": "orientation", "rotation": 0..3}
//   {"frame": N, "type": "resize", "width": W, "height": H}   (points)
//   {"frame": N, "type": "motion", "userAcceleration": [x, y, z], "gravity": [x, y, z],
//    "rotationRate": [x, y, z]}                           (g, radians per second)
//   {"frame": N, "type": "text", "action": "type" | "compose" | "commit" | "delete" |
//    "return" | "confirm" | "keyboard-show" | "keyboard-hide", "text": "...",
//    "height": H, "slidesDown": true}                     (text input box; "text" for
//    type and compose, keyboard "height" in points, "slidesDown" for keyboard-hide)
//   {"frame": N, "type": "network", "status": "none" | "wwan" | "wifi"}
//   {"frame": N, "type": "audio-interruption", "phase": "began" | "ended"}
//   {"frame": N, "type": "advance", "seconds": S}           (host clock: due timers and
//    animation ends run in time order)
//   {"frame": N, "type": "ui", "action": "tap" | "type" | "clear" | "drag" | "scroll-to-end" |
//    "pick-photo" | "dump" | "snapshot", "target": SELECTOR, "text": "...", "by": [dx, dy],
//    "file": PATH}                                          (see UiEvents)
//                                                         (the audio session's)
// Blank lines and lines starting with "#" are skipped.
class EventScript {
public:
    enum class Type {
        TouchStart, TouchMove, TouchEnd, TouchCancel, Inactive, Active, Background, Foreground,
        Terminate, MemoryWarning, Orientation, Resize, Motion, Text, Network, AudioInterruption,
        Advance, Ui,
    };

    struct Event {
        uint64_t frame = 0;
        Type type = Type::Active;
        std::vector<TouchInput::Finger> touches;
        int rotation = 0;
        double width = 0.0;
        double height = 0.0;
        host::MotionManager::DeviceMotion motion;
        TextInputEvent text;
        host::ReachabilityMonitor::Status networkStatus = host::ReachabilityMonitor::Status::Unknown;
        host::AudioSession::InterruptionType interruption = host::AudioSession::InterruptionType::Began;
        double seconds = 0.0;
        UiEvents::Action ui;
    };

    // False with a message naming the line when the text is not a valid event list.
    bool parse(const std::string& text, std::string& error);
    bool load(const std::string& path, std::string& error);

    // Plays the events of the frame, in file order, up to the end of the application.
    void play(uint64_t frame, TouchInput& touches) const;

    const std::vector<Event>& getEvents() const { return _events; }

private:
    static void playOne(const Event& event, TouchInput& touches);

    std::vector<Event> _events;
};

}  // namespace player
}  // namespace kite
