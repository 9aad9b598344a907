#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/ui/Font.h"
#include "host/ui/Geometry.h"

namespace kite {
namespace host {

// Text in runs, each with its own colour, font or link where it differs from the view's.
class AttributedString {
public:
    struct Run {
        std::string text;
        std::optional<Color> color;
        std::optional<Font> font;
        std::string link;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text) { append(Run{std::move(text), {}, {}, {}}); }

    void append(Run run) { _runs.push_back(std::move(run)); }
    const std::vector<Run>& getRuns() const { return _runs; }
    std::string getString() const;
    bool isEmpty() const { return getString().empty(); }
    // The link of the run holding the byte offset, or empty.
    std::string linkAt(size_t byteOffset) const;

private:
    std::vector<Run> _runs;
};

}  // namespace host
}  // namespace kite
