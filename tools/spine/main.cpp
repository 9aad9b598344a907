// kite-spine: prints canonical dumps of skeleton files for comparison with the reference
// runtime (tools/spine-peer).
//   kite-spine dump SKELETON ATLAS
//   kite-spine pose SKELETON ATLAS [--skin NAME] [--ydown] [--set TARGET.PROPERTY=VALUE]...
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/spine/SkeletonDump.h"
#include "tools/spine/SkeletonFiles.h"
#include "tools/spine/SkeletonPose.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: kite-spine dump SKELETON ATLAS\n"
                 "       kite-spine pose SKELETON ATLAS [--skin NAME] [--ydown] [--set TARGET.PROPERTY=VALUE]...\n");
    return 2;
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (std::strcmp(argv[1], "dump") == 0 && argc == 4) return dump(argv[2], argv[3]);
    if (std::strcmp(argv[1], "pose") == 0 && argc >= 4) return pose(argc, argv);
    return usage();
}
