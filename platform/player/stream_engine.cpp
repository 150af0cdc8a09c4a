#include "platform/player/stream_engine.h"

#include <gst/audio/streamvolume.h>

#include <QNetworkProxyFactory>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/player/download_copy.h"
#include "platform/player/gst_worker.h"
#include "platform/player/proxy_environment.h"
#include "platform/player/ram_metafile.h"
#include "platform/player/realmedia_header.h"

namespace olmervane::platform {
namespace {

constexpr const char* kStateMessage = "olmervane-state";
constexpr const char* kSeekMessage = "olmervane-seek";
constexpr const char* kStartMessage = "olmervane-start";

using SharedElement = std::shared_ptr<GstElement>;

// What the source hooks need for one stream; shared with the pipeline's
// signal handlers, which may outlive the session on the worker thread.
struct SourceGuard {
  std::string http_uri;  // set for http(s): its proxy is looked up off the UI thread
  guint timeout_s = 15;
  std::string copy_template;  // the download copy's name; empty: kept in memory only
  std::atomic<bool> refused{false};
  std::atomic<gint64> last_data{0};  // monotonic µs of the source's latest buffer

  // What has come in, for the start policy; written on the streaming thread.
  struct Download {
    std::vector<uint8_t> head;  // the file's first bytes, until its header is read
    RealMediaHeader header;
    int64_t total_bytes = -1;
    int64_t received = 0;
    gint64 first_data_us = 0;
    gint64 asked_us = 0;  // when the source was set up to ask the server
  };
  std::mutex mutex;
  Download download;
  bool in_order = false;   // the demuxer is given the stream in order, and can't seek
  GstPadPtr in_order_pad;  // where it is given it
};

// The pipeline's hooks are connected once and serve stream after stream:
// they find the guard of the stream starting now here.
class GuardSlot {
 public:
  std::shared_ptr<SourceGuard> Get() {
    std::lock_guard lock(mutex_);
    return current_ ? current_ : std::make_shared<SourceGuard>();
  }
  void Set(std::shared_ptr<SourceGuard> guard) {
    std::lock_guard lock(mutex_);
    current_ = std::move(guard);
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<SourceGuard> current_;
};

bool Contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

std::string_view FactoryName(GstElement* element) {
  GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory) return {};
  return gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
}

// The proxy Qt would use for this address (http_proxy, https_proxy, no_proxy);
// as for the metafile, none without asking the system when the environment
// names none.
std::string ProxyFor(const std::string& uri) {
  if (!EnvironmentNamesProxy()) return {};
  const QUrl url(QString::fromStdString(uri));
  const QList<QNetworkProxy> proxies =
      QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
  for (const QNetworkProxy& p : proxies) {
    if (p.type() == QNetworkProxy::HttpProxy) {
      QUrl proxy;
      proxy.setScheme(QStringLiteral("http"));
      proxy.setHost(p.hostName());
      proxy.setPort(p.port());
      proxy.setUserName(p.user());
      proxy.setPassword(p.password());
      return proxy.toString(QUrl::FullyEncoded).toStdString();
    }
    if (p.type() == QNetworkProxy::NoProxy) return {};
  }
  return {};
}

bool WithinRtspSource(GstElement* element) {
  for (GstObject* o = GST_OBJECT_PARENT(element); o; o = GST_OBJECT_PARENT(o))
    if (GST_IS_ELEMENT(o) && FactoryName(GST_ELEMENT(o)) == "rtspsrc") return true;
  return false;
}

// Stops an element we never let run and tells the bus why.
void Refuse(GstElement* element, SourceGuard& guard) {
  guard.refused = true;
  gst_element_set_locked_state(element, TRUE);
  GErrorPtr error(
      g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_AUTHORIZED, "source refused"));
  gst_element_post_message(element,
                           gst_message_new_error(GST_OBJECT(element), error.get(), "refused"));
}

using SharedSlot = std::shared_ptr<GuardSlot>;

void DeleteGuard(gpointer data) { delete static_cast<std::shared_ptr<SourceGuard>*>(data); }

// The demuxer reads a RealMedia file's index first when it may read at will,
// and the index is at the end: on a link with any round trip that means
// waiting for most of the file (or two more requests) before the first
// sound. There it is given the stream in order: the sound starts at once,
// and the file can't be sought in. Near the server, where the wait is
// short, it reads at will and can seek.
GstPadProbeReturn OnSchedulingQuery(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
  if (!query || GST_QUERY_TYPE(query) != GST_QUERY_SCHEDULING) return GST_PAD_PROBE_OK;
  SourceGuard& guard = **static_cast<std::shared_ptr<SourceGuard>*>(data);
  constexpr gint64 kNearUs = 40'000;  // from asking to the first byte: a LAN
  {
    std::lock_guard lock(guard.mutex);
    const SourceGuard::Download& d = guard.download;
    const bool far_index = d.header.state == RealMediaHeader::State::kParsed &&
                           d.header.index_offset > 0 && d.received < d.header.index_offset;
    const bool far_server = d.first_data_us - d.asked_us > kNearUs;
    // Once chosen, for every element after it too.
    if (!guard.in_order && (!far_index || !far_server)) return GST_PAD_PROBE_OK;
    guard.in_order = true;
    guard.in_order_pad.reset(GST_PAD(gst_object_ref(pad)));
  }
  gst_query_set_scheduling(query, GST_SCHEDULING_FLAG_SEQUENTIAL, 1, -1, 0);
  gst_query_add_scheduling_mode(query, GST_PAD_MODE_PUSH);
  return GST_PAD_PROBE_HANDLED;
}

// Keeps the download buffer's copy named as ours; only a name with no
// place set (null) is left alone, since that turns the copy off.
void OnCopyNamed(GObject* queue, GParamSpec* spec, gpointer data) {
  auto* guard = static_cast<std::shared_ptr<SourceGuard>*>(data);
  const std::string& wanted = (*guard)->copy_template;
  gchar* raw = nullptr;
  g_object_get(queue, "temp-template", &raw, nullptr);
  GCharPtr current(raw);
  if (current && wanted != current.get())
    g_object_set(queue, "temp-template", wanted.c_str(), "temp-remove", TRUE, nullptr);
  if (!spec) delete guard;  // the first look, called by hand
}

// decodebin asks its bin (and so playbin) which elements may take each new
// pad, and playbin answers by filtering every decoder it knows, on each ask.
// For the RealMedia family the answer depends only on the caps and on the
// plugins installed: it is asked once per caps and then given from here.
// Anything else is asked of playbin as before, the container too: playbin
// builds its lists for choosing decoders at a stream's first question, and
// a stream that never asked it would be checked against lists not there.
class ChainMemo {
 public:
  static bool Covers(const GstCaps* caps) {
    if (!caps || gst_caps_is_any(caps) || gst_caps_is_empty(caps)) return false;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
      const std::string_view type = gst_structure_get_name(gst_caps_get_structure(caps, i));
      if (type != "audio/x-pn-realaudio" && type != "audio/x-ac3" && type != "audio/x-eac3" &&
          type != "audio/x-sipro")
        return false;
    }
    return true;
  }

