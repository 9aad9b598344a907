/*
 * Asks the GL driver what it supports and keeps the answers as typed fields in _capabilities and,
 * for most of them, as named values in _valueMap. The first getInstance creates the shared object
 * and runs init, so a GL context must be current on that thread by then. All questions go through
 * the GLQueries interface, which keeps the gathering steps apart from the real context. Later
 * calls return the stored answers without asking again.
 */
#include "foundation/Configuration.h"

#include <GLES2/gl2.h>
#include <GLES3/gl3.h>

#include <cstring>
#include <new>
#include <regex>

namespace kite {
namespace {

constexpr int32_t kETC2RGBA = 0x9278;  // GL_COMPRESSED_RGBA8_ETC2_EAC
constexpr int32_t kETC2RGB = 0x9274;   // GL_COMPRESSED_RGB8_ETC2

// The current context's answers.
class CurrentContextQueries : public Configuration::GLQueries {
public:
    const char* text(uint32_t name) const override {
        return reinterpret_cast<const char*>(glGetString(name));
    }
    int32_t integer(uint32_t name) const override {
        // glGetIntegerv leaves the variable untouched when it does not know the name, so such a
        // limit reads as 0.
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }
    std::vector<int32_t> compressedTextureFormats() const override {
        // The driver writes as many entries as it reports here, so the count must be known before
        // the vector is sized.
        const int32_t count = integer(GL_NUM_COMPRESSED_TEXTURE_FORMATS);
        if (count <= 0) return {};
        std::vector<GLint> formats(static_cast<size_t>(count), 0);
        glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats.data());
        return std::vector<int32_t>(formats.begin(), formats.end());
    }
};

Configuration* sharedConfiguration = nullptr;

// Creates the object without asking GL anything, so that capabilities can also be set where no
// context exists.
Configuration* createBlankInstance() {
    sharedConfiguration = new (std::nothrow) Configuration();
    return sharedConfiguration;
}

}  // namespace

Configuration* Configuration::getInstance() {
    // If the allocation fails the result is null, and the next call tries again.
    if (sharedConfiguration == nullptr && createBlankInstance() != nullptr) {
        sharedConfiguration->init(CurrentContextQueries());
    }
    return sharedConfiguration;
}

void Configuration::setCapabilitiesForTesting(const Capabilities& capabilities) {
    // A blank instance made here counts as the shared one, so a later getInstance does not run
    // init and _valueMap is not filled. Only the typed fields change; named values already
    // gathered keep their old contents.
    if (sharedConfiguration == nullptr && createBlankInstance() == nullptr) return;
    sharedConfiguration->_capabilities = capabilities;
}

Configuration::Configuration() { _valueMap.max_load_factor(1.0f); }

Configuration::~Configuration() = default;

void Configuration::init(const GLQueries& gl) {
    gatherGPUInfo(gl);
    _valueMap["compiled_with_profiler"] = Value(false);
    _valueMap["compiled_with_gl_state_cache"] = Value(true);
    _valueMap["build_type"] = Value("RELEASE");
}

void Configuration::gatherGPUInfo(const GLQueries& gl) {
    // Must come first: it stores the extension string that the flag checks search and the ES 3
    // flag that gatherES3Features branches on.
    gatherDriverTexts(gl);
    _capabilities.supportsETC2 = checkForETC2(gl);
    putBool("gl.supports_ETC2", _capabilities.supportsETC2);
    gatherLimits(gl);
    gatherExtensionFlags();
    gatherES3Features();
}

void Configuration::gatherDriverTexts(const GLQueries& gl) {
    _valueMap["gl.vendor"] = Value(gl.text(GL_VENDOR));
    _valueMap["gl.renderer"] = Value(gl.text(GL_RENDERER));
    const char* version = gl.text(GL_VERSION);
    _valueMap["gl.version"] = Value(version);
    static const std::regex es3Version("OpenGL ES 3.*", std::regex::ECMAScript);
    // regex_match needs the whole string to fit, so "OpenGL ES 3.2" followed by driver details
    // passes and "OpenGL ES 2.0" does not. A null version counts as not ES 3.
    _capabilities.isOpenglES3 = version != nullptr && std::regex_match(version, es3Version);
    // Keeps the driver's own pointer instead of a copy; it may be null, which checkForGLExtension
    // handles.
    _glExtensions = gl.text(GL_EXTENSIONS);
}

