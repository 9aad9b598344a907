#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kite {
namespace host {

class View;
class Window;

// Picks a view the way tests name it: steps split by blanks, each a descendant of the
// one before; a step is a class, a kind or "*", with an optional #TAG and an optional
// [text|title|placeholder|image="…"]. The first visible match in document order wins.
class ViewSelector {
public:
    // None when the text is not a selector.
    static std::optional<ViewSelector> parse(const std::string& text);

    View* findIn(const std::vector<Window*>& windows) const;
    bool matches(const View& view) const;

private:
    struct Step {
        std::string name;
        std::optional<int> tag;
        std::string attribute;
        std::string value;
    };
    static std::optional<Step> parseStep(const std::string& text);
    static bool stepMatches(const Step& step, const View& view);
    static bool isVisible(const View& view);
    View* search(View& view) const;

    std::vector<Step> _steps;
};

}  // namespace host
}  // namespace kite
