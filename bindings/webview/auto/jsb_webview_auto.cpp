// `jsb.WebView`: one script object per web page view. Collecting the script object
// leaves the web view and its page alive; `destroy` ends them, or else the machine's end.
#include <memory>
#include <string>

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/core/NativeObjects.h"
#include "bindings/core/OutlivedNatives.h"
#include "bindings/core/ScriptConversions.h"
#include "bindings/jsb/manual/ScriptListener.h"
#include "foundation/Data.h"
#include "media-views/WebView.h"
#include "scripting/jswrapper/SeApi.h"

namespace {

namespace kb = kite::bindings;
using kite::WebView;

constexpr kite::bindings::SourceFile kWebViewSource = kite::bindings::sourceFile("kite/scripting/js-bindings/auto/jsb_webview_auto.cpp");
// The source path the failure lines name.
constexpr const char* kMessageSource = kWebViewSource.path;

struct WebViewModule {
    static constexpr const char* name = "jsb";
    static constexpr const char* prefix = "js_webview_";
    static constexpr const kite::bindings::SourceFile* source = &kWebViewSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
};

// `destroy` on a web view already destroyed has nothing to release: it returns quietly.
struct WebViewDestroyModule : WebViewModule {
    static constexpr bool quietWithoutNative = true;
};

// The listener's two arguments: the sender's script object and the URL. False when the
// sender has no script form.
bool listenerArguments(WebView* sender, const std::string& url, se::ValueArray* args) {
    args->resize(2);
    const bool converted = kb::nativeToScriptObject(sender, &(*args)[0]);
    std_string_to_seval(url, &(*args)[1]);
    return converted;
}

std::shared_ptr<kb::ScriptListener> listenerOf(WebView* webView, const se::Value& function) {
    se::Object* owner = se::Object::getObjectWithPtr(webView);
    std::shared_ptr<kb::ScriptListener> held = kb::ScriptListener::from(owner, function);
    if (owner != nullptr) owner->decRef();
    return held;
}

WebView::UrlListener urlListenerOf(WebView* webView, const se::Value& function) {
    std::shared_ptr<kb::ScriptListener> held = listenerOf(webView, function);
    if (held == nullptr) return nullptr;
    return [held](WebView* sender, const std::string& url) {
        se::AutoHandleScope scope;
        se::ValueArray args;
        listenerArguments(sender, url, &args);
        held->call(args);
    };
}

void setOnShouldStartLoadingFromScript(WebView* webView, const se::Value& function) {
    std::shared_ptr<kb::ScriptListener> held = listenerOf(webView, function);
    WebView::ShouldStartLoading listener;
    if (held != nullptr) {
        listener = [held](WebView* sender, const std::string& url) {
            se::AutoHandleScope scope;
            se::ValueArray args;
            bool converted = listenerArguments(sender, url, &args);
            se::Value result;
            held->call(args, &result);
            bool allowed = false;
            converted = seval_to_boolean(result, &allowed) && converted;
            SE_PRECONDITION2(converted, allowed, "lambda function : Error processing return value with type bool");
            return allowed;
        };
    }
    webView->setOnShouldStartLoading(listener);
}

void setOnDidFinishLoadingFromScript(WebView* webView, const se::Value& function) {
    webView->setOnDidFinishLoading(urlListenerOf(webView, function));
}
void setOnDidFailLoadingFromScript(WebView* webView, const se::Value& function) {
    webView->setOnDidFailLoading(urlListenerOf(webView, function));
}
void setOnJSCallbackFromScript(WebView* webView, const se::Value& function) {
    webView->setOnJSCallback(urlListenerOf(webView, function));
}

// A native listener has no script form: the getters read it and give undefined.
void readOnShouldStartLoading(WebView* webView) { (void)webView->getOnShouldStartLoading(); }
void readOnDidFinishLoading(WebView* webView) { (void)webView->getOnDidFinishLoading(); }
void readOnDidFailLoading(WebView* webView) { (void)webView->getOnDidFailLoading(); }
void readOnJSCallback(WebView* webView) { (void)webView->getOnJSCallback(); }

void loadHTMLStringFromScript(WebView* webView, const std::string& html, const std::string& baseUrl) {
    webView->loadHTMLString(html, baseUrl);
}

void destroyFromScript(WebView* webView) {
    se::Object* bound = se::Object::getObjectWithPtr(webView);
    if (bound == nullptr) {
        webView->release();
        return;
    }
    // Unpairing gives back the script's reference: at zero the web view and its page go.
    kb::unpairNative<WebView>(bound, WebViewModule::pairing, false);
    bound->decRef();
}

constexpr auto kWebView = kb::bindClass<WebViewModule, WebView>("WebView", kb::constructor<>, kb::noFinalizer)
    .rows(kb::method("setOnShouldStartLoading", "setOnShouldStartLoading", &setOnShouldStartLoadingFromScript),
          kb::method("setOnDidFailLoading", "setOnDidFailLoading", &setOnDidFailLoadingFromScript),
          kb::method("canGoBack", &WebView::canGoBack),
          kb::method("loadHTMLString", "loadHTMLString", &loadHTMLStringFromScript).defaults<1>(""),
          kb::method("goForward", &WebView::goForward),
          kb::method("goBack", &WebView::goBack),
          kb::method("setScalesPageToFit", &WebView::setScalesPageToFit),
          kb::method("getOnDidFailLoading", "getOnDidFailLoading", &readOnDidFailLoading),
          kb::method("loadFile", &WebView::loadFile),
          kb::method("loadURL", &WebView::loadURL),
          kb::method("setBounces", &WebView::setBounces),
          kb::method("evaluateJS", &WebView::evaluateJS),
          kb::method("setOnJSCallback", "setOnJSCallback", &setOnJSCallbackFromScript),
          kb::method("setBackgroundTransparent", &WebView::setBackgroundTransparent),
          kb::method("getOnJSCallback", "getOnJSCallback", &readOnJSCallback),
          kb::method("canGoForward", &WebView::canGoForward),
          kb::method("getOnShouldStartLoading", "getOnShouldStartLoading", &readOnShouldStartLoading),
          kb::method("stopLoading", &WebView::stopLoading),
          kb::method("setFrame", &WebView::setFrame),
          kb::method("setVisible", &WebView::setVisible),
          kb::method("reload", &WebView::reload),
          kb::method("loadData", &WebView::loadData),
          kb::method("setJavascriptInterfaceScheme", &WebView::setJavascriptInterfaceScheme),
          kb::method("setOnDidFinishLoading", "setOnDidFinishLoading", &setOnDidFinishLoadingFromScript),
          kb::method("getOnDidFinishLoading", "getOnDidFinishLoading", &readOnDidFinishLoading),
          kb::staticFunction("create", &WebView::create).result<kb::AsNewObject>());

constexpr auto kWebViewDestroy = kb::membersOf<WebViewDestroyModule, WebView>().rows(
    kb::method("destroy", "destroy", &destroyFromScript).anyCount());

// The listeners' functions belong to the machine that ends: every live web view drops
// them first, so no page event after a restart reaches script of the old machine. Then
// the web views whose script object was collected go; the cleanup's finalizers end the
// others.
void endWithTheMachine() {
    se::ScriptEngine::getInstance()->addBeforeCleanupHook([] {
        WebView::forEachLive([](WebView* webView) { webView->clearListeners(); });
        kb::OutlivedNatives<WebView>::releaseKept();
    });
}

}  // namespace

bool registerWebViewModule(se::Object* global) {
    endWithTheMachine();
    if (!kb::registerModule<WebViewModule, kWebView>(global)) return false;
    if (se::Class* cls = kb::KeptClass<WebView>::cls) {
        cls->defineFinalizeFunction(&kb::OutlivedNatives<WebView>::finalize);
    }
    kb::addMembers<kWebViewDestroy>();
    return true;
}
