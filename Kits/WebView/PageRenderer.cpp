#include "Kits/WebView/PageRenderer.h"

#include <wayland-server.h>
#include <wpe/fdo.h>
#include <wpe/webkit.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <optional>

#include "Kits/WebView/HtmlEngine.h"

namespace webview {
namespace {

// The page's state on its engine view, for handlers connected to objects the
// view owns (the page's resources), which may outlive the page's release.
constexpr const char* kStateKey = "kyvex-page-state";
// How wide a page is, in CSS pixels, for zooming it to the view's width.
constexpr const char* kContentWidthScript =
    "Math.max(document.documentElement.scrollWidth, document.body ? document.body.scrollWidth : 0)";

std::atomic<int> g_LivePages{0};

uint32_t WholePoints(double points) { return static_cast<uint32_t>(std::max(1L, std::lround(points))); }

// The platform's URL error for an error of the engine or of its network
// stack (GLib's I/O, resolver and TLS errors).
hostos::UrlError UrlErrorOfEngine(const GError* error) {
  using hostos::UrlError;
  using hostos::urlErrorWithCode;
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    switch (error->code) {
      case WEBKIT_NETWORK_ERROR_CANCELLED: return urlErrorWithCode(UrlError::Cancelled);
      case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL: return urlErrorWithCode(UrlError::UnsupportedURL);
      case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST: return urlErrorWithCode(UrlError::FileDoesNotExist);
      case WEBKIT_NETWORK_ERROR_TRANSPORT: return urlErrorWithCode(UrlError::NetworkConnectionLost);
      default: break;
    }
  } else if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE: return urlErrorWithCode(UrlError::CannotConnectToHost);
      case G_IO_ERROR_TIMED_OUT: return urlErrorWithCode(UrlError::TimedOut);
      case G_IO_ERROR_CANCELLED: return urlErrorWithCode(UrlError::Cancelled);
      case G_IO_ERROR_BROKEN_PIPE:
      case G_IO_ERROR_PARTIAL_INPUT: return urlErrorWithCode(UrlError::NetworkConnectionLost);
      default: break;
    }
  } else if (error->domain == G_RESOLVER_ERROR) {
    return urlErrorWithCode(UrlError::CannotFindHost);
  } else if (error->domain == G_TLS_ERROR) {
    return urlErrorWithCode(error->code == G_TLS_ERROR_BAD_CERTIFICATE ? UrlError::ServerCertificateUntrusted
                                                                         : UrlError::SecureConnectionFailed);
  } else if (error->domain == WEBKIT_POLICY_ERROR) {
    // The engine's own refusals (a type it cannot show, a restricted port)
    // keep its domain and codes, as the platform's web view reports them.
    UrlError refusal;
    refusal.domain = "WebKitErrorDomain";
    refusal.code = error->code;
    refusal.localizedDescription = error->message;
    return refusal;
  }
  return urlErrorWithCode(UrlError::Unknown, std::string("unknown error: ") + error->message);
}

hostos::UrlError EngineMissing() {
  return hostos::urlErrorWithCode(hostos::UrlError::Unknown, "the HTML engine did not start");
}

hostos::UrlError HttpStatusError(int status) {
  return hostos::urlErrorWithCode(hostos::UrlError::BadServerResponse,
                                  "HTTP " + std::to_string(status) + " " +
                                      hostos::UrlResponse::localizedStringForStatusCode(status));
}

wpe_input_touch_event_type TouchTypeOf(TouchPoint::Phase phase) {
  switch (phase) {
    case TouchPoint::Down: return wpe_input_touch_event_type_down;
    case TouchPoint::Moved: return wpe_input_touch_event_type_motion;
    case TouchPoint::Up: return wpe_input_touch_event_type_up;
    case TouchPoint::Stationary: break;
  }
  return wpe_input_touch_event_type_null;
}

}  // namespace

struct PageRenderer::State : std::enable_shared_from_this<State> {
  // The offscreen surface the engine view draws into: made with the view and
  // destroyed by the engine once the view is gone (its last frames may come
  // after the page's release, and are then dropped).
  struct Surface {
    wpe_view_backend_exportable_fdo* exportable = nullptr;
    std::weak_ptr<State> state;
  };

  // What the load in progress has used and how it ends.
  struct Load {
    bool active = false;
    bool ended = false;  // its failure (or a silent end) is reported
    size_t bytes = 0;    // received for it so far
    std::optional<hostos::UrlError> error;  // why it is failing, when the renderer knows better than the engine
    GSource* deadline = nullptr;
  };

