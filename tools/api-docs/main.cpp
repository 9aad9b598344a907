// kite-api-docs OUT_DIR: starts the script engine with every binding module, as kite-js
// does, with the tables' catalog recording, and writes OUT_DIR/docs/script-api/*.md and
// OUT_DIR/types/kite.d.ts. Exit status: 0 when written, 1 when the engine did not start, a
// file could not be written or argument names given by hand do not fit the binding they
// name, 2 on bad usage.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bindings/core/ApiCatalog.h"
#include "platform/MainLoop.h"
#include "scripting/jswrapper/ScriptEngine.h"
#include "tools/api-docs/ApiModel.h"
#include "tools/api-docs/DeclarationWriter.h"
#include "tools/api-docs/ReferenceWriter.h"
#include "tools/api-docs/ScriptSurface.h"
#include "tools/kite-js/RunnerSetup.h"

namespace {

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

bool makeFolders(const std::string& root) {
    for (const std::string folder : {root, root + "/docs", root + "/docs/script-api", root + "/types"}) {
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool writeAll(const std::string& root, const kite::apidocs::ApiModel& model) {
    if (!makeFolders(root)) return false;
    bool ok = writeFile(root + "/types/kite.d.ts", kite::apidocs::DeclarationWriter::write(model));
    for (const auto& page : kite::apidocs::ReferenceWriter::write(model)) {
        ok = writeFile(root + "/docs/script-api/" + page.first, page.second) && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::printf("usage: kite-api-docs OUT_DIR\n"
                    "Writes the script API reference (OUT_DIR/docs/script-api) and the TypeScript declarations\n"
                    "(OUT_DIR/types/kite.d.ts) from the binding tables of a started script engine.\n"
                    "Exit status: 0 when written, 1 when the engine did not start, a file could not be written or\n"
                    "argument names given by hand do not fit the binding they name, 2 on bad usage.\n");
        return 0;
    }
    if (argc != 2 || first.empty() || first[0] == '-') {
        std::fprintf(stderr, "usage: kite-api-docs OUT_DIR\n");
        return 2;
    }
    kite::bindings::ApiCatalog::startRecording();
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    kite::runner::prepareEngine(engine);
    if (!engine->start()) {
        std::fprintf(stderr, "kite-api-docs: the script engine did not start\n");
        return 1;
    }
    // What the main loop's first register callback gives a game besides the modules (the
    // size of the window), for a phone screen of the player's default.
    const std::string windowSize = kite::MainLoop::windowSizeScript(kite::Vec2(750, 1334), 2, 1);
    engine->evalString(windowSize.c_str());
    const kite::apidocs::ApiModel model(kite::apidocs::ScriptSurface::read());
    for (const std::string& table : model.unplacedTables()) {
        std::fprintf(stderr, "kite-api-docs: no script path found for the table class %s\n", table.c_str());
    }
    const std::vector<std::string> misfits = kite::apidocs::DeclarationWriter::misfitArgumentNames(model);
    for (const std::string& misfit : misfits) {
        std::fprintf(stderr, "kite-api-docs: argument names that do not fit the binding: %s\n", misfit.c_str());
    }
    const bool written = writeAll(first, model);
    if (!written) std::fprintf(stderr, "kite-api-docs: cannot write under %s\n", first.c_str());
    const bool ok = written && misfits.empty();
    engine->cleanup();
    se::ScriptEngine::destroyInstance();
    return ok ? 0 : 1;
}