  // The remembered answer, or null when there is none yet.
  GValueArray* Find(const std::string& key) {
    std::vector<std::string> names;
    {
      std::lock_guard lock(mutex_);
      Refresh();
      const auto found = answers_.find(key);
      if (found == answers_.end()) return nullptr;
      names = found->second;
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GValueArray* array = g_value_array_new(static_cast<guint>(names.size()));
    for (const std::string& name : names) {
      GstElementFactory* factory = gst_element_factory_find(name.c_str());
      if (!factory) {
        g_value_array_free(array);
        return nullptr;
      }
      GValue value = G_VALUE_INIT;
      g_value_init(&value, G_TYPE_OBJECT);
      g_value_take_object(&value, factory);
      g_value_array_append(array, &value);
      g_value_unset(&value);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return array;
  }

  void Keep(const std::string& key, const GValueArray* answer) {
    std::vector<std::string> names;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    for (guint i = 0; i < answer->n_values; ++i) {
      const GValue* value = g_value_array_get_nth(const_cast<GValueArray*>(answer), i);
      if (!G_VALUE_HOLDS_OBJECT(value) || !GST_IS_ELEMENT_FACTORY(g_value_get_object(value)))
        return;
      names.emplace_back(
          gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(g_value_get_object(value))));
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    std::lock_guard lock(mutex_);
    Refresh();
    answers_[key] = std::move(names);
  }

 private:
  // Plugins added or taken away: what was remembered may no longer hold.
  void Refresh() {
    const guint32 cookie = gst_registry_get_feature_list_cookie(gst_registry_get());
    if (cookie == cookie_) return;
    cookie_ = cookie;
    answers_.clear();
  }

  std::mutex mutex_;
  guint32 cookie_ = 0;
  std::map<std::string, std::vector<std::string>> answers_;
};

ChainMemo& Chains() {
  static ChainMemo memo;
  return memo;
}

GValueArray* OnAutoplugFactories(GstElement*, GstPad* pad, GstCaps* caps, gpointer outer) {
  std::string key;
  if (ChainMemo::Covers(caps)) {
    GCharPtr text(gst_caps_to_string(caps));
    key = text.get();
    if (GValueArray* known = Chains().Find(key)) return known;
  }
  GValueArray* answer = nullptr;
  g_signal_emit_by_name(outer, "autoplug-factories", pad, caps, &answer);
  if (answer && !key.empty()) Chains().Keep(key, answer);
  return answer;
}

// Puts the remembered answers in front of the question decodebin passes on
// to its bin; only where that passing on is found as expected.
void AnswerChainsFor(GstElement* decodebin) {
  static const GQuark kDone = g_quark_from_static_string("olmervane-chains");
  GstObject* outer = GST_OBJECT_PARENT(decodebin);
  if (!outer || g_object_get_qdata(G_OBJECT(decodebin), kDone)) return;
  const guint signal = g_signal_lookup("autoplug-factories", G_OBJECT_TYPE(decodebin));
  if (!signal || !g_signal_lookup("autoplug-factories", G_OBJECT_TYPE(outer))) return;
  const guint passed_on = g_signal_handlers_block_matched(
      decodebin, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA), signal, 0, nullptr,
      nullptr, outer);
  if (passed_on != 1) {
    if (passed_on)
      g_signal_handlers_unblock_matched(decodebin,
                                        GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                        signal, 0, nullptr, nullptr, outer);
    return;
  }
  g_object_set_qdata(G_OBJECT(decodebin), kDone, GINT_TO_POINTER(1));
  g_signal_connect(decodebin, "autoplug-factories", G_CALLBACK(OnAutoplugFactories), outer);
}

// Only network sources, and only the ones whose settings we control.
void OnElementSetup(GstElement*, GstElement* element, gpointer data) {
  GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory) return;
  if (FactoryName(element) == "decodebin") {
    AnswerChainsFor(element);
    return;
  }
  if (FactoryName(element) == "downloadbuffer") {
    // The download buffer: its copy goes where we checked it can, named as
    // ours. Its bin names the copy after adding it, so we follow each naming.
    const std::shared_ptr<SourceGuard> guard = (*static_cast<SharedSlot*>(data))->Get();
    if (guard->copy_template.empty()) return;
    g_signal_connect_data(
        element, "notify::temp-template", G_CALLBACK(OnCopyNamed),
        new std::shared_ptr<SourceGuard>(guard),
        [](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<SourceGuard>*>(p); },
        GConnectFlags{});
    OnCopyNamed(G_OBJECT(element), nullptr, new std::shared_ptr<SourceGuard>(guard));
    if (GstPadPtr src{gst_element_get_static_pad(element, "src")})
      gst_pad_add_probe(src.get(), GST_PAD_PROBE_TYPE_QUERY_UPSTREAM, OnSchedulingQuery,
                        new std::shared_ptr<SourceGuard>(guard), DeleteGuard);
    return;
  }
  const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
  if (!klass || !Contains(klass, "Source")) return;
  const std::string_view name = FactoryName(element);
  if (name == "souphttpsrc" || name == "rtspsrc" || name == "udpsrc") return;
  // rtspsrc's own dummy source, that keeps the way open for RTCP.
  if (name == "fakesrc" && WithinRtspSource(element)) return;
  Refuse(element, *(*static_cast<SharedSlot*>(data))->Get());
}