  State(double width, double height, double scale, EventHandler handler)
      : handler(std::move(handler)), width(width), height(height), scale(scale) {}

  // Any thread, under the locks.
  mutable std::mutex frameLock;
  hostos::Image frame;
  uint64_t frameNumber = 0;
  std::mutex handlerLock;
  EventHandler handler;  // null once closed
  struct TouchEvent {
    std::vector<TouchPoint> fingers;
    size_t changed;
    uint32_t time;  // milliseconds
  };
  std::mutex touchLock;
  std::deque<TouchEvent> waitingTouches;  // each with its task posted to the engine
  bool waitingMove = false;               // the last waiting event is a move

  // The engine's thread only.
  double width, height, scale;  // points, points, pixels per point
  LoadLimits limits;
  bool zoomToFit = false;
  bool stopAsked = false;  // the owner stopped the load in progress
  WebKitWebView* view = nullptr;
  wpe_view_backend* backend = nullptr;
  Load load;

  void report(const PageEvent& event) {
    std::lock_guard<std::mutex> guard(handlerLock);
    if (handler)
      handler(event);
  }

  void reportFailure(const std::string& url, const hostos::UrlError& error) {
    report(PageEvent{PageEvent::Failed, url, error});
  }

  void create();
  void destroy();
  void keepFrame(wl_shm_buffer* buffer);

  void beginLoad();
  void finishLoad(const std::string& url);
  void failLoad(const std::string& url, const GError* error);
  // Ends the load in progress at once with `error` (a limit it went past).
  void abandonLoad(const hostos::UrlError& error);
  void cancelDeadline();
  void fitWidth();
  void dispatchTouch();

  static void ExportShmBuffer(void* data, wpe_fdo_shm_exported_buffer* buffer);
  static void DestroySurface(gpointer data);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* url, GError* error, gpointer data);
  static gboolean OnTlsErrors(WebKitWebView* view, gchar* url, GTlsCertificate* certificate,
                              GTlsCertificateFlags errors, gpointer data);
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data);
  static void OnResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest* request,
                                    gpointer data);
  static void OnReceivedData(WebKitWebResource* resource, guint64 length, gpointer view);
  static void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data);
  static gboolean OnLoadDeadline(gpointer data);
};

void PageRenderer::State::create() {
  if (!EngineContext())
    return;  // every load then fails
  static const wpe_view_backend_exportable_fdo_client client = {nullptr, nullptr, &State::ExportShmBuffer, nullptr,
                                                               nullptr};
  auto* surface = new Surface;
  surface->state = weak_from_this();
  surface->exportable = wpe_view_backend_exportable_fdo_create(&client, surface, WholePoints(width), WholePoints(height));
  backend = wpe_view_backend_exportable_fdo_get_view_backend(surface->exportable);
  WebKitWebViewBackend* viewBackend = webkit_web_view_backend_new(backend, &State::DestroySurface, surface);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", viewBackend, "web-context", EngineContext(),
                                      "settings", settings, nullptr));
  g_object_unref(settings);
  ++g_LivePages;
  wpe_view_backend_dispatch_set_device_scale_factor(backend, static_cast<float>(scale));
  wpe_view_backend_add_activity_state(backend, wpe_view_activity_state_visible | wpe_view_activity_state_focused |
                                                   wpe_view_activity_state_in_window);
  g_object_set_data(G_OBJECT(view), kStateKey, this);
  g_signal_connect(view, "load-changed", G_CALLBACK(&State::OnLoadChanged), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(&State::OnLoadFailed), this);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(&State::OnTlsErrors), this);
  g_signal_connect(view, "decide-policy", G_CALLBACK(&State::OnDecidePolicy), this);
  g_signal_connect(view, "resource-load-started", G_CALLBACK(&State::OnResourceLoadStarted), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&State::OnWebProcessTerminated), this);
}

void PageRenderer::State::destroy() {
  if (!view)
    return;
  cancelDeadline();
  g_object_set_data(G_OBJECT(view), kStateKey, nullptr);
  g_signal_handlers_disconnect_by_data(view, this);
  g_object_unref(view);  // the engine destroys the surface when the view goes
  view = nullptr;
  backend = nullptr;
}

void PageRenderer::State::DestroySurface(gpointer data) {
  auto* surface = static_cast<Surface*>(data);
  wpe_view_backend_exportable_fdo_destroy(surface->exportable);
  delete surface;
  --g_LivePages;
}

