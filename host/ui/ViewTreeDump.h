#pragma once

#include <string>
#include <vector>

namespace kite {
namespace host {

class View;
class Window;

// The view tree as JSON, for tests to read: {"windows":[…]} lowest level first; each view
// {"class","kind","frame","screenFrame","hidden","alpha","tag", the view's own facts
// ("text", "title", "placeholder", "image", "selected", "enabled", "secure" where they
// apply), "subviews"}; frames are {"x","y","width","height"} in points.
class ViewTreeDump {
public:
    static std::string toJson(const std::vector<Window*>& windows);
    static std::string toJson(const View& view);
};

}  // namespace host
}  // namespace kite
