#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <memory>
#include <string>

namespace kite {
namespace extension {

// A JSON document parsed in place, together with the text it was parsed from: its strings
// are pieces of that text instead of copies, so that a text of some tens of megabytes is not
// copied string by string. The text is kept in a string object of its own on the heap: a
// short std::string holds its characters inside the object itself, which a move or a swap
// copies instead of handing over, and the document's strings would then point into the old
// object. Moving or swapping the pair leaves every string and value of the document where it
// was.
class InPlaceJsonDocument {
public:
    InPlaceJsonDocument() = default;
    InPlaceJsonDocument(const InPlaceJsonDocument&) = delete;
    InPlaceJsonDocument& operator=(const InPlaceJsonDocument&) = delete;

    // Parses `text`, which ends at its first NUL, and keeps it. False, keeping what was held
    // before, for an empty text or a syntax error.
    bool parse(std::string text);
    void clear();
    void swap(InPlaceJsonDocument& other) noexcept;

    rapidjson::Document& document() { return _document; }
    const rapidjson::Document& document() const { return _document; }
    // The length of the text the document was parsed from; 0 when it holds none.
    size_t textSize() const { return _text == nullptr ? 0 : _text->size(); }

private:
    rapidjson::Document _document;
    std::unique_ptr<std::string> _text;
};

}  // namespace extension
}  // namespace kite