void PageRenderer::State::ExportShmBuffer(void* data, wpe_fdo_shm_exported_buffer* buffer) {
  auto* surface = static_cast<Surface*>(data);
  if (std::shared_ptr<State> state = surface->state.lock())
    state->keepFrame(wpe_fdo_shm_exported_buffer_get_shm_buffer(buffer));
  wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(surface->exportable, buffer);
  wpe_view_backend_exportable_fdo_dispatch_frame_complete(surface->exportable);
}

// The buffer's B, G, R, A (or X) bytes as RGBA rows.
void PageRenderer::State::keepFrame(wl_shm_buffer* buffer) {
  const int bufferWidth = wl_shm_buffer_get_width(buffer);
  const int bufferHeight = wl_shm_buffer_get_height(buffer);
  const int32_t stride = wl_shm_buffer_get_stride(buffer);
  const bool opaque = wl_shm_buffer_get_format(buffer) == WL_SHM_FORMAT_XRGB8888;
  hostos::Image image;
  image.width = bufferWidth;
  image.height = bufferHeight;
  image.rgba.resize(static_cast<size_t>(bufferWidth) * bufferHeight * 4);
  wl_shm_buffer_begin_access(buffer);
  const auto* bytes = static_cast<const uint8_t*>(wl_shm_buffer_get_data(buffer));
  for (int y = 0; y < bufferHeight; ++y) {
    const uint8_t* from = bytes + static_cast<size_t>(y) * stride;
    uint8_t* to = &image.rgba[static_cast<size_t>(y) * bufferWidth * 4];
    for (int x = 0; x < bufferWidth; ++x, from += 4, to += 4) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      to[3] = opaque ? 255 : from[3];
    }
  }
  wl_shm_buffer_end_access(buffer);
  std::lock_guard<std::mutex> guard(frameLock);
  frame = std::move(image);
  ++frameNumber;
}

void PageRenderer::State::beginLoad() {
  cancelDeadline();
  load = Load{};
  load.active = true;
  stopAsked = false;
  load.deadline = g_timeout_source_new(static_cast<guint>(std::ceil(limits.seconds * 1000)));
  g_source_set_callback(load.deadline, &State::OnLoadDeadline, this, nullptr);
  g_source_attach(load.deadline, g_main_context_get_thread_default());
  report(PageEvent{PageEvent::Started, "", {}});
}

void PageRenderer::State::finishLoad(const std::string& url) {
  cancelDeadline();
  if (!load.active)
    return;
  load.active = false;
  if (load.ended)
    return;
  if (load.error)
    return reportFailure(url, *load.error);
  WebKitWebResource* page = webkit_web_view_get_main_resource(view);
  WebKitURIResponse* response = page ? webkit_web_resource_get_response(page) : nullptr;
  const int status = response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
  if (status >= 400)
    return reportFailure(url, HttpStatusError(status));
  if (zoomToFit)
    fitWidth();
  report(PageEvent{PageEvent::Finished, url, {}});
}

void PageRenderer::State::failLoad(const std::string& url, const GError* error) {
  cancelDeadline();
  if (!load.active || load.ended)
    return;
  load.ended = true;
  // A load that another one replaced ends quietly: it is no failure of the page.
  const bool replaced = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) &&
                        !stopAsked && !load.error;
  if (!replaced)
    reportFailure(url, load.error ? *load.error : UrlErrorOfEngine(error));
}

// The page is dropped with its web process, which may be busy with what it
// received for a long while (a huge document takes long to lay out): the
// next load starts afresh in a new one.
void PageRenderer::State::abandonLoad(const hostos::UrlError& error) {
  if (!load.active || load.ended)
    return;
  cancelDeadline();
  load = Load{};
  const char* url = webkit_web_view_get_uri(view);
  reportFailure(url ? url : "", error);
  webkit_web_view_terminate_web_process(view);
}

void PageRenderer::State::cancelDeadline() {
  if (!load.deadline)
    return;
  g_source_destroy(load.deadline);
  g_source_unref(load.deadline);
  load.deadline = nullptr;
}

// Zooms a page wider than the view out to the view's width.
void PageRenderer::State::fitWidth() {
  webkit_web_view_set_zoom_level(view, 1.0);
  auto* self = new std::weak_ptr<State>(weak_from_this());
  webkit_web_view_run_javascript(
      view, kContentWidthScript, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
        WebKitJavascriptResult* value = webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (!value)
          return;
        const double contentWidth = jsc_value_to_double(webkit_javascript_result_get_js_value(value));
        webkit_javascript_result_unref(value);
        std::shared_ptr<State> state = weak->lock();
        if (state && state->view && contentWidth > state->width)
          webkit_web_view_set_zoom_level(state->view, state->width / contentWidth);
      },
      self);
}

