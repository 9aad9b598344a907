/*
 * Carries out one event on the host's views, or writes their state to a file. The three predicates
 * tell what an action needs; play() does not consult them, but either writes a file or finds the
 * selector's view and hands it to UiDriver. Nothing is returned: failures go to the shared
 * RunOutcome.
 */
#include "app/player/UiEvents.h"

#include <cstdio>
#include <fstream>

#include "app/player/ScreenSnapshot.h"
#include "host/app/RunOutcome.h"
#include "host/ui/UiDriver.h"
#include "host/ui/ViewSelector.h"
#include "host/ui/ViewTreeDump.h"
#include "host/ui/Window.h"

namespace kite {
namespace player {

namespace {
void missing(const std::string& target, uint64_t frame) {
    host::RunOutcome::getShared().report(host::RunOutcome::Failure::UiTargetMissing,
                                         "ui: no view matches " + target + " at frame " + std::to_string(frame));
}

void notWritten(const std::string& path) {
    host::RunOutcome::getShared().report(host::RunOutcome::Failure::OutputNotWritten, "cannot write " + path);
}

// The flush comes before the result is read, so a write error held back by buffering counts; a
// file that did not open gives false too.
bool writeText(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file.flush());
}
}  // namespace

bool UiEvents::isKnownAction(const std::string& action) {
    return action == "tap" || action == "type" || action == "clear" || action == "drag" || action == "scroll-to-end" ||
           action == "pick-photo" || action == "dump" || action == "snapshot";
}

// True for unknown names as well, so the answer means something once isKnownAction has accepted
// the name.
bool UiEvents::needsTarget(const std::string& action) { return action != "dump" && action != "snapshot"; }

// Of the actions that take a file, pick-photo is the one that needs a target too.
bool UiEvents::needsFile(const std::string& action) {
    return action == "dump" || action == "snapshot" || action == "pick-photo";
}

void UiEvents::play(const Action& action, uint64_t frame) {
    if (action.action == "dump") {
        if (!writeText(action.file, host::ViewTreeDump::toJson(host::Window::getVisibleWindows()))) notWritten(action.file);
        return;
    }
    if (action.action == "snapshot") {
        if (!ScreenSnapshot::write(action.file)) notWritten(action.file);
        return;
    }
    auto selector = host::ViewSelector::parse(action.target);
    // A selector that does not parse is reported like one that finds nothing.
    host::View* view = selector ? selector->findIn(host::Window::getVisibleWindows()) : nullptr;
    if (view == nullptr) {
        missing(action.target, frame);
        return;
    }
    // Stays false when the driver refuses, and for a name that none of the tests below knows. For
    // type the report then reads "ui: no view matches SEL (that can type) at frame N".
    bool done = false;
    if (action.action == "tap") done = host::UiDriver::tap(*view);
    if (action.action == "type") done = host::UiDriver::type(*view, action.text);
    if (action.action == "clear") done = host::UiDriver::clear(*view);
    if (action.action == "drag") done = host::UiDriver::drag(*view, action.byX, action.byY);
    if (action.action == "scroll-to-end") done = host::UiDriver::scrollToEnd(*view);
    if (action.action == "pick-photo") done = host::UiDriver::pickPhoto(*view, action.file);
    // A view that cannot take the action (typing into a label) is as good as none.
    if (!done) missing(action.target + " (that can " + action.action + ")", frame);
}

}  // namespace player
}  // namespace kite