GstPadProbeReturn OnSourceData(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  SourceGuard& guard = **static_cast<std::shared_ptr<SourceGuard>*>(data);
  const gint64 now = g_get_monotonic_time();
  guard.last_data = now;
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  if (!buffer) return GST_PAD_PROBE_OK;
  const gsize size = gst_buffer_get_size(buffer);
  bool ask_length = false;
  {
    std::lock_guard lock(guard.mutex);
    SourceGuard::Download& d = guard.download;
    if (d.first_data_us == 0) {
      d.first_data_us = now;
      ask_length = true;
    }
    d.received += static_cast<int64_t>(size);
    // The header is read from the first bytes of the file only.
    constexpr size_t kHeadLimit = 64 * 1024;
    if (d.header.state == RealMediaHeader::State::kNeedMore &&
        GST_BUFFER_OFFSET(buffer) == d.head.size() && d.head.size() < kHeadLimit) {
      const size_t take = std::min(size, kHeadLimit - d.head.size());
      const size_t at = d.head.size();
      d.head.resize(at + take);
      gst_buffer_extract(buffer, 0, d.head.data() + at, take);
      d.header = ParseRealMediaHeader(d.head);
      if (d.header.state != RealMediaHeader::State::kNeedMore) d.head = {};
    }
  }
  if (ask_length) {
    // The source knows the length from the server's answer.
    gint64 total = -1;
    if (GstElement* source = GST_ELEMENT(GST_PAD_PARENT(pad));
        source && gst_element_query_duration(source, GST_FORMAT_BYTES, &total) && total > 0) {
      std::lock_guard lock(guard.mutex);
      guard.download.total_bytes = total;
    }
  }
  return GST_PAD_PROBE_OK;
}

void OnSourceSetup(GstElement*, GstElement* source, gpointer data) {
  const std::shared_ptr<SourceGuard> shared = (*static_cast<SharedSlot*>(data))->Get();
  auto& guard = *shared;
  const std::string_view name = FactoryName(source);
  if (name == "souphttpsrc") {
    {
      std::lock_guard lock(guard.mutex);
      guard.download.asked_us = g_get_monotonic_time();
    }
    // When data last came tells a stall from a cut.
    GstPadPtr pad(gst_element_get_static_pad(source, "src"));
    if (pad)
      gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, OnSourceData,
                        new std::shared_ptr<SourceGuard>(shared), DeleteGuard);
    // libsoup follows redirects only to http(s).
    g_object_set(source, "automatic-redirect", TRUE, "ssl-strict", TRUE, "timeout", guard.timeout_s,
                 "retries", 1, nullptr);
    // Empty means none, even if http_proxy names one but no_proxy says not here.
    if (!guard.http_uri.empty())
      g_object_set(source, "proxy", ProxyFor(guard.http_uri).c_str(), nullptr);
  } else if (name == "rtspsrc") {
    g_object_set(source, "tcp-timeout", guint64{guard.timeout_s} * G_USEC_PER_SEC, nullptr);
  } else {
    Refuse(source, guard);
  }
}

void ConnectSlot(GstElement* pipeline, const char* signal, GCallback callback,
                 const SharedSlot& slot) {
  g_signal_connect_data(
      pipeline, signal, callback, new SharedSlot(slot),
      [](gpointer data, GClosure*) { delete static_cast<SharedSlot*>(data); }, GConnectFlags{});
}

// Why a state was asked for. The first two preroll to PAUSED; PLAYING
// follows from the bus.
enum class StateRequest { kOpen, kRestart, kChange };

// autoaudiosink that found no sound card nor sound server plays into a
// fakesink: the clock runs and nothing is heard.
bool SoundGoesNowhere(GstElement* pipeline) {
  GstElement* sink = nullptr;
  g_object_get(pipeline, "audio-sink", &sink, nullptr);
  if (!sink) return false;
  GstElementPtr owned(sink);
  bool nowhere = false;
  auto look_into = [&nowhere](GstElement* element) {
    if (FactoryName(element) != "autoaudiosink" || !GST_IS_BIN(element)) return;
    GstIterator* children = gst_bin_iterate_elements(GST_BIN(element));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
      if (FactoryName(GST_ELEMENT(g_value_get_object(&item))) == "fakesink") nowhere = true;
      g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(children);
  };
  look_into(sink);
  if (GST_IS_BIN(sink)) {
    GstIterator* all = gst_bin_iterate_recurse(GST_BIN(sink));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(all, &item) == GST_ITERATOR_OK) {
      look_into(GST_ELEMENT(g_value_get_object(&item)));
      g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(all);
  }
  return nowhere;
}

