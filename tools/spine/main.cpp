// kite-spine: prints canonical dumps of skeleton files for comparison with the reference
// runtime (tools/spine-peer). Usage: kite-spine dump SKELETON ATLAS
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/spine/SkeletonDump.h"
#include "tools/spine/SkeletonFiles.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: kite-spine dump SKELETON ATLAS\n");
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (std::strcmp(argv[1], "dump") == 0 && argc == 4) return dump(argv[2], argv[3]);
    return usage();
}
