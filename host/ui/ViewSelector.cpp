/*
 * Parses a selector text into steps and finds the first visible view that fits them. The text is
 * cut at blanks outside quotes, and one malformed piece voids the whole selector. The search takes
 * the windows in the order given, a view before its subviews, and tests the last step on the view
 * itself and the earlier ones on its ancestors.
 */
#include "host/ui/ViewSelector.h"

#include <cstdlib>

#include "host/ui/Window.h"

namespace kite {
namespace host {

namespace {
// Blanks inside quotes belong to the quoted value.
std::vector<std::string> splitSteps(const std::string& text) {
    std::vector<std::string> steps;
    std::string current;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;
        // Runs of blanks, and blanks at either end, give no empty steps.
        if (c == ' ' && !quoted) {
            if (!current.empty()) steps.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.empty()) steps.push_back(current);
    return steps;
}

bool isAttributeName(const std::string& name) {
    return name == "text" || name == "title" || name == "placeholder" || name == "image";
}
}  // namespace

std::optional<ViewSelector> ViewSelector::parse(const std::string& text) {
    ViewSelector selector;
    for (const std::string& stepText : splitSteps(text)) {
        auto step = parseStep(stepText);
        if (!step) return std::nullopt;
        selector._steps.push_back(*step);
    }
    if (selector._steps.empty()) return std::nullopt;
    return selector;
}

// For UILabel#7[text="OK"], '#' is at 7, '[' at 9 and '=' at 14 of 20 characters, so the tag is
// the 1 character from 8, the attribute the 4 from 10 and the value the 2 from 16.
std::optional<ViewSelector::Step> ViewSelector::parseStep(const std::string& text) {
    Step step;
    size_t end = text.find_first_of("#[");
    step.name = text.substr(0, end);
    if (step.name.empty()) return std::nullopt;
    if (end != std::string::npos && text[end] == '#') {
        const size_t tagEnd = text.find('[', end);
        const std::string digits = text.substr(end + 1, tagEnd == std::string::npos ? std::string::npos : tagEnd - end - 1);
        char* parsedEnd = nullptr;
        const long tag = std::strtol(digits.c_str(), &parsedEnd, 10);
        // An empty number needs its own test, since strtol then also stops at the terminator;
        // "12x" fails because it stops at the x.
        if (digits.empty() || *parsedEnd != '\0') return std::nullopt;
        step.tag = static_cast<int>(tag);
        // Without a '[' this becomes npos, which skips the attribute part below.
        end = tagEnd;
    }
    if (end != std::string::npos) {
        // [name="value"] closes the step.
        const size_t equals = text.find('=', end);
        if (equals == std::string::npos || text.size() < equals + 3 || text[equals + 1] != '"' ||
            text.compare(text.size() - 2, 2, "\"]") != 0) {
            return std::nullopt;
        }
        step.attribute = text.substr(end + 1, equals - end - 1);
        step.value = text.substr(equals + 2, text.size() - equals - 4);
        // An unknown attribute fails the parse instead of giving a selector that can never match.
        if (!isAttributeName(step.attribute)) return std::nullopt;
    }
    return step;
}

bool ViewSelector::stepMatches(const Step& step, const View& view) {
    if (step.name != "*" && step.name != view.getClassName() && step.name != view.getKind()) return false;
    if (step.tag && *step.tag != view.getTag()) return false;
    if (step.attribute.empty()) return true;
    View::Attributes attributes;
    view.describe(attributes);
    for (const auto& [name, value] : attributes) {
        if (name != step.attribute) continue;
        const auto* text = std::get_if<std::string>(&value);
        // The first attribute of that name decides, and one that holds no string never matches.
        return text != nullptr && *text == step.value;
    }
    return false;
}

bool ViewSelector::isVisible(const View& view) {
    for (const View* node = &view; node != nullptr; node = node->getSuperview()) {
        if (node->isHidden() || node->getAlpha() <= 0.01) return false;
    }
    return true;
}

bool ViewSelector::matches(const View& view) const {
    // Right to left: the last step is the view itself, earlier steps its ancestors.
    size_t index = _steps.size();
    // parse refuses a text without steps, so the decrement stays in range.
    if (!stepMatches(_steps[--index], view)) return false;
    for (const View* node = view.getSuperview(); node != nullptr && index > 0; node = node->getSuperview()) {
        // Taking the nearest fitting ancestor is enough, as it leaves the most ancestors for the
        // steps still open.
        if (stepMatches(_steps[index - 1], *node)) --index;
    }
    return index == 0;
}

View* ViewSelector::search(View& view) const {
    // A match that is not visible does not end the search; a later one can still win.
    if (matches(view) && isVisible(view)) return &view;
    for (const auto& subview : view.getSubviews()) {
        if (View* found = search(*subview)) return found;
    }
    return nullptr;
}

View* ViewSelector::findIn(const std::vector<Window*>& windows) const {
    for (Window* window : windows) {
        if (View* found = search(*window)) return found;
    }
    return nullptr;
}

}  // namespace host
}  // namespace kite
