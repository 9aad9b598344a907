// The hand-written half of the `spine` namespace: loading skeleton data from script's
// content and textures under a uuid, the counts script takes on it, initialising a
// renderer from it, and the hooks that tie script objects to the runtime's lifetimes.
#include <climits>
#include <string>
#include <vector>

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/core/NativeObjects.h"
#include "bindings/core/ScriptConversions.h"
#include "bindings/middleware/manual/NamedTextures.h"
#include "bindings/spine/manual/SpineObjectPeer.h"
#include "bindings/spine/manual/UnownedAttachments.h"
#include "foundation/Data.h"
#include "foundation/Log.h"
#include "foundation/files/FileUtils.h"
#include "middleware/Texture2D.h"
#include "scripting/jswrapper/SeApi.h"
#include "spine/integration/KiteAtlasAttachmentLoader.h"
#include "spine/integration/KiteTextureLoader.h"
#include "spine/integration/SkeletonDataMgr.h"
#include "spine/integration/SkeletonRenderer.h"
#include "spine/integration/SpineHooks.h"
#include "spine/runtime/Atlas.h"
#include "spine/runtime/SkeletonBinary.h"
#include "spine/runtime/SkeletonData.h"
#include "bindings/spine/manual/SpineModule.h"
#include "spine/runtime/SkeletonJson.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kSpineManualSource.path;

