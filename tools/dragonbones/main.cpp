// kite-dragonbones: what the DragonBones runtime reads and poses, as text.
//   kite-dragonbones dump SKE [TEX]        the parsed data
//   kite-dragonbones pose SKE ARMATURE [TEX] the set-up pose after the first advanceTime(0)
//   kite-dragonbones play SKE ARMATURE --seq "0:play walk 0; ..." [--frames N] [--keep-actions] [--children] [--slot-matrices]
//       per-frame poses and events (default actions run only with --keep-actions)
//   kite-dragonbones tobinary SKE OUT      the JSON data written in the binary DBDT form
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/model/ActionData.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "foundation/Log.h"
#include "tools/dragonbones/BinaryExporter.h"
#include "tools/dragonbones/DataDumper.h"
#include "tools/dragonbones/HeadlessFactory.h"
#include "tools/dragonbones/PlayScript.h"
#include "tools/dragonbones/PoseWriter.h"

namespace {

// Asked for, the usage goes to standard output with status 0; as a complaint, to
// standard error with status 2.
int usage(bool asked = false) {
    std::fprintf(asked ? stdout : stderr, "usage: kite-dragonbones dump SKE [TEX] | pose SKE ARMATURE [TEX] | play SKE ARMATURE --seq S [--frames N] | tobinary SKE OUT\n");
    return asked ? 0 : 2;
}

int dump(dragonBones::HeadlessFactory& factory, int argc, char** argv) {
    if (argc < 3 || !factory.loadDragonBonesFile(argv[2], "data")) {
        return argc < 3 ? usage() : 1;
    }
    if (argc > 3 && !factory.loadTextureAtlasFile(argv[3], "data")) {
        return 1;
    }
    const auto* atlases = factory.getTextureAtlasData("data");
    const std::string text = dragonBones::DataDumper::write(*factory.getDragonBonesData("data"),
                                                            atlases && !atlases->empty() ? atlases->front() : nullptr);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int pose(dragonBones::HeadlessFactory& factory, int argc, char** argv) {
    if (argc < 4 || !factory.loadDragonBonesFile(argv[2], "data")) {
        return argc < 4 ? usage() : 1;
    }
    if (argc > 4 && !factory.loadTextureAtlasFile(argv[4], "data")) {
        return 1;
    }
    dragonBones::Armature* armature = factory.buildArmature(argv[3], "data");
    if (!armature) {
        return 1;
    }
    dragonBones::PoseWriter::dropPendingActions(*armature);
    armature->advanceTime(0.0f);
    const std::string text = dragonBones::PoseWriter::write(*armature);
    std::fwrite(text.data(), 1, text.size(), stdout);
    armature->returnToPool();
    return 0;
}

// play SKE ARMATURE --seq "0:play walk 0; ..." --frames N
int play(dragonBones::HeadlessFactory& factory, int argc, char** argv) {
    if (argc < 4 || !factory.loadDragonBonesFile(argv[2], "data")) {
        return argc < 4 ? usage() : 1;
    }
    std::string sequence;
    int frames = 60;
    bool keepActions = false;
    bool children = false;
    bool slotMatrices = false;
    for (int i = 4; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--keep-actions") keepActions = true;
        else if (flag == "--children") children = true;
        else if (flag == "--slot-matrices") slotMatrices = true;
        else if (flag == "--seq" && i + 1 < argc) sequence = argv[++i];
        else if (flag == "--frames" && i + 1 < argc) frames = std::atoi(argv[++i]);
        else return usage();
    }
    const dragonBones::PlayScript script(sequence, children, slotMatrices);
    dragonBones::Armature* armature = factory.buildArmature(argv[3], "data");
    if (!script.isValid() || !armature) {
        return 1;
    }
    if (!keepActions) {
        dragonBones::PoseWriter::dropPendingActions(*armature, true);
    }
    const std::string text = script.run(factory, *armature, frames);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int toBinary(int argc, char** argv) {
    if (argc != 4) {
        return usage();
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string bytes;
    std::string error;
    if (!in.good() && !in.eof()) {
        error = "unreadable";
    } else if (dragonBones::BinaryExporter::convert(json, bytes, error)) {
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (out.good()) return 0;
        std::fprintf(stderr, "kite-dragonbones: cannot write %s\n", argv[3]);
        return 1;
    }
    std::fprintf(stderr, "kite-dragonbones: %s: %s\n", argv[2], error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Standard output is the text compared with the oracle's; the runtime's messages go
    // where the oracle writes its own.
    kite::setLogOutput(kite::LogOutput::StandardError);
    if (argc < 2) {
        return usage();
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") return usage(true);
    if (command == "tobinary") return toBinary(argc, argv);
    dragonBones::HeadlessFactory factory;
    if (command == "dump") {
        return dump(factory, argc, argv);
    }
    if (command == "pose") {
        return pose(factory, argc, argv);
    }
    if (command == "play") {
        return play(factory, argc, argv);
    }
    return usage();
}
