/*
 * Writes views as nested JSON objects through one rapidjson writer that is passed down the
 * recursion. Each view puts out its common fields, then the attributes it describes itself, then
 * its subviews in the order the view returns them. Windows are views too and take the same path.
 */
#include "host/ui/ViewTreeDump.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "host/ui/Window.h"

namespace kite {
namespace host {

namespace {
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Has to be called inside an open object, as it starts with a key. The writer by default takes
// only finite numbers.
void writeRect(JsonWriter& writer, const char* name, const Rect& rect) {
    writer.Key(name);
    writer.StartObject();
    writer.Key("x");
    writer.Double(rect.origin.x);
    writer.Key("y");
    writer.Double(rect.origin.y);
    writer.Key("width");
    writer.Double(rect.size.width);
    writer.Key("height");
    writer.Double(rect.size.height);
    writer.EndObject();
}

void writeView(JsonWriter& writer, const View& view) {
    writer.StartObject();
    writer.Key("class");
    writer.String(view.getClassName().c_str());
    writer.Key("kind");
    writer.String(view.getKind().c_str());
    writeRect(writer, "frame", view.getFrame());
    writeRect(writer, "screenFrame", view.getScreenFrame());
    writer.Key("hidden");
    writer.Bool(view.isHidden());
    writer.Key("alpha");
    writer.Double(view.getAlpha());
    writer.Key("tag");
    writer.Int(view.getTag());
    View::Attributes attributes;
    view.describe(attributes);
    for (const auto& [name, value] : attributes) {
        writer.Key(name.c_str());
        // A variant holds one type at a time, so at most one of these tests writes. A type added
        // to the attributes needs its own branch, or its key would be left without a value.
        if (const auto* text = std::get_if<std::string>(&value)) writer.String(text->c_str());
        if (const auto* flag = std::get_if<bool>(&value)) writer.Bool(*flag);
        if (const auto* number = std::get_if<double>(&value)) writer.Double(*number);
    }
    writer.Key("subviews");
    writer.StartArray();
    for (const auto& subview : view.getSubviews()) writeView(writer, *subview);
    writer.EndArray();
    writer.EndObject();
}
}  // namespace

// An empty list gives {"windows":[]}.
std::string ViewTreeDump::toJson(const std::vector<Window*>& windows) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("windows");
    writer.StartArray();
    for (const Window* window : windows) writeView(writer, *window);
    writer.EndArray();
    writer.EndObject();
    // The text is copied into the returned string before the buffer that owns it goes away.
    return buffer.GetString();
}

// The view's object is the root here, without the "windows" wrapper.
std::string ViewTreeDump::toJson(const View& view) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writeView(writer, view);
    return buffer.GetString();
}

}  // namespace host
}  // namespace kite
