// Time from PlayClip to the first decoded audio buffer over loopback, and
// peak memory while playing, next to gst-play-1.0 on the same stream.
//
//   player_bench [runs] [--warm-only]
//
// cold: a fresh process each time, from its start to its first buffer
//       (process start, GStreamer start-up, metafile fetch, pipeline);
// warm: PlayClip again in a process that has played before.
// gst-play-1.0 can only be measured cold; it opens the stream directly,
// without the metafile. A bare playbin (new for each run, no metafile) is
// measured warm in this process.
//
// "First buffer" is the first decoded buffer reaching the sink, for all of
// them alike; the clocked sink then holds it until the pipeline is PLAYING,
// which the "rendered" row adds.
#include <gst/gst.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/player/player_control.h"
#include "test_http_server.h"

using namespace olmervane::platform;

namespace {

std::atomic<int64_t> g_first_buffer_ns{0};  // reached the sink
std::atomic<int64_t> g_first_render_ns{0};  // the sink let it through
bool g_child = false;                       // a child says when sound starts

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void OnHandoff(GstElement*, GstBuffer*, GstPad*, gpointer) {
  int64_t expected = 0;
  g_first_render_ns.compare_exchange_strong(expected, NowNs());
}

GstPadProbeReturn OnArrival(GstPad*, GstPadProbeInfo*, gpointer) {
  int64_t expected = 0;
  if (g_first_buffer_ns.compare_exchange_strong(expected, NowNs()) && g_child) {
    std::fputs("first-buffer\n", stdout);
    std::fflush(stdout);
  }
  return GST_PAD_PROBE_OK;
}

// A clocked fakesink, as an audio sink is.
GstElement* MakeSink() {
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  g_object_set(sink, "sync", TRUE, "signal-handoffs", TRUE, nullptr);
  g_signal_connect(sink, "handoff", G_CALLBACK(OnHandoff), nullptr);
  GstPad* pad = gst_element_get_static_pad(sink, "sink");
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, OnArrival, nullptr, nullptr);
  gst_object_unref(pad);
  return sink;
}

PlayerOptions BenchOptions() {
  PlayerOptions options;
  options.make_audio_sink = MakeSink;
  return options;
}

void ResetFirst() {
  g_first_buffer_ns = 0;
  g_first_render_ns = 0;
}

void Spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

template <class Condition>
bool WaitFor(Condition condition, int limit_ms = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > limit_ms) return false;
    Spin(1);
  }
  return true;
}

long PeakKb(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Child mode: play the metafile, say when the first buffer came, then the
// peak memory after a second of playing.
int RunChild(int argc, char** argv) {
  g_child = true;
  QApplication app(argc, argv);
  PlayerControl control(BenchOptions());
  control.SetClipAddress(argv[2]);
  control.Play();
  if (!WaitFor([] { return g_first_buffer_ns.load() != 0; })) return 1;
  Spin(1000);
  std::printf("peak-kb %ld\n", PeakKb(QCoreApplication::applicationPid()));
  std::fflush(stdout);
  return 0;
}

struct Run {
  double first_ms = -1;
  long peak_kb = -1;
};

// Starts a process and times its start to the first line that `is_first`
// accepts on its standard output; reads its peak memory a second later.
Run TimeProcess(const QString& program, const QStringList& args,
                bool (*is_first)(const QByteArray&), bool own_peak_line) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  Run run;
  QByteArray pending;
  QElapsedTimer clock;
  bool first = false;
  QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
    pending += process.readAllStandardOutput();
    for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
      const QByteArray line = pending.left(nl);
      pending.remove(0, nl + 1);
      if (!first && is_first(line)) {
        first = true;
        run.first_ms = clock.nsecsElapsed() / 1e6;
      }
      if (own_peak_line && line.startsWith("peak-kb ")) run.peak_kb = line.mid(8).toLong();
    }
    if (pending.size() > (1 << 20)) pending.clear();  // gst-play's dumps
  });
  QDir cache(QString::fromUtf8(g_get_user_cache_dir()));
  const QStringList leftovers{QFileInfo(program).fileName() + QStringLiteral("-??????")};
  const QStringList before = cache.entryList(leftovers, QDir::Files);
  clock.start();
  process.start(program, args);
  if (!process.waitForStarted(5000)) return run;
  WaitFor([&] { return first || process.state() == QProcess::NotRunning; });
  if (own_peak_line) {
    WaitFor([&] { return run.peak_kb >= 0 || process.state() == QProcess::NotRunning; });
  } else if (first) {
    Spin(1000);
    run.peak_kb = PeakKb(process.processId());
  }
  process.kill();
  process.waitForFinished(5000);
  // Killed mid-stream, it leaves its download copy in the cache.
  for (const QString& name : cache.entryList(leftovers, QDir::Files))
    if (!before.contains(name)) cache.remove(name);
  return run;
}