void RunStateChange(const SharedElement& pipeline, GstState state, StateRequest request) {
  const GstStateChangeReturn result = gst_element_set_state(pipeline.get(), state);
  // The sink has chosen its output by now (on its way up to READY).
  const bool silent = request == StateRequest::kOpen && result != GST_STATE_CHANGE_FAILURE &&
                      SoundGoesNowhere(pipeline.get());
  gst_element_post_message(
      pipeline.get(),
      gst_message_new_application(
          GST_OBJECT(pipeline.get()),
          gst_structure_new(kStateMessage, "result", G_TYPE_INT, static_cast<int>(result),
                            "request", G_TYPE_INT, static_cast<int>(request), "silent",
                            G_TYPE_BOOLEAN, silent, nullptr)));
}

SharedElement Share(GstElement* element) {
  return SharedElement(GST_ELEMENT(gst_object_ref(element)), GstObjectUnref{});
}

// souphttpsrc names the HTTP status in its details: "... (404), URL: ...".
int HttpStatusIn(std::string_view details) {
  const size_t end = details.find("), URL: ");
  if (end == std::string_view::npos || end < 4 || details[end - 4] != '(') return 0;
  int status = 0;
  for (size_t i = end - 3; i < end; ++i) {
    if (details[i] < '0' || details[i] > '9') return 0;
    status = status * 10 + (details[i] - '0');
  }
  return status;
}

// The HTTP status souphttpsrc puts in the error's details; older versions
// only name it in the debug text.
int HttpStatusOf(GstMessage* message, std::string_view debug) {
  const GstStructure* details = nullptr;
  gst_message_parse_error_details(message, &details);
  guint status = 0;
  if (details && gst_structure_get_uint(details, "http-status-code", &status))
    return static_cast<int>(status);
  return HttpStatusIn(debug);
}

PlayerError ErrorFor(const GError* error, const char* debug, int status, bool missing_plugin) {
  if (missing_plugin) return PlayerError::kUnsupportedStream;
  const std::string_view text = error && error->message ? error->message : "";
  const std::string_view details = debug ? debug : "";
  if (status == 404 || status == 410) return PlayerError::kNotFound;
  // libsoup follows redirects to http(s) itself; one that comes back was elsewhere.
  if (status >= 300 && status <= 399) return PlayerError::kRefusedAddress;
  if (status >= 400) return PlayerError::kServerError;
  if (Contains(text, "timed out") || Contains(details, "timed out") || Contains(details, "Timeout"))
    return PlayerError::kTimedOut;
  if (error && error->domain == GST_RESOURCE_ERROR) {
    switch (error->code) {
      case GST_RESOURCE_ERROR_NOT_FOUND:
        return PlayerError::kNotFound;
      case GST_RESOURCE_ERROR_OPEN_READ:
      case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
      case GST_RESOURCE_ERROR_BUSY:
        return PlayerError::kUnreachable;
      case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
        return PlayerError::kServerError;
      default:
        return PlayerError::kConnectionLost;
    }
  }
  return PlayerError::kUnsupportedStream;
}

// The sink behind a valve, so closing silences at once, even before the
// pipeline has wound down.
struct SinkBin {
  GstElementPtr bin;
  GstElementPtr gate;
};

SinkBin MakeSinkBin(const PlayerOptions& options) {
  GstElementPtr sink;
  if (options.make_audio_sink) {
    sink = AdoptElement(options.make_audio_sink());
  } else {
    GError* raw = nullptr;
    sink = AdoptElement(gst_parse_bin_from_description(options.audio_sink.c_str(), TRUE, &raw));
    GErrorPtr error(raw);
  }
  SinkBin out{AdoptElement(gst_bin_new(nullptr)),
              AdoptElement(gst_element_factory_make("valve", nullptr))};
  if (!sink || !out.bin || !out.gate) return {};
  // The bin takes a reference of its own to each.
  gst_bin_add_many(GST_BIN(out.bin.get()), out.gate.get(), sink.get(), nullptr);
  GstPadPtr target(gst_element_get_static_pad(out.gate.get(), "sink"));
  if (!gst_element_link(out.gate.get(), sink.get()) ||
      !gst_element_add_pad(out.bin.get(), gst_ghost_pad_new("sink", target.get())))
    return {};
  return out;
}

// Every message wakes the UI thread; most say nothing it reads.
GstBusSyncReply KeepWanted(GstBus*, GstMessage* message, gpointer playbin) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_BUFFERING:
    case GST_MESSAGE_CLOCK_LOST:
    case GST_MESSAGE_ELEMENT:
    case GST_MESSAGE_APPLICATION:
      return GST_BUS_PASS;
    case GST_MESSAGE_STATE_CHANGED:
      if (GST_MESSAGE_SRC(message) == playbin) return GST_BUS_PASS;
      break;
    default:
      break;
  }
  // A dropped message is ours to release; it holds its source element.
  gst_message_unref(message);
  return GST_BUS_DROP;
}

}  // namespace

// The playbin and its bus, kept from one stream to the next. The bus is
// shared by them all: what comes before a stream's start message on it
// belongs to an earlier one.
struct StreamEngine::Pipe {
  GstElementPtr playbin;
  GstBusPtr bus;
  SinkBin sink;  // a described sink serves every stream
  SharedSlot guards = std::make_shared<GuardSlot>();
  // Taken only for short property changes, never across a state change.
  std::mutex mutex;
  uint64_t current = 0;  // the stream allowed to start; 0 while closed
};

// The download copy's checked name for one generation, found before its
// stream opens; taken by the first stream of that generation.
struct StreamEngine::CopyPlace {
  std::mutex mutex;
  uint64_t generation = 0;
  std::string copy_template;
};

