// Renders the drawing scenes of a JSON file with the canvas and writes, per scene, the
// delivered RGBA bytes and the text measurements, for comparison with a reference canvas.
#include "text-and-canvas/canvas/CanvasGradient.h"
#include "text-and-canvas/canvas/CanvasRenderingContext2D.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

using kite::CanvasRenderingContext2D;
using Op = rapidjson::Value;
using Command = std::function<void(CanvasRenderingContext2D&, const Op&, std::ostream& measures)>;

// Element 0 of an operation is its name, so the arguments start at index 1 and the array must be
// long enough to hold index i. GetFloat converts whatever JSON number stands there, so a scene may
// write 3 as well as 3.0.
float number(const Op& op, rapidjson::SizeType i) {
    return op[i].GetFloat();
}

// The setter is a template argument, not a captured value, so the lambda has no state and each
// setter gets an instantiation of its own. The same holds for the helpers below.
template <void (CanvasRenderingContext2D::*Setter)(const std::string&)>
Command textProperty() {
    return [](CanvasRenderingContext2D& c, const Op& op, std::ostream&) { (c.*Setter)(op[1].GetString()); };
}

template <void (CanvasRenderingContext2D::*Call)(float, float, float, float)>
Command fourNumbers() {
    return [](CanvasRenderingContext2D& c, const Op& op, std::ostream&) {
        (c.*Call)(number(op, 1), number(op, 2), number(op, 3), number(op, 4));
    };
}

template <void (CanvasRenderingContext2D::*Call)(float, float)>
Command twoNumbers() {
    return [](CanvasRenderingContext2D& c, const Op& op, std::ostream&) { (c.*Call)(number(op, 1), number(op, 2)); };
}

template <void (CanvasRenderingContext2D::*Call)()>
Command noArguments() {
    return [](CanvasRenderingContext2D& c, const Op&, std::ostream&) { (c.*Call)(); };
}

// A scene gives the string and two numbers. The fourth argument is fixed at -1 here, so a scene
// file cannot set it.
template <void (CanvasRenderingContext2D::*Call)(const std::string&, float, float, float)>
Command text() {
    return [](CanvasRenderingContext2D& c, const Op& op, std::ostream&) {
        (c.*Call)(op[1].GetString(), number(op, 2), number(op, 3), -1.0f);
    };
}

// The operation reads ["gradient", target, four coordinates, stops], where each stop is an
// [offset, colour] pair. Stops are added before the gradient is handed to the context. A target
// other than "fill" sets the stroke style.
void gradient(CanvasRenderingContext2D& c, const Op& op, std::ostream&) {
    // The returned pointer is owned here, so the gradient is deleted when this function returns,
    // before the drawing operations that follow it in the scene.
    std::unique_ptr<kite::CanvasGradient> g(
        c.createLinearGradient(number(op, 2), number(op, 3), number(op, 4), number(op, 5)));
    for (const Op& stop : op[6].GetArray()) {
        g->addColorStop(stop[0].GetFloat(), stop[1].GetString());
    }
    if (std::string(op[1].GetString()) == "fill") {
        c.setFillStyle(*g);
    } else {
        c.setStrokeStyle(*g);
    }
}

// Writes one line per call, the text and its width separated by a tab, in the order of the scene's
// operations. The width has the stream's default precision of six significant digits.
void measure(CanvasRenderingContext2D& c, const Op& op, std::ostream& measures) {
    measures << op[1].GetString() << '\t' << c.measureText(op[1].GetString()).width << '\n';
}

// The table is built on the first call and shared by later ones. The two style setters are
// overloaded for a string and a gradient, so they need the cast to pick the string form.
const std::map<std::string, Command>& commands() {
    static const std::map<std::string, Command> table = {
        {"fillStyle", textProperty<static_cast<void (CanvasRenderingContext2D::*)(const std::string&)>(
                          &CanvasRenderingContext2D::setFillStyle)>()},
        {"strokeStyle", textProperty<static_cast<void (CanvasRenderingContext2D::*)(const std::string&)>(
                            &CanvasRenderingContext2D::setStrokeStyle)>()},
        {"lineCap", textProperty<&CanvasRenderingContext2D::setLineCap>()},
        {"lineJoin", textProperty<&CanvasRenderingContext2D::setLineJoin>()},
        {"font", textProperty<&CanvasRenderingContext2D::setFont>()},
        {"textAlign", textProperty<&CanvasRenderingContext2D::setTextAlign>()},
        {"textBaseline", textProperty<&CanvasRenderingContext2D::setTextBaseline>()},
        {"globalCompositeOperation", textProperty<&CanvasRenderingContext2D::setGlobalCompositeOperation>()},
        {"lineWidth", [](CanvasRenderingContext2D& c, const Op& op, std::ostream&) { c.setLineWidth(number(op, 1)); }},
        {"fillRect", fourNumbers<&CanvasRenderingContext2D::fillRect>()},
        {"clearRect", fourNumbers<&CanvasRenderingContext2D::clearRect>()},
        {"moveTo", twoNumbers<&CanvasRenderingContext2D::moveTo>()},
        {"lineTo", twoNumbers<&CanvasRenderingContext2D::lineTo>()},
        {"beginPath", noArguments<&CanvasRenderingContext2D::beginPath>()},
        {"stroke", noArguments<&CanvasRenderingContext2D::stroke>()},
        {"fillText", text<&CanvasRenderingContext2D::fillText>()},
        {"strokeText", text<&CanvasRenderingContext2D::strokeText>()},
        {"gradient", gradient},
        {"measureText", measure},
    };
    return table;
}

// Returns false at the first unknown operation, before either output file is opened, so such a
// scene leaves no half-drawn result. The scene name becomes the file name, so two scenes of one
// name would write to the same files.
bool renderScene(const Op& scene, const std::string& outDir) {
    const std::string name = scene["name"].GetString();
    CanvasRenderingContext2D canvas(scene["width"].GetFloat(), scene["height"].GetFloat());
    std::string pixels;
    // Each delivery replaces the bytes of the one before, so the file gets the last buffer
    // delivered. The bytes are copied into the string, which does not depend on the data object
    // afterwards.
    canvas.setCanvasBufferUpdatedCallback([&](const kite::Data& data) {
        pixels.assign(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
    });
    std::ostringstream measures;
    for (const Op& op : scene["ops"].GetArray()) {
        auto command = commands().find(op[0].GetString());
        if (command == commands().end()) {
            std::cerr << name << ": unknown operation " << op[0].GetString() << '\n';
            return false;
        }
        command->second(canvas, op, measures);
    }
    // The pixels are filled by the callback alone, so the flush has to come before the file is
    // written.
    canvas.flush();
    std::ofstream(outDir + "/" + name + ".rgba", std::ios::binary) << pixels;
    std::ofstream(outDir + "/" + name + ".measures") << measures.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: canvas_scene_renderer <scenes.json> <output folder>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document document;
    // A file that cannot be opened leaves the text empty, which is a parse error too, so it ends
    // here as well. The error test comes first because HasMember needs a parsed object.
    if (document.Parse(text.str().c_str()).HasParseError() || !document.HasMember("scenes")) {
        std::cerr << "cannot read scenes from " << argv[1] << '\n';
        return 2;
    }
    bool ok = true;
    for (const Op& scene : document["scenes"].GetArray()) {
        // The call stands left of && so that the remaining scenes are still rendered after one has
        // failed.
        ok = renderScene(scene, argv[2]) && ok;
    }
    // Exit code 1 means that a scene held an unknown operation, while 2 is kept for wrong
    // arguments and unreadable input.
    return ok ? 0 : 1;
}