// The oldest waiting touch event, to the engine in the frame's pixels.
void PageRenderer::State::dispatchTouch() {
  TouchEvent touch;
  {
    std::lock_guard<std::mutex> guard(touchLock);
    touch = std::move(waitingTouches.front());
    waitingTouches.pop_front();
    if (waitingTouches.empty())
      waitingMove = false;
  }
  if (!backend)
    return;
  std::vector<wpe_input_touch_event_raw> points;
  for (const TouchPoint& finger : touch.fingers)
    points.push_back({TouchTypeOf(finger.phase), touch.time, finger.id, static_cast<int32_t>(std::lround(finger.x * scale)),
                      static_cast<int32_t>(std::lround(finger.y * scale))});
  wpe_input_touch_event event{points.data(), points.size(), points[touch.changed].type, points[touch.changed].id,
                              touch.time, 0};
  wpe_view_backend_dispatch_touch_event(backend, &event);
}

void PageRenderer::State::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<State*>(data);
  const char* url = webkit_web_view_get_uri(view);
  if (event == WEBKIT_LOAD_STARTED)
    state->beginLoad();
  else if (event == WEBKIT_LOAD_FINISHED)
    state->finishLoad(url ? url : "");
}

gboolean PageRenderer::State::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* url, GError* error, gpointer data) {
  static_cast<State*>(data)->failLoad(url ? url : "", error);
  return TRUE;  // the owner shows what it likes, not the engine's error page
}

gboolean PageRenderer::State::OnTlsErrors(WebKitWebView*, gchar*, GTlsCertificate*, GTlsCertificateFlags, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (state->load.active && !state->load.error)
    state->load.error = hostos::urlErrorWithCode(hostos::UrlError::ServerCertificateUntrusted);
  return FALSE;  // the load then fails with that error
}

// Pages load only where the load policy lets them; a request for a new
// window loads in this view; a response the engine cannot show (a download)
// is refused, which fails its load.
gboolean PageRenderer::State::OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                             WebKitPolicyDecisionType type, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
      webkit_policy_decision_use(decision);
    else
      webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string url = webkit_uri_request_get_uri(request);
  // The engine's own empty documents (blank pages, inline frames) come from no one outside.
  const bool ownDocument = url.rfind("about:", 0) == 0;
  const Destination destination = DestinationOf(url);
  if (destination == Destination::Page && type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    webkit_web_view_load_request(view, request);
  } else if (destination == Destination::Page || ownDocument) {
    webkit_policy_decision_use(decision);
  } else if (destination == Destination::Message) {
    webkit_policy_decision_ignore(decision);
    state->report(PageEvent{PageEvent::Message, url, {}});
  } else {
    webkit_policy_decision_ignore(decision);
    state->reportFailure(url, hostos::urlErrorWithCode(hostos::UrlError::UnsupportedURL));
  }
  return TRUE;
}

void PageRenderer::State::OnResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest*,
                                                gpointer) {
  g_signal_connect_object(resource, "received-data", G_CALLBACK(&State::OnReceivedData), view, GConnectFlags(0));
}

void PageRenderer::State::OnReceivedData(WebKitWebResource*, guint64 length, gpointer view) {
  auto* state = static_cast<State*>(g_object_get_data(G_OBJECT(view), kStateKey));
  if (!state || !state->load.active)
    return;
  state->load.bytes += length;
  if (state->load.bytes > state->limits.bytes)
    state->abandonLoad(hostos::urlErrorWithCode(hostos::UrlError::DataLengthExceedsMaximum));
}

void PageRenderer::State::OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                                 gpointer data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
    return;  // a page dropped for its limits, already reported
  auto* state = static_cast<State*>(data);
  const char* url = webkit_web_view_get_uri(view);
  state->cancelDeadline();
  state->load = Load{};
  state->reportFailure(url ? url : "",
                       hostos::urlErrorWithCode(hostos::UrlError::Unknown, "the page's web process ended"));
}

gboolean PageRenderer::State::OnLoadDeadline(gpointer data) {
  auto* state = static_cast<State*>(data);
  g_source_unref(state->load.deadline);
  state->load.deadline = nullptr;
  state->abandonLoad(hostos::urlErrorWithCode(hostos::UrlError::TimedOut));
  return G_SOURCE_REMOVE;
}