struct StreamEngine::Session {
  uint64_t generation = 0;
  GstElementPtr gate;  // null when the stream never got a pipeline
  std::shared_ptr<SourceGuard> guard;
  bool started = false;  // its start message has come off the bus
  bool missing_plugin = false;
  bool failed = false;
  bool reported_open = false;
  bool prerolled = false;     // reached PAUSED: from here on the state is ours to set
  bool preroll_asked = true;  // until its answer, PAUSED on the bus may be an older one
  bool reached_playing = false;
  bool seekable = false;
  bool playing = true;         // what the control wants
  bool asked_playing = false;  // what the pipeline was last told
  // The start policy: held back until enough has come in. Decided from our
  // own measure of the download where it can be, else from the download
  // buffer's level.
  bool held = true;
  int held_percent = -1;  // last reported while held
  bool own_policy = false;
  bool eos = false;
  bool end_told = false;
  // The watchdog: when something last moved (bytes in, playback on).
  gint64 moved_us = 0;
  int64_t moved_bytes = 0;
  int64_t moved_position = -1;
  int64_t position_ms = -1;  // as last asked
};

StreamEngine::StreamEngine(PlayerOptions options, Listener listener, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      listener_(std::move(listener)),
      copy_place_(std::make_shared<CopyPlace>()) {
  tick_.setInterval(100);
  connect(&tick_, &QTimer::timeout, this, &StreamEngine::Tick);
}

StreamEngine::~StreamEngine() {
  Close();
  // It may be reading the bus right now, further up this call.
  if (notifier_) {
    notifier_->setEnabled(false);
    notifier_.release()->deleteLater();
  }
  // The last reference goes on the worker, after the wind-down.
  if (pipe_)
    PostToGstWorker(
        [pipe = std::move(pipe_)] { gst_element_set_state(pipe->playbin.get(), GST_STATE_NULL); });
}

bool StreamEngine::Available() {
  static const bool available = [] {
    GError* raw = nullptr;
    const bool ok = gst_init_check(nullptr, nullptr, &raw);
    GErrorPtr error(raw);
    if (!ok) return false;
    std::unique_ptr<GstElementFactory, GstObjectUnref> playbin(gst_element_factory_find("playbin"));
    std::unique_ptr<GstElementFactory, GstObjectUnref> valve(gst_element_factory_find("valve"));
    return playbin != nullptr && valve != nullptr;
  }();
  return available;
}

bool StreamEngine::BuildPipe() {
  auto pipe = std::make_shared<Pipe>();
  pipe->playbin = AdoptElement(gst_element_factory_make("playbin", nullptr));
  if (!pipe->playbin) return false;
  GstElement* playbin = pipe->playbin.get();
  gst_stream_volume_set_volume(GST_STREAM_VOLUME(playbin), GST_STREAM_VOLUME_FORMAT_CUBIC, volume_);
  ConnectSlot(playbin, "element-setup", G_CALLBACK(OnElementSetup), pipe->guards);
  ConnectSlot(playbin, "source-setup", G_CALLBACK(OnSourceSetup), pipe->guards);
  pipe->bus.reset(gst_element_get_bus(playbin));
  gst_bus_set_sync_handler(pipe->bus.get(), KeepWanted, playbin, nullptr);
  GPollFD fd{};
  gst_bus_get_pollfd(pipe->bus.get(), &fd);
  notifier_ = std::make_unique<QSocketNotifier>(fd.fd, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &StreamEngine::DrainBus);
  pipe_ = std::move(pipe);
  return true;
}

void StreamEngine::PrepareCopy(uint64_t generation) {
  PostToGstWorker([place = copy_place_, generation] {
    std::string name = WritableCopyTemplate();
    std::lock_guard lock(place->mutex);
    place->generation = generation;
    place->copy_template = std::move(name);
  });
}

void StreamEngine::Open(uint64_t generation, const std::string& uri) {
  Close();
  const UrlScheme scheme = ClassifyAddress(uri);
  if (!Available() || scheme == UrlScheme::kRefused || scheme == UrlScheme::kPnm) {
    const PlayerError error =
        Available() ? PlayerError::kRefusedAddress : PlayerError::kEngineUnavailable;
    QMetaObject::invokeMethod(
        this,
        [this, generation, error] {
          if (listener_.failed) listener_.failed(generation, error);
        },
        Qt::QueuedConnection);
    return;
  }

  session_ = std::make_unique<Session>();
  session_->generation = generation;
  session_->moved_us = g_get_monotonic_time();
  // A maker gives a sink for each stream; a description, one for them all.
  SinkBin fresh;
  SharedElement new_sink;
  if (pipe_ || BuildPipe()) {
    if (options_.make_audio_sink) {
      fresh = MakeSinkBin(options_);
      if (fresh.bin) new_sink = Share(fresh.bin.get());
    } else if (!pipe_->sink.bin) {
      pipe_->sink = MakeSinkBin(options_);
      if (pipe_->sink.bin) new_sink = Share(pipe_->sink.bin.get());
    }
  }
  const SinkBin& sink = options_.make_audio_sink || !pipe_ ? fresh : pipe_->sink;
  if (!sink.bin) {
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
          if (session_ && session_->generation == generation) Fail(PlayerError::kEngineUnavailable);
        },
        Qt::QueuedConnection);
    return;
  }
  session_->gate.reset(GST_ELEMENT(gst_object_ref(sink.gate.get())));

  const bool http = scheme == UrlScheme::kHttp || scheme == UrlScheme::kHttps;
  auto guard = std::make_shared<SourceGuard>();
  guard->timeout_s = static_cast<guint>(std::max<int64_t>(1, options_.stream_timeout.count()));
  guard->last_data = g_get_monotonic_time();
  if (http) guard->http_uri = uri;
  session_->guard = guard;
  {
    std::lock_guard lock(pipe_->mutex);
    pipe_->current = generation;
  }
  tick_.start();
  PostToGstWorker([pipe = pipe_, generation, uri, http, guard = std::move(guard),
                   bin = std::move(new_sink), gate = Share(sink.gate.get()), place = copy_place_] {
    {
      std::lock_guard lock(pipe->mutex);
      if (pipe->current != generation) return;  // closed before it began
    }
    // The pipeline is at NULL: nothing streams, nothing reads these.
    GstElement* playbin = pipe->playbin.get();
    if (bin) g_object_set(playbin, "audio-sink", bin.get(), nullptr);
    // Audio only. An http recording is kept in a temporary file as it comes,
    // so the demuxer can read it at will and the position bar can seek;
    // where no file can be written it plays on from memory.
    if (http) {
      static std::once_flag cleaned;
      std::call_once(cleaned, [] { RemoveStaleCopies(CacheFolder()); });
      bool checked = false;
      {
        std::lock_guard lock(place->mutex);
        if (place->generation == generation) {
          checked = true;
          guard->copy_template = std::move(place->copy_template);
          place->generation = 0;
        }
      }
      if (!checked) guard->copy_template = WritableCopyTemplate();
    }
    const bool copy = http && !guard->copy_template.empty();
    gst_util_set_object_arg(G_OBJECT(playbin), "flags",
                            copy ? "audio+soft-volume+download" : "audio+soft-volume");
    g_object_set(playbin, "uri", uri.c_str(), nullptr);
    pipe->guards->Set(guard);
    {
      std::lock_guard lock(pipe->mutex);
      if (pipe->current != generation) return;
      g_object_set(gate.get(), "drop", FALSE, nullptr);
      gst_bus_set_flushing(pipe->bus.get(), FALSE);
      gst_element_post_message(
          playbin, gst_message_new_application(
                       GST_OBJECT(playbin), gst_structure_new(kStartMessage, "generation",
                                                              G_TYPE_UINT64, generation, nullptr)));
    }
    // Preroll first and go on to PLAYING from the bus. Asking for PLAYING at
    // once leaves the pipeline finishing that on its own threads, and a
    // buffering pause that lands just then can leave it stuck in PAUSED.
    RunStateChange(Share(playbin), GST_STATE_PAUSED, StateRequest::kOpen);
  });
}

