#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Ref.h"
#include "foundation/Value.h"

namespace kite {

// The process-wide record of what the device's OpenGL ES implementation supports. It is
// taken once the GL context is current and never refreshed; the image decoders' worker
// threads read it afterwards, and no one writes it after creation.
class Configuration : public Ref {
public:
    // What the driver reports. Gathering goes through this seam so that the detection
    // rules can run against a described driver as well as the current context.
    class GLQueries {
    public:
        virtual ~GLQueries() = default;
        // glGetString; null when the driver has no answer.
        virtual const char* text(uint32_t name) const = 0;
        // glGetIntegerv of a single integer.
        virtual int32_t integer(uint32_t name) const = 0;
        // The GL_COMPRESSED_TEXTURE_FORMATS list.
        virtual std::vector<int32_t> compressedTextureFormats() const = 0;
    };

    // The capability fields, as gathered.
    struct Capabilities {
        int32_t maxTextureSize = 0;
        bool supportsPVRTC = false;
        bool supportsETC1 = false;
        bool supportsETC2 = false;
        bool supportsS3TC = false;
        bool supportsATITC = false;
        bool supportsNPOT = false;
        bool supportsBGRA8888 = false;
        bool supportsDiscardFramebuffer = false;
        bool supportsShareableVAO = false;
        bool supportsOESMapBuffer = false;
        bool supportsOESDepth24 = false;
        bool supportsOESPackedDepthStencil = false;
        bool supportsFloatTexture = false;
        bool supportsStandardDerivatives = false;
        bool isOpenglES3 = false;
        int32_t maxSamplesAllowed = 0;
        int32_t maxTextureUnits = 0;
        bool supportsASTC = false;
        bool supportsBPTC = false;
    };

    // The record, gathered from the current GL context on the first call.
    static Configuration* getInstance();
    // Tests and tools that run without a GL context describe the device instead: this
    // creates the record without touching GL when it does not exist yet, and replaces
    // its capability fields. Pointers taken from getInstance stay valid.
    static void setCapabilitiesForTesting(const Capabilities& capabilities);

    // Every flag false and every number 0, until init.
    Configuration();
    ~Configuration() override;

    void init(const GLQueries& gl);
    void gatherGPUInfo(const GLQueries& gl);
    bool checkForGLExtension(const std::string& name) const;
    bool checkForETC2(const GLQueries& gl) const;

    bool supportsNPOT() const { return _capabilities.supportsNPOT; }
    bool supportsPVRTC() const { return _capabilities.supportsPVRTC; }
    bool supportsETC2() const { return _capabilities.supportsETC2; }
    bool supportsBGRA8888() const { return _capabilities.supportsBGRA8888; }
    bool supportsShareableVAO() const { return _capabilities.supportsShareableVAO; }
    bool supportsASTC() const { return _capabilities.supportsASTC; }
    bool supportsBPTC() const { return _capabilities.supportsBPTC; }
    bool supportsFloatTexture() const { return _capabilities.supportsFloatTexture; }
    bool supportsStandardDerivatives() const { return _capabilities.supportsStandardDerivatives; }
    // The devices this runtime targets cannot sample ETC1, whatever the driver claims; the
    // detected answer stays in the value map.
    bool supportsETC1() const { return false; }
    bool supportsS3TC() const { return _capabilities.supportsS3TC; }

    const Capabilities& getCapabilities() const { return _capabilities; }
    const char* getGLExtensions() const { return _glExtensions; }
    const ValueMap& getValueMap() const { return _valueMap; }

private:
    void gatherDriverTexts(const GLQueries& gl);
    void gatherLimits(const GLQueries& gl);
    void gatherExtensionFlags();
    void gatherES3Features();
    bool detectFlag(bool& field, const char* key, const char* extension);
    void putBool(const char* key, bool value);

    Capabilities _capabilities;
    // Owned by GL; lives as long as the context.
    const char* _glExtensions = nullptr;
    ValueMap _valueMap;
};

}  // namespace kite
