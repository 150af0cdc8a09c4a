/*
 * Plays recordings, and many kinds of bad answers, from a local HTTP server through the player
 * control. The tests drive it by dispatch ids and through its panel. Sound ends in a clocked
 * fakesink, whose callback notes each buffer in a log guarded by a mutex, since it comes from a
 * GStreamer thread. Network, player and panel move on only while the Qt event loop runs, so tests
 * wait with WaitFor or Spin. Each test has its own server, log, window and control.
 */
#include "platform/player/player_control.h"

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/player/download_copy.h"
#include "platform/player/gst_handles.h"
#include "platform/runtime_error.h"
#include "test_http_server.h"

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace olmervane::platform {

// Has to stand in the enum's own namespace, outside the unnamed one below, because GoogleTest
// finds it by argument-dependent lookup.
inline void PrintTo(PlayerError e, std::ostream* os) {
  *os << "PlayerError " << static_cast<int>(e);
}

namespace {

// One application for the whole run; widgets need it.
class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // QApplication keeps a reference to argc and the pointer to argv for as long as it lives, so
    // they can't be plain locals.
    static int argc = 1;
    static char name[] = "player_control_test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  // Destroyed here, while main is still running, and not among the static objects at exit.
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};
// Registered during static initialisation, before any test runs; GoogleTest takes ownership of the
// object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Runs the event loop for a while: the network, the bus and the panel all
// move through it.
void Spin(int ms) {
  // A nested loop, so events, timers and queued signals are handled during the wait. With 0 ms it
  // still goes through the loop before it ends.
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Tests the condition before the first wait, so one that already holds returns at once without
// running the loop. After that it is called about every 10 ms, and several tests use this to
// collect what they see on the way. False means the limit passed, so the result has to be checked.
template <class Condition>
bool WaitFor(Condition condition, int limit_ms = 15000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > limit_ms) return false;
    Spin(10);
  }
  return true;
}

// What reached the audio sinks, per sink (one per stream opened).
struct AudioLog {
  // All zero until the first buffer. Since each stream gets an entry of its own, its peak and gaps
  // are not mixed with those of the stream before.
  struct Sink {
    int rate = 0;
    int64_t buffers = 0;
    int peak = 0;                // loudest sample of the stream so far
    int last_peak = 0;           // loudest sample of the latest buffer
    int64_t last_us = 0;         // monotonic time of the latest buffer's rendering
    int64_t longest_gap_us = 0;  // between two rendered buffers: a stall shows here
  };
  // Guards both vectors: buffers are noted on a GStreamer thread while the test reads on its own.
  std::mutex mutex;
  std::vector<Sink> sinks;
  // Goes in step with the vector above: the same index means the same stream.
  std::vector<std::shared_ptr<GstElement>> elements;  // each sink, to see its state

  size_t count() {
    std::lock_guard lock(mutex);
    return sinks.size();
  }
  // Gives a copy, and an empty entry for a stream that has not opened yet, so a test can ask for
  // the next index and simply wait until its count rises.
  Sink sink(size_t i) {
    std::lock_guard lock(mutex);
    return i < sinks.size() ? sinks[i] : Sink{};
  }
  GstState state(size_t i) {
    std::shared_ptr<GstElement> element;
    {
      std::lock_guard lock(mutex);
      if (i >= elements.size()) return GST_STATE_VOID_PENDING;
      // Takes a share of the element under the lock and asks it outside, so that the log is not
      // locked during a call into GStreamer and the element can't go away meanwhile.
      element = elements[i];
    }
    GstState state = GST_STATE_VOID_PENDING;
    // With a timeout of 0 this reports the state at this moment and does not wait for a change
    // under way.
    gst_element_get_state(element.get(), &state, nullptr, 0);
    return state;
  }
  // Adds up all streams so far. The total never falls while a test runs, so tests note it and
  // compare later.
  int64_t buffers() {
    std::lock_guard lock(mutex);
    int64_t n = 0;
    for (const Sink& s : sinks) n += s.buffers;
    return n;
  }
};

// Keeps the log alive for as long as the sink may call back. The entry is named by index and not
// by pointer, because the vector can move its elements when a later stream adds one.
struct HandoffData {
  std::shared_ptr<AudioLog> log;
  size_t index;
};

void OnHandoff(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer data) {
  auto* h = static_cast<HandoffData*>(data);
  int rate = 0;
  using CapsPtr = std::unique_ptr<GstCaps, decltype(&gst_caps_unref)>;
  // A pad may have no caps, in which case the rate stays 0.
  if (CapsPtr caps(gst_pad_get_current_caps(pad), &gst_caps_unref); caps)
    gst_structure_get_int(gst_caps_get_structure(caps.get(), 0), "rate", &rate);
  int peak = 0;
  GstMapInfo map;
  if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    const auto* samples = reinterpret_cast<const int16_t*>(map.data);
    // Two bytes make a sample, and the channels lie interleaved, so the peak is taken over all of
    // them. Widening to int before abs matters for -32768, whose positive value does not fit into
    // 16 bits.
    for (size_t i = 0; i < map.size / 2; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
    gst_buffer_unmap(buffer, &map);
  }
  // The samples were gone through before this, so the lock is held only for the few assignments.
  std::lock_guard lock(h->log->mutex);
  AudioLog::Sink& s = h->log->sinks[h->index];
  s.rate = rate;
  ++s.buffers;
  const int64_t now = g_get_monotonic_time();
  // The first buffer has none before it to measure from.
  if (s.last_us) s.longest_gap_us = std::max(s.longest_gap_us, now - s.last_us);
  s.last_us = now;
  s.peak = std::max(s.peak, peak);
  s.last_peak = peak;
}

// Decoded audio as 16-bit samples into a clocked fakesink that reports each buffer.
GstElement* MakeCountingSink(const std::shared_ptr<AudioLog>& log) {
  GError* raw = nullptr;
  // TRUE gives the bin ghost pads for its unlinked pads, so it can be linked like a single
  // element. With sync=true buffers are rendered by the clock: three seconds of sound take three
  // seconds, and a pause really holds them back. The caps filter is what lets the callback read
  // the data as 16-bit samples.
  GstElement* bin = gst_parse_bin_from_description(
      "audioconvert ! audio/x-raw,format=S16LE,layout=interleaved ! "
      "fakesink name=out sync=true signal-handoffs=true",
      TRUE, &raw);
  // Takes the error over at once, as the parser may set one even when it returns a bin.
  GErrorPtr error(raw);
  if (!bin) return nullptr;
  GstElementPtr sink(gst_bin_get_by_name(GST_BIN(bin), "out"));
  size_t index;
  {
    // The entry is made before the signal is connected, so the first buffer already finds its
    // index.
    std::lock_guard lock(log->mutex);
    index = log->sinks.size();
    log->sinks.emplace_back();
    log->elements.emplace_back(GST_ELEMENT(gst_object_ref(bin)), GstObjectUnref{});
  }
  // The data belongs to the connection: the last function deletes it when the handler goes, which
  // happens at the latest with the sink.
  g_signal_connect_data(
      sink.get(), "handoff", G_CALLBACK(OnHandoff), new HandoffData{log, index},
      [](gpointer data, GClosure*) { delete static_cast<HandoffData*>(data); }, GConnectFlags{});
  return bin;
}

