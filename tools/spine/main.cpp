// kite-spine: prints canonical dumps of skeleton files for comparison with the reference
// runtime (tools/spine-peer).
//   kite-spine dump SKELETON ATLAS
//   kite-spine pose SKELETON ATLAS [--skin NAME] [--ydown] [--set TARGET.PROPERTY=VALUE]...
//   kite-spine play SKELETON ATLAS --seq "skin extra; 0:walk:loop; +0.5 0:idle mix=0.2" [--frames N]
//   kite-spine skel IN.json OUT.skel [--essential]   (test fixtures: JSON to the 3.8 binary format)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/SkeletonJson.h"
#include "tools/spine/RegionFreeLoader.h"
#include "tools/spine/SkeletonBinaryWriter.h"
#include "tools/spine/SkeletonDump.h"
#include "tools/spine/SkeletonFiles.h"
#include "tools/spine/SkeletonPlay.h"
#include "tools/spine/SkeletonPose.h"

namespace {

// Asked for, the usage goes to standard output with status 0; as a complaint, to
// standard error with status 2.
int usage(bool asked = false) {
    std::fprintf(asked ? stdout : stderr,
                 "usage: kite-spine dump SKELETON ATLAS\n"
                 "       kite-spine pose SKELETON ATLAS [--skin NAME] [--ydown] [--set TARGET.PROPERTY=VALUE]...\n"
                 "       kite-spine play SKELETON ATLAS --seq SEQUENCE [--frames N]\n"
                 "       kite-spine skel IN.json OUT.skel [--essential]\n");
    return asked ? 0 : 2;
}

int dump(const char* skeleton, const char* atlas) {
    kite::spinetool::SkeletonFiles files;
    if (!files.load(skeleton, atlas)) {
        std::fprintf(stderr, "kite-spine: %s\n", files.error().c_str());
        return 1;
    }
    std::string text = kite::spinetool::dumpSkeletonData(*files.data());
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int pose(int argc, char** argv) {
    kite::spinetool::SkeletonFiles files;
    if (!files.load(argv[2], argv[3])) {
        std::fprintf(stderr, "kite-spine: %s\n", files.error().c_str());
        return 1;
    }
    std::vector<std::string> options(argv + 4, argv + argc);
    std::string text, error;
    if (!kite::spinetool::runPose(*files.data(), options, text, error)) {
        std::fprintf(stderr, "kite-spine: %s\n", error.c_str());
        return 1;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int play(int argc, char** argv) {
    std::string sequence;
    int frames = 600;
    for (int i = 4; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seq") == 0) {
            sequence = argv[i + 1];
        } else if (std::strcmp(argv[i], "--frames") == 0) {
            frames = std::atoi(argv[i + 1]);
        } else {
            return usage();
        }
    }
    kite::spinetool::SkeletonFiles files;
    if (!files.load(argv[2], argv[3])) {
        std::fprintf(stderr, "kite-spine: %s\n", files.error().c_str());
        return 1;
    }
    std::string text, error;
    if (!kite::spinetool::runPlay(*files.data(), sequence, frames, text, error)) {
        std::fprintf(stderr, "kite-spine: %s\n", error.c_str());
        return 1;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int skel(int argc, char** argv) {
    bool nonessential = !(argc == 5 && std::strcmp(argv[4], "--essential") == 0);
    kite::spinetool::RegionFreeLoader loader;
    spine::SkeletonJson json(&loader);
    spine::SkeletonData* data = json.readSkeletonDataFile(spine::String(argv[2]));
    if (!data) {
        std::fprintf(stderr, "kite-spine: %s\n", json.getError().buffer());
        return 1;
    }
    std::vector<unsigned char> bytes;
    std::string error;
    bool written = kite::spinetool::writeSkeletonBinary(*data, nonessential, bytes, error);
    delete data;
    FILE* file = written ? std::fopen(argv[3], "wb") : nullptr;
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        if (file) std::fclose(file);
        std::fprintf(stderr, "kite-spine: cannot write %s %s\n", argv[3], error.c_str());
        return 1;
    }
    std::fclose(file);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Standard output is the text compared with the reference runtime's; the runtime's
    // messages go to standard error with the tool's own.
    kite::setLogOutput(kite::LogOutput::StandardError);
    if (argc < 2) return usage();
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) return usage(true);
    if (std::strcmp(argv[1], "dump") == 0 && argc == 4) return dump(argv[2], argv[3]);
    if (std::strcmp(argv[1], "pose") == 0 && argc >= 4) return pose(argc, argv);
    if (std::strcmp(argv[1], "play") == 0 && argc >= 4) return play(argc, argv);
    if (std::strcmp(argv[1], "skel") == 0 && (argc == 4 || argc == 5)) return skel(argc, argv);
    return usage();
}