namespace {

namespace kb = kite::bindings;
using spine::SkeletonDataMgr;

// The textures of the atlas being built; only set while initSkeletonData builds one.
const kb::NamedTextures* texturesInUse = nullptr;

// Called back with a page's path while an atlas is being built. Outside that time the table
// pointer is null and so is the answer.
kite::middleware::Texture2D* resolveAtlasPageTexture(const char* path) {
    return texturesInUse != nullptr ? texturesInUse->find(path) : nullptr;
}

// One static loader serves every atlas built here, so the address an atlas receives stays good
// after loadSkeletonData has returned.
spine::KiteTextureLoader& textureLoader() {
    static spine::KiteTextureLoader loader;
    return loader;
}

bool endsWith(const std::string& text, const char* suffix) {
    const std::string tail(suffix);
    // The size test has to come first: for "a" and ".skel" the start position would be 1 - 5,
    // which wraps around and makes compare throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The comparison is case-sensitive: "hero.skel" is read as a file, while "hero.SKEL" would be
// parsed as JSON text.
bool isBinarySkeletonPath(const std::string& skeleton) {
    return endsWith(skeleton, ".skel") || endsWith(skeleton, ".bin");
}

// Answers null for a missing, empty or oversized file as well as for a failed parse; only a parse
// that leaves an error text is logged.
spine::SkeletonData* readBinarySkeleton(const std::string& path, spine::AttachmentLoader* loader, float scale) {
    kite::FileUtils* files = kite::FileUtils::getInstance();
    if (!files->isFileExist(path)) return nullptr;
    const kite::Data data = files->getDataFromFile(files->fullPathForFilename(path));
    // The reader takes its length as an int, so anything above INT_MAX is refused before the cast
    // below could change the value.
    if (data.isEmpty() || data.getSize() > INT_MAX) return nullptr;
    spine::SkeletonBinary reader(loader);
    reader.setScale(scale);
    spine::SkeletonData* read = reader.readSkeletonData(data.getBytes(), static_cast<int>(data.getSize()));
    if (read == nullptr && !reader.getError().isEmpty()) {
        kite::log("Spine: skeleton %s not read: %s", path.c_str(), reader.getError().buffer());
    }
    return read;
}

// Takes the JSON text itself, not a path. Every failure is logged, with a fallback wording when
// the reader left no error.
spine::SkeletonData* readJsonSkeleton(const std::string& json, spine::AttachmentLoader* loader, float scale) {
    spine::SkeletonJson reader(loader);
    reader.setScale(scale);
    spine::SkeletonData* read = reader.readSkeletonData(json.c_str(), json.size());
    if (read == nullptr) {
        kite::log("Spine: skeleton JSON not read: %s",
                  reader.getError().isEmpty() ? "no skeleton data" : reader.getError().buffer());
    }
    return read;
}

// Loads, records and answers the data; undefined (nothing recorded) when none was read.
void loadSkeletonData(const std::string& uuid, const std::string& skeleton, const std::string& atlasText,
                      const kb::NamedTextures& textures, float scale, se::Value* result) {
    // The resolver receives only a path, so the texture table reaches it through this file-level
    // pointer. Both are set before the atlas is constructed, because its pages look up their
    // textures during construction.
    texturesInUse = &textures;
    spine::setAtlasTextureResolver(&resolveAtlasPageTexture);
    auto* atlas = new spine::Atlas(atlasText.c_str(), static_cast<int>(atlasText.size()), "", &textureLoader(), true);
    spine::setAtlasTextureResolver(nullptr);
    // The table belongs to the caller's frame, so a pointer kept beyond the build would dangle.
    texturesInUse = nullptr;
    auto* loader = new spine::KiteAtlasAttachmentLoader(atlas);
    spine::SkeletonData* data = isBinarySkeletonPath(skeleton) ? readBinarySkeleton(skeleton, loader, scale)
                                                               : readJsonSkeleton(skeleton, loader, scale);
    if (data == nullptr) {
        // The loader was built on the atlas, so it goes first. The manager has not seen either of
        // them yet, which leaves freeing them to this function.
        delete loader;
        delete atlas;
        return;
    }
    std::vector<int> texturesIndex;
    // Collects the index of every texture script passed in, whether or not an atlas page asked for
    // it.
    for (const auto& entry : textures.entries()) texturesIndex.push_back(entry.second->getRealTextureIndex());
    // The atlas and loader are handed over together with the data, and this function does not
    // delete them after this point.
    SkeletonDataMgr::getInstance()->setSkeletonData(uuid, data, atlas, loader, texturesIndex);
    kb::nativeToScriptObject(data, result, kb::Pairing::Root);
}

// Expects uuid, skeleton (a binary file's path or JSON text), atlas text, textures and scale.
// Arguments that do not convert fail the call, but a skeleton that cannot be read does not: the
// call succeeds and the result stays undefined.
bool js_register_spine_initSkeletonData(se::State& s) {
    const se::ValueArray& args = s.args();
    if (args.size() != 5) {
        SE_REPORT_WRONG_ARGC(args.size(), 5);
        return false;
    }
    std::string uuid;
    SE_PRECONDITION2(seval_to_std_string(args[0], &uuid), false, "js_register_spine_initSkeletonData: Invalid uuid content!");
    SkeletonDataMgr* manager = SkeletonDataMgr::getInstance();
    // A uuid already loaded takes one more count on the existing data and answers that. The other
    // four arguments are then neither converted nor checked, so different content under the same
    // uuid has no effect.
    if (manager->hasSkeletonData(uuid)) {
        kb::nativeToScriptObject(manager->retainByUUID(uuid), &s.rval(), kb::Pairing::Root);
        return true;
    }
    std::string skeleton;
    SE_PRECONDITION2(seval_to_std_string(args[1], &skeleton), false, "js_register_spine_initSkeletonData: Invalid json path!");
    std::string atlasText;
    SE_PRECONDITION2(seval_to_std_string(args[2], &atlasText), false,
                     "js_register_spine_initSkeletonData: Invalid atlas content!");
    kb::NamedTextures textures;
    SE_PRECONDITION2(textures.take(args[3]), false, "js_register_spine_initSkeletonData: Invalid textures!");
    float scale = 1;
    SE_PRECONDITION2(seval_to_float(args[4], &scale), false, "js_register_spine_initSkeletonData: Invalid scale!");
    loadSkeletonData(uuid, skeleton, atlasText, textures, scale, &s.rval());
    return true;
}
SE_BIND_FUNC(js_register_spine_initSkeletonData)

bool js_register_spine_retainSkeletonData(se::State& s) {
    const se::ValueArray& args = s.args();
    if (args.size() != 1) {
        SE_REPORT_WRONG_ARGC(args.size(), 1);
        return false;
    }
    std::string uuid;
    SE_PRECONDITION2(seval_to_std_string(args[0], &uuid), false, "js_register_spine_retainSkeletonData: Invalid uuid content!");
    SkeletonDataMgr* manager = SkeletonDataMgr::getInstance();
    // An unknown uuid is no error: the result is left unset and the call still succeeds, so script
    // can use this to probe for loaded data.
    if (manager->hasSkeletonData(uuid)) kb::nativeToScriptObject(manager->retainByUUID(uuid), &s.rval(), kb::Pairing::Root);
    return true;
}
SE_BIND_FUNC(js_register_spine_retainSkeletonData)

bool js_register_spine_disposeSkeletonData(se::State& s) {
    const se::ValueArray& args = s.args();
    if (args.size() != 1) {
        SE_REPORT_WRONG_ARGC(args.size(), 1);
        return false;
    }
    std::string uuid;
    SE_PRECONDITION2(seval_to_std_string(args[0], &uuid), false,
                     "js_register_spine_disposeSkeletonData: Invalid uuid content!");
    SkeletonDataMgr* manager = SkeletonDataMgr::getInstance();
    // Gives back one count through the manager; for an uuid it does not hold, the call does
    // nothing and succeeds.
    if (manager->hasSkeletonData(uuid)) manager->releaseByUUID(uuid);
    return true;
}
SE_BIND_FUNC(js_register_spine_disposeSkeletonData)

// A renderer of the renderer's own class; null (nothing to initialise) is refused too.
bool rendererFromScript(const se::Value& v, spine::SkeletonRenderer** out) {
    *out = nullptr;
    // The class lookup comes first, so the conversion is tried only once the renderer's class is
    // known to the bindings. The null test comes last because a conversion may succeed with a null
    // pointer.
    return kb::expectedClassOf<spine::SkeletonRenderer>() != nullptr && kb::nativeFromScript(v, out) && *out != nullptr;
}

bool js_register_spine_initSkeletonRenderer(se::State& s) {
    const se::ValueArray& args = s.args();
    if (args.size() != 2) {
        SE_REPORT_WRONG_ARGC(args.size(), 2);
        return false;
    }
    spine::SkeletonRenderer* renderer = nullptr;
    SE_PRECONDITION2(rendererFromScript(args[0], &renderer), false,
                     "js_register_spine_initSkeletonRenderer: Converting SpineRenderer failed!");
    std::string uuid;
    SE_PRECONDITION2(seval_to_std_string(args[1], &uuid), false,
                     "js_register_spine_initSkeletonRenderer: Invalid uuid content!");
    // With no data under the uuid the renderer stays as it was and script sees a successful call,
    // so the data has to be loaded beforehand.
    if (SkeletonDataMgr::getInstance()->hasSkeletonData(uuid)) renderer->initWithUUID(uuid);
    return true;
}
SE_BIND_FUNC(js_register_spine_initSkeletonRenderer)

}  // namespace

// Adds the four functions to the namespace, then installs the two lifetime hooks. If there is no
// namespace object it returns early, and neither hook is installed.
bool register_all_spine_manual(se::Object* global) {
    se::Value holder;
    se::Object* ns = kb::namespaceObject(global, "spine", &holder);
    if (ns == nullptr) return true;
    ns->defineFunction("initSkeletonRenderer", _SE(js_register_spine_initSkeletonRenderer));
    ns->defineFunction("initSkeletonData", _SE(js_register_spine_initSkeletonData));
    ns->defineFunction("retainSkeletonData", _SE(js_register_spine_retainSkeletonData));
    ns->defineFunction("disposeSkeletonData", _SE(js_register_spine_disposeSkeletonData));
    // From here on an object the runtime frees has its script pairing ended and its address
    // dropped from the kept attachments.
    spine::setObjectDisposeHook(&kb::disposeSpineObjectScriptPeer);
    se::ScriptEngine::getInstance()->addBeforeCleanupHook([] {
        // The skeleton data goes first. Attachments freed along with it leave the kept set through
        // the dispose hook, so the sweep that follows does not meet their stale addresses.
        SkeletonDataMgr::destroyInstance();
        kb::freeUnownedAttachments();
    });
    return true;
}