// A file that can't be opened fails the test but does not end it; the body is then empty.
QByteArray Fixture(const char* name) {
  QFile file(QStringLiteral(PLAYER_FIXTURES_DIR "/") + QString::fromLatin1(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

QString Text(const char8_t* s) { return QString::fromUtf8(s); }

class PlayerControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Listen());
    Stream("/tone_dnet.rm", Fixture("tone_dnet.rm"));
    Stream("/tone_14_4.rm", Fixture("tone_14_4.rm"));
    Metafile("/dnet.ram", server_.Url("/tone_dnet.rm").toUtf8() + "\n");
    Metafile("/144.ram", server_.Url("/tone_14_4.rm").toUtf8() + "\r\n");
    // The lambda holds a share of the log and not the fixture, as a sink may be made or still be
    // running while the fixture is being taken apart.
    options_.make_audio_sink = [log = log_] { return MakeCountingSink(log); };
    // Short limits, so that a server that stays silent is reported after about two seconds, well
    // within what WaitFor allows.
    options_.connect_timeout = std::chrono::milliseconds(1500);
    options_.fetch_timeout = std::chrono::milliseconds(2000);
    options_.stream_timeout = std::chrono::seconds(2);
    window_.resize(400, 200);
    window_.show();
    Create();
  }
  // Each sink's handoff data holds the log, which holds the sinks.
  void TearDown() override {
    // Dropping the elements breaks that circle; otherwise neither the sinks nor the log would ever
    // be freed.
    std::lock_guard lock(log_->mutex);
    log_->elements.clear();
  }

  // Builds the control as a host would and keeps its two halves apart. The dispatch object is
  // shared, while the widget belongs to the window and is only watched, so a test may delete it
  // and the pointer turns null. The options go in here: a test that changes them has to delete the
  // control and call this again.
  void Create() {
    HostedControlContext context;
    context.parent = &window_;
    HostedControlInstance instance = MakePlayerControlFactory(options_)(context);
    object_ = instance.object;
    control_ = qobject_cast<PlayerControl*>(instance.widget);
    ASSERT_NE(control_, nullptr);
    control_->setGeometry(10, 10, 289, 65);
    control_->show();
  }

  // Metafiles are served under the same content type as recordings, so the header does not tell
  // the two apart.
  void Stream(const QString& path, QByteArray body) {
    TestHttpServer::Route r;
    r.body = std::move(body);
    r.content_type = "audio/x-pn-realaudio";
    server_.Set(path, r);
  }
  void Metafile(const QString& path, QByteArray body) {
    TestHttpServer::Route r;
    r.body = std::move(body);
    r.content_type = "audio/x-pn-realaudio";
    server_.Set(path, r);
  }

  void Put(const QString& address) {
    PutProperty(*object_, kDispClipAddress, Variant::Bstr(address.toStdU16String()));
  }
  void Call(DispId id) { CallMethod(*object_, id); }
  PlayerPhase phase() const { return control_->status().phase; }
  bool WaitPhase(PlayerPhase p, int limit_ms = 15000) {
    return WaitFor([&] { return control_->status().phase == p; }, limit_ms);
  }

  // Plays a fixture until audio flows.
  void PlayUntilSound(const QString& ram) {
    // Needs more than five buffers beyond those counted after the call, so sound from an earlier
    // stream up to that point does not count. A failed ASSERT in here ends only this helper; the
    // test that called it goes on.
    Put(server_.Url(ram));
    Call(kDispPlayClip);
    const int64_t before = log_->buffers();
    ASSERT_TRUE(WaitFor([&] {
      return phase() == PlayerPhase::kPlaying && log_->buffers() > before + 5;
    })) << control_->panel()->status_text().toStdString();
  }

  // Members are destroyed from the bottom up: the window takes the control with it while the
  // options, the log and the server still exist.
  TestHttpServer server_;
  std::shared_ptr<AudioLog> log_ = std::make_shared<AudioLog>();
  PlayerOptions options_;
  QWidget window_;
  std::shared_ptr<Dispatch> object_;
  QPointer<PlayerControl> control_;
};

TEST_F(PlayerControlTest, DispatchMembersAndErrors) {
  const Variant bstr = Variant::Bstr(u"http://127.0.0.1:1/a.ram");
  const Variant i4 = Variant::I4(7);
  const std::vector<Variant> two{bstr, bstr};
  struct Case {
    const char* name;
    DispId id;
    InvokeKind kind;
    std::vector<Variant> args;
    int error;  // 0: none
  } cases[] = {
      {"address put", kDispClipAddress, InvokeKind::PropertyPut, {bstr}, 0},
      {"address get", kDispClipAddress, InvokeKind::PropertyGet, {}, 0},
      {"address put number", kDispClipAddress, InvokeKind::PropertyPut, {i4}, kErrTypeMismatch},
      {"address put empty",
       kDispClipAddress,
       InvokeKind::PropertyPut,
       {Variant{}},
       kErrTypeMismatch},
      {"address put nothing", kDispClipAddress, InvokeKind::PropertyPut, {}, kErrTypeMismatch},
      {"address put two", kDispClipAddress, InvokeKind::PropertyPut, two, kErrTypeMismatch},
      {"address as method", kDispClipAddress, InvokeKind::Method, {}, kErrNotSupported},
      {"play with argument", kDispPlayClip, InvokeKind::Method, {i4}, kErrTypeMismatch},
      {"pause with argument", kDispPauseClip, InvokeKind::Method, {bstr}, kErrTypeMismatch},
      {"stop with arguments", kDispStopClip, InvokeKind::Method, two, kErrTypeMismatch},
      {"play as property", kDispPlayClip, InvokeKind::PropertyGet, {}, kErrNotSupported},
      {"stop as put", kDispStopClip, InvokeKind::PropertyPut, {bstr}, kErrNotSupported},
      {"unknown member", 0x65, InvokeKind::Method, {}, kErrNotSupported},
      {"default member", kDispIdValue, InvokeKind::PropertyGet, {}, kErrNotSupported},
  };
  // A call that returns is checked against 0 and one that throws against its number, so a missing
  // error and an unexpected one both fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      object_->Invoke(c.id, c.kind, c.args);
      EXPECT_EQ(c.error, 0);
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.error);
    }
  }
  // The refused puts must have left the address alone: it is still the one from the first case.
  const Variant got = object_->Invoke(kDispClipAddress, InvokeKind::PropertyGet, {});
  EXPECT_EQ(got.type, VarType::Bstr);
  EXPECT_EQ(got.bstr, bstr.bstr);

  // The four members drive the control.
  PlayUntilSound("/dnet.ram");
  // The phase is read straight after each call without running the event loop, so the control has
  // to change it within the call itself.
  Call(kDispPauseClip);
  EXPECT_EQ(phase(), PlayerPhase::kPaused);
  Call(kDispPlayClip);
  EXPECT_EQ(phase(), PlayerPhase::kPlaying);
  Call(kDispStopClip);
  EXPECT_EQ(phase(), PlayerPhase::kStopped);

  // Once the window is gone the object still answers, and does nothing.
  delete control_.data();
  // The dispatch object outlives the widget. It goes on storing and returning the address, playing
  // has no effect, and a call that isn't allowed still raises its error.
  Put(QStringLiteral("http://127.0.0.1:1/b.ram"));
  Call(kDispPlayClip);
  EXPECT_EQ(object_->Invoke(kDispClipAddress, InvokeKind::PropertyGet, {}).bstr,
            u"http://127.0.0.1:1/b.ram");
  EXPECT_THROW(Call(0x102), RuntimeError);
}

class PlaysFixture : public PlayerControlTest,
                     public ::testing::WithParamInterface<std::pair<const char*, int>> {};

