// Stream after stream through one control, counted by GStreamer's leaks
// tracer: what a stream built must be gone once it has ended.
#include <glib.h>

// Before GStreamer starts, or the tracer is not there.
static const bool kTracing = [] {
  // Elements only: buffers and events die on streaming threads while the
  // tracer lists them.
  g_setenv("GST_TRACERS", "leaks(GstElement)", TRUE);
  return true;
}();

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <map>
#include <string>

#include "platform/player/gst_handles.h"
#include "platform/player/player_control.h"
#include "test_http_server.h"

namespace olmervane::platform {
namespace {

bool WaitFor(const std::function<bool()>& condition, int limit_ms) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > limit_ms) return false;
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// Live objects by type, as the tracer sees them now.
std::map<std::string, int> LiveObjects() {
  std::map<std::string, int> count;
  GList* tracers = gst_tracing_get_active_tracers();
  for (GList* t = tracers; t; t = t->next) {
    if (std::string(G_OBJECT_TYPE_NAME(t->data)) != "GstLeaksTracer") continue;
    GstStructure* live = nullptr;
    g_signal_emit_by_name(t->data, "get-live-objects", &live);
    if (!live) continue;
    const GValue* list = gst_structure_get_value(live, "live-objects-list");
    for (guint i = 0; list && i < gst_value_list_get_size(list); ++i) {
      const GstStructure* info = gst_value_get_structure(gst_value_list_get_value(list, i));
      // The field's type is the object's own.
      if (const GValue* object = gst_structure_get_value(info, "object"))
        ++count[G_VALUE_TYPE_NAME(object)];
    }
    // Left alone: it names the objects without holding them, and freeing it
    // would release what it never held.
  }
  g_list_free_full(tracers, gst_object_unref);
  return count;
}

TEST(PlayerLeakTest, NothingOfAnEndedStreamStaysAlive) {
  static int argc = 1;
  static char name[] = "player_leak_test";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  ASSERT_TRUE(kTracing);

  TestHttpServer server;
  ASSERT_TRUE(server.Listen());
  QFile fixture(QStringLiteral(PLAYER_FIXTURES_DIR "/tone_dnet.rm"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  server.Set("/tone.rm", {200, fixture.readAll(), "audio/x-pn-realaudio", {}});
  server.Set("/tone.ram",
             {200, server.Url("/tone.rm").toUtf8() + "\n", "audio/x-pn-realaudio", {}});

  PlayerOptions options;
  options.audio_sink = "fakesink sync=false";  // as fast as it decodes
  PlayerControl control(options);
  control.SetClipAddress(server.Url("/tone.ram").toStdString());
  // Near the server the demuxer reads the copy at will; with a round trip
  // it is given the stream in order: both ways.
  for (int round_trip_ms : {0, 40}) {
    server.SetLink(round_trip_ms, 0);
    for (int i = 0; i < 3; ++i) {
      control.Play();
      ASSERT_TRUE(WaitFor([&] { return control.status().phase == PlayerPhase::kFinished; }, 15000))
          << "stream " << i << ", round trip " << round_trip_ms << " ms";
    }
  }
  ASSERT_TRUE(gst_tracing_get_active_tracers() != nullptr) << "the leaks tracer is not running";

  // The elements of one stream are what playbin builds for it; the pipeline
  // at rest may keep the last one's until the next begins.
  QEventLoop settle;  // the worker winds the last stream down
  QTimer::singleShot(500, &settle, &QEventLoop::quit);
  settle.exec();
  std::map<std::string, int> live;
  const char* per_stream[] = {"GstSoupHTTPSrc", "GstDownloadBuffer", "GstRMDemux",
                              "GstURIDecodeBin", "GstDecodeBin"};
  EXPECT_TRUE(WaitFor(
      [&] {
        live = LiveObjects();
        for (const char* type : per_stream)
          if (live[type] > 1) return false;
        return true;
      },
      5000));
  for (const char* type : per_stream) EXPECT_LE(live[type], 1) << type;
}

}  // namespace
}  // namespace olmervane::platform
