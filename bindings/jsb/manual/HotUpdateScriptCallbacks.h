#pragma once

#include "bindings/core/WrapperSite.h"
#include "scripting/jswrapper/State.h"
#include "scripting/jswrapper/Value.h"

namespace kite {
namespace extension {
class AssetsManagerEx;
}

namespace bindings {

// The parts of the hot-update classes' script bindings that are not one native call: the
// constructors chosen by their arguments and the three script functions a manager calls.

// (manifest URL, storage path) or (manifest URL, storage path, compare function).
bool constructAssetsManager(se::State& state, const WrapperSite& site);
// (event name, manager or null, code).
bool constructEventAssetsManager(se::State& state, const WrapperSite& site);
// (), (manifest URL) or (JSON text, manifest root).
bool constructManifest(se::State& state, const WrapperSite& site);

// A function is kept alive by the manager's script object and called with it as `this`;
// any other value clears the native callback.
void setScriptEventCallback(extension::AssetsManagerEx* manager, const se::Value& function);
void setScriptVerifyCallback(extension::AssetsManagerEx* manager, const se::Value& function);
void setScriptVersionCompareHandle(extension::AssetsManagerEx* manager, const se::Value& function);

// A row argument taken as the script value itself.
struct AsScriptValue {
    static bool from(const se::Value& v, se::Value* out) {
        *out = v;
        return true;
    }
};

}  // namespace bindings
}  // namespace kite
