/*
 * Turns a text of scripted events into a checked list and plays the entries back at their frames.
 * Control runs from load through parse to readEvent, which settles the frame and type and leaves
 * the larger kinds of event to their own readers. These readers return an empty string on success
 * and a message otherwise; parse puts the line number before it and load the path. Because ranges
 * and required fields are checked while reading, playOne passes the stored values straight on to
 * the host classes.
 */
#include "app/player/EventScript.h"

#include <rapidjson/document.h>

#include <cmath>
#include <map>
#include <sstream>

#include "foundation/files/FileReader.h"
#include "host/app/HostApplication.h"
#include "host/app/HostTimers.h"
#include "app/player/ScreenGeometry.h"

namespace kite {
namespace player {

namespace {

using Type = EventScript::Type;

// The map is built on the first call and returned by reference, so the find and end calls in
// readEvent look at the same map. Names must match exactly, including case. A new type needs an
// entry here, a case in playOne and, if it carries data, a branch in readEvent.
const std::map<std::string, Type>& typesByName() {
    static const std::map<std::string, Type> types = {
        {"touchstart", Type::TouchStart},   {"touchmove", Type::TouchMove},
        {"touchend", Type::TouchEnd},       {"touchcancel", Type::TouchCancel},
        {"inactive", Type::Inactive},       {"active", Type::Active},
        {"background", Type::Background},   {"foreground", Type::Foreground},
        {"terminate", Type::Terminate},     {"memory-warning", Type::MemoryWarning},
        {"orientation", Type::Orientation}, {"resize", Type::Resize},
        {"motion", Type::Motion},           {"text", Type::Text},
        {"network", Type::Network},         {"audio-interruption", Type::AudioInterruption},
        {"advance", Type::Advance},         {"ui", Type::Ui},
    };
    return types;
}

bool isTouch(Type type) {
    return type == Type::TouchStart || type == Type::TouchMove || type == Type::TouchEnd || type == Type::TouchCancel;
}

// The largest whole number a JSON number holds exactly.
constexpr double kMaxWholeNumber = 9007199254740991.0;
// Touches may land off screen, but not so far that points stop being numbers a view
// can scale.
constexpr double kMaxTouchPoints = 100000.0;

// Leaves value alone when the member is missing or not a number. Whole numbers are accepted too
// and converted to double.
bool readNumber(const rapidjson::Value& object, const char* name, double& value) {
    auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsNumber()) return false;
    value = member->value.GetDouble();
    return true;
}

// Values outside their range are refused before they are converted: a frame of 1e30
// has no whole-number counterpart, and a size of 1e9 points no drawable.
bool readNumberIn(const rapidjson::Value& object, const char* name, double low, double high, double& value) {
    // Both bounds are included. An out-of-range number has already been stored in value by the
    // time this returns false, so callers may use value only after true.
    return readNumber(object, name, value) && value >= low && value <= high;
}

// A missing vector is zero; a present one must be three numbers.
bool readVector(const rapidjson::Value& object, const char* name, host::MotionManager::Vector3& vector) {
    auto member = object.FindMember(name);
    if (member == object.MemberEnd()) return true;
    const rapidjson::Value& array = member->value;
    if (!array.IsArray() || array.Size() != 3) return false;
    for (const auto& component : array.GetArray()) {
        if (!component.IsNumber()) return false;
    }
    // Assigned only once all three components have passed, so a refused array leaves the vector as
    // it was.
    vector = host::MotionManager::Vector3{array[0].GetDouble(), array[1].GetDouble(), array[2].GetDouble()};
    return true;
}

// An empty array is accepted and gives an event without fingers. Fingers added before a bad entry
// do no harm, because parse drops the whole event when a message comes back.
std::string readTouches(const rapidjson::Value& object, std::vector<TouchInput::Finger>& touches) {
    auto member = object.FindMember("touches");
    if (member == object.MemberEnd() || !member->value.IsArray()) return "a touch event needs a \"touches\" array";
    for (const auto& entry : member->value.GetArray()) {
        TouchInput::Finger finger;
        double id = 0;
        if (!entry.IsObject() || !readNumber(entry, "id", id) || !readNumber(entry, "x", finger.x) ||
            !readNumber(entry, "y", finger.y)) {
            return "each touch needs the numbers \"id\", \"x\" and \"y\"";
        }
        // The range is checked before the cast, since converting a double that does not fit into
        // int64_t is undefined. The cast drops fractions, so an id of 1.9 names the same finger as
        // 1.
        if (id < -kMaxWholeNumber || id > kMaxWholeNumber) return "a touch \"id\" must be from -2^53 to 2^53";
        if (std::fabs(finger.x) > kMaxTouchPoints || std::fabs(finger.y) > kMaxTouchPoints) {
            return "touch \"x\" and \"y\" must be from -100000 to 100000 points";
        }
        finger.id = static_cast<int64_t>(id);
        touches.push_back(finger);
    }
    return std::string();
}

std::string readInterruption(const rapidjson::Value& object, host::AudioSession::InterruptionType& type) {
    auto phase = object.FindMember("phase");
    // A missing phase or one that is not a string becomes the empty name, which ends in the same
    // message as an unknown word.
    const std::string name = phase != object.MemberEnd() && phase->value.IsString() ? phase->value.GetString() : "";
    if (name == "began") {
        type = host::AudioSession::InterruptionType::Began;
    } else if (name == "ended") {
        type = host::AudioSession::InterruptionType::Ended;
    } else {
        return "an audio interruption needs a \"phase\" of began or ended";
    }
    return std::string();
}

// The action is read first because it decides whether "text" is required. For actions that take no
// text, a "text" member is ignored.
std::string readTextInput(const rapidjson::Value& object, TextInputEvent& text) {
    auto action = object.FindMember("action");
    if (action == object.MemberEnd() || !action->value.IsString() ||
        !TextInputEvent::actionFromName(action->value.GetString(), &text.action)) {
        return "a text event needs a known \"action\"";
    }
    auto typed = object.FindMember("text");
    if (TextInputEvent::takesText(text.action)) {
        if (typed == object.MemberEnd() || !typed->value.IsString()) return "this text action needs a \"text\"";
        text.text.assign(typed->value.GetString(), typed->value.GetStringLength());
    }
    // The height is optional: without the member the event keeps its default, while a present
    // value that is not a number or is out of range is refused.
    if (object.HasMember("height") &&
        !readNumberIn(object, "height", 0, ScreenGeometry::kMaxPoints, text.keyboardHeight)) {
        return "\"height\" must be a number from 0 to 16384";
    }
    auto slides = object.FindMember("slidesDown");
    if (slides != object.MemberEnd()) {
        if (!slides->value.IsBool()) return "\"slidesDown\" must be true or false";
        text.keyboardSlidesDown = slides->value.GetBool();
    }
    return std::string();
}

// Only the kind of value is checked, so an empty string passes as a text.
bool readText(const rapidjson::Value& object, const char* name, std::string& text) {
    auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsString()) return false;
    text.assign(member->value.GetString(), member->value.GetStringLength());
    return true;
}

// The action must be known before the other members are looked at, because needsTarget and
// needsFile decide from it which of them are required. Members that the action does not need are
// not read, so they cause no error.
std::string readUi(const rapidjson::Value& object, UiEvents::Action& ui) {
    if (!readText(object, "action", ui.action) || !UiEvents::isKnownAction(ui.action)) {
        return "a ui event needs a known \"action\"";
    }
    if (UiEvents::needsTarget(ui.action) && !readText(object, "target", ui.target)) {
        return "a ui event needs a \"target\" selector";
    }
    if (ui.action == "type" && !readText(object, "text", ui.text)) return "a ui type needs a \"text\"";
    if (UiEvents::needsFile(ui.action) && !readText(object, "file", ui.file)) return "this ui action needs a \"file\"";
    if (ui.action == "drag") {
        auto by = object.FindMember("by");
        // The order of the conditions matters: the array check and the size of two must hold
        // before the elements are read by index. Negative offsets are allowed, so [-50, 120] is a
        // valid drag.
        if (by == object.MemberEnd() || !by->value.IsArray() || by->value.Size() != 2 || !by->value[0].IsNumber() ||
            !by->value[1].IsNumber() || std::fabs(by->value[0].GetDouble()) > kMaxTouchPoints ||
            std::fabs(by->value[1].GetDouble()) > kMaxTouchPoints) {
            return "a ui drag needs \"by\": [dx, dy] in points";
        }
        ui.byX = by->value[0].GetDouble();
        ui.byY = by->value[1].GetDouble();
    }
    return std::string();
}

// Checks the frame before the type, so a line with both wrong reports the frame. Types without
// data of their own, such as "active" or "terminate", match none of the branches and reach the
// empty string at the end.
std::string readEvent(const rapidjson::Value& object, EventScript::Event& event) {
    double frame = -1;
    if (!readNumberIn(object, "frame", 0, kMaxWholeNumber, frame)) return "\"frame\" must be a number from 0 to 2^53";
    // The fraction is dropped, so a frame of 2.7 plays at frame 2. The range check above keeps
    // negative and oversized values away from the unsigned cast.
    event.frame = static_cast<uint64_t>(frame);
    auto typeMember = object.FindMember("type");
    if (typeMember == object.MemberEnd() || !typeMember->value.IsString()) return "\"type\" must be a text";
    auto type = typesByName().find(typeMember->value.GetString());
    if (type == typesByName().end()) return std::string("unknown event type ") + typeMember->value.GetString();
    event.type = type->second;
    if (isTouch(event.type)) return readTouches(object, event.touches);
    if (event.type == Type::Text) return readTextInput(object, event.text);
    if (event.type == Type::Ui) return readUi(object, event.ui);
    if (event.type == Type::Advance) {
        // A year at most: more is no test of a game.
        if (!readNumberIn(object, "seconds", 0, 366.0 * 86400.0, event.seconds)) {
            return "an advance needs \"seconds\" from 0 to a year";
        }
        return std::string();
    }
    if (event.type == Type::Orientation) {
        double rotation = -1;
        if (!readNumber(object, "rotation", rotation) || rotation < 0 || rotation > 3) return "\"rotation\" must be 0 to 3";
        event.rotation = static_cast<int>(rotation);
    } else if (event.type == Type::Resize) {
        if (!readNumberIn(object, "width", 1, ScreenGeometry::kMaxPoints, event.width) ||
            !readNumberIn(object, "height", 1, ScreenGeometry::kMaxPoints, event.height)) {
            return "a resize needs a \"width\" and a \"height\" from 1 to 16384 points";
        }
    } else if (event.type == Type::Network) {
        auto status = object.FindMember("status");
        // Stays empty when the status is missing, is not a string or is not a known name, so all
        // three cases give the same message.
        std::optional<host::ReachabilityMonitor::Status> known;
        if (status != object.MemberEnd() && status->value.IsString()) {
            known = host::ReachabilityMonitor::statusFromName(status->value.GetString());
        }
        if (!known) return "a network event needs a \"status\" of none, wwan or wifi";
        event.networkStatus = *known;
    } else if (event.type == Type::Motion) {
        // Each vector is optional by itself: a line with only "gravity" leaves the other two at
        // their defaults.
        if (!readVector(object, "userAcceleration", event.motion.userAcceleration) ||
            !readVector(object, "gravity", event.motion.gravity) ||
            !readVector(object, "rotationRate", event.motion.rotationRate)) {
            return "motion vectors must be arrays of three numbers";
        }
    } else if (event.type == Type::AudioInterruption) {
        return readInterruption(object, event.interruption);
    }
    return std::string();
}

}  // namespace

