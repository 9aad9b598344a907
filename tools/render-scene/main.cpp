// kite-render-scene SCENE.json OUT.png [--frames N]
// Renders a scene described in JSON (nodes, sprites, masks, effects) through the render
// flow into a PNG and prints the draw calls and models of the last frame.
#include "foundation/files/FileReader.h"
#include "renderer/scene/NodeProxy.h"
#include "renderer/scene/RenderFlow.h"
#include "tools/render-scene/HeadlessStage.h"
#include "tools/render-scene/SceneBuilder.h"
#include "tools/render-scene/SceneDocument.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {
// Asked for, the usage goes to standard output with status 0; as a complaint, to
// standard error with status 2.
int usage(bool asked = false) {
    fprintf(asked ? stdout : stderr, "usage: kite-render-scene SCENE.json OUT.png [--frames N]\n");
    return asked ? 0 : 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) return usage(true);
    if (argc != 3 && argc != 5) return usage();
    int frames = 1;
    if (argc == 5) {
        if (std::string(argv[3]) != "--frames") return usage();
        frames = std::atoi(argv[4]);
        if (frames < 1) return usage();
    }
    std::string text;
    std::string error;
    if (!kite::FileReader::read(argv[1], text, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    using namespace kite::tools;
    SceneDocument document;
    if (!document.parse(text, &error)) {
        fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const SceneDocument::Canvas& canvas = document.getCanvas();
    std::unique_ptr<HeadlessStage> stage = HeadlessStage::create(canvas.width, canvas.height, canvas.clear);
    if (!stage) return 1;
    int status = 0;
    {
        SceneBuilder builder;
        kite::renderer::NodeProxy* root = document.build(*stage, builder, &error);
        if (root == nullptr) {
            fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
            status = 1;
        } else {
            HeadlessStage::FrameStats stats;
            for (int i = 0; i < frames; ++i) stats = stage->renderFrame(root);
            if (!stage->writePng(argv[2])) {
                fprintf(stderr, "cannot write %s\n", argv[2]);
                status = 1;
            }
            printf("draw calls: %d, models: %zu\n", stats.drawCalls, stats.models);
        }
        // The batcher's models hold nodes: end the frame's batches before the nodes go.
        stage->getRenderFlow()->getModelBatcher()->startFrame();
    }
    return status;
}
