#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scripting/jswrapper/SeApi.h"

namespace kite {
namespace renderer {
class Texture2D;
}
namespace testing {

// An engine started as the game starts it (loader, every binding module), a folder of
// its own as the resource root, and the application's scheduler played as the main loop.
// The application itself is made once per process and provides the GL context.
class ImageScriptFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void restartEngine();
    void writeFile(const std::string& relative, const std::string& contents);
    std::string pathOf(const std::string& relative) const { return root + "/" + relative; }

    bool run(const std::string& code);
    // The value of a script expression as text ("<failed>" when it threw).
    std::string eval(const std::string& expression);
    std::string stderrOf(const std::string& code);
    // Runs the main thread's posted functions until the expression holds (ten seconds at most).
    bool pumpUntil(const std::string& expression);
    // A few rounds of posted functions, for what should not happen.
    void pumpBriefly();
    // RGBA bytes of the native texture bound to the script object the expression yields.
    std::vector<uint8_t> texturePixels(const std::string& expression, int width, int height);
    // RGBA bytes of that texture drawn over a width x height target, one texel per pixel:
    // compressed textures cannot be read back any other way.
    std::vector<uint8_t> drawnPixels(const std::string& expression, int width, int height);

    std::string root;

private:
    void startEngine();
    renderer::Texture2D* textureOf(const std::string& expression);
};

}  // namespace testing
}  // namespace kite
