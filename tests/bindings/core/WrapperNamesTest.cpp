// The wrappers script reaches through the binding tables, as their messages name them:
// every name log readers know must be one the build prints, and no message may name a
// path of the machine that built it.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/core/WrapperListing.h"
#include "tests/bindings/core/StartupFixture.h"

namespace {

namespace kb = kite::bindings;

// Names that log readers know the table wrappers of the engine's namespaces and the `gl`
// functions by. (Functions
// written by hand outside the tables are bound under their own C++ names, which their
// failure lines print as they are.)
const char* const kKnownWrapperNames[] = {
    "SocketIO_close",
    "SocketIO_connect",
    "SocketIO_disconnect",
    "SocketIO_emit",
    "SocketIO_on",
    "SocketIO_prop_getTag",
    "SocketIO_prop_setTag",
    "SocketIO_send",
    "WebSocket_close",
    "WebSocket_constructor",
    "WebSocket_getBufferedAmount",
    "WebSocket_getExtensions",
    "WebSocket_getReadyState",
    "WebSocket_send",
    "XMLHttpRequest_constructor",
    "XMLHttpRequest_getResponse",
    "XMLHttpRequest_open",
    "XMLHttpRequest_send",
    "XMLHttpRequest_setResponseType",
    "XMLHttpRequest_setTimeout",
    "js_CanvasRenderingContext2D_setCanvasBufferUpdatedCallback",
    "js_CanvasRenderingContext2D_setPremultiply",
    "js_UnzipExtend_getNextZipFile",
    "js_UnzipExtend_unzipBuffer",
    "js_UnzipExtend_unzipClose",
    "js_audioengine_AudioEngine_setFinishCallback",
    "js_audioengine_AudioProfile_set_maxInstances",
    "js_cls_get__width",
    "js_cls_set_globalCompositeOperation",
    "js_cls_set_lineWidth",
    "js_engine_CanvasGradient_addColorStop",
    "js_engine_CanvasRenderingContext2D_constructor",
    "js_engine_CanvasRenderingContext2D_fillText",
    "js_engine_Device_getBatteryLevel",
    "js_engine_Device_getDPI",
    "js_engine_Device_getDeviceModel",
    "js_engine_Device_getDevicePixelRatio",
    "js_engine_Device_getDeviceRotation",
    "js_engine_Device_getNetworkType",
    "js_engine_Device_getSafeAreaEdge",
    "js_engine_Device_setAccelerometerEnabled",
    "js_engine_Device_setAccelerometerInterval",
    "js_engine_Device_setKeepScreenOn",
    "js_engine_Device_vibrate",
    "js_engine_FileUtils_loadFilenameLookupDictionaryFromFile",
    "js_engine_FileUtils_writeDataToFile",
    "js_engine_LabelRenderer_bindNodeProxy",
    "js_engine_LabelRenderer_init",
    "js_engine_LabelRenderer_setEffect",
    "js_engine_SAXParser_init",
    "js_extension_AssetsManagerEx_checkUpdate",
    "js_extension_AssetsManagerEx_constructor",
    "js_extension_AssetsManagerEx_create",
    "js_extension_EventAssetsManagerEx_constructor",
    "js_extension_Manifest_constructor",
    "js_gfx_DeviceGraphics_clear",
    "js_gfx_DeviceGraphics_setBlendFuncSeparate",
    "js_gfx_DeviceGraphics_setUniform",
    "js_gfx_FrameBuffer_init",
    "js_gfx_IndexBuffer_init",
    "js_gfx_IndexBuffer_prop_getBytes",
    "js_gfx_IndexBuffer_prop_getBytesPerIndex",
    "js_gfx_IndexBuffer_prop_getFormat",
    "js_gfx_IndexBuffer_prop_getNumIndices",
    "js_gfx_IndexBuffer_prop_getUsage",
    "js_gfx_IndexBuffer_prop_setBytesPerIndex",
    "js_gfx_IndexBuffer_prop_setFormat",
    "js_gfx_IndexBuffer_prop_setNumIndices",
    "js_gfx_IndexBuffer_prop_setUsage",
    "js_gfx_IndexBuffer_self",
    "js_gfx_IndexBuffer_update",
    "js_gfx_Texture2D_update",
    "js_gfx_Texture2D_updateSubImage",
    "js_gfx_VertexBuffer_init",
    "js_gfx_VertexBuffer_prop_getBytes",
    "js_gfx_VertexBuffer_prop_getNumVertices",
    "js_gfx_VertexBuffer_prop_getUsage",
    "js_gfx_VertexBuffer_prop_setFormat",
    "js_gfx_VertexBuffer_prop_setNumVertices",
    "js_gfx_VertexBuffer_prop_setUsage",
    "js_gfx_VertexBuffer_self",
    "js_gfx_VertexBuffer_update",
    "js_gfx_VertexFormat_constructor",
    "js_kite_dragonbones_AnimationData_set_duration",
    "js_kite_dragonbones_AnimationState_fadeOut",
    "js_kite_dragonbones_AnimationState_set_timeScale",
    "js_kite_dragonbones_Animation_get_timeScale",
    "js_kite_dragonbones_Animation_set_timeScale",
    "js_kite_dragonbones_ArmatureData_setType",
    "js_kite_dragonbones_ArmatureData_set_frameRate",
    "js_kite_dragonbones_Armature_intersectsSegment",
    "js_kite_dragonbones_BaseFactory_parseTextureAtlasData",
    "js_kite_dragonbones_BaseObject_returnToPool",
    "js_kite_dragonbones_Bone_setOffsetMode",
    "js_kite_dragonbones_EventObject_get_type",
    "js_kite_dragonbones_EventObject_set_type",
    "js_kite_dragonbones_KiteArmatureCacheDisplay_getArmature",
    "js_kite_dragonbones_KiteArmatureDisplay_addDBEventListener",
    "js_kite_dragonbones_KiteArmatureDisplay_create",
    "js_kite_dragonbones_KiteArmatureDisplay_getArmature",
    "js_kite_dragonbones_KiteFactory_getFactory",
    "js_kite_dragonbones_Matrix_get_a",
    "js_kite_dragonbones_Matrix_set_a",
    "js_kite_dragonbones_SlotData_set_parent",
    "js_kite_dragonbones_Slot_get_displayIndex",
    "js_kite_dragonbones_Slot_set__zOrder",
    "js_kite_dragonbones_Slot_set_displayIndex",
    "js_kite_editor_support_MiddlewareManager_render",
    "js_kite_editor_support_Texture2D_setTexParameters",
    "js_kite_network_Downloader_createDownloadFileTask",
    "js_kite_particle_ParticleSimulator_set_positionType",
    "js_kite_spine_AttachmentTimeline_getAttachmentNames",
    "js_kite_spine_Attachment_copy",
    "js_kite_spine_BoneData_getTransformMode",
    "js_kite_spine_Bone_getWorldX",
    "js_kite_spine_BoundingBoxAttachment_copy",
    "js_kite_spine_ClippingAttachment_copy",
    "js_kite_spine_Color_clamp",
    "js_kite_spine_Color_get_a",
    "js_kite_spine_Color_get_b",
    "js_kite_spine_Color_get_g",
    "js_kite_spine_Color_get_r",
    "js_kite_spine_Color_set_a",
    "js_kite_spine_Color_set_b",
    "js_kite_spine_Color_set_g",
    "js_kite_spine_Color_set_r",
    "js_kite_spine_MeshAttachment_copy",
    "js_kite_spine_PathAttachment_copy",
    "js_kite_spine_PointAttachment_copy",
    "js_kite_spine_RegionAttachment_setUVs",
    "js_kite_spine_SkeletonBounds_getPolygon",
    "js_kite_spine_SkeletonData_findAnimation",
    "js_kite_spine_SkeletonRenderer_constructor",
    "js_kite_spine_SkeletonRenderer_initWithSkeleton",
    "js_kite_spine_SkeletonRenderer_updateRegion",
    "js_kite_spine_Skeleton_setToSetupPose",
    "js_kite_spine_Skin_findNamesForSlot",
    "js_kite_spine_SwirlVertexEffect_setAngle",
    "js_kite_spine_TransformConstraint_setActive",
    "js_network_Downloader_constructor",
    "js_network_Downloader_createDownloadFileTask",
    "js_network_Downloader_setOnFileTaskSuccess",
    "js_network_Downloader_setOnTaskError",
    "js_network_Downloader_setOnTaskProgress",
    "js_renderer_AssemblerBase_disableDirty",
    "js_renderer_Assembler_updateEffect",
    "js_renderer_BaseRenderer_getProgramLib",
    "js_renderer_BaseRenderer_init",
    "js_renderer_Camera_setFov",
    "js_renderer_Camera_setRect",
    "js_renderer_EffectBase_getPasses",
    "js_renderer_EffectBase_setBlend",
    "js_renderer_EffectVariant_constructor",
    "js_renderer_EffectVariant_getEffect",
    "js_renderer_Effect_switchTechnique",
    "js_renderer_Light_getRange",
    "js_renderer_Light_setColor",
    "js_renderer_NodeProxy_constructor",
    "js_renderer_NodeProxy_setAssembler",
    "js_renderer_ProgramLib_constructor",
    "js_renderer_RenderFlow_constructor",
    "js_renderer_Scene_addCamera",
    "js_webview_WebView_loadURL",
    "JSB_glActiveTexture",
    "JSB_glAttachShader",
    "JSB_glBindAttribLocation",
    "JSB_glBindBuffer",
    "JSB_glBindFramebuffer",
    "JSB_glBindRenderbuffer",
    "JSB_glBindTexture",
    "JSB_glBlendColor",
    "JSB_glBlendEquation",
    "JSB_glBlendEquationSeparate",
    "JSB_glBlendFunc",
    "JSB_glBlendFuncSeparate",
    "JSB_glBufferData",
    "JSB_glBufferSubData",
    "JSB_glCheckFramebufferStatus",
    "JSB_glClear",
    "JSB_glClearColor",
    "JSB_glClearDepthf",
    "JSB_glClearStencil",
    "JSB_glColorMask",
    "JSB_glCompileShader",
    "JSB_glCompressedTexImage2D",
    "JSB_glCompressedTexSubImage2D",
    "JSB_glCopyTexImage2D",
    "JSB_glCopyTexSubImage2D",
    "JSB_glCreateBuffer",
    "JSB_glCreateFramebuffer",
    "JSB_glCreateProgram",
    "JSB_glCreateRenderbuffer",
    "JSB_glCreateShader",
    "JSB_glCreateTexture",
    "JSB_glCullFace",
    "JSB_glDeleteBuffer",
    "JSB_glDeleteFramebuffer",
    "JSB_glDeleteProgram",
    "JSB_glDeleteRenderbuffer",
    "JSB_glDeleteShader",
    "JSB_glDeleteTextures",
    "JSB_glDepthFunc",
    "JSB_glDepthMask",
    "JSB_glDepthRangef",
    "JSB_glDetachShader",
    "JSB_glDisable",
    "JSB_glDisableVertexAttribArray",
    "JSB_glDrawArrays",
    "JSB_glDrawElements",
    "JSB_glEnable",
    "JSB_glEnableVertexAttribArray",
    "JSB_glFinish",
    "JSB_glFlush",
    "JSB_glFramebufferRenderbuffer",
    "JSB_glFramebufferTexture2D",
    "JSB_glFrontFace",
    "JSB_glGenerateMipmap",
    "JSB_glGetActiveAttrib",
    "JSB_glGetActiveUniform",
    "JSB_glGetAttachedShaders",
    "JSB_glGetAttribLocation",
    "JSB_glGetBufferParameter",
    "JSB_glGetError",
    "JSB_glGetFramebufferAttachmentParameter",
    "JSB_glGetProgramInfoLog",
    "JSB_glGetProgramParameter",
    "JSB_glGetRenderbufferParameter",
    "JSB_glGetShaderInfoLog",
    "JSB_glGetShaderParameter",
    "JSB_glGetShaderSource",
    "JSB_glGetSupportedExtensions",
    "JSB_glGetUniformLocation",
    "JSB_glGetUniformfv",
    "JSB_glGetVertexAttrib",
    "JSB_glGetVertexAttribOffset",
    "JSB_glHint",
    "JSB_glIsBuffer",
    "JSB_glIsEnabled",
    "JSB_glIsFramebuffer",
    "JSB_glIsProgram",
    "JSB_glIsRenderbuffer",
    "JSB_glIsShader",
    "JSB_glIsTexture",
    "JSB_glLineWidth",
    "JSB_glLinkProgram",
    "JSB_glPixelStorei",
    "JSB_glPolygonOffset",
    "JSB_glReadPixels",
    "JSB_glReleaseShaderCompiler",
    "JSB_glRenderbufferStorage",
    "JSB_glSampleCoverage",
    "JSB_glScissor",
    "JSB_glShaderSource",
    "JSB_glStencilFunc",
    "JSB_glStencilFuncSeparate",
    "JSB_glStencilMask",
    "JSB_glStencilMaskSeparate",
    "JSB_glStencilOp",
    "JSB_glStencilOpSeparate",
    "JSB_glTexImage2D",
    "JSB_glTexParameterf",
    "JSB_glTexParameteri",
    "JSB_glTexSubImage2D",
    "JSB_glUniform1f",
    "JSB_glUniform1fv",
    "JSB_glUniform1i",
    "JSB_glUniform1iv",
    "JSB_glUniform4f",
    "JSB_glUniform4fv",
    "JSB_glUniform4i",
    "JSB_glUniform4iv",
    "JSB_glUniformMatrix2fv",
    "JSB_glUniformMatrix4fv",
    "JSB_glUseProgram",
    "JSB_glValidateProgram",
    "JSB_glVertexAttrib1f",
    "JSB_glVertexAttrib1fv",
    "JSB_glVertexAttrib2f",
    "JSB_glVertexAttrib2fv",
    "JSB_glVertexAttrib3f",
    "JSB_glVertexAttrib3fv",
    "JSB_glVertexAttrib4f",
    "JSB_glVertexAttrib4fv",
    "JSB_glVertexAttribPointer",
    "JSB_glViewport",
};

// A copy of one registered wrapper's details, taken while the listing is walked so that the tests
// can go over them repeatedly. The texts are owned by the record; the source pointer is borrowed.
struct Wrapper {
    // The text site.name() wrote, held to what fits the 256-byte buffer in collect.
    std::string name;
    std::string entry;  // what the "Failed to invoke" line names
    // Copied from the source file's record, so wrappers of one file carry the same path.
    std::string path;
    // Serves as the file's identity: two wrappers count as being in the same file when these
    // pointers are equal, whatever their paths say. It is also followed later to read the file's
    // lines, so the record it points to must outlive the walk.
    const kb::SourceFile* source;
};

// Callback for forEachRegisteredWrapper. It is a plain function, so the destination travels
// through context, which must point to a std::vector<Wrapper>; the cast cannot check that. One
// record is appended per call and duplicates are kept.
void collect(const kb::WrapperSite& site, void* context) {
    // The name is composed into this local array, which is gone when the callback returns, so the
    // record below has to take a copy.
    char name[256];
    site.name(name, sizeof(name));
    // A site without an entryName is recorded with its name in both fields. For example, a null
    // entryName and the name "js_gfx_Texture2D_update" give that text twice, while a site with its
    // own entryName gives two spellings to look up.
    static_cast<std::vector<Wrapper>*>(context)->push_back(
        {name, site.entryName != nullptr ? site.entryName : name, site.source->path, site.source});
}

// Adds a snapshot of the registered wrappers to the started engine. gtest builds a new fixture
// object for each test, so the walk is repeated and no test sees another's changes.
class WrapperNames : public StartupFixture {
protected:
    void SetUp() override {
        // The base class has to go first: it registers the binding modules and starts the engine,
        // and the walk below is meant to see the wrappers in that state.
        StartupFixture::SetUp();
        kb::forEachRegisteredWrapper(&collect, &wrappers);
        for (const Wrapper& wrapper : wrappers) {
            // Both spellings go into one set, so a known name may match either the wrapper's own
            // name or its entry name. Where the two are equal, the set keeps one.
            printed.insert(wrapper.name);
            printed.insert(wrapper.entry);
        }
    }