void StreamEngine::SetPlaying(bool playing) {
  if (!session_ || !session_->gate) return;
  session_->playing = playing;
  ApplyState();
}

void StreamEngine::ApplyState() {
  Session& s = *session_;
  if (!s.prerolled) return;  // the preroll's end applies it
  const bool playing = s.playing && !s.held;
  if (playing == s.asked_playing) return;
  s.asked_playing = playing;
  PostToGstWorker([p = Share(pipe_->playbin.get()), playing] {
    RunStateChange(p, playing ? GST_STATE_PLAYING : GST_STATE_PAUSED, StateRequest::kChange);
  });
}

void StreamEngine::Close() {
  tick_.stop();
  if (!session_) return;
  std::unique_ptr<Session> session = std::move(session_);
  if (!session->gate) return;
  {
    // The pad's probe holds the guard: a guard holding the pad would keep both.
    std::lock_guard lock(session->guard->mutex);
    session->guard->in_order_pad.reset();
  }
  {
    std::lock_guard lock(pipe_->mutex);
    pipe_->current = 0;
    g_object_set(session->gate.get(), "drop", TRUE, nullptr);
    gst_bus_set_flushing(pipe_->bus.get(), TRUE);
  }
  // NULL, not READY: playbin brought back to READY while still prerolling
  // can start its previous address again. It keeps its list of decoders
  // all the same, and the sound card is free.
  PostToGstWorker(
      [p = Share(pipe_->playbin.get())] { gst_element_set_state(p.get(), GST_STATE_NULL); });
}

void StreamEngine::SetVolume(double cubic) {
  volume_ = std::clamp(cubic, 0.0, 1.0);
  if (pipe_)
    gst_stream_volume_set_volume(GST_STREAM_VOLUME(pipe_->playbin.get()),
                                 GST_STREAM_VOLUME_FORMAT_CUBIC, volume_);
}

void StreamEngine::Seek(int64_t position_ms) {
  if (!session_ || !session_->gate || !session_->seekable) return;
  PostToGstWorker([p = Share(pipe_->playbin.get()), position_ms] {
    const gboolean done = gst_element_seek_simple(
        p.get(), GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
        std::max<int64_t>(0, position_ms) * GST_MSECOND);
    gst_element_post_message(
        p.get(), gst_message_new_application(
                     GST_OBJECT(p.get()),
                     gst_structure_new(kSeekMessage, "done", G_TYPE_BOOLEAN, done, nullptr)));
  });
}

StreamEngine::Progress StreamEngine::QueryProgress() {
  Progress progress;
  // Before the stream has played, a query could make the http source ask
  // the server and wait; afterwards the answers are local.
  if (!session_ || !session_->gate || !session_->reached_playing) return progress;
  GstElement* playbin = pipe_->playbin.get();
  gint64 value = 0;
  if (gst_element_query_position(playbin, GST_FORMAT_TIME, &value) && value >= 0)
    progress.position_ms = value / GST_MSECOND;
  if (gst_element_query_duration(playbin, GST_FORMAT_TIME, &value) && value > 0)
    progress.duration_ms = value / GST_MSECOND;
  progress.seekable = session_->seekable && progress.duration_ms > 0;
  return progress;
}