// The sample rate tells the two recordings apart, 48000 against 8000, and later tests use it to
// see which one is being heard.
TEST_P(PlaysFixture, DecodesToTheEndAndShowsIt) {
  const auto [ram, rate] = GetParam();
  PlayUntilSound(QString::fromLatin1(ram));
  EXPECT_EQ(log_->count(), 1u);
  EXPECT_EQ(log_->sink(0).rate, rate);
  EXPECT_GT(log_->sink(0).peak, 1000) << "a tone, not silence";
  PlayerPanel* panel = control_->panel();
  EXPECT_EQ(panel->status_text(), Text(u8"جارٍ التشغيل"));
  // The total only shows once the length is known, which may be after the first sound.
  ASSERT_TRUE(WaitFor([&] {
    return panel->time_label()->text().endsWith(QStringLiteral("/ 0:03"));
  })) << panel->time_label()->text().toStdString();
  ASSERT_TRUE(WaitPhase(PlayerPhase::kFinished));
  EXPECT_EQ(panel->status_text(), Text(u8"انتهى التشغيل"));
  // About three seconds of audio arrived: tens of buffers, whatever their size.
  EXPECT_GT(log_->sink(0).buffers, 50);
}

INSTANTIATE_TEST_SUITE_P(Codecs, PlaysFixture,
                         ::testing::Values(std::pair{"/dnet.ram", 48000},
                                           std::pair{"/144.ram", 8000}));

TEST_F(PlayerControlTest, PauseHoldsPlayResumesStopEnds) {
  PlayUntilSound("/dnet.ram");
  Call(kDispPauseClip);
  ASSERT_TRUE(WaitFor([&] { return control_->progress().position_ms > 0; }));
  Spin(300);  // the sink settles into pause
  // Both values are taken after the pause has settled, so that what was still on its way is not
  // counted against it.
  const int64_t held = log_->buffers();
  const int64_t position = control_->progress().position_ms;
  Spin(800);
  // One more buffer is allowed, as the sink may have held one when the count was taken.
  EXPECT_LE(log_->buffers(), held + 1);
  EXPECT_NEAR(control_->progress().position_ms, position, 50);
  EXPECT_EQ(control_->panel()->status_text(), Text(u8"متوقف مؤقتًا"));
  EXPECT_FALSE(control_->panel()->time_label()->text().isEmpty());

  Call(kDispPlayClip);
  ASSERT_TRUE(WaitFor([&] { return log_->buffers() > held + 10; }));
  // A new stream would have opened a second sink and asked for the metafile again.
  EXPECT_EQ(log_->count(), 1u) << "resumed, not fetched again";
  EXPECT_EQ(server_.hits("/dnet.ram"), 1);
  EXPECT_GT(control_->progress().position_ms, position);

  Call(kDispStopClip);
  EXPECT_EQ(phase(), PlayerPhase::kStopped);
  const int64_t stopped = log_->buffers();
  Spin(800);
  EXPECT_LE(log_->buffers(), stopped + 1);
  EXPECT_EQ(control_->panel()->status_text(), Text(u8"متوقف"));
  // Stopping clears the time, while pausing above leaves it on show.
  EXPECT_TRUE(control_->panel()->time_label()->text().isEmpty());
}

TEST_F(PlayerControlTest, ShowsBufferingOfASlowStream) {
  // Slower than it plays: playback waits, with a percentage.
  // (A file with its index at the end would first wait for the index.)
  TestHttpServer::Route slow;
  slow.body = Fixture("tone_14_4.rm");
  slow.mode = TestHttpServer::Route::kTrickle;
  slow.bytes_per_second = 600;  // a third of what playback takes: it must wait
  server_.Set("/slow.rm", slow);
  Metafile("/slow.ram", server_.Url("/slow.rm").toUtf8());
  Put(server_.Url("/slow.ram"));
  Call(kDispPlayClip);
  QString buffering;
  // The text is caught inside the condition, because the buffering phase may be over by the time
  // the wait returns.
  ASSERT_TRUE(WaitFor([&] {
    if (phase() == PlayerPhase::kBuffering) buffering = control_->panel()->status_text();
    return !buffering.isEmpty();
  }));
  EXPECT_TRUE(buffering.startsWith(Text(u8"جارٍ التحميل"))) << buffering.toStdString();
  EXPECT_TRUE(buffering.endsWith(Text(u8"٪"))) << buffering.toStdString();
  // At a third of the speed needed, three seconds of sound take about nine seconds to arrive,
  // hence the longer limits here and below.
  ASSERT_TRUE(WaitFor([&] { return log_->buffers() > 0; }, 20000));
  ASSERT_TRUE(WaitPhase(PlayerPhase::kFinished, 20000));
}

