#pragma once

#include <string>

namespace kite {
namespace host {

// The general pasteboard (text only).
class Pasteboard {
public:
    static Pasteboard& getGeneral();

    void setString(const std::string& text) { _text = text; }
    const std::string& getString() const { return _text; }

private:
    std::string _text;
};

}  // namespace host
}  // namespace kite