void StreamEngine::DrainBus() {
  if (!pipe_) return;
  GstBusPtr bus(GST_BUS(gst_object_ref(pipe_->bus.get())));
  // Read everything, so the descriptor goes quiet; what is not the open
  // stream's (it came before its start message, or none is open) is dropped.
  // A handler may close this stream and open the next.
  while (GstMessagePtr message{gst_bus_timed_pop(bus.get(), 0)}) {
    if (!session_) continue;
    if (!session_->started) {
      const GstStructure* st = gst_message_get_structure(message.get());
      guint64 generation = 0;
      if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_APPLICATION && st &&
          gst_structure_has_name(st, kStartMessage) &&
          gst_structure_get_uint64(st, "generation", &generation) &&
          generation == session_->generation)
        session_->started = true;
      continue;
    }
    Handle(message.get());
  }
}

void StreamEngine::Prerolled() {
  Session& s = *session_;
  s.prerolled = true;
  s.asked_playing = false;
  GstElement* playbin = pipe_->playbin.get();
  {
    std::lock_guard lock(s.guard->mutex);
    const RealMediaHeader& header = s.guard->download.header;
    // A RealMedia file without an index can't be sought in: say so at once.
    s.own_policy = header.state == RealMediaHeader::State::kParsed &&
                   s.guard->download.total_bytes > 0 && header.duration_ms > 0;
    s.seekable =
        (header.state != RealMediaHeader::State::kParsed || header.has_index) && !s.guard->in_order;
  }
  if (!s.own_policy) {
    // Never on to PLAYING below the level the download buffer wants.
    GstQueryPtr query(gst_query_new_buffering(GST_FORMAT_PERCENT));
    gboolean busy = FALSE;
    gint percent = 100;
    if (gst_element_query(playbin, query.get()))
      gst_query_parse_buffering_percent(query.get(), &busy, &percent);
    s.held = busy && percent < 100;
    if (s.held) {
      const uint64_t generation = s.generation;
      s.held_percent = percent;
      if (listener_.buffering) listener_.buffering(generation, percent);
      if (!session_ || session_->generation != generation) return;
    }
  } else {
    s.held = true;
    Decide();
    if (!session_) return;
  }
  ApplyState();
}

DownloadProgress StreamEngine::Measured() const {
  const Session& s = *session_;
  DownloadProgress p;
  std::lock_guard lock(s.guard->mutex);
  const SourceGuard::Download& d = s.guard->download;
  p.total_bytes = d.total_bytes;
  p.received_bytes = d.received;
  p.receiving_ms = d.first_data_us ? (g_get_monotonic_time() - d.first_data_us) / 1000 : 0;
  p.duration_ms = d.header.duration_ms;
  p.position_ms = std::max<int64_t>(0, s.position_ms);
  return p;
}

// Our start policy, against what has come in so far.
void StreamEngine::Decide() {
  Session& s = *session_;
  if (!s.own_policy || s.eos) return;
  const StartDecision d = DecideStart(Measured(), !s.held);
  const uint64_t generation = s.generation;
  if (!d.play && (!s.held || d.percent != s.held_percent)) {
    s.held = true;
    s.held_percent = d.percent;
    if (listener_.buffering) listener_.buffering(generation, d.percent);
  } else if (d.play && s.held) {
    s.held = false;
    s.held_percent = -1;
    // The stream starts first; the panel hears of it after.
    ApplyState();
    if (listener_.buffering) listener_.buffering(generation, 100);
  }
}

void StreamEngine::Tick() {
  if (!session_ || !session_->gate || session_->failed) return;
  Session& s = *session_;
  const uint64_t generation = s.generation;
  const gint64 now = g_get_monotonic_time();
  int64_t received = 0;
  bool complete = false;
  {
    std::lock_guard lock(s.guard->mutex);
    received = s.guard->download.received;
    complete = s.guard->download.total_bytes > 0 && received >= s.guard->download.total_bytes;
  }
  if (s.reached_playing && s.asked_playing) {
    gint64 value = 0;
    if (gst_element_query_position(pipe_->playbin.get(), GST_FORMAT_TIME, &value) && value >= 0)
      s.position_ms = value / GST_MSECOND;
  }
  // Every wait has an end: wanting to play, and neither bytes nor playback
  // moving for the stream timeout.
  constexpr int64_t kMovedBytes = 1024;
  if (!(s.playing || s.held) || received >= s.moved_bytes + kMovedBytes ||
      s.position_ms > s.moved_position) {
    s.moved_us = now;
    s.moved_bytes = received;
    s.moved_position = s.position_ms;
  } else if (now - s.moved_us >= options_.stream_timeout.count() * G_USEC_PER_SEC) {
    // All of it came and still it won't play: the stream is at fault.
    Fail(complete || s.eos ? PlayerError::kUnsupportedStream : PlayerError::kTimedOut);
    return;
  }
  // Given in order, the download buffer stops at the end of its copy
  // without saying so (GStreamer 1.22): say it for it.
  if (complete && !s.eos && !s.end_told) {
    GstPadPtr pad;
    {
      std::lock_guard lock(s.guard->mutex);
      if (s.guard->in_order_pad) pad.reset(GST_PAD(gst_object_ref(s.guard->in_order_pad.get())));
    }
    if (pad && gst_pad_get_task_state(pad.get()) == GST_TASK_PAUSED) {
      s.end_told = true;
      PostToGstWorker([pad = std::shared_ptr<GstPad>(pad.release(), GstObjectUnref{})] {
        gst_pad_push_event(pad.get(), gst_event_new_eos());
      });
    }
  }
  if (!s.prerolled) return;
  Decide();
  if (!session_ || session_->generation != generation) return;
  ApplyState();
}

void StreamEngine::Fail(PlayerError error) {
  if (!session_ || session_->failed) return;
  session_->failed = true;
  if (listener_.failed) listener_.failed(session_->generation, error);
}