bool IsOurLine(const QByteArray& line) { return line == "first-buffer"; }
bool IsDumpLine(const QByteArray& line) { return line.startsWith("00000000 "); }

}  // namespace

int main(int argc, char** argv) {
  // The control is a widget; nothing needs to be seen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc >= 3 && QByteArray(argv[1]) == "--child") return RunChild(argc, argv);
  const int runs = argc >= 2 ? std::max(1, atoi(argv[1])) : 7;
  const bool warm_only = argc >= 3 && QByteArray(argv[2]) == "--warm-only";

  QApplication app(argc, argv);
  TestHttpServer server;
  if (!server.Listen()) return 1;
  QFile fixture(QStringLiteral(PLAYER_FIXTURES_DIR "/tone_dnet.rm"));
  if (!fixture.open(QIODevice::ReadOnly)) return 1;
  TestHttpServer::Route stream;
  stream.body = fixture.readAll();
  server.Set(QStringLiteral("/tone.rm"), stream);
  TestHttpServer::Route ram;
  ram.body = server.Url(QStringLiteral("/tone.rm")).toUtf8() + "\n";
  server.Set(QStringLiteral("/tone.ram"), ram);
  const QString ram_url = server.Url(QStringLiteral("/tone.ram"));
  const QString rm_url = server.Url(QStringLiteral("/tone.rm"));

  std::vector<double> ours_cold, ours_warm, ours_rendered, bare_warm, gst_cold;
  std::vector<long> ours_peak, gst_peak;
  for (int i = 0; i < (warm_only ? 0 : runs); ++i) {
    const Run ours = TimeProcess(QCoreApplication::applicationFilePath(),
                                 {QStringLiteral("--child"), ram_url}, IsOurLine, true);
    const Run gst = TimeProcess(
        QStringLiteral("gst-play-1.0"),
        {QStringLiteral("--no-interactive"), QStringLiteral("-q"), QStringLiteral("--audiosink"),
         QStringLiteral("identity dump=true ! fakesink sync=true"), rm_url},
        IsDumpLine, false);
    if (ours.first_ms >= 0) ours_cold.push_back(ours.first_ms), ours_peak.push_back(ours.peak_kb);
    if (gst.first_ms >= 0) gst_cold.push_back(gst.first_ms), gst_peak.push_back(gst.peak_kb);
  }

  // Warm: this process has played once before the timed runs.
  PlayerControl control(BenchOptions());
  control.SetClipAddress(ram_url.toStdString());
  for (int i = 0; i <= runs; ++i) {
    ResetFirst();
    const int64_t start = NowNs();
    control.Play();
    if (!WaitFor([] { return g_first_render_ns.load() != 0; })) break;
    if (i > 0) {
      ours_warm.push_back((g_first_buffer_ns - start) / 1e6);
      ours_rendered.push_back((g_first_render_ns - start) / 1e6);
    }
    control.Stop();
    Spin(200);
  }

  // A bare playbin on the stream itself, built for each run.
  for (int i = 0; i <= runs; ++i) {
    ResetFirst();
    const int64_t start = NowNs();
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    gst_util_set_object_arg(G_OBJECT(playbin), "flags", "audio+soft-volume");
    g_object_set(playbin, "audio-sink", MakeSink(), "uri", rm_url.toUtf8().constData(), nullptr);
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    const bool ok = WaitFor([] { return g_first_buffer_ns.load() != 0; });
    if (ok && i > 0) bare_warm.push_back((g_first_buffer_ns - start) / 1e6);
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    if (!ok) break;
    Spin(200);
  }

  auto median_kb = [](std::vector<long> v) {
    std::vector<double> d(v.begin(), v.end());
    return Median(d);
  };
  const double oc = Median(ours_cold), gc = Median(gst_cold), ow = Median(ours_warm);
  std::printf("runs: %d (median), stream: tone_dnet.rm (AC-3 in RealMedia) on 127.0.0.1\n", runs);
  std::printf("%-34s %10s %10s\n", "", "first ms", "peak MiB");
  std::printf("%-34s %10.1f %10.1f\n", "player, cold (process start)", oc,
              median_kb(ours_peak) / 1024);
  std::printf("%-34s %10.1f %10s\n", "player, warm (PlayClip again)", ow, "-");
  std::printf("%-34s %10.1f %10s\n", "player, warm, rendered", Median(ours_rendered), "-");
  std::printf("%-34s %10.1f %10s\n", "bare playbin, warm (no metafile)", Median(bare_warm), "-");
  std::printf("%-34s %10.1f %10.1f\n", "gst-play-1.0, cold (process start)", gc,
              median_kb(gst_peak) / 1024);
  if (gc > 0) std::printf("ratio player/gst-play, cold: %.2f\n", oc / gc);
  if (warm_only) return ours_warm.empty() ? 1 : 0;
  return ours_cold.empty() || gst_cold.empty() || ours_warm.empty() ? 1 : 0;
}