    // In the order of the walk, with repeats; the tests that need the source file or path read
    // this, not the set.
    std::vector<Wrapper> wrappers;
    // The names and entry names of the whole build together, without regard to the file they come
    // from.
    std::set<std::string> printed;
};

// The check runs one way: a name in the table must be printed by the build, but a printed name
// need not be in the table. Adding a wrapper therefore needs no change here, while renaming or
// removing a listed one fails until the table agrees.
TEST_F(WrapperNames, EveryKnownNameIsOneTheBuildPrints) {
    // Stops the test when the walk yields 1000 records or fewer. Without it, an empty or cut-short
    // listing would show up as a long run of missing names instead of one clear failure. It counts
    // records, not distinct names.
    ASSERT_GT(wrappers.size(), 1000u);
    // The comparison is exact, including case and prefix, and count() on a set gives 0 or 1.
    // EXPECT lets the loop go on, so one run reports the full list of missing names.
    for (const char* known : kKnownWrapperNames) EXPECT_EQ(printed.count(known), 1u) << known;
}

// A line kept for a name no wrapper of its file has would never be printed.
TEST_F(WrapperNames, EveryKnownLineBelongsToAWrapperOfItsFile) {
    // Many wrappers share a source file; the set brings them down to one entry per file, so its
    // lines are checked once.
    std::set<const kb::SourceFile*> sources;
    for (const Wrapper& wrapper : wrappers) sources.insert(wrapper.source);
    for (const kb::SourceFile* source : sources) {
        // Rebuilt for each file, because the fixture's printed set would be too generous here. If
        // file A keeps a line for a name that only a wrapper in file B has, printed contains the
        // name but A's own set does not, and the check fails as intended.
        std::set<std::string> ofFile;
        for (const Wrapper& wrapper : wrappers) {
            if (wrapper.source != source) continue;
            // As in SetUp, a line may refer to the wrapper by either spelling.
            ofFile.insert(wrapper.name);
            ofFile.insert(wrapper.entry);
        }
        // A file with no lines of its own passes without a check. The path in the failure text
        // tells which file holds the stray line.
        for (size_t i = 0; i < source->lineCount; ++i) {
            EXPECT_EQ(ofFile.count(source->lines[i].wrapper), 1u) << source->path << ": " << source->lines[i].wrapper;
        }
    }
}

// Guards against build-machine paths in messages by requiring that each wrapper's path starts at
// the engine's tree. The check is repeated for wrappers that share a file, so a bad path is
// reported once per wrapper, with its name.
TEST_F(WrapperNames, EveryMessageNamesItsModulesPathUnderTheEngineTree) {
    for (const Wrapper& wrapper : wrappers) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. "/build/kite/scripting/js-bindings/x.cpp" gives npos and fails, whereas a
        // plain find would have located the same text at position 7. An empty path fails too.
        EXPECT_EQ(wrapper.path.rfind("kite/scripting/js-bindings/", 0), 0u) << wrapper.name << ": " << wrapper.path;
    }
}

}  // namespace