void Configuration::gatherLimits(const GLQueries& gl) {
    _capabilities.maxTextureSize = gl.integer(GL_MAX_TEXTURE_SIZE);
    _valueMap["gl.max_texture_size"] = Value(_capabilities.maxTextureSize);
    _capabilities.maxTextureUnits = gl.integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    _valueMap["gl.max_texture_units"] = Value(_capabilities.maxTextureUnits);
    // This name came with ES 3; an ES 2 driver that rejects it leaves the limit at 0.
    _capabilities.maxSamplesAllowed = gl.integer(GL_MAX_SAMPLES);
    _valueMap["gl.max_samples_allowed"] = Value(_capabilities.maxSamplesAllowed);
}

void Configuration::gatherExtensionFlags() {
    Capabilities& caps = _capabilities;
    detectFlag(caps.supportsETC1, "gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture");
    detectFlag(caps.supportsS3TC, "gl.supports_S3TC", "GL_EXT_texture_compression_s3tc");
    detectFlag(caps.supportsATITC, "gl.supports_ATITC", "GL_AMD_compressed_ATC_texture");
    detectFlag(caps.supportsPVRTC, "gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc");
    // Any one of the three names is enough, which detectFlag, taking a single name, cannot
    // express.
    caps.supportsASTC = checkForGLExtension("GL_OES_texture_compression_astc") ||
                        checkForGLExtension("GL_KHR_texture_compression_astc_hdr") ||
                        checkForGLExtension("GL_KHR_texture_compression_astc_ldr");
    putBool("gl.supports_ASTC", caps.supportsASTC);
    detectFlag(caps.supportsBPTC, "gl.supports_BPTC", "GL_EXT_texture_compression_bptc");
    // Set without asking the driver.
    caps.supportsNPOT = true;
    putBool("gl.supports_NPOT", caps.supportsNPOT);
    // A prefix of GL_IMG_texture_format_BGRA8888, so either spelling is found.
    detectFlag(caps.supportsBGRA8888, "gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA888");
    detectFlag(caps.supportsDiscardFramebuffer, "gl.supports_discard_framebuffer",
               "GL_EXT_discard_framebuffer");
    detectFlag(caps.supportsOESMapBuffer, "gl.supports_OES_map_buffer", "GL_OES_mapbuffer");
    detectFlag(caps.supportsOESDepth24, "gl.supports_OES_depth24", "GL_OES_depth24");
    detectFlag(caps.supportsOESPackedDepthStencil, "gl.supports_OES_packed_depth_stencil",
               "GL_OES_packed_depth_stencil");
}

void Configuration::gatherES3Features() {
    Capabilities& caps = _capabilities;
    if (caps.isOpenglES3) {
        // Core in ES 3, so nothing is recorded for them.
        caps.supportsStandardDerivatives = true;
        caps.supportsFloatTexture = true;
        caps.supportsShareableVAO = true;
        return;
    }
    detectFlag(caps.supportsStandardDerivatives, "gl.supports_standard_derivatives",
               "OES_standard_derivatives");
    detectFlag(caps.supportsFloatTexture, "gl.supports_float_texture", "GL_ARB_texture_float");
    // Without a vendor prefix, so the OES spelling and others ending the same way are all found.
    detectFlag(caps.supportsShareableVAO, "gl.supports_vertex_array_object", "vertex_array_object");
}

bool Configuration::checkForGLExtension(const std::string& name) const {
    // A plain substring search: a name is also found inside a longer one that contains it. Without
    // an extension string every check gives false.
    return _glExtensions != nullptr && strstr(_glExtensions, name.c_str()) != nullptr;
}

bool Configuration::checkForETC2(const GLQueries& gl) const {
    int found = 0;
    for (int32_t format : gl.compressedTextureFormats()) {
        if (format == kETC2RGBA || format == kETC2RGB) ++found;
    }
    // Both formats are required; a list with only the RGB one counts 1 and gives false.
    return found > 1;
}

// Sets the typed field and the named value from one check, so the two agree.
bool Configuration::detectFlag(bool& field, const char* key, const char* extension) {
    field = checkForGLExtension(extension);
    putBool(key, field);
    return field;
}

void Configuration::putBool(const char* key, bool value) { _valueMap[key] = Value(value); }

}  // namespace kite