// Stops at the first bad line. Events are appended, so those from the lines before it stay in the
// list, and a second call adds to what the first one read.
bool EventScript::parse(const std::string& text, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Counting \r as blank lets empty lines of a file with Windows line ends be skipped. A "#"
        // after leading spaces or tabs also starts a comment.
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        rapidjson::Document document;
        // Each line is parsed as a document of its own, so an object cannot be spread over several
        // lines.
        document.Parse(line.c_str(), line.size());
        std::string problem;
        // Made anew for each line, so no field carries over from the event before.
        Event event;
        if (document.HasParseError() || !document.IsObject()) {
            problem = "not a JSON object";
        } else {
            problem = readEvent(document, event);
        }
        if (!problem.empty()) {
            error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
        _events.push_back(std::move(event));
    }
    return true;
}

bool EventScript::load(const std::string& path, std::string& error) {
    std::string text;
    if (!FileReader::read(path, text, error)) return false;
    if (parse(text, error)) return true;
    error = path + " " + error;
    return false;
}

// Goes through the whole list on each call, so the file need not be sorted by frame. Events of the
// same frame play in the order of their lines, and an event whose frame is never passed in does
// not play.
void EventScript::play(uint64_t frame, TouchInput& touches) const {
    const host::HostApplication& application = host::HostApplication::getShared();
    for (const Event& event : _events) {
        // An application that has ended hears nothing more, even later in its last frame.
        if (application.isTerminated()) return;
        if (event.frame == frame) playOne(event, touches);
    }
}