PageRenderer::PageRenderer(double width, double height, double scale, EventHandler handler)
    : state_(std::make_shared<State>(width, height, scale, std::move(handler))) {
  RunOnEngine([state = state_] { state->create(); });
}

PageRenderer::~PageRenderer() { close(); }

void PageRenderer::close() {
  {
    std::lock_guard<std::mutex> guard(state_->handlerLock);
    if (!state_->handler)
      return;
    state_->handler = nullptr;
  }
  RunOnEngine([state = state_] { state->destroy(); });
}

void PageRenderer::load(const std::string& url) {
  RunOnEngine([state = state_, url] {
    if (DestinationOf(url) != Destination::Page)
      return state->reportFailure(url, hostos::urlErrorWithCode(hostos::UrlError::UnsupportedURL));
    if (!state->view)
      return state->reportFailure(url, EngineMissing());
    webkit_web_view_load_uri(state->view, url.c_str());
  });
}

void PageRenderer::loadHTML(const std::string& html, const std::string& baseUrl) {
  RunOnEngine([state = state_, html, baseUrl] {
    // Without the engine the text shows nothing; its failure is not reported,
    // as the host's own error page would only fail again.
    if (!state->view)
      return;
    // Only a web address may be the document's: a local one would open local files to it.
    const bool webBase = DestinationOf(baseUrl) == Destination::Page;
    webkit_web_view_load_html(state->view, html.c_str(), webBase ? baseUrl.c_str() : nullptr);
  });
}

void PageRenderer::stopLoading() {
  RunOnEngine([state = state_] {
    if (!state->view)
      return;
    state->stopAsked = true;
    webkit_web_view_stop_loading(state->view);
  });
}

void PageRenderer::evaluate(const std::string& script, ScriptResult done) {
  struct Call {
    std::shared_ptr<State> state;
    ScriptResult done;
  };
  RunOnEngine([state = state_, script, done = std::move(done)]() mutable {
    if (!state->view)
      return;
    webkit_web_view_run_javascript(
        state->view, script.c_str(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Call> call(static_cast<Call*>(data));
          WebKitJavascriptResult* value = webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          std::string text;
          if (value) {
            JSCValue* js = webkit_javascript_result_get_js_value(value);
            if (!jsc_value_is_undefined(js) && !jsc_value_is_null(js)) {
              char* converted = jsc_value_to_string(js);
              text = converted ? converted : "";
              g_free(converted);
            }
            webkit_javascript_result_unref(value);
          }
          std::lock_guard<std::mutex> guard(call->state->handlerLock);
          if (call->state->handler && call->done)
            call->done(text);
        },
        new Call{state, std::move(done)});
  });
}

void PageRenderer::resize(double width, double height, double scale) {
  RunOnEngine([state = state_, width, height, scale] {
    state->width = width;
    state->height = height;
    state->scale = scale;
    if (!state->backend)
      return;
    wpe_view_backend_dispatch_set_device_scale_factor(state->backend, static_cast<float>(scale));
    wpe_view_backend_dispatch_set_size(state->backend, WholePoints(width), WholePoints(height));
  });
}

// A finger that moves again before the engine has taken its last move sends
// only where it is now: the engine, given moves in a burst, scrolls by the
// first few alone.
void PageRenderer::touch(std::vector<TouchPoint> fingers, size_t changed, uint32_t timeMilliseconds) {
  if (changed >= fingers.size())
    return;
  const bool move = fingers[changed].phase == TouchPoint::Moved;
  {
    std::lock_guard<std::mutex> guard(state_->touchLock);
    const bool coalesce = move && state_->waitingMove;
    state_->waitingTouches.push_back({std::move(fingers), changed, timeMilliseconds});
    if (coalesce) {
      state_->waitingTouches.erase(state_->waitingTouches.end() - 2);
      return;
    }
    state_->waitingMove = move;
  }
  RunOnEngine([state = state_] { state->dispatchTouch(); });
}

void PageRenderer::setLimits(const LoadLimits& limits) {
  RunOnEngine([state = state_, limits] { state->limits = limits; });
}

void PageRenderer::setZoomToFit(bool zoom) {
  RunOnEngine([state = state_, zoom] { state->zoomToFit = zoom; });
}

uint64_t PageRenderer::copyFrame(hostos::Image& image, uint64_t after) const {
  std::lock_guard<std::mutex> guard(state_->frameLock);
  if (state_->frameNumber > after)
    image = state_->frame;
  return state_->frameNumber;
}

int PageRenderer::liveCount() { return g_LivePages.load(); }

}  // namespace webview
