// `jsb.VideoPlayer`: one script object per video view. Collecting the script object
// leaves the player and its view alive; `destroy` ends them, or else the machine's end.
#include <memory>
#include <string>

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/core/NativeObjects.h"
#include "bindings/core/OutlivedNatives.h"
#include "bindings/jsb/manual/ScriptListener.h"
#include "media-views/VideoPlayer.h"
#include "renderer/gfx/Texture2D.h"

namespace {

namespace kb = kite::bindings;
using kite::VideoPlayer;

constexpr kite::bindings::SourceFile kVideoSource = kite::bindings::sourceFile("kite/scripting/js-bindings/auto/jsb_video_auto.cpp");

struct VideoModule {
    static constexpr const char* name = "jsb";
    static constexpr const char* prefix = "js_video_";
    static constexpr const kite::bindings::SourceFile* source = &kVideoSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
};

// `destroy` on a player already destroyed does nothing, without a message.
struct VideoDestroyModule : VideoModule {
    static constexpr bool quietWithoutNative = true;
};

void addEventListenerFromScript(VideoPlayer* player, const std::string& name, const se::Value& listener) {
    se::Object* owner = se::Object::getObjectWithPtr(player);
    std::shared_ptr<kb::ScriptListener> held = kb::ScriptListener::from(owner, listener);
    if (owner != nullptr) owner->decRef();
    VideoPlayer::EventCallback callback;
    if (held != nullptr) callback = [held] { held->call(se::EmptyValueArray); };
    player->addEventListener(name, callback);
}

void destroyFromScript(VideoPlayer* player) {
    se::Object* bound = se::Object::getObjectWithPtr(player);
    if (bound == nullptr) {
        player->release();
        return;
    }
    // Unpairing gives back the script's reference: at zero the player and its view go.
    kb::unpairNative<VideoPlayer>(bound, VideoModule::pairing, false);
    bound->decRef();
}

constexpr auto kVideoPlayer = kb::bindClass<VideoModule, VideoPlayer>("VideoPlayer", kb::constructor<>,
                                                                      kb::noFinalizer)
    .rows(kb::method("setFullScreenEnabled", &VideoPlayer::setFullScreenEnabled),
          kb::method("getFrameWidth", &VideoPlayer::getFrameWidth),
          kb::method("duration", &VideoPlayer::duration),
          kb::method("pause", &VideoPlayer::pause),
          kb::method("getFrame", &VideoPlayer::getFrame),
          kb::method("setShowRawFrame", &VideoPlayer::setShowRawFrame),
          kb::method("onPlayEvent", &VideoPlayer::onPlayEvent),
          kb::method("addEventListener", "addEventListener", &addEventListenerFromScript),
          kb::method("seekTo", &VideoPlayer::seekTo),
          kb::method("play", &VideoPlayer::play),
          kb::method("getFrameHeight", &VideoPlayer::getFrameHeight),
          kb::method("stop", &VideoPlayer::stop),
          kb::method("setURL", &VideoPlayer::setURL),
          kb::method("update", &VideoPlayer::update),
          kb::method("pushFrameDataToTexture2D", &VideoPlayer::pushFrameDataToTexture2D),
          kb::method("isKeepAspectRatioEnabled", &VideoPlayer::isKeepAspectRatioEnabled),
          kb::method("getFrameChannel", &VideoPlayer::getFrameChannel),
          kb::method("getVideoTexDataSize", &VideoPlayer::getVideoTexDataSize),
          kb::method("setKeepAspectRatioEnabled", &VideoPlayer::setKeepAspectRatioEnabled),
          kb::method("currentTime", &VideoPlayer::currentTime),
          kb::method("setFrame", &VideoPlayer::setFrame),
          kb::method("setVisible", &VideoPlayer::setVisible));

constexpr auto kVideoPlayerDestroy = kb::membersOf<VideoDestroyModule, VideoPlayer>().rows(
    kb::method("destroy", "destroy", &destroyFromScript).anyCount());

// The listeners' functions belong to the machine that ends: every live player drops them
// first, so nothing a player does as it goes, or after it if something else still holds
// it, reaches script of the old machine. Then the players whose script object was
// collected go; the cleanup's finalizers end the others.
void endWithTheMachine() {
    se::ScriptEngine::getInstance()->addBeforeCleanupHook([] {
        VideoPlayer::forEachLive([](VideoPlayer* player) { player->clearEventListeners(); });
        kb::OutlivedNatives<VideoPlayer>::releaseKept();
    });
}

}  // namespace

bool registerVideoModule(se::Object* global) {
    endWithTheMachine();
    if (!kb::registerModule<VideoModule, kVideoPlayer>(global)) return false;
    if (se::Class* cls = kb::KeptClass<VideoPlayer>::cls) {
        cls->defineFinalizeFunction(&kb::OutlivedNatives<VideoPlayer>::finalize);
    }
    kb::addMembers<kVideoPlayerDestroy>();
    return true;
}
