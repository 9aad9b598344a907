#include <gtest/gtest.h>

#include <string>

#include "foundation/Configuration.h"
#include "host/gl/GLSurface.h"
#include "tests/support/GpuRequirement.h"

namespace kite {
namespace {

// The record as the application takes it: from a real, current OpenGL ES 3 context.
TEST(ConfigurationLiveContextTest, GathersFromTheCurrentContext) {
    std::unique_ptr<GLSurface> surface = GLSurface::create(GLSurface::Options());
    KITE_REQUIRE_GPU(surface != nullptr && surface->makeCurrent(), "no GL context on this machine");

    Configuration* configuration = Configuration::getInstance();
    ASSERT_NE(configuration, nullptr);
    const Configuration::Capabilities& capabilities = configuration->getCapabilities();
    EXPECT_TRUE(capabilities.isOpenglES3);
    EXPECT_GT(capabilities.maxTextureSize, 0);
    EXPECT_GT(capabilities.maxTextureUnits, 0);
    EXPECT_NE(configuration->getGLExtensions(), nullptr);
    EXPECT_FALSE(configuration->getValueMap().at("gl.renderer").toString().empty());
    EXPECT_EQ(configuration->getValueMap().at("gl.version").toString().rfind("OpenGL ES 3", 0), 0u);
    EXPECT_TRUE(configuration->supportsShareableVAO());
    // Mesa has no PVRTC, so PVR files of that kind will be refused.
    EXPECT_FALSE(configuration->supportsPVRTC());
    EXPECT_EQ(Configuration::getInstance(), configuration);
    surface->releaseCurrent();
}

}  // namespace
}  // namespace kite
