// The cost of a 1,000-character label, plain and distance field: rasterising every glyph
// it needs into a fresh atlas, and laying it out again once the atlas knows them all (what
// every string change of a label costs). Runs on Mesa's headless GL, since atlas pages
// are textures.
#include "foundation/AutoreleasePool.h"
#include "host/gl/GLSurface.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "text-and-canvas/label/LabelLayout.h"
#include "text-and-canvas/label/TTFLabelAtlas.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace kite {
namespace {

const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr size_t kCharacters = 1000;

// Words of Latin, Greek and Cyrillic letters, digits and punctuation, with a line feed now
// and then: a few hundred distinct characters, as a chat log or a translated text has.
std::u32string sampleText() {
    const std::u32string alphabet =
        U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,;:!?'\"()-"
        U"αβγδεζηθικλμνξοπρστυφχψωΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"
        U"абвгдежзийклмнопрстуфхцчшщъыьэюяАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
    std::u32string text;
    uint32_t seed = 12345;
    while (text.size() < kCharacters) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t pick = (seed >> 16) % (alphabet.size() + 12);
        if (pick < alphabet.size()) text += alphabet[pick];
        else text += pick == alphabet.size() ? U'\n' : U' ';
    }
    return text;
}

std::string utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

LabelLayoutInfo layoutInfo(bool distanceField) {
    LabelLayoutInfo info;
    memset(&info, 0, sizeof info);
    info.anchorX = info.anchorY = 0.5f;
    info.shadowBlur = -1;
    info.valign = info.halign = 1;
    info.lineHeight = 28;
    info.width = 480;
    info.height = 800;
    info.overflow = 3;  // wrapped at the width, as long texts are
    info.outlineSize = distanceField ? 2.0f : 0.0f;
    return info;
}

GLSurface& surface() {
    static GLSurface* made = [] {
        GLSurface::Options options;
        std::unique_ptr<GLSurface> created = GLSurface::create(options);
        if (!created || !created->makeCurrent()) {
            fprintf(stderr, "no headless OpenGL ES context\n");
            abort();
        }
        return created.release();
    }();
    return *made;
}

void rasterise(benchmark::State& state) {
    surface();
    AutoreleasePool pool("label benchmark pool");
    const bool distanceField = state.range(0) != 0;
    const LabelLayoutInfo info = layoutInfo(distanceField);
    const std::u32string text = sampleText();
    for (auto _ : state) {
        TTFLabelAtlas atlas(kFontPath, 24, &info);
        if (!atlas.init()) {
            state.SkipWithError("font not found");
            return;
        }
        atlas.getFontAtlas()->prepareLetters(text, atlas.getFont().get());
        benchmark::DoNotOptimize(atlas.getFontAtlas()->getLetterCount());
    }
    const double glyphs = double(std::set<char32_t>(text.begin(), text.end()).size());
    state.counters["distinct_glyphs"] = glyphs;
    // Each iteration rasterises every distinct glyph once: seconds per glyph.
    state.counters["per_glyph"] =
        benchmark::Counter(glyphs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(distanceField ? "distance field" : "plain");
}

void layOut(benchmark::State& state) {
    surface();
    AutoreleasePool pool("label benchmark pool");
    const bool distanceField = state.range(0) != 0;
    const LabelLayoutInfo info = layoutInfo(distanceField);
    LabelLayout layout;
    if (!layout.init(kFontPath, utf8(sampleText()), &info, 24, 0)) {
        state.SkipWithError("font not found");
        return;
    }
    for (auto _ : state) {
        layout.updateContent();
        benchmark::DoNotOptimize(layout.getLines().data());
    }
    state.counters["lines"] = double(layout.getLines().size());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCharacters));
    state.SetLabel(distanceField ? "distance field" : "plain");
}

BENCHMARK(rasterise)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(layOut)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kite

BENCHMARK_MAIN();
