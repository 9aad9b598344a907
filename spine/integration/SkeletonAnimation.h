#pragma once

#include "spine/integration/SkeletonRenderer.h"
#include "spine/integration/TrackEntryListenerSet.h"

#include <vector>

namespace spine {

class Animation;
class AnimationState;
class AnimationStateData;

// A skeleton renderer with an animation state: advanced and applied once per frame by
// the middleware manager, driven through its tracks, and reporting the state's events to
// listeners for all entries and to listeners of single entries.
class SkeletonAnimation : public SkeletonRenderer {
public:
    static SkeletonAnimation* create();
    static SkeletonAnimation* createWithJsonFile(const std::string& skeletonJsonFile, Atlas* atlas, float scale = 1);
    static SkeletonAnimation* createWithJsonFile(const std::string& skeletonJsonFile, const std::string& atlasFile,
                                                 float scale = 1);
    static SkeletonAnimation* createWithBinaryFile(const std::string& skeletonBinaryFile, Atlas* atlas,
                                                   float scale = 1);
    static SkeletonAnimation* createWithBinaryFile(const std::string& skeletonBinaryFile,
                                                   const std::string& atlasFile, float scale = 1);
    static void setGlobalTimeScale(float scale);
    static float getGlobalTimeScale();

    SkeletonAnimation() = default;
    ~SkeletonAnimation() override;

    void update(float dt) override;
    void initialize() override;
    virtual void handleStateEvent(TrackEntry* entry, int kind, Event* event);
    virtual void handleTrackEntryEvent(TrackEntry* entry, int kind, Event* event);

    void setAnimationStateData(AnimationStateData* stateData);
    void setMix(const std::string& fromAnimation, const std::string& toAnimation, double duration);
    TrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    TrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, double delay = 0);
    TrackEntry* setEmptyAnimation(int trackIndex, double mixDuration);
    void setEmptyAnimations(double mixDuration);
    TrackEntry* addEmptyAnimation(int trackIndex, double mixDuration, double delay = 0);
    Animation* findAnimation(const std::string& name) const;
    TrackEntry* getCurrent(int trackIndex = 0);
    void clearTracks();
    void clearTrack(int trackIndex = 0);
    AnimationState* getState() const { return _state; }

    void setStartListener(const EntryListener& listener) { _listeners.startListener = listener; }
    void setInterruptListener(const EntryListener& listener) { _listeners.interruptListener = listener; }
    void setEndListener(const EntryListener& listener) { _listeners.endListener = listener; }
    void setDisposeListener(const EntryListener& listener) { _listeners.disposeListener = listener; }
    void setCompleteListener(const EntryListener& listener) { _listeners.completeListener = listener; }
    void setEventListener(const EntryEventListener& listener) { _listeners.eventListener = listener; }
    void setTrackStartListener(TrackEntry* entry, const EntryListener& listener);
    void setTrackInterruptListener(TrackEntry* entry, const EntryListener& listener);
    void setTrackEndListener(TrackEntry* entry, const EntryListener& listener);
    void setTrackDisposeListener(TrackEntry* entry, const EntryListener& listener);
    void setTrackCompleteListener(TrackEntry* entry, const EntryListener& listener);
    void setTrackEventListener(TrackEntry* entry, const EntryEventListener& listener);

    // The object, then its skeleton and state, then their bones and tracks, then the entries.
    void prefetchForUpdate(int stage) const override;

protected:
    void dropSkeleton() override;
    // Lets go of the state (and the data made for it) without reporting anything. A state
    // whose listener is running is only retired: the call that dispatched reads it again
    // once the listener returns, so it is freed when that call has ended.
    void dropState();
    // Hangs the renderer and its listener trampoline on a new state.
    void adoptState(AnimationState* state);
    void freeState(AnimationState* state, bool ownsData);
    // Frees the retired states whose dispatch has ended (all of them when `all`).
    void freeRetiredStates(bool all = false);
    // True when `stateData` is data a state of this object made for itself; that state no
    // longer frees it.
    bool takeOwnedStateData(const AnimationStateData* stateData);
    // What a call on `called` handed back, or null when a listener let go of that state
    // during the call: the entry goes with its state.
    TrackEntry* entryOfCurrentState(const AnimationState* called, TrackEntry* entry);

    AnimationState* _state = nullptr;
    bool _ownsStateData = false;
    // While a state is torn down (destruction runs inside garbage-collection
    // finalizers), entries are disposed without any listener being called.
    bool _silenced = false;
    struct RetiredState {
        AnimationState* state;
        bool ownsData;
    };
    std::vector<RetiredState> _retiredStates;
    // The listeners called for every entry.
    TrackEntryListenerSet _listeners;
};

}  // namespace spine
