/*
 * Runs a script function under a V8 catcher and reports the caught message only once that catcher
 * has closed.
 */
#include "scripting/jswrapper/CatchingCall.h"

#include <v8.h>

#include "scripting/jswrapper/ExceptionReporter.h"
#include "scripting/jswrapper/Object.h"

namespace se {

bool callCatching(Object* function, const ValueArray& args, Object* thisObject, Value* rval) {
    v8::Isolate* isolate = Object::getIsolate();
    // Without an isolate neither the handle scope nor the catcher can be made.
    if (isolate == nullptr) return function->call(args, thisObject, rval);
    v8::HandleScope scope(isolate);
    v8::Local<v8::Message> caught;
    bool ok = false;
    {
        v8::TryCatch tryCatch(isolate);
        ok = function->call(args, thisObject, rval);
        // The outer handle scope holds this message, so it stays valid after the catcher is gone.
        if (tryCatch.HasCaught()) caught = tryCatch.Message();
    }
    if (!caught.IsEmpty()) ExceptionReporter::reportMessage(isolate, caught);
    return ok;
}

}  // namespace se
