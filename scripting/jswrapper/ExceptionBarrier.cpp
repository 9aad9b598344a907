#include "scripting/jswrapper/ExceptionBarrier.h"

#include <new>

#include "scripting/jswrapper/ScriptEngine.h"

namespace se {

ExceptionBarrier::ExceptionBarrier() {
    ScriptEngine* engine = ScriptEngine::getInstance();
    if (!engine->isValid()) return;
    _vmId = engine->getVMId();
    _catcher = ::new (_storage) v8::TryCatch(engine->getIsolate());
    // Verbose: each exception reaches the message listeners, which report it as uncaught.
    _catcher->SetVerbose(true);
}

ExceptionBarrier::~ExceptionBarrier() {
    if (_catcher != nullptr && isEngineAlive()) _catcher->~TryCatch();
}

bool ExceptionBarrier::isEngineAlive() const {
    ScriptEngine* engine = ScriptEngine::getInstance();
    return engine->isValid() && engine->getVMId() == _vmId;
}

}  // namespace se