// Over links a little or much faster than the recording plays, round trips
// and all, the sound starts once and runs to the end without a pause.
TEST_F(PlayerControlTest, PlaysWithoutAPauseOverLinksFasterThanTheStream) {
  struct Link {
    const char* name;
    int round_trip_ms;
    int64_t bits_per_second;
  } links[] = {
      {"1 Mbit/s, 150 ms", 150, 1'000'000},
      {"128 kbit/s, 300 ms", 300, 128'000},
      {"96 kbit/s, 300 ms", 300, 96'000},  // 1.4 times the file's rate
      {"80 kbit/s, 400 ms", 400, 80'000},
  };
  for (const Link& link : links) {
    SCOPED_TRACE(link.name);
    server_.SetLink(link.round_trip_ms, link.bits_per_second);
    // Each stream adds one sink, so the present count is the index the next one will get. Until it
    // opens, the log answers with an empty entry.
    const size_t sink = log_->count();
    Put(server_.Url("/dnet.ram"));
    Call(kDispPlayClip);
    bool stalled = false;
    bool played = false;
    // The server's count runs on over all the links, so only the difference belongs to this one.
    const qint64 sent_before = server_.sent("/tone_dnet.rm");
    qint64 sent_at_sound = -1;
    // The condition also keeps watch. It notes once how much had been sent when the first buffer
    // was heard, and it takes buffering for a stall only after playing has been seen, since
    // buffering before the start is normal. An error ends the wait too, so a failure shows at once
    // and not after 20 seconds.
    ASSERT_TRUE(WaitFor(
        [&] {
          if (sent_at_sound < 0 && log_->sink(sink).buffers > 0)
            sent_at_sound = server_.sent("/tone_dnet.rm") - sent_before;
          played = played || phase() == PlayerPhase::kPlaying;
          stalled = stalled || (played && phase() == PlayerPhase::kBuffering);
          return phase() == PlayerPhase::kFinished || phase() == PlayerPhase::kError;
        },
        20000));
    EXPECT_EQ(phase(), PlayerPhase::kFinished) << control_->panel()->status_text().toStdString();
    EXPECT_FALSE(stalled) << "the panel showed a pause after the sound began";
    const AudioLog::Sink heard = log_->sink(sink);
    EXPECT_GT(heard.buffers, 50);
    // AC-3 frames last 32 ms: a longer gap is sound that stopped.
    EXPECT_LT(heard.longest_gap_us, 200'000) << "gap of " << heard.longest_gap_us / 1000 << " ms";
    // Over a slow link the sound begins while the file still comes: the
    // index at its end is not waited for.
    if (link.bits_per_second <= 128'000) {
      EXPECT_LT(sent_at_sound, Fixture("tone_dnet.rm").size() * 3 / 4) << sent_at_sound;
    }
  }
  server_.SetLink(0, 0);
}

TEST_F(PlayerControlTest, SeeksWhereThePanelAsks) {
  PlayUntilSound("/dnet.ram");
  // Whether the recording can be sought in is not known from the first sound on.
  ASSERT_TRUE(WaitFor([&] { return control_->progress().seekable; }));
  QSlider* bar = control_->panel()->position_slider();
  EXPECT_TRUE(bar->isEnabled());
  EXPECT_EQ(bar->maximum(), control_->progress().duration_ms);
  emit control_->panel()->seekRequested(2000);
  // The limit is what tells a seek from simply playing on. Some six buffers of 32 ms, about 0.2 s,
  // have been heard, and reaching 2000 ms without a jump would take about 1.8 s more.
  ASSERT_TRUE(WaitFor([&] { return control_->progress().position_ms >= 2000; }, 1500));
  EXPECT_EQ(phase(), PlayerPhase::kPlaying);
  EXPECT_TRUE(control_->progress().seekable);
}

// A file without an index can't be sought in: the bar says so from the
// start, and a seek asked for all the same leaves playback where it was.
TEST_F(PlayerControlTest, AFileWithoutIndexKeepsItsPlace) {
  PlayUntilSound("/144.ram");
  // Waits until playback is past 500 ms. A restart would show only about 300 ms after the wait
  // below, so it could not be taken for playing on.
  ASSERT_TRUE(WaitFor([&] {
    return control_->progress().duration_ms > 0 && control_->progress().position_ms > 500;
  }));
  QSlider* bar = control_->panel()->position_slider();
  EXPECT_FALSE(control_->progress().seekable);
  EXPECT_FALSE(bar->isEnabled());
  EXPECT_EQ(bar->accessibleDescription(), Text(u8"لا يمكن الانتقال داخل هذا التسجيل"));
  const int64_t at = control_->progress().position_ms;
  const int hits = server_.hits("/tone_14_4.rm");
  emit control_->panel()->seekRequested(2500);
  Spin(300);
  EXPECT_GE(control_->progress().position_ms, at) << "not back to the start";
  EXPECT_EQ(server_.hits("/tone_14_4.rm"), hits) << "not fetched again";
  EXPECT_EQ(phase(), PlayerPhase::kPlaying);
  ASSERT_TRUE(WaitPhase(PlayerPhase::kFinished));
}

// The bar that has the keyboard keeps it when it can no longer seek (here,
// at the end of the recording): the next key must not reach the volume.
TEST_F(PlayerControlTest, TheBarKeepsTheFocusWhenItStopsSeeking) {
  // Focus and key presses need an active window.
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  PlayUntilSound("/dnet.ram");
  PlayerPanel* panel = control_->panel();
  QSlider* bar = panel->position_slider();
  ASSERT_TRUE(WaitFor([&] { return bar->isEnabled(); }));
  bar->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), bar);
  QTest::keyClick(bar, Qt::Key_PageUp);  // on to the end, three seconds in
  ASSERT_TRUE(WaitPhase(PlayerPhase::kFinished, 5000));
  Spin(300);
  // Qt moves the focus on when the widget that has it is disabled, so the bar has to stay enabled
  // until the focus leaves it.
  EXPECT_EQ(QApplication::focusWidget(), bar);
  const int volume = panel->volume_slider()->value();
  const int place = bar->value();
  // Each of these would lower the volume slider if it had the focus. Neither that value nor the
  // bar's own may change.
  for (Qt::Key key : {Qt::Key_Left, Qt::Key_PageDown, Qt::Key_Home})
    QTest::keyClick(QApplication::focusWidget(), key);
  EXPECT_EQ(panel->volume_slider()->value(), volume);
  EXPECT_EQ(bar->value(), place);
  EXPECT_EQ(phase(), PlayerPhase::kFinished);
  // Once the focus goes on, the bar is off and Tab passes it by.
  QTest::keyClick(bar, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), panel->volume_slider());
  EXPECT_FALSE(bar->isEnabled());
}

TEST_F(PlayerControlTest, NewestPlayClipWins) {
  // A slow metafile superseded while it is on its way never plays.
  TestHttpServer::Route slow;
  slow.body = server_.Url("/tone_14_4.rm").toUtf8();
  slow.delay_ms = 700;
  server_.Set("/slow.ram", slow);
  Put(server_.Url("/slow.ram"));
  Call(kDispPlayClip);
  // Makes sure that the first request is really under way before it is superseded.
  ASSERT_TRUE(WaitFor([&] { return server_.hits("/slow.ram") == 1; }));
  PlayUntilSound("/dnet.ram");
  // Longer than the 700 ms delay, so a late metafile would have had time to open its stream. One
  // sink and no request for that recording show that it was dropped.
  Spin(1500);
  ASSERT_EQ(log_->count(), 1u);
  EXPECT_EQ(log_->sink(0).rate, 48000);
  EXPECT_EQ(server_.hits("/tone_14_4.rm"), 0);

  // A playing stream goes quiet at once when the next PlayClip comes; and
  // a StopClip before that one's metafile arrives means nothing starts.
  Put(server_.Url("/slow.ram"));
  Call(kDispPlayClip);
  // Read right after the call: from here on the stream playing before may add one buffer at most,
  // the one already in the sink.
  const int64_t first = log_->sink(0).buffers;
  Call(kDispStopClip);
  Spin(1500);
  EXPECT_LE(log_->sink(0).buffers, first + 1);
  EXPECT_EQ(log_->count(), 1u);
  EXPECT_EQ(phase(), PlayerPhase::kStopped);

  // Playing a second recording replaces the first.
  PlayUntilSound("/dnet.ram");
  // The two superseded requests opened no sink, so these recordings have the indices 1 and 2.
  PlayUntilSound("/144.ram");
  const int64_t replaced = log_->sink(1).buffers;
  Spin(500);
  EXPECT_LE(log_->sink(1).buffers, replaced + 1);
  EXPECT_EQ(log_->sink(2).rate, 8000);
}

// One pipeline serves stream after stream: whatever the one before left
// behind (an error on its way, a cut, a stall) must not reach the next.
TEST_F(PlayerControlTest, ReplacingAStreamLeavesNothingBehind) {
  using Route = TestHttpServer::Route;
  // One file for each way to go wrong: cut off, silent, not a recording. /gone.rm is never set on
  // the server, and /tone_14_4.rm is a good one that is simply replaced.
  Route cut;
  cut.body = Fixture("tone_dnet.rm");
  cut.mode = Route::kCut;
  cut.cut_after = 6000;
  server_.Set("/cut.rm", cut);
  Route stall;
  stall.mode = Route::kStall;
  server_.Set("/stall.rm", stall);
  QByteArray noise;
  // Computed and not random, so each run sends the same bytes.
  for (int i = 0; i < 30000; ++i) noise += static_cast<char>((i * 7919 + i / 13) % 251);
  Stream("/noise.rm", noise);
  for (const char* path : {"/gone.rm", "/cut.rm", "/stall.rm", "/noise.rm", "/tone_14_4.rm"})
    Metafile(QStringLiteral("/bad") + QString::fromLatin1(path) + ".ram",
             server_.Url(QString::fromLatin1(path)).toUtf8());

  for (const char* path : {"/gone.rm", "/cut.rm", "/stall.rm", "/noise.rm", "/tone_14_4.rm"}) {
    // The different waits catch the stream before at different stages: just asked for, answering,
    // or with its error already on the way.
    for (int wait_ms : {0, 2, 30}) {
      SCOPED_TRACE(std::string(path) + " replaced after " + std::to_string(wait_ms) + " ms");
      // The path is asked for again in each round, so only a rise over this count shows that the
      // new request has arrived.
      const int hits = server_.hits(QString::fromLatin1(path));
      Put(server_.Url(QStringLiteral("/bad") + QString::fromLatin1(path) + ".ram"));
      Call(kDispPlayClip);
      ASSERT_TRUE(WaitFor([&] { return server_.hits(QString::fromLatin1(path)) > hits; }));
      Spin(wait_ms);
      PlayUntilSound("/dnet.ram");
      // The newest sink is the one of the stream just started.
      const size_t own = log_->count() - 1;
      EXPECT_EQ(log_->sink(own).rate, 48000);
      // Nothing of the one before shows up later, nor is heard.
      Spin(400);
      EXPECT_EQ(phase(), PlayerPhase::kPlaying) << control_->panel()->status_text().toStdString();
      EXPECT_EQ(control_->status().error, PlayerError::kNone);
      if (own > 0) {
        const int64_t before = log_->sink(own - 1).buffers;
        Spin(200);
        // Not even one buffer more is allowed here, since the earlier sink has had 400 ms to fall
        // silent.
        EXPECT_EQ(log_->sink(own - 1).buffers, before);
      }
      Call(kDispStopClip);
    }
  }
}

// Streams played to a sink described by name share one sink, kept from
// one stream to the next: each still plays, and pausing still holds.
TEST_F(PlayerControlTest, PlaysStreamAfterStreamThroughOneDescribedSink) {
  // The options are handed over when the control is made, so a changed sink needs a new control.
  delete control_.data();
  options_.make_audio_sink = nullptr;
  options_.audio_sink = "audioconvert ! fakesink sync=true";
  Create();
  for (const char* ram : {"/dnet.ram", "/144.ram", "/dnet.ram"}) {
    SCOPED_TRACE(ram);
    Put(server_.Url(QString::fromLatin1(ram)));
    Call(kDispPlayClip);
    ASSERT_TRUE(WaitPhase(PlayerPhase::kPlaying)) << control_->panel()->status_text().toStdString();
    // This sink is not counted, so the position moving on is the sign that the stream really
    // plays.
    ASSERT_TRUE(WaitFor([&] { return control_->progress().position_ms > 300; }));
  }
  Call(kDispPauseClip);
  Spin(300);
  const int64_t held = control_->progress().position_ms;
  Spin(500);
  EXPECT_NEAR(control_->progress().position_ms, held, 50);
  Call(kDispPlayClip);
  ASSERT_TRUE(WaitPhase(PlayerPhase::kFinished));
}

// Four seconds of a 440 Hz tone as 8 kHz 16-bit mono WAV: not RealMedia.
QByteArray ToneWav() {
  constexpr int kRate = 8000;
  QByteArray pcm;
  // 4 * 8000 samples of two bytes are 64000 bytes. The amplitude of 8000 is well above the 1000
  // that counts as heard.
  for (int i = 0; i < 4 * kRate; ++i) {
    const auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / kRate));
    pcm.append(static_cast<char>(v & 0xff)).append(static_cast<char>((v >> 8) & 0xff));
  }
  // Writes a number low byte first, in as many bytes as the field has.
  auto le = [](uint32_t v, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xff));
    return out;
  };
  // The size after RIFF counts all that follows it: 36 bytes of headers and the samples, here
  // 64036. The format fields say PCM, one channel, 8000 samples and 16000 bytes a second, 2 bytes
  // a frame, 16 bits.
  return "RIFF" + le(36 + pcm.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
         le(kRate, 4) + le(kRate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(pcm.size(), 4) + pcm;
}

// The media types playbin is asked to find elements for.
struct AutoplugAsks {
  std::mutex mutex;
  std::vector<std::string> types;
  // The first value is the element itself, then come the signal's arguments, so the caps are at
  // index 2. Returning TRUE keeps the hook installed. It runs on whichever thread emits the
  // signal, hence the lock.
  static gboolean Hook(GSignalInvocationHint*, guint n, const GValue* values, gpointer data) {
    auto* self = static_cast<AutoplugAsks*>(data);
    if (n < 3) return TRUE;
    const auto* caps = static_cast<const GstCaps*>(g_value_get_boxed(&values[2]));
    if (caps && gst_caps_get_size(caps) > 0) {
      std::lock_guard lock(self->mutex);
      self->types.emplace_back(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
    }
    return TRUE;
  }
  // Empties the list as well, so that each stream is judged by its own questions only.
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex);
    return std::exchange(types, {});
  }
};

