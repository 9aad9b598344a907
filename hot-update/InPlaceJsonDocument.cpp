#include "hot-update/InPlaceJsonDocument.h"

#include <utility>

namespace kite {
namespace extension {

bool InPlaceJsonDocument::parse(std::string text) {
    if (text.empty()) return false;
    // The text moves to where it will stay before it is parsed: the document's strings
    // point into it from then on.
    auto kept = std::make_unique<std::string>(std::move(text));
    rapidjson::Document parsed;
    parsed.ParseInsitu(&(*kept)[0]);
    if (parsed.HasParseError()) return false;
    _document.Swap(parsed);
    _text = std::move(kept);
    return true;
}

void InPlaceJsonDocument::clear() {
    rapidjson::Document fresh;
    _document.Swap(fresh);
    _text.reset();
}

void InPlaceJsonDocument::swap(InPlaceJsonDocument& other) noexcept {
    _document.Swap(other._document);
    _text.swap(other._text);
}

}  // namespace extension
}  // namespace kite
