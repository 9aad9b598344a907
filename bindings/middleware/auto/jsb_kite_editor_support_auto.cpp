// The `middleware` namespace: the middleware manager and the middleware's texture
// records, one table per script class in registration order.
#include "bindings/middleware/auto/jsb_kite_editor_support_auto.h"

#include "bindings/core/ClassBinding.h"
#include "bindings/middleware/manual/ManagerInstance.h"
#include "bindings/middleware/manual/MiddlewareModule.h"
#include "bindings/middleware/manual/ScriptTexParamCallback.h"
#include "middleware/MiddlewareManager.h"
#include "middleware/Texture2D.h"
#include "renderer/gfx/Texture2D.h"

namespace {

namespace kb = kite::bindings;
using kb::MiddlewareModule;
using kite::middleware::MiddlewareManager;
using kite::middleware::Texture2D;

// Script has no form of the texture-parameter record, so the call is always refused.
struct NoTexParams {
    static bool from(const se::Value&, Texture2D::TexParams*) { return false; }
};

// Not reference counted: a manager script constructs is its own, deleted with its
// object; the single one is never deleted by a finalizer.
constexpr auto kMiddlewareManager =
    kb::bindClass<MiddlewareModule, MiddlewareManager>("MiddlewareManager", kb::constructor<>, kb::finalizer)
        .rows(kb::method("render", &MiddlewareManager::render),
              kb::method("update", &MiddlewareManager::update),
              kb::staticFunction("destroyInstance", "destroyInstance", &kb::destroyManagerFromScript),
              kb::staticFunction("generateModuleID", &MiddlewareManager::generateModuleID),
              kb::staticFunction("getInstance", &MiddlewareManager::getInstance));

constexpr auto kTexture2D = kb::bindClass<MiddlewareModule, Texture2D>("Texture2D", kb::constructor<>, kb::finalizer)
    .rows(kb::method("getRealTextureIndex", &Texture2D::getRealTextureIndex),
          kb::method("setTexParamCallback", "setTexParamCallback", &kb::setTexParamCallbackFromScript),
          kb::method("setPixelsHigh", &Texture2D::setPixelsHigh),
          kb::method("getNativeTexture", &Texture2D::getNativeTexture),
          kb::method("setPixelsWide", &Texture2D::setPixelsWide),
          kb::method("getPixelsHigh", &Texture2D::getPixelsHigh),
          kb::method("getPixelsWide", &Texture2D::getPixelsWide),
          kb::method("setRealTextureIndex", &Texture2D::setRealTextureIndex),
          kb::method("setNativeTexture", &Texture2D::setNativeTexture),
          kb::method("setTexParameters", &Texture2D::setTexParameters).args<NoTexParams>());

}  // namespace

bool registerMiddlewareModule(se::Object* global) {
    return kb::registerModule<MiddlewareModule, kMiddlewareManager, kTexture2D>(global);
}
