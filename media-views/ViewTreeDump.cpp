/*
 * Walks a view tree depth first and writes it as nested JSON objects. Describing the key window
 * leads to `describe`, which sets up the writer and finds the window's root view. `writeView` then
 * writes one object for each view and calls itself for the subviews, while `writeKindState` adds
 * what is particular to the view's type. The root view pointer travels unchanged down the
 * recursion.
 */
#include "media-views/ViewTreeDump.h"

#include <fstream>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "host/ui/ViewTree.h"
#include "host/ui/Window.h"
#include "media-views/MediaPlayer.h"
#include "media-views/PlayerView.h"
#include "media-views/WebPageView.h"

namespace kite {

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The length is passed along with the text, so a string holding a zero character is written whole.
void writeStrings(JsonWriter& json, const char* key, const std::vector<std::string>& values) {
    json.Key(key);
    json.StartArray();
    for (const std::string& value : values) json.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    json.EndArray();
}

void writeString(JsonWriter& json, const char* key, const std::string& value) {
    json.Key(key);
    json.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

// Adds its keys to the object that `writeView` has just opened, so it must run between the start
// and the end of that object. The first type that matches decides the kind, and a view of no
// listed type is a plain "view".
void writeKindState(JsonWriter& json, const host::View& view) {
    if (const auto* player = dynamic_cast<const PlayerView*>(&view)) {
        writeString(json, "kind", "video");
        const std::shared_ptr<MediaPlayer>& media = player->getPlayer();
        writeString(json, "source", media ? media->getSource() : std::string());
        writeString(json, "gravity", player->getVideoGravity());
        json.Key("time");
        // A player view without a player still has both keys: an empty source and a time of -1.
        json.Double(media ? media->getCurrentTime() : -1.0);
    } else if (const auto* page = dynamic_cast<const WebPageView*>(&view)) {
        writeString(json, "kind", "web");
        writeString(json, "url", page->getURL());
        writeStrings(json, "history", page->getBackForwardList());
        json.Key("historyIndex");
        json.Int(page->getHistoryIndex());
        writeStrings(json, "scripts", page->getEvaluatedScripts());
    } else if (dynamic_cast<const host::Window*>(&view) != nullptr) {
        writeString(json, "kind", "window");
    } else {
        writeString(json, "kind", "view");
    }
}

// `rootView` is null when the dump did not start at a window, and then no view is marked as root.
void writeView(JsonWriter& json, const host::View& view, const host::View* rootView) {
    const host::ViewTree& tree = host::ViewTree::getInstance();
    json.StartObject();
    writeKindState(json, view);
    if (&view == rootView) {
        json.Key("root");
        json.Bool(true);
    }
    const host::Rect& frame = view.getFrame();
    json.Key("frame");
    json.StartArray();
    // Order is x, y, width, height: a view at (10, 20) sized 300 by 200 gives [10.0, 20.0, 300.0,
    // 200.0].
    for (double value : {frame.origin.x, frame.origin.y, frame.size.width, frame.size.height}) json.Double(value);
    json.EndArray();
    json.Key("hidden");
    json.Bool(tree.isHidden(&view));
    json.Key("alpha");
    json.Double(tree.getAlpha(&view));
    json.Key("opaque");
    json.Bool(view.isOpaque());
    json.Key("subviews");
    json.StartArray();
    // This is a local list, so adding the root view to it below leaves the real tree alone.
    std::vector<host::View*> subviews = tree.getSubviews(&view);
    // A window shows its root view even before anything was placed next to it.
    if (subviews.empty() && rootView != nullptr && &view != rootView &&
        dynamic_cast<const host::Window*>(&view) != nullptr) {
        // The check that the view is not itself the root view keeps a window that is its own root
        // from recursing forever. The cast only fits the list's element type, as the loop reads
        // the views as const.
        subviews.push_back(const_cast<host::View*>(rootView));
    }
    for (const host::View* subview : subviews) writeView(json, *subview, rootView);
    json.EndArray();
    json.EndObject();
}

}  // namespace

std::string ViewTreeDump::describe(const host::View& root) {
    rapidjson::StringBuffer buffer;
    JsonWriter json(buffer);
    const auto* window = dynamic_cast<const host::Window*>(&root);
    writeView(json, root, window != nullptr ? window->getRootView() : nullptr);
    return buffer.GetString();
}

// Without a key window the text is the JSON literal null, so the result still parses.
std::string ViewTreeDump::describeKeyWindow() {
    host::Window* window = host::Window::getKeyWindow();
    return window == nullptr ? "null" : describe(*window);
}

bool ViewTreeDump::writeKeyWindow(const std::string& path) {
    // An existing file is replaced. If the file cannot be opened, the stream is already in its
    // failed state, the output below does nothing and the result is false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << describeKeyWindow() << '\n';
    return static_cast<bool>(out);
}

}  // namespace kite