void EventScript::playOne(const Event& event, TouchInput& touches) {
    host::HostApplication& application = host::HostApplication::getShared();
    // Lists every type and has no default, so a compiler that warns about switches can point out a
    // new type that is not handled.
    switch (event.type) {
        case Type::TouchStart: touches.apply(host::Touch::Phase::Began, event.touches); break;
        case Type::TouchMove: touches.apply(host::Touch::Phase::Moved, event.touches); break;
        case Type::TouchEnd: touches.apply(host::Touch::Phase::Ended, event.touches); break;
        case Type::TouchCancel: touches.apply(host::Touch::Phase::Cancelled, event.touches); break;
        case Type::Inactive: application.resignActive(); break;
        case Type::Active: application.becomeActive(); break;
        case Type::Background: application.enterBackground(); break;
        case Type::Foreground: application.enterForeground(); break;
        case Type::Terminate: application.terminate(); break;
        case Type::MemoryWarning: application.receiveMemoryWarning(); break;
        case Type::Orientation: ScreenGeometry::rotate(event.rotation); break;
        case Type::Resize: ScreenGeometry::resize(event.width, event.height); break;
        case Type::Motion: host::MotionManager::getShared().deliverReading(event.motion); break;
        case Type::Text: event.text.play(); break;
        case Type::Network: host::ReachabilityMonitor::getShared().changeStatus(event.networkStatus); break;
        case Type::AudioInterruption: host::AudioSession::getShared().postInterruption(event.interruption); break;
        case Type::Advance: host::HostTimers::getMain().advance(event.seconds); break;
        case Type::Ui: UiEvents::play(event.ui, event.frame); break;
    }
}

}  // namespace player
}  // namespace kite