// The elements for a RealMedia stream's audio are found once and then
// known; its container and any other type are found anew each time. All
// play the same either way.
TEST_F(PlayerControlTest, KnowsTheRealMediaDecodersAndFindsOthersEachTime) {
  Stream("/tone.wav", ToneWav());
  Metafile("/wav.ram", server_.Url("/tone.wav").toUtf8() + "\n");
  gst_init(nullptr, nullptr);  // the player loads it at its first Play
  // Making one such element registers its class, without which the signal could not be looked up
  // by name.
  GstElementPtr probe(gst_element_factory_make("uridecodebin", nullptr));
  ASSERT_TRUE(probe);
  const guint signal = g_signal_lookup("autoplug-factories", G_OBJECT_TYPE(probe.get()));
  ASSERT_NE(signal, 0u);
  AutoplugAsks asks;
  // An emission hook sees the signal from each instance, so it also reaches the element inside the
  // player's pipeline, which the test has no access to.
  const gulong hook = g_signal_add_emission_hook(signal, 0, AutoplugAsks::Hook, &asks, nullptr);
  struct Case {
    const char* ram;
    int rate;
    bool known;
  };
  // Loading a plugin the first time changes what the registry holds and
  // makes everything be found anew: the first round loads, the second
  // finds, the third knows.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (const Case& c : {Case{"/dnet.ram", 48000, true}, Case{"/144.ram", 8000, true},
                          Case{"/wav.ram", 8000, false}}) {
      SCOPED_TRACE(c.ram);
      PlayUntilSound(QString::fromLatin1(c.ram));
      EXPECT_EQ(log_->sink(log_->count() - 1).rate, c.rate);
      EXPECT_GT(log_->sink(log_->count() - 1).peak, 1000) << "heard";
      Call(kDispStopClip);
      ASSERT_TRUE(WaitPhase(PlayerPhase::kStopped));
      const std::vector<std::string> asked = asks.Take();
      if (!c.known) {
        // The WAV type must be asked for in each round, as it is not among those remembered.
        EXPECT_NE(std::find(asked.begin(), asked.end(), "audio/x-wav"), asked.end());
      } else if (round == 2) {
        std::string all;
        for (const std::string& type : asked) all += type + " ";
        // In the third round the container is the only type still asked for: the audio inside it
        // no longer causes a question.
        EXPECT_EQ(asked, std::vector<std::string>{"application/vnd.rn-realmedia"}) << all;
      }
    }
  }
  // The hook holds a pointer to the local list, so it has to go before the list does.
  g_signal_remove_emission_hook(signal, hook);
}

// The pipeline is kept for the next stream, but not the sound card: an ALSA
// sink would keep it from everyone else.
TEST_F(PlayerControlTest, StoppingLetsTheSoundCardGo) {
  PlayUntilSound("/dnet.ram");
  Call(kDispPauseClip);
  // Pausing keeps the sink, and the wait after it shows that it does not drop further by itself.
  ASSERT_TRUE(WaitFor([&] { return log_->state(0) == GST_STATE_PAUSED; }));
  Spin(300);
  EXPECT_EQ(log_->state(0), GST_STATE_PAUSED) << "paused is not stopped";
  Call(kDispStopClip);
  // In the NULL state an element holds no device, so this is where the card is let go.
  ASSERT_TRUE(WaitFor([&] { return log_->state(0) == GST_STATE_NULL; }));
  PlayUntilSound("/144.ram");
  EXPECT_EQ(log_->sink(1).rate, 8000);
}

TEST_F(PlayerControlTest, GoesOnToTheNextEntry) {
  // In order: a comment, an address that gives 404, a local file, a good recording, the end mark,
  // and a recording that must not be reached.
  Metafile("/fallback.ram", "# first one is gone\n" + server_.Url("/gone.rm").toUtf8() +
                                "\nfile:///etc/passwd\n" + server_.Url("/tone_14_4.rm").toUtf8() +
                                "\n--stop--\n" + server_.Url("/tone_dnet.rm").toUtf8() + "\n");
  PlayUntilSound("/fallback.ram");
  EXPECT_EQ(server_.hits("/gone.rm"), 1);
  // The local file is not counted, nor is anything after the mark. That leaves two entries, and
  // the one playing is the second.
  EXPECT_EQ(control_->status().entry, 2);
  EXPECT_EQ(control_->panel()->status_text(), Text(u8"جارٍ التشغيل (2 من 2)"));
  ASSERT_TRUE(WaitPhase(PlayerPhase::kFinished));
  EXPECT_EQ(server_.hits("/tone_dnet.rm"), 0) << "after --stop--";
}