void StreamEngine::Handle(GstMessage* message) {
  Session& s = *session_;
  if (s.failed) return;  // reported once; what follows is its echo
  const uint64_t generation = s.generation;
  GstElement* playbin = pipe_->playbin.get();
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
      GError* raw_error = nullptr;
      gchar* raw_debug = nullptr;
      gst_message_parse_error(message, &raw_error, &raw_debug);
      GErrorPtr error(raw_error);
      GCharPtr debug(raw_debug);
      PlayerError kind =
          ErrorFor(error.get(), debug.get(), HttpStatusOf(message, debug ? debug.get() : ""),
                   s.missing_plugin);
      if (s.guard->refused) {
        kind = PlayerError::kRefusedAddress;
      } else if (GST_IS_ELEMENT(GST_MESSAGE_SRC(message)) &&
                 FactoryName(GST_ELEMENT(GST_MESSAGE_SRC(message))) == "downloadbuffer" && error &&
                 error->domain == GST_RESOURCE_ERROR) {
        // The download copy could not be written: the disk, not the network.
        kind = PlayerError::kDiskFault;
      } else if (GST_IS_ELEMENT(GST_MESSAGE_SRC(message)) &&
                 FactoryName(GST_ELEMENT(GST_MESSAGE_SRC(message))) == "souphttpsrc" &&
                 kind != PlayerError::kNotFound && kind != PlayerError::kServerError &&
                 kind != PlayerError::kRefusedAddress) {
        // The network source gave up: silent for the timeout, or cut off.
        const gint64 quiet = g_get_monotonic_time() - s.guard->last_data;
        kind = quiet >= gint64{s.guard->timeout_s} * G_USEC_PER_SEC * 9 / 10
                   ? PlayerError::kTimedOut
                   : (kind == PlayerError::kUnreachable ? kind : PlayerError::kConnectionLost);
      }
      Fail(kind);
      return;
    }
    case GST_MESSAGE_EOS:
      s.eos = true;
      if (listener_.ended) listener_.ended(generation);
      return;
    case GST_MESSAGE_BUFFERING: {
      // Where we measure the download ourselves, the buffer's level (of a
      // file it is still filling) says nothing about running dry.
      if (s.own_policy) return;
      gint percent = 0;
      gst_message_parse_buffering(message, &percent);
      if (!s.prerolled) return;  // the preroll's end asks for the level
      s.held = percent < 100;
      s.held_percent = s.held ? percent : -1;
      ApplyState();
      if (listener_.buffering) listener_.buffering(generation, percent);
      return;
    }
    case GST_MESSAGE_STATE_CHANGED: {
      if (GST_MESSAGE_SRC(message) != GST_OBJECT(playbin)) return;
      GstState old_state, new_state, pending;
      gst_message_parse_state_changed(message, &old_state, &new_state, &pending);
      if (new_state == GST_STATE_PAUSED && pending == GST_STATE_VOID_PENDING && !s.prerolled &&
          !s.preroll_asked) {
        Prerolled();
        return;
      }
      if (new_state != GST_STATE_PLAYING) return;
      if (!s.reached_playing) {
        s.reached_playing = true;
        GstQueryPtr query(gst_query_new_seeking(GST_FORMAT_TIME));
        gboolean seekable = FALSE;
        if (gst_element_query(playbin, query.get()))
          gst_query_parse_seeking(query.get(), nullptr, &seekable, nullptr, nullptr);
        s.seekable = s.seekable && seekable;
      }
      if (listener_.playing) listener_.playing(generation);
      return;
    }
    case GST_MESSAGE_CLOCK_LOST:
      if (listener_.clock_lost) listener_.clock_lost(generation);
      return;
    case GST_MESSAGE_ELEMENT:
      if (const GstStructure* st = gst_message_get_structure(message);
          st && gst_structure_has_name(st, "missing-plugin"))
        s.missing_plugin = true;
      return;
    case GST_MESSAGE_APPLICATION: {
      const GstStructure* st = gst_message_get_structure(message);
      if (st && gst_structure_has_name(st, kSeekMessage)) {
        gboolean done = TRUE;
        gst_structure_get_boolean(st, "done", &done);
        // One the demuxer refused leaves playback where it was; the bar
        // stops offering what the stream can't do.
        if (!done) s.seekable = false;
        return;
      }
      if (!st || !gst_structure_has_name(st, kStateMessage)) return;
      gint result = 0;
      gint request = 0;
      gst_structure_get_int(st, "result", &result);
      gst_structure_get_int(st, "request", &request);
      if (result == GST_STATE_CHANGE_FAILURE) {
        Fail(s.missing_plugin ? PlayerError::kUnsupportedStream : PlayerError::kUnreachable);
        return;
      }
      gboolean silent = FALSE;
      gst_structure_get_boolean(st, "silent", &silent);
      if (silent) {
        Fail(PlayerError::kNoSoundOutput);
        return;
      }
      if (request == static_cast<int>(StateRequest::kOpen) && !s.reported_open) {
        s.reported_open = true;
        if (listener_.opened) listener_.opened(generation, result == GST_STATE_CHANGE_NO_PREROLL);
        if (!session_ || session_->generation != generation) return;
      }
      if (request != static_cast<int>(StateRequest::kChange) && s.preroll_asked) {
        s.preroll_asked = false;
        // The preroll may have ended before this answer came back.
        GstState state = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
        gst_element_get_state(playbin, &state, &pending, 0);
        if (result != GST_STATE_CHANGE_ASYNC ||
            (state == GST_STATE_PAUSED && pending == GST_STATE_VOID_PENDING))
          Prerolled();
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace olmervane::platform
