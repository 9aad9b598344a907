#pragma once

#include "foundation/Ref.h"

namespace se {

// How deep one native object is in calls out to script through objects script handed it,
// and the refusal of its members that would free or replace what such a call works on,
// by the rule of ScriptOutcall.h. Main thread only.
class OutcallGuard {
public:
    // Held around native work that calls out; nested scopes count. The scope also holds
    // a reference to the native object that owns the guard (when it is a Ref), so script
    // letting go of its own (a "ctor" that binds a new native object) frees it only once
    // the scope ends.
    class Scope {
    public:
        Scope(OutcallGuard& guard, kite::Ref* owner) : _guard(guard), _owner(owner) {
            ++_guard._depth;
            if (_owner != nullptr) _owner->retain();
        }
        // The guard goes with its owner: the count first, the owner after.
        ~Scope() {
            --_guard._depth;
            if (_owner != nullptr) _owner->release();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        OutcallGuard& _guard;
        kite::Ref* _owner;
    };

    // owner names the native class in the log lines.
    explicit OutcallGuard(const char* owner) : _owner(owner) {}

    bool isCallingOut() const { return _depth > 0; }
    // True, with a log line naming the member, while a call out runs: the member must
    // then do nothing.
    bool refuses(const char* member) const;

private:
    const char* _owner;
    int _depth = 0;
};

}  // namespace se