TEST_F(PlayerControlTest, BadInputEndsWithAClearMessage) {
  using Route = TestHttpServer::Route;
  auto metafile = [&](const char* path, QByteArray body) {
    Route r;
    r.body = std::move(body);
    server_.Set(QString::fromLatin1(path), r);
  };
  QByteArray garbage;
  // 131 is odd, so each run of 256 steps goes through all byte values, control characters and NUL
  // included.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
  QByteArray noise;
  for (int i = 0; i < 30000; ++i) noise += static_cast<char>((i * 7919 + i / 13) % 251);

  Route r404{404, "no such thing", "text/plain", {}};
  server_.Set("/missing.ram", r404);
  Route r500{500, "oops", "text/plain", {}};
  server_.Set("/broken.ram", r500);
  server_.Set("/broken.rm", r500);
  metafile("/broken_stream.ram", server_.Url("/broken.rm").toUtf8());
  Route stall;
  stall.mode = Route::kStall;
  server_.Set("/stall.ram", stall);
  server_.Set("/stall.rm", stall);
  // 70000 bytes of comments with a good address behind them: the answer is refused although it
  // would be playable.
  metafile("/big.ram",
           QByteArray("# padding\n").repeated(7000) + server_.Url("/tone_dnet.rm").toUtf8());
  // No length is announced, so the size only shows while the body comes in.
  Route unsized;
  unsized.mode = Route::kUnsized;
  unsized.body = QByteArray("# padding\n").repeated(7000);
  server_.Set("/big_unsized.ram", unsized);
  metafile("/garbage.ram", garbage);
  metafile("/empty.ram", "# only a comment\n\n");
  metafile("/file.ram", "file:///etc/passwd\n/tmp/x.rm\nv4l2:///dev/video0\n");
  // Two addresses sending to each other.
  server_.Set("/loop.ram", Route{302, "", "text/plain", server_.Url("/loop2.ram").toUtf8()});
  server_.Set("/loop2.ram", Route{302, "", "text/plain", "/loop.ram"});
  Route to_file{302, "", "text/plain", "file:///etc/passwd"};
  server_.Set("/to_file.ram", to_file);
  metafile("/gone.ram", server_.Url("/gone.rm").toUtf8());
  Stream("/noise.rm", noise);
  metafile("/noise.ram", server_.Url("/noise.rm").toUtf8());
  Route cut;
  cut.body = Fixture("tone_dnet.rm");
  cut.mode = Route::kCut;
  cut.cut_after = 6000;
  server_.Set("/cut.rm", cut);
  metafile("/cut.ram", server_.Url("/cut.rm").toUtf8());
  metafile("/stall_stream.ram", server_.Url("/stall.rm").toUtf8());
  Route stream_to_file{302, "", "text/plain", "file:///etc/passwd"};
  server_.Set("/stream_to_file.rm", stream_to_file);
  metafile("/stream_to_file.ram", server_.Url("/stream_to_file.rm").toUtf8());
  // The stream redirects to itself. Its row below names no particular error, as any ending with a
  // message will do.
  server_.Set("/stream_loop.rm", Route{302, "", "text/plain", "/stream_loop.rm"});
  metafile("/stream_loop.ram", server_.Url("/stream_loop.rm").toUtf8());

  Route drip;  // a byte a second, never quite silent
  drip.body = Fixture("tone_dnet.rm");
  drip.mode = Route::kTrickle;
  // Data keeps coming, so a limit that only looked for silence would not end this one; it is still
  // expected to time out.
  drip.bytes_per_second = 10;
  server_.Set("/drip.rm", drip);
  metafile("/drip.ram", server_.Url("/drip.rm").toUtf8());

  const QString refused_port =
      QStringLiteral("http://127.0.0.1:%1/x.ram").arg(TestHttpServer::ClosedPort());
  struct Case {
    const char* name;
    QString address;
    PlayerError error;
    const char8_t* text;
  } cases[] = {
      {"metafile 404", server_.Url("/missing.ram"), PlayerError::kNotFound,
       u8"التسجيل غير موجود (404)"},
      {"metafile 500", server_.Url("/broken.ram"), PlayerError::kServerError, u8"رفض الخادم الطلب"},
      {"connection refused", refused_port, PlayerError::kUnreachable, u8"تعذّر الوصول إلى الخادم"},
      {"server stalls", server_.Url("/stall.ram"), PlayerError::kTimedOut,
       u8"انتهت مهلة الاتصال بالخادم"},
      {"oversized metafile", server_.Url("/big.ram"), PlayerError::kInvalidMetafile,
       u8"ملف التشغيل المستلم غير صالح"},
      {"oversized, no length given", server_.Url("/big_unsized.ram"), PlayerError::kInvalidMetafile,
       u8"ملف التشغيل المستلم غير صالح"},
      {"binary garbage", server_.Url("/garbage.ram"), PlayerError::kInvalidMetafile,
       u8"ملف التشغيل المستلم غير صالح"},
      {"no address inside", server_.Url("/empty.ram"), PlayerError::kInvalidMetafile,
       u8"ملف التشغيل المستلم غير صالح"},
      {"local file entries", server_.Url("/file.ram"), PlayerError::kRefusedAddress,
       u8"عنوان مرفوض: ليس بثًّا من الشبكة"},
      {"redirect loop", server_.Url("/loop.ram"), PlayerError::kTooManyRedirects,
       u8"أعاد الخادم التوجيه مرات كثيرة"},
      {"redirect to a file", server_.Url("/to_file.ram"), PlayerError::kRefusedAddress,
       u8"عنوان مرفوض: ليس بثًّا من الشبكة"},
      {"clip address is a file", QStringLiteral("file:///tmp/a.ram"), PlayerError::kRefusedAddress,
       u8"عنوان مرفوض: ليس بثًّا من الشبكة"},
      {"no clip address", QString(), PlayerError::kNoAddress, u8"لم يُحدَّد عنوان التسجيل"},
      {"stream 404", server_.Url("/gone.ram"), PlayerError::kNotFound, u8"التسجيل غير موجود (404)"},
      {"stream 500", server_.Url("/broken_stream.ram"), PlayerError::kServerError,
       u8"رفض الخادم الطلب"},
      {"stream is noise", server_.Url("/noise.ram"), PlayerError::kUnsupportedStream,
       u8"صيغة البث غير مدعومة"},
      {"stream cut", server_.Url("/cut.ram"), PlayerError::kConnectionLost,
       u8"انقطع الاتصال بالخادم"},
      {"stream stalls", server_.Url("/stall_stream.ram"), PlayerError::kTimedOut,
       u8"انتهت مهلة الاتصال بالخادم"},
      {"stream redirects to a file", server_.Url("/stream_to_file.ram"),
       PlayerError::kRefusedAddress, u8"عنوان مرفوض: ليس بثًّا من الشبكة"},
      {"stream redirects forever", server_.Url("/stream_loop.ram"), PlayerError::kNone, nullptr},
      {"stream trickles", server_.Url("/drip.ram"), PlayerError::kTimedOut,
       u8"انتهت مهلة الاتصال بالخادم"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(c.address);
    Call(kDispPlayClip);
    // Also leaves time for the cases that end by running into one of the limits.
    ASSERT_TRUE(WaitFor([&] { return phase() == PlayerPhase::kError; }, 20000))
        << control_->panel()->status_text().toStdString();
    // kNone in the table means that any error is accepted, and the text is then null and must not
    // be read.
    if (c.error != PlayerError::kNone) {
      EXPECT_EQ(control_->status().error, c.error);
      EXPECT_EQ(control_->panel()->status_text(), Text(c.text));
    }
    EXPECT_FALSE(control_->panel()->status_text().isEmpty());
    // The control is still good for the next recording.
    PlayUntilSound("/144.ram");
    Call(kDispStopClip);
  }
}

// Headers that claim far more than the file holds: whatever is made of
// them, the panel comes to an end, never waiting for bytes that don't come.
TEST_F(PlayerControlTest, AHeaderClaimingFourGibibytesStillEnds) {
  struct Case {
    const char* name;
    // In RealMedia files a chunk starts with a four-byte name, then its size with the high byte
    // first. The file header is 18 bytes long, so the next chunk's size lies at 18 + 4 = 22.
    int offset;  // of the size field patched
  } cases[] = {{"the file header", 4}, {"the properties", 22}, {"the data chunk", 245}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray body = Fixture("tone_dnet.rm");
    body.replace(c.offset, 4, QByteArray::fromHex("FFFFFFF0"));
    // Each case has its own address, and an m is added for the metafile: /huge4.rm is played
    // through /huge4.rmm.
    const QString path = QStringLiteral("/huge%1.rm").arg(c.offset);
    Stream(path, body);
    Metafile(path + QStringLiteral("m"), server_.Url(path).toUtf8());
    Put(server_.Url(path + QStringLiteral("m")));
    Call(kDispPlayClip);
    // Finished and failed are both fine, depending on which field is wrong; only hanging is not.
    EXPECT_TRUE(WaitFor(
        [&] { return phase() == PlayerPhase::kFinished || phase() == PlayerPhase::kError; }, 15000))
        << control_->panel()->status_text().toStdString();
    Call(kDispStopClip);
  }
}

// autoaudiosink with nothing to play to (here: no output takes any format)
// falls back to a fakesink; the listener is told, not shown "playing".
TEST_F(PlayerControlTest, NoSoundOutputIsSaidPlainly) {
  delete control_.data();
  options_.make_audio_sink = nullptr;
  options_.audio_sink = "autoaudiosink filter-caps=audio/x-none";
  Create();
  Put(server_.Url("/dnet.ram"));
  Call(kDispPlayClip);
  ASSERT_TRUE(WaitFor([&] { return phase() == PlayerPhase::kError; }))
      << control_->panel()->status_text().toStdString();
  EXPECT_EQ(control_->status().error, PlayerError::kNoSoundOutput);
  EXPECT_EQ(control_->panel()->status_text(), Text(u8"لا يوجد جهاز لإخراج الصوت"));
}

// The download copy lives in the user's cache: made when missing, skipped
// when it can't be written, and a disk that fills up is named as such.
TEST_F(PlayerControlTest, TheCacheFolderAndItsFaults) {
  // The environment and the file size limit belong to the whole process, so they are put back on
  // each way out, a failed ASSERT included.
  struct Restore {
    QByteArray xdg = qgetenv("XDG_CACHE_HOME");
    rlimit limit{};
    Restore() { getrlimit(RLIMIT_FSIZE, &limit); }
    ~Restore() {
      qputenv("XDG_CACHE_HOME", xdg);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
  } restore;
  // The signal's default action would end the process before any error could be reported.
  signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  // A folder can't be made below a plain file, not even by root, for whom missing permissions
  // would be no obstacle.
  QFile plain(root.filePath(QStringLiteral("plain")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const QString fresh = root.filePath(QStringLiteral("fresh/.cache"));
  enum Outcome { kPlaysWithCopy, kPlaysFromMemory, kDiskFault };
  struct Case {
    const char* name;
    QString folder;
    rlim_t file_limit;  // RLIM_INFINITY: none
    Outcome outcome;
  } cases[] = {
      {"a fresh account without a cache", fresh, RLIM_INFINITY, kPlaysWithCopy},
      {"a cache that can't be made", root.filePath(QStringLiteral("plain/.cache")), RLIM_INFINITY,
       kPlaysFromMemory},
      {"a disk that fills up", fresh, 6000, kDiskFault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qputenv("XDG_CACHE_HOME", c.folder.toUtf8());
    // Only the soft limit is lowered. The hard one stays, so the process may raise the limit again
    // afterwards.
    rlimit limit = restore.limit;
    limit.rlim_cur = c.file_limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const size_t sink = log_->count();
    Put(server_.Url("/dnet.ram"));
    Call(kDispPlayClip);
    bool copied = false;
    // The copy is gone once playback is done, so it has to be looked for while playing. A folder
    // that does not exist simply lists nothing.
    ASSERT_TRUE(WaitFor([&] {
      copied = copied || !QDir(c.folder).entryList({QStringLiteral("olmervane-*")}).isEmpty();
      return phase() == PlayerPhase::kFinished || phase() == PlayerPhase::kError;
    }));
    // Lifted before the checks, so that it touches no other file the process writes.
    setrlimit(RLIMIT_FSIZE, &restore.limit);
    if (c.outcome == kDiskFault) {
      EXPECT_EQ(control_->status().error, PlayerError::kDiskFault);
      EXPECT_EQ(control_->panel()->status_text(), Text(u8"تعذّرت الكتابة على القرص"));
      // Nothing is expected of the sound or the copy once the disk has failed.
      continue;
    }
    EXPECT_EQ(phase(), PlayerPhase::kFinished) << control_->panel()->status_text().toStdString();
    EXPECT_GT(log_->sink(sink).buffers, 50);
    EXPECT_EQ(copied, c.outcome == kPlaysWithCopy);
  }
  // Once done, the copy is gone.
  EXPECT_TRUE(WaitFor(
      [&] { return QDir(fresh).entryList({QStringLiteral("olmervane-*")}).isEmpty(); }, 3000));
}

// Only this program's copies whose process is gone go; nothing else.
TEST(StaleCopiesTest, RemovesOnlyOurOwnOfProcessesGone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A child that ends at once gives a process id that was real and is now free. _exit leaves out
  // the exit handlers and buffers inherited from the parent.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  // Until it is waited for, the child remains as a zombie and its id still counts as in use.
  waitpid(gone, nullptr, 0);
  const QString dead = QString::number(gone);
  const QString mine = QString::number(QCoreApplication::applicationPid());
  auto make = [&](const QString& name) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  };
  make(QStringLiteral("olmervane-%1-Ab3dE9").arg(dead));  // a crash's leftover
  make(QStringLiteral("olmervane-%1-Zz0000").arg(dead));
  const QStringList kept = {
      QStringLiteral("olmervane-%1-Ab3dE9").arg(mine),  // this process's own
      QStringLiteral("olmervane-1-Ab3dE9"),             // a process alive
      QStringLiteral("olmervane-%1-Ab3dE").arg(dead),   // not our name
      QStringLiteral("olmervane-%1-Ab3dE9.bak").arg(dead),
      QStringLiteral("totem-%1-Ab3dE9").arg(dead),
      QStringLiteral("olmervane-x%1-Ab3dE9").arg(dead),
  };
  for (const QString& name : kept) make(name);
  // A folder and a link whose names fit the pattern must stay too: only plain files are copies.
  QDir(dir.path()).mkdir(QStringLiteral("olmervane-%1-Dir000").arg(dead));
  QFile::link(dir.filePath(kept[1]), dir.filePath(QStringLiteral("olmervane-%1-Link00").arg(dead)));

  // The result is the number removed, the two made first.
  EXPECT_EQ(RemoveStaleCopies(dir.path().toStdString()), 2);
  QStringList left =
      QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : kept) EXPECT_TRUE(left.contains(name)) << name.toStdString();
  EXPECT_TRUE(left.contains(QStringLiteral("olmervane-%1-Dir000").arg(dead)));
  EXPECT_TRUE(left.contains(QStringLiteral("olmervane-%1-Link00").arg(dead)));
  // Six names kept, the folder and the link: nothing else may be left over.
  EXPECT_EQ(left.size(), kept.size() + 2);
}

TEST_F(PlayerControlTest, VolumeCarriesOverToTheNextRecording) {
  // Set before anything plays. The peak covers the whole stream, so not even its first buffer may
  // be louder.
  control_->panel()->volume_slider()->setValue(0);
  PlayUntilSound("/dnet.ram");
  EXPECT_EQ(log_->sink(0).peak, 0);
  PlayUntilSound("/144.ram");
  EXPECT_EQ(log_->sink(1).peak, 0) << "the new stream is silent too";
  EXPECT_EQ(control_->panel()->volume_slider()->value(), 0);
  control_->panel()->volume_slider()->setValue(100);
  // Looks at the latest buffer, so the new volume has to reach the stream that is already running.
  ASSERT_TRUE(WaitFor([&] { return log_->sink(1).last_peak > 1000; }));
}

TEST_F(PlayerControlTest, DestroyingWhileBusyIsClean) {
  TestHttpServer::Route stall;
  stall.mode = TestHttpServer::Route::kStall;
  server_.Set("/stall.ram", stall);
  Put(server_.Url("/stall.ram"));
  Call(kDispPlayClip);
  // The control is deleted with the request open and no answer coming.
  ASSERT_TRUE(WaitFor([&] { return server_.hits("/stall.ram") == 1; }));
  delete control_.data();

  Create();
  PlayUntilSound("/dnet.ram");
  const int64_t playing = log_->buffers();
  delete control_.data();
  // A stream that went on would deliver many buffers in this time; one may still have been in the
  // sink.
  Spin(800);
  EXPECT_LE(log_->buffers(), playing + 1) << "silent once gone";

  // Gone mid-open, before any sound.
  Create();
  Put(server_.Url("/dnet.ram"));
  Call(kDispPlayClip);
  ASSERT_TRUE(WaitFor([&] { return server_.hits("/tone_dnet.rm") == 1; }));
  delete control_.data();
  // Whatever was posted before the deletion arrives now and must not touch the control.
  Spin(300);
}

// The built-in addresses can be played through a proxy from the
// environment, named in either spelling: the metafile and the stream both
// go through it.
TEST_F(PlayerControlTest, UsesTheProxyFromTheEnvironment) {
  static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"};
  struct Restore {
    // An optional value keeps a variable that was not set apart from an empty one, so that it is
    // removed again and not left behind empty.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
    Restore() {
      for (const char* name : kNames)
        saved.emplace_back(name, qEnvironmentVariableIsSet(name)
                                     ? std::optional<QByteArray>(qgetenv(name))
                                     : std::nullopt);
    }
    ~Restore() {
      for (const auto& [name, value] : saved) value ? qputenv(name, *value) : qunsetenv(name);
    }
  } restore;
  // Nothing listens on port 1: only the proxy can answer for these.
  const QString ram = QStringLiteral("http://localhost:1/list.ram");
  const QString rm = QStringLiteral("http://localhost:1/tone.rm");
  // A proxy is asked for the full address and not just the path, so the routes are set under the
  // whole address.
  Metafile(ram, rm.toUtf8() + "\n");
  Stream(rm, Fixture("tone_14_4.rm"));
  Put(ram);
  for (const char* name : {"http_proxy", "HTTP_PROXY"}) {
    SCOPED_TRACE(name);
    // All four are cleared, so that only the spelling under test is in force and no exception list
    // can take localhost off the proxy.
    for (const char* other : kNames) qunsetenv(other);
    qputenv(name, server_.Url(QString()).toUtf8());
    // The address is the same in both rounds, so the counts have to be compared with those before.
    // PlayUntilSound is not used here, as it would put an address of the server itself.
    const int ram_hits = server_.hits(ram), rm_hits = server_.hits(rm);
    const int64_t before = log_->buffers();
    Call(kDispPlayClip);
    ASSERT_TRUE(WaitFor([&] {
      return phase() == PlayerPhase::kPlaying && log_->buffers() > before + 5;
    })) << control_->panel()->status_text().toStdString();
    // The metafile is fetched exactly once, while the stream may take more than one request.
    EXPECT_EQ(server_.hits(ram), ram_hits + 1);
    EXPECT_GT(server_.hits(rm), rm_hits);
    EXPECT_EQ(log_->sink(log_->count() - 1).rate, 8000);
    Call(kDispStopClip);
  }
}

TEST_F(PlayerControlTest, PanelFitsAndSpeaks) {
  PlayerPanel* panel = control_->panel();
  // The size the control is given when it is made: a larger minimum would cut parts of the panel
  // off.
  EXPECT_LE(panel->minimumSizeHint().width(), 289);
  EXPECT_LE(panel->minimumSizeHint().height(), 65);
  const QRect area = panel->rect();
  // The list's type is spelled out because the pointers are of different widget classes.
  for (QWidget* w : std::initializer_list<QWidget*>{panel->play_button(), panel->stop_button(),
                                                    panel->position_slider(),
                                                    panel->volume_slider(), panel->time_label()}) {
    EXPECT_TRUE(area.contains(w->geometry())) << w->metaObject()->className();
    EXPECT_NE(w->accessibleName(), QString()) << w->metaObject()->className();
  }
  EXPECT_EQ(panel->play_button()->accessibleName(), Text(u8"تشغيل"));
  EXPECT_EQ(panel->volume_slider()->accessibleName(), Text(u8"مستوى الصوت"));
  EXPECT_EQ(panel->position_slider()->accessibleName(), Text(u8"موضع التشغيل"));

  // The status reaches assistive technology as the words on screen.
  auto* status = panel->findChild<QLabel*>(QStringLiteral("status"));
  ASSERT_NE(status, nullptr);
  QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(status);
  ASSERT_NE(spoken, nullptr);
  EXPECT_EQ(spoken->text(QAccessible::Name), Text(u8"جاهز للتشغيل"));

  // Keyboard only: tab through the controls (the position bar is off while
  // nothing plays), press space on play, and it plays.
  Put(server_.Url("/dnet.ram"));
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  panel->play_button()->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), panel->play_button());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), panel->stop_button());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // From stop straight to volume: the disabled position bar is passed over.
  EXPECT_EQ(QApplication::focusWidget(), panel->volume_slider());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  // 80 is where the volume starts when nobody has touched it.
  EXPECT_NE(panel->volume_slider()->value(), 80) << "arrow keys move the volume";
  panel->play_button()->setFocus();
  QTest::keyClick(panel->play_button(), Qt::Key_Space);
  ASSERT_TRUE(WaitPhase(PlayerPhase::kPlaying));
  EXPECT_EQ(spoken->text(QAccessible::Name), Text(u8"جارٍ التشغيل"));
  // The button's name tells what pressing it will do next, so it changes once sound plays, and the
  // next space pauses.
  EXPECT_EQ(panel->play_button()->accessibleName(), Text(u8"إيقاف مؤقت"));
  EXPECT_TRUE(panel->volume_slider()->focusPolicy() & Qt::TabFocus);
  QTest::keyClick(panel->play_button(), Qt::Key_Space);
  EXPECT_EQ(phase(), PlayerPhase::kPaused);
  QTest::keyClick(panel->stop_button(), Qt::Key_Space);
  EXPECT_EQ(phase(), PlayerPhase::kStopped);
}

}  // namespace
}  // namespace olmervane::platform
