/*
 * Runs a WebKit view without a window. Pictures come in as shared-memory buffers through
 * BackendLink, are copied into cairo surfaces and reach the client by takePicture; page events
 * come in as GLib signals, whose handlers call the engine and through it the client. Size,
 * visibility and pointer input go the other way, straight to the view backend. startEngine must
 * have succeeded before an engine is made, and it also hooks the GLib main context into the run
 * loop's turns. A constructor that fails leaves _view null, which create checks before handing the
 * engine out.
 */
#include "media-views/web-engine/WpePageEngine.h"

#include <cairo.h>
#include <wayland-server.h>
#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace kite {

namespace {

// Enough for a busy page's burst of messages; the rest waits for the next turn, so a
// page never holds up a frame.
constexpr int kDispatchesPerTurn = 64;
// No window reports these states for a headless page, so the engine sets them itself.
constexpr uint32_t kShownStates = wpe_view_activity_state_visible | wpe_view_activity_state_focused |
                                  wpe_view_activity_state_in_window;

// A policy decision WebKit waits for; one left unanswered is refused when it goes.
class PendingDecision {
public:
    // The reference keeps the decision alive after the signal handler returns, as the answer may
    // come much later.
    explicit PendingDecision(WebKitPolicyDecision* decision) : _decision(WEBKIT_POLICY_DECISION(g_object_ref(decision))) {}
    ~PendingDecision() {
        // Has no effect after an earlier answer. It must come before the unref, since it still
        // uses the decision.
        answer(false);
        g_object_unref(_decision);
    }
    // A copy would answer a second time and drop a reference it never took.
    PendingDecision(const PendingDecision&) = delete;
    PendingDecision& operator=(const PendingDecision&) = delete;
    void answer(bool allowed) {
        // The first answer stands: after answer(true), the answer(false) from the destructor
        // changes nothing.
        if (_answered) return;
        _answered = true;
        if (allowed) {
            webkit_policy_decision_use(_decision);
        } else {
            webkit_policy_decision_ignore(_decision);
        }
    }

private:
    WebKitPolicyDecision* _decision;
    bool _answered = false;
};

// An alert the page waits on; closed when answered or, at the latest, when it goes.
class PendingDialog {
public:
    // Holding a reference is how WebKit lets a dialog be handled after the signal handler has
    // returned.
    explicit PendingDialog(WebKitScriptDialog* dialog) : _dialog(webkit_script_dialog_ref(dialog)) {}
    ~PendingDialog() {
        close();
        webkit_script_dialog_unref(_dialog);
    }
    PendingDialog(const PendingDialog&) = delete;
    PendingDialog& operator=(const PendingDialog&) = delete;
    void close() {
        // Both the client's callback and the destructor end up here, and the dialog must be closed
        // just once.
        if (_closed) return;
        _closed = true;
        webkit_script_dialog_close(_dialog);
    }

private:
    WebKitScriptDialog* _dialog;
    bool _closed = false;
};

// The signal handlers get the engine as their user data. The engine's destructor disconnects them
// by that same pointer, so none runs with an engine that is gone.
WpePageEngine* engineOf(gpointer data) { return static_cast<WpePageEngine*>(data); }

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    // FALSE leaves responses to WebKit's default handling. The types that remain, navigation and
    // new-window actions, both carry a navigation policy decision, which the cast below depends
    // on.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Shared because a std::function may be copied: all copies lead to one decision, and when the
    // last one is dropped uncalled the destructor refuses the navigation.
    auto pending = std::make_shared<PendingDecision>(decision);
    engineOf(data)->decideNavigation(uri != nullptr ? uri : "", [pending](bool allowed) { pending->answer(allowed); });
    // TRUE tells WebKit that the decision is taken care of, even if no answer has been given yet.
    return TRUE;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_STARTED) engineOf(data)->loadStarted();
    // WebKit sends this event after a failed load too; loadFinished sorts that case out.
    if (event == WEBKIT_LOAD_FINISHED) engineOf(data)->loadFinished();
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* failingUri, GError* error, gpointer data) {
    // A navigation refused by its policy or given up for another one is no failure of the page.
    const bool interrupted =
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
    // A failure while the event is still LOAD_STARTED came before any of the new page was
    // committed. A refused navigation is provisional but interrupted, so it is passed on with
    // reported false: the client hears of no failure, and of no finish either.
    const bool provisional = event == WEBKIT_LOAD_STARTED;
    engineOf(data)->loadFailedProvisionally(failingUri != nullptr ? failingUri : "", provisional && !interrupted);
    // The page that was there stays, without WebKit's error page.
    return TRUE;
}

gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    // Confirmations and prompts go unanswered, which WebKit takes as a refusal.
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_ALERT) return TRUE;
    // Copies of the callback share this dialog, so the page goes on when one of them is called or
    // when the last is destroyed.
    auto pending = std::make_shared<PendingDialog>(dialog);
    engineOf(data)->alert(webkit_script_dialog_get_message(dialog), [pending] { pending->close(); });
    return TRUE;
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    engineOf(data)->getServices().log(std::string("WebView: the page's web process ended (") +
                                      (reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "out of memory") + ")");
}

// The script's value is not wanted, but finish must still be called to collect it. It yields a
// value or an error, and whichever comes has to be freed here. A script that throws is dropped
// silently.
void dropScriptResult(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    WebKitJavascriptResult* value = webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value != nullptr) webkit_javascript_result_unref(value);
    if (error != nullptr) g_error_free(error);
}

// The shared-memory picture in a surface of its own (both are premultiplied ARGB words);
// null when it holds no picture.
cairo_surface_t* copyPicture(wl_shm_buffer* buffer) {
    const int width = wl_shm_buffer_get_width(buffer);
    const int height = wl_shm_buffer_get_height(buffer);
    const int stride = wl_shm_buffer_get_stride(buffer);
    const uint32_t format = wl_shm_buffer_get_format(buffer);
    // Both accepted formats take four bytes a pixel, which rowBytes below counts on. For anything
    // else the null result makes takePicture keep the picture it has.
    if (width <= 0 || height <= 0 || (format != WL_SHM_FORMAT_ARGB8888 && format != WL_SHM_FORMAT_XRGB8888)) {
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports failure through the status of the returned surface, not by a null pointer.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Cairo asks for a flush before its pixels are written directly and for mark_dirty afterwards.
    cairo_surface_flush(surface);
    uint8_t* rows = cairo_image_surface_get_data(surface);
    const int targetStride = cairo_image_surface_get_stride(surface);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Between begin and end, libwayland handles the bus error raised if the client has shrunk the
    // memory behind the buffer; without it, reading the rows could end the process.
    wl_shm_buffer_begin_access(buffer);
    const auto* source = static_cast<const uint8_t*>(wl_shm_buffer_get_data(buffer));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = rows + static_cast<size_t>(y) * targetStride;
        // Row by row, because the two strides may differ. With a width of 3, 12 bytes are copied
        // per row; if the source stride were 16, row 2 would be read from byte 32 but written at
        // twice the target stride.
        std::memcpy(row, source + static_cast<size_t>(y) * stride, rowBytes);
        if (format == WL_SHM_FORMAT_XRGB8888) {
            // The fourth byte of an XRGB pixel has no defined value, yet the ARGB surface reads it
            // as alpha. For a width of 2 this sets bytes 3 and 7, making both pixels opaque.
            for (size_t x = 3; x < rowBytes; x += 4) row[x] = 0xFF;
        }
    }
    wl_shm_buffer_end_access(buffer);
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

// What the view backend calls back: it may hand over a picture after the engine went, so
// the engine is reached through here and unhooks itself when it goes.
struct WpePageEngine::BackendLink {
    // Null until the view exists and again once the engine's destructor has begun; exported
    // buffers are then released without being read.
    WpePageEngine* engine = nullptr;
    wpe_view_backend_exportable_fdo* exportable = nullptr;

    static void exportShmBuffer(void* data, wpe_fdo_shm_exported_buffer* exported) {
        auto* link = static_cast<BackendLink*>(data);
        if (link->engine != nullptr) {
            wl_shm_buffer* buffer = wpe_fdo_shm_exported_buffer_get_shm_buffer(exported);
            if (buffer != nullptr) link->engine->takePicture(copyPicture(buffer));
        }
        // Done even without an engine or a buffer, and only after the copy, since the pixels may
        // be reused once released. Without the frame-complete call the page would not go on to
        // draw its next frame.
        wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(link->exportable, exported);
        wpe_view_backend_exportable_fdo_dispatch_frame_complete(link->exportable);
    }
    // Runs when WebKit frees the view backend. The exportable is destroyed first because it calls
    // back with the link as its data.
    static void destroy(gpointer data) {
        auto* link = static_cast<BackendLink*>(data);
        wpe_view_backend_exportable_fdo_destroy(link->exportable);
        delete link;
    }
};

bool WpePageEngine::startEngine(PageEngineServices& services) {
    // Runs once per process and keeps its result, a failure included, so later pages neither try
    // again nor add a second turn hook. The reference to services is used during this first run
    // only; the hook itself captures nothing.
    static const bool started = [&services] {
        if (!wpe_loader_init("libWPEBackend-fdo-1.0.so.1")) {
            services.log("WebView: the WPE view backend cannot be loaded; pages stay empty");
            return false;
        }
        if (!wpe_fdo_initialize_shm()) {
            services.log("WebView: the WPE view backend has no shared-memory export; pages stay empty");
            return false;
        }
        services.addTurnHook([] {
            // FALSE means never wait: the loop ends at the first iteration that finds nothing to
            // dispatch, or after 64 of them.
            for (int i = 0; i < kDispatchesPerTurn && g_main_context_iteration(nullptr, FALSE); ++i) {
            }
        });
        return true;
    }();
    return started;
}

std::unique_ptr<PageEngine> WpePageEngine::create(Client& client, PageEngineServices& services) {
    if (!startEngine(services)) return nullptr;
    auto engine = std::make_unique<WpePageEngine>(client, services);
    // A constructor cannot return a failure, so a null view stands for one. It has to be caught
    // here, as the page methods use _view unchecked.
    if (engine->_view == nullptr) {
        services.log("WebView: WPE WebKit cannot make a page; pages stay empty");
        return nullptr;
    }
    return engine;
}

WpePageEngine::WpePageEngine(Client& client, PageEngineServices& services) : _client(client), _services(services) {
    // Static because the backend calls through this table long after the constructor. Only the
    // shared-memory slot is filled, and one table serves all engines since each passes its own
    // link as data.
    static const wpe_view_backend_exportable_fdo_client exportClient = {
        nullptr, nullptr, &BackendLink::exportShmBuffer, nullptr, nullptr};
    auto* link = new BackendLink;
    // Starts at 1 by 1; setViewport gives the real size.
    link->exportable = wpe_view_backend_exportable_fdo_create(&exportClient, link, 1, 1);
    if (link->exportable == nullptr) {
        delete link;
        return;
    }
    _backend = wpe_view_backend_exportable_fdo_get_view_backend(link->exportable);
    // From here the link and the exportable belong to the WebKit backend, which frees both through
    // destroy. Before this point a failure has to delete the link by hand.
    WebKitWebViewBackend* viewBackend = webkit_web_view_backend_new(_backend, &BackendLink::destroy, link);
    _view = WEBKIT_WEB_VIEW(webkit_web_view_new(viewBackend));
    _link = link;
    link->engine = this;
    wpe_view_backend_add_activity_state(_backend, kShownStates);
    g_signal_connect(_view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(_view, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(_view, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(_view, "script-dialog", G_CALLBACK(onScriptDialog), this);
    g_signal_connect(_view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
}

WpePageEngine::~WpePageEngine() {
    if (_view == nullptr) return;
    // Unhooked before the view is closed, so a picture exported during or after the close finds no
    // engine. Disconnecting the signals next keeps the close from calling the client out of a
    // destructor.
    _link->engine = nullptr;
    g_signal_handlers_disconnect_by_data(_view, this);
    webkit_web_view_try_close(_view);
    g_object_unref(_view);
}

void WpePageEngine::loadRequest(const std::string& url) { webkit_web_view_load_uri(_view, url.c_str()); }

void WpePageEngine::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    webkit_web_view_load_html(_view, html.c_str(), baseUrl.c_str());
}

void WpePageEngine::loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                             const std::string& baseUrl) {
    // Copies the data by length, so zero bytes within it survive. The view takes its own
    // reference, which allows the unref right after the call.
    GBytes* bytes = g_bytes_new(data.data(), data.size());
    webkit_web_view_load_bytes(_view, bytes, mimeType.empty() ? nullptr : mimeType.c_str(),
                               encoding.empty() ? nullptr : encoding.c_str(), baseUrl.c_str());
    g_bytes_unref(bytes);
}

void WpePageEngine::evaluateJavaScript(const std::string& script) {
    // Returns before the script has run. The callback gets no engine pointer, so a result that
    // arrives after the engine is gone does no harm.
    webkit_web_view_run_javascript(_view, script.c_str(), nullptr, &dropScriptResult, nullptr);
}

void WpePageEngine::stopLoading() { webkit_web_view_stop_loading(_view); }

void WpePageEngine::reload() { webkit_web_view_reload(_view); }

void WpePageEngine::goBack() { webkit_web_view_go_back(_view); }

void WpePageEngine::goForward() { webkit_web_view_go_forward(_view); }

bool WpePageEngine::canGoBack() const { return webkit_web_view_can_go_back(_view); }

bool WpePageEngine::canGoForward() const { return webkit_web_view_can_go_forward(_view); }

std::string WpePageEngine::getURL() const {
    const gchar* uri = webkit_web_view_get_uri(_view);
    return uri != nullptr ? uri : "";
}

std::vector<std::string> WpePageEngine::getBackForwardList() const {
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(_view);
    const int back = static_cast<int>(g_list_length(webkit_back_forward_list_get_back_list(list)));
    const int forward = static_cast<int>(g_list_length(webkit_back_forward_list_get_forward_list(list)));
    std::vector<std::string> entries;
    // Offset 0 is the current page and negative offsets go back. With two pages behind and one
    // ahead, offsets -2 to 1 give four entries, the current one at index 2, which is what
    // getHistoryIndex returns. With no history the item at 0 is null and the list stays empty.
    for (int offset = -back; offset <= forward; ++offset) {
        WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, offset);
        if (item != nullptr) entries.emplace_back(webkit_back_forward_list_item_get_uri(item));
    }
    return entries;
}

int WpePageEngine::getHistoryIndex() const {
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(_view);
    // Tells an empty history, -1, from a first page, which has index 0.
    if (webkit_back_forward_list_get_current_item(list) == nullptr) return -1;
    return static_cast<int>(g_list_length(webkit_back_forward_list_get_back_list(list)));
}

void WpePageEngine::setViewport(int width, int height, double scale) {
    // Kept for finger and takePicture as well. Zero, negative and NaN scales all fail the
    // comparison and become 1.
    _scale = scale > 0.0 ? scale : 1.0;
    wpe_view_backend_dispatch_set_device_scale_factor(_backend, static_cast<float>(_scale));
    // Clamped before the cast: a width of -5 becomes 1 instead of wrapping to 4294967291.
    wpe_view_backend_dispatch_set_size(_backend, static_cast<uint32_t>(std::max(width, 1)),
                                       static_cast<uint32_t>(std::max(height, 1)));
}

void WpePageEngine::setVisible(bool visible) {
    if (visible) {
        wpe_view_backend_add_activity_state(_backend, kShownStates);
    } else {
        // Focus and in-window stay set; showing the page again adds all three states, which is
        // harmless for those already there.
        wpe_view_backend_remove_activity_state(_backend, wpe_view_activity_state_visible);
    }
}

void WpePageEngine::setBackgroundTransparent(bool transparent) {
    WebKitColor color = transparent ? WebKitColor{0.0, 0.0, 0.0, 0.0} : WebKitColor{1.0, 1.0, 1.0, 1.0};
    webkit_web_view_set_background_color(_view, &color);
}

void WpePageEngine::finger(FingerPhase phase, double x, double y) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    wpe_input_pointer_event event{};
    // Cut to 32 bits, the milliseconds wrap after about 49.7 days, so only differences between
    // event times mean anything.
    event.time = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    // The view backend takes device pixels.
    event.x = static_cast<int>(std::lround(x * _scale));
    event.y = static_cast<int>(std::lround(y * _scale));
    // Each phase moves the pointer first, so a press or release happens where the finger is. The
    // button counts as held during the motion for Move only: on Down it is not pressed yet, and on
    // Up it is already left out.
    event.type = wpe_input_pointer_event_type_motion;
    event.modifiers = phase == FingerPhase::Move ? wpe_input_pointer_modifier_button1 : 0;
    wpe_view_backend_dispatch_pointer_event(_backend, &event);
    if (phase == FingerPhase::Move) return;
    event.type = wpe_input_pointer_event_type_button;
    event.button = 1;
    event.state = phase == FingerPhase::Down ? 1 : 0;
    event.modifiers = phase == FingerPhase::Down ? wpe_input_pointer_modifier_button1 : 0;
    wpe_view_backend_dispatch_pointer_event(_backend, &event);
}

void WpePageEngine::loadFinished() {
    // The finish that follows a failed load is swallowed here. The flag stays set until
    // loadStarted clears it for the next load.
    if (_failedProvisionally) return;
    _client.didFinishNavigation();
}

void WpePageEngine::loadFailedProvisionally(const std::string& failingUrl, bool reported) {
    _failedProvisionally = true;
    if (reported) _client.didFailProvisionalNavigation(failingUrl);
}

void WpePageEngine::takePicture(cairo_surface_t* surface) {
    if (surface == nullptr) return;
    std::shared_ptr<host::Image> picture = _services.makePicture(surface, _scale);
    // This method owns the surface and gives it up whether or not a picture was made.
    cairo_surface_destroy(surface);
    if (picture == nullptr) return;
    // Replaced before the client is told, so a getPicture call from within pageDrawn returns the
    // new picture. On the early returns above the previous one stays.
    _picture = std::move(picture);
    _client.pageDrawn();
}

}  // namespace kite

// The module's entry point, found by name when the first page view is made.
extern "C" __attribute__((visibility("default"))) kite::PageEngine* kite_make_page_engine(
    kite::PageEngine::Client& client, kite::PageEngineServices& services) {
    // Ownership passes to the caller as a raw pointer, null if the engine could not be made.
    return kite::WpePageEngine::create(client, services).release();
}
