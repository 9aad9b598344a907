/*
 * Checks how Configuration turns a driver's answers into capabilities, without needing a GL
 * context. The tests pass init a fake GLQueries and then read the result in three places: the
 * Capabilities record, the methods that answer for single features, and the value map. These
 * places do not always agree, and the tests pin down where they differ, such as ES 3 core features
 * that are on but absent from the map. The last test works on the shared instance instead of a
 * local object.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES3/gl3.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/Configuration.h"

namespace kite {
namespace {

// A driver described in the test instead of a GL context.
class DescribedDriver : public Configuration::GLQueries {
public:
    // Version and extensions vary from test to test, while the other texts and the limits are
    // fixed. Without a third argument the driver lists no compressed formats.
    DescribedDriver(std::string version, std::string extensions, std::vector<int32_t> compressed = {})
        : _version(std::move(version)), _extensions(std::move(extensions)), _compressed(std::move(compressed)) {}

    // The version and extension pointers refer to this object's own strings. The tests pass a
    // temporary driver that dies at the end of the init statement, so whatever Configuration
    // reports from them later has to be copied during init.
    const char* text(uint32_t name) const override {
        switch (name) {
            case GL_VENDOR: return "Kite Test Vendor";
            case GL_RENDERER: return "Kite Test Renderer";
            case GL_VERSION: return _version.c_str();
            case GL_EXTENSIONS: return _extensions.c_str();
            default: return nullptr;
        }
    }
    // The three limits are different numbers, so a mix-up between queries shows in the tests.
    int32_t integer(uint32_t name) const override {
        switch (name) {
            case GL_MAX_TEXTURE_SIZE: return 4096;
            case GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS: return 16;
            case GL_MAX_SAMPLES: return 4;
            default: return 0;
        }
    }
    std::vector<int32_t> compressedTextureFormats() const override { return _compressed; }

private:
    std::string _version;
    std::string _extensions;
    std::vector<int32_t> _compressed;
};

// Answers null to everything, as a driver without a current context does.
class SilentDriver : public Configuration::GLQueries {
public:
    const char* text(uint32_t) const override { return nullptr; }
    int32_t integer(uint32_t) const override { return 0; }
    std::vector<int32_t> compressedTextureFormats() const override { return {}; }
};

// Tells a recorded false from a missing entry, since at throws for an unknown key. The type is
// checked as well, because toBool would also convert a number or a string.
bool mapBool(const Configuration& configuration, const std::string& key) {
    const Value& value = configuration.getValueMap().at(key);
    EXPECT_EQ(value.getType(), Value::Type::BOOLEAN) << key;
    return value.toBool();
}

TEST(ConfigurationTest, OpenGlEs3EnablesCoreFeaturesWithoutRecordingThem) {
    Configuration configuration;
    // The extension text is empty, so the features below can only come from the version.
    configuration.init(DescribedDriver("OpenGL ES 3.0 Mesa 22.3.6", ""));
    EXPECT_TRUE(configuration.getCapabilities().isOpenglES3);
    EXPECT_TRUE(configuration.supportsStandardDerivatives());
    EXPECT_TRUE(configuration.supportsFloatTexture());
    EXPECT_TRUE(configuration.supportsShareableVAO());
    EXPECT_EQ(configuration.getValueMap().count("gl.supports_vertex_array_object"), 0u);
    EXPECT_EQ(configuration.getValueMap().count("gl.supports_float_texture"), 0u);
    EXPECT_EQ(configuration.getValueMap().count("gl.supports_standard_derivatives"), 0u);
}

TEST(ConfigurationTest, OpenGlEs2TestsTheExtensions) {
    Configuration configuration;
    // The second name stands without its GL_ prefix and must still be found; a search for the full
    // prefixed name would miss it.
    configuration.init(DescribedDriver("OpenGL ES 2.0 Apple", "GL_OES_vertex_array_object OES_standard_derivatives"));
    EXPECT_FALSE(configuration.getCapabilities().isOpenglES3);
    EXPECT_TRUE(configuration.supportsShareableVAO());
    EXPECT_TRUE(configuration.supportsStandardDerivatives());
    EXPECT_FALSE(configuration.supportsFloatTexture());
    EXPECT_TRUE(mapBool(configuration, "gl.supports_vertex_array_object"));
    // On ES 2 an absent extension is recorded as false, whereas ES 3 leaves this key out.
    EXPECT_FALSE(mapBool(configuration, "gl.supports_float_texture"));
}

TEST(ConfigurationTest, VersionMustBeginWithOpenGlEs3) {
    Configuration configuration;
    // The right words are there but not at the start, so a plain substring search would wrongly
    // accept this text.
    configuration.init(DescribedDriver("3.0 OpenGL ES 3.0", ""));
    EXPECT_FALSE(configuration.getCapabilities().isOpenglES3);
}

TEST(ConfigurationTest, Etc2NeedsBothFormatsListed) {
    Configuration rgbOnly;
    // 0x9274 alone is not enough, and 0x8C00 does not make up for the missing 0x9278.
    rgbOnly.init(DescribedDriver("OpenGL ES 3.0", "", {0x9274, 0x8C00}));
    EXPECT_FALSE(rgbOnly.supportsETC2());
    Configuration both;
    both.init(DescribedDriver("OpenGL ES 3.0", "", {0x9274, 0x9278}));
    EXPECT_TRUE(both.supportsETC2());
    EXPECT_TRUE(mapBool(both, "gl.supports_ETC2"));
}

TEST(ConfigurationTest, ExtensionFlags) {
    Configuration configuration;
    configuration.init(DescribedDriver(
        "OpenGL ES 2.0", "GL_IMG_texture_format_BGRA8888 GL_IMG_texture_compression_pvrtc GL_KHR_texture_compression_astc_ldr "
                         "GL_OES_compressed_ETC1_RGB8_texture GL_EXT_texture_compression_s3tc GL_OES_depth24"));
    EXPECT_TRUE(configuration.supportsBGRA8888());
    EXPECT_TRUE(configuration.supportsPVRTC());
    EXPECT_TRUE(configuration.supportsASTC());
    // Nothing in the list names BPTC, so it stays off while its neighbours are on.
    EXPECT_FALSE(configuration.supportsBPTC());
    // On, although no extension in the list mentions it.
    EXPECT_TRUE(configuration.supportsNPOT());
    EXPECT_TRUE(configuration.getCapabilities().supportsOESDepth24);
    // Detected, recorded, and still answered false.
    EXPECT_FALSE(configuration.supportsETC1());
    EXPECT_TRUE(configuration.supportsS3TC());
    // The map reports what the driver listed, so for ETC1 it says true where the method says
    // false. Code that reads one cannot simply be switched to the other.
    EXPECT_TRUE(mapBool(configuration, "gl.supports_ETC1"));
    EXPECT_TRUE(mapBool(configuration, "gl.supports_S3TC"));
}

TEST(ConfigurationTest, ValueMapHoldsDriverTextsLimitsAndBuildFacts) {
    Configuration configuration;
    configuration.init(DescribedDriver("OpenGL ES 3.2", ""));
    const ValueMap& values = configuration.getValueMap();
    EXPECT_EQ(values.at("gl.vendor").toString(), "Kite Test Vendor");
    EXPECT_EQ(values.at("gl.version").toString(), "OpenGL ES 3.2");
    EXPECT_EQ(values.at("gl.max_texture_size").toInt(), 4096);
    EXPECT_EQ(values.at("gl.max_texture_units").toInt(), 16);
    EXPECT_EQ(values.at("gl.max_samples_allowed").toInt(), 4);
    // The fake driver has no say in these entries. They describe the build under test, so a build
    // with other settings fails here.
    EXPECT_FALSE(mapBool(configuration, "compiled_with_profiler"));
    EXPECT_TRUE(mapBool(configuration, "compiled_with_gl_state_cache"));
    EXPECT_EQ(values.at("build_type").toString(), "RELEASE");
    // The limit is kept both in the map and in the record, and both must carry the driver's
    // number.
    EXPECT_EQ(configuration.getCapabilities().maxTextureSize, 4096);
}

TEST(ConfigurationTest, ADriverWithoutAnswersLeavesEverythingOff) {
    Configuration configuration;
    // Null texts have to be accepted: the extension pointer stays null, while the vendor entry
    // still exists and reads as empty text.
    configuration.init(SilentDriver());
    EXPECT_FALSE(configuration.getCapabilities().isOpenglES3);
    EXPECT_EQ(configuration.getGLExtensions(), nullptr);
    EXPECT_FALSE(configuration.supportsPVRTC());
    EXPECT_EQ(configuration.getValueMap().at("gl.vendor").toString(), "");
}

TEST(ConfigurationTest, TestCapabilitiesReplaceTheSharedRecordInPlace) {
    Configuration::Capabilities capabilities;
    capabilities.supportsPVRTC = true;
    // The shared record is not put back at the end, so later tests in the same process see these
    // capabilities unless they set their own.
    Configuration::setCapabilitiesForTesting(capabilities);
    Configuration* shared = Configuration::getInstance();
    EXPECT_TRUE(shared->supportsPVRTC());
    capabilities.supportsPVRTC = false;
    Configuration::setCapabilitiesForTesting(capabilities);
    // A pointer taken before the change must stay valid and show the new record.
    EXPECT_EQ(Configuration::getInstance(), shared);
    EXPECT_FALSE(shared->supportsPVRTC());
}

}  // namespace
}  // namespace kite
