// Time from Play to the first audio the sink lets out, over loopback, for
// the player and for the players one would pick instead, in one run.
//
//   player_bench [runs] [--warm-only]
//
// warm: Play again in a process that has played before, each contender
//       in turn within every round, the metafile fetch included:
//       - the player (PlayClip on the .ram);
//       - a bare playbin kept from run to run, fetching the .ram itself
//         with a raw HTTP request (no proxy lookup, no Qt network stack);
//       - mpv, when installed: `loadlist` of the .ram in a running mpv,
//         over its IPC socket;
//       - VLC, when installed: `add` of the .ram in a running VLC, over
//         its remote-control socket.
// cold: a fresh process each time, from its start to its first buffer,
//       beside gst-play-1.0 on the stream itself; and the first Play of a
//       process that has sat idle for a second, which loads GStreamer.
//
// The end point is the same for all: the first decoded audio leaving the
// sink. For the player and the playbin that is a clocked fakesink's first
// rendered buffer (the warm player's made from a description and kept, as
// the program keeps its audio sink); mpv and VLC write raw audio to a
// pipe, whose first byte is the moment.
#include <fcntl.h>
#include <gst/gst.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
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

// A child's player makes its one sink itself, before GStreamer is there to hook.
PlayerOptions ChildOptions() {
  PlayerOptions options;
  options.make_audio_sink = MakeSink;
  return options;
}

gboolean OnRendered(GSignalInvocationHint*, guint, const GValue*, gpointer) {
  int64_t expected = 0;
  g_first_render_ns.compare_exchange_strong(expected, NowNs());
  return TRUE;
}

// The warm rounds watch every fakesink: the player builds its own from a
// description and keeps it from stream to stream, as it keeps the
// program's audio sink; a sink handed in per stream would cost it a new
// bin and a relink each time that the program never pays.
void WatchEveryFakeSink() {
  GstElement* one = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("fakesink", nullptr)));
  g_signal_add_emission_hook(g_signal_lookup("handoff", G_OBJECT_TYPE(one)), 0, OnRendered,
                             nullptr, nullptr);
  gst_object_unref(one);
}

constexpr const char* kWatchedSink = "fakesink sync=true signal-handoffs=true";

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
  PlayerControl control(ChildOptions());
  control.SetClipAddress(argv[2]);
  if (argc >= 4 && QByteArray(argv[3]) == "--idle-first") {
    // The first Play of a program that has sat idle for a second.
    Spin(1000);
    const int64_t start = NowNs();
    control.Play();
    if (!WaitFor([] { return g_first_render_ns.load() != 0; })) return 1;
    std::printf("first-play-ms %.3f\n", (g_first_render_ns - start) / 1e6);
    return 0;
  }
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

// The child's own measure of its first Play after a second idle.
double FirstPlayAfterIdle(const QString& ram_url) {
  QProcess process;
  process.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), ram_url, QStringLiteral("--idle-first")});
  if (!process.waitForStarted(5000)) return -1;
  WaitFor([&] { return process.state() == QProcess::NotRunning; });
  for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
    if (line.startsWith("first-play-ms ")) return line.mid(14).toDouble();
  return -1;
}
bool IsDumpLine(const QByteArray& line) { return line.startsWith("00000000 "); }

// One contender in the warm rounds: Start begins a run (the clock is
// already going), Done says whether its first audio has left the sink and
// gives the time, Stop ends the run.
struct Contender {
  const char* name;
  std::function<bool()> start;
  std::function<int64_t()> first_ns;
  std::function<void()> stop;
  std::vector<double> ms;
};

// A pipe that a player writes raw audio into; a thread of its own reads it,
// opening it again each time the writer lets go, and notes the first byte
// after Arm.
class AudioPipe {
 public:
  explicit AudioPipe(QString path) : path_(std::move(path)) {
    ok_ = mkfifo(path_.toLocal8Bit().constData(), 0666) == 0;
    chmod(path_.toLocal8Bit().constData(), 0666);
    if (!ok_) return;
    // Blocked in open() or read() at exit: it goes with the process.
    std::thread([this, p = path_.toLocal8Bit()] {
      char buffer[65536];
      for (;;) {
        const int fd = open(p.constData(), O_RDONLY);
        if (fd < 0) return;
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
          if (armed_.exchange(false)) first_ns_ = NowNs();
        }
        close(fd);
      }
    }).detach();
  }
  bool ok() const { return ok_; }
  const QString& path() const { return path_; }
  void Arm() {
    first_ns_ = 0;
    armed_ = true;
  }
  void Disarm() { armed_ = false; }
  int64_t first_ns() const { return first_ns_; }

 private:
  QString path_;
  bool ok_ = false;
  std::atomic<bool> armed_{false};
  std::atomic<int64_t> first_ns_{0};
};

// A player in a process of its own, driven over a local socket.
class RemotePlayer {
 public:
  bool Launch(const QString& program, const QStringList& args, const QString& socket_path) {
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start(program, args);
    if (!process_.waitForStarted(5000)) return false;
    return WaitFor(
        [&] {
          if (process_.state() == QProcess::NotRunning) return true;
          socket_.connectToServer(socket_path);
          return socket_.waitForConnected(50);
        },
        10000) &&
           socket_.state() == QLocalSocket::ConnectedState;
  }
  void Send(const QByteArray& line) {
    socket_.write(line + "\n");
    socket_.flush();
  }
  void Drain() { socket_.readAll(); }
  ~RemotePlayer() {
    socket_.abort();
    process_.kill();
    process_.waitForFinished(5000);
  }

 private:
  QProcess process_;
  QLocalSocket socket_;
};

QString Installed(const char* name) {
  return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// VLC declines to run as root: then it runs as nobody.
QStringList AsUnprivileged(QString& program, QStringList args) {
  if (geteuid() != 0) return args;
  const QString setpriv = Installed("setpriv");
  if (setpriv.isEmpty()) return args;
  args.prepend(program);
  args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                     QStringLiteral("--clear-groups"), QStringLiteral("--")} +
         args;
  program = setpriv;
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  // The control is a widget; nothing needs to be seen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc >= 3 && QByteArray(argv[1]) == "--child") return RunChild(argc, argv);
  const int runs = argc >= 2 ? std::max(1, atoi(argv[1])) : 7;
  const bool warm_only = argc >= 3 && QByteArray(argv[2]) == "--warm-only";
  signal(SIGPIPE, SIG_IGN);

  QApplication app(argc, argv);
  // The player loads GStreamer at its first Play; the bare playbin needs it now.
  gst_init(nullptr, nullptr);
  TestHttpServer server;
  if (!server.Listen()) return 1;
  QFile fixture(QStringLiteral(PLAYER_FIXTURES_DIR "/tone_dnet.rm"));
  if (!fixture.open(QIODevice::ReadOnly)) return 1;
  TestHttpServer::Route stream;
  stream.body = fixture.readAll();
  server.Set(QStringLiteral("/tone.rm"), stream);
  TestHttpServer::Route ram;
  ram.body = server.Url(QStringLiteral("/tone.rm")).toUtf8() + "\n";
  ram.content_type = "audio/x-pn-realaudio";
  server.Set(QStringLiteral("/tone.ram"), ram);
  const QString ram_url = server.Url(QStringLiteral("/tone.ram"));
  const QString rm_url = server.Url(QStringLiteral("/tone.rm"));
  QTemporaryDir scratch;
  if (!scratch.isValid()) return 1;
  chmod(scratch.path().toLocal8Bit().constData(), 0777);

  std::vector<double> ours_cold, gst_cold, first_play;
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
    if (const double ms = FirstPlayAfterIdle(ram_url); ms >= 0) first_play.push_back(ms);
  }

  std::vector<Contender> contenders;

  // The player, as the program holds it.
  WatchEveryFakeSink();
  PlayerOptions options;
  options.audio_sink = kWatchedSink;
  PlayerControl control(options);
  control.SetClipAddress(ram_url.toStdString());
  contenders.push_back({"player (PlayClip on the .ram)",
                        [&] {
                          control.Play();
                          return true;
                        },
                        [] { return g_first_render_ns.load(); }, [&] { control.Stop(); }, {}});

  // A bare playbin kept from run to run, started straight to PLAYING once
  // a raw GET of the metafile has come back.
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  gst_util_set_object_arg(G_OBJECT(playbin), "flags", "audio+soft-volume");
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  g_object_set(sink, "sync", TRUE, "signal-handoffs", TRUE, nullptr);
  g_object_set(playbin, "audio-sink", sink, nullptr);
  QTcpSocket fetch;
  QByteArray fetched;
  bool fetching = false;
  const QUrl ram_parts(ram_url);
  QObject::connect(&fetch, &QTcpSocket::connected, [&] {
    fetch.write("GET " + ram_parts.path().toUtf8() + " HTTP/1.1\r\nHost: " +
                ram_parts.host().toUtf8() + "\r\nConnection: close\r\n\r\n");
  });
  // Plays the first line of the body as soon as the whole body is in.
  QObject::connect(&fetch, &QTcpSocket::readyRead, [&] {
    fetched += fetch.readAll();
    const qsizetype body = fetched.indexOf("\r\n\r\n");
    if (!fetching || body < 0) return;
    const QByteArray head = fetched.left(body).toLower();
    const qsizetype length_at = head.indexOf("content-length:");
    if (length_at < 0) return;
    const qsizetype length_end = head.indexOf('\r', length_at);
    const int length = head.mid(length_at + 15, length_end - length_at - 15).trimmed().toInt();
    if (fetched.size() < body + 4 + length) return;
    fetching = false;
    QByteArray uri = fetched.mid(body + 4, length);
    uri = uri.left(uri.indexOf('\n')).trimmed();
    g_object_set(playbin, "uri", uri.constData(), nullptr);
    gst_element_set_state(playbin, GST_STATE_PLAYING);
  });
  contenders.push_back({"bare playbin, reused (raw GET)",
                        [&] {
                          fetched.clear();
                          fetching = true;
                          fetch.connectToHost(ram_parts.host(), ram_parts.port());
                          return true;
                        },
                        [] { return g_first_render_ns.load(); },
                        [&] {
                          fetching = false;
                          fetch.abort();
                          gst_element_set_state(playbin, GST_STATE_NULL);
                        },
                        {}});

  // mpv and VLC, each started once, idle until told what to play.
  std::unique_ptr<AudioPipe> mpv_pipe, vlc_pipe;
  std::unique_ptr<RemotePlayer> mpv, vlc;
  if (const QString program = Installed("mpv"); !program.isEmpty()) {
    mpv_pipe = std::make_unique<AudioPipe>(scratch.filePath(QStringLiteral("mpv.pcm")));
    mpv = std::make_unique<RemotePlayer>();
    const QString socket = scratch.filePath(QStringLiteral("mpv.socket"));
    const bool up =
        mpv_pipe->ok() &&
        mpv->Launch(program,
                    {QStringLiteral("--idle=yes"), QStringLiteral("--no-config"),
                     QStringLiteral("--no-terminal"), QStringLiteral("--no-video"),
                     QStringLiteral("--input-ipc-server=") + socket, QStringLiteral("--ao=pcm"),
                     QStringLiteral("--ao-pcm-waveheader=no"),
                     QStringLiteral("--ao-pcm-file=") + mpv_pipe->path()},
                    socket);
    if (up) {
      AudioPipe* pipe = mpv_pipe.get();
      RemotePlayer* remote = mpv.get();
      const QByteArray load = R"({"command":["loadlist",")" + ram_url.toUtf8() + R"(","replace"]})";
      contenders.push_back({"mpv (loadlist of the .ram)",
                            [=] {
                              pipe->Arm();
                              remote->Send(load);
                              return true;
                            },
                            [=] { return pipe->first_ns(); },
                            [=] {
                              pipe->Disarm();
                              remote->Send(R"({"command":["stop"]})");
                              remote->Drain();
                            },
                            {}});
    } else {
      std::fputs("mpv did not start; left out\n", stderr);
    }
  }
  if (QString program = Installed("cvlc"); !program.isEmpty()) {
    vlc_pipe = std::make_unique<AudioPipe>(scratch.filePath(QStringLiteral("vlc.pcm")));
    vlc = std::make_unique<RemotePlayer>();
    const QString socket = scratch.filePath(QStringLiteral("vlc.socket"));
    const QStringList args = AsUnprivileged(
        program, {QStringLiteral("--no-video"), QStringLiteral("--ignore-config"),
                  QStringLiteral("--no-media-library"), QStringLiteral("-I"), QStringLiteral("oldrc"), QStringLiteral("--rc-fake-tty"),
                  QStringLiteral("--rc-unix=") + socket, QStringLiteral("--aout=afile"),
                  QStringLiteral("--no-audiofile-wav"),
                  QStringLiteral("--audiofile-file=") + vlc_pipe->path()});
    qputenv("HOME", scratch.path().toLocal8Bit());  // VLC's own cache and config
    const bool up = vlc_pipe->ok() && vlc->Launch(program, args, socket);
    if (up) {
      AudioPipe* pipe = vlc_pipe.get();
      RemotePlayer* remote = vlc.get();
      const QByteArray add = "add " + ram_url.toUtf8();
      contenders.push_back({"VLC (add of the .ram)",
                            [=] {
                              pipe->Arm();
                              remote->Send(add);
                              return true;
                            },
                            [=] { return pipe->first_ns(); },
                            [=] {
                              pipe->Disarm();
                              remote->Send("stop");
                              remote->Send("clear");
                              remote->Drain();
                            },
                            {}});
    } else {
      std::fputs("VLC did not start; left out\n", stderr);
    }
  }

  // Round 0 warms every contender up and is not counted; within a round
  // the order turns, so no one always follows the same neighbour.
  for (int round = 0; round <= runs; ++round) {
    for (size_t k = 0; k < contenders.size(); ++k) {
      Contender& c = contenders[(k + static_cast<size_t>(round)) % contenders.size()];
      ResetFirst();
      const int64_t start = NowNs();
      c.start();
      const bool ok = WaitFor([&] { return c.first_ns() != 0; }, 10000);
      if (ok && round > 0) c.ms.push_back((c.first_ns() - start) / 1e6);
      if (!ok) std::fprintf(stderr, "%s: no audio within 10 s\n", c.name);
      c.stop();
      Spin(200);
    }
  }
  gst_element_set_state(playbin, GST_STATE_NULL);
  gst_object_unref(playbin);

  auto median_kb = [](std::vector<long> v) {
    std::vector<double> d(v.begin(), v.end());
    return Median(d);
  };
  std::printf("runs: %d (median), stream: tone_dnet.rm (AC-3 in RealMedia) on 127.0.0.1\n", runs);
  std::printf("\nwarm: Play -> first audio out of the sink, metafile fetch included\n");
  const double ours = Median(contenders[0].ms);
  for (const Contender& c : contenders) {
    const double m = Median(c.ms);
    std::printf("  %-34s %8.2f ms  (%zu runs)", c.name, m, c.ms.size());
    if (&c != &contenders[0] && m > 0) std::printf("  player/this %.2fx", ours / m);
    std::printf("\n");
  }
  if (!warm_only) {
    const double oc = Median(ours_cold), gc = Median(gst_cold);
    std::printf("\ncold: process start -> first buffer at the sink\n");
    std::printf("  %-34s %8.2f ms  peak %6.1f MiB\n", "player (PlayClip on the .ram)", oc,
                median_kb(ours_peak) / 1024);
    std::printf("  %-34s %8.2f ms  peak %6.1f MiB\n", "gst-play-1.0 (the .rm itself)", gc,
                median_kb(gst_peak) / 1024);
    if (gc > 0) std::printf("  player/gst-play %.2fx\n", oc / gc);
    std::printf("\nfirst Play after a second idle (GStreamer loads then) -> first audio out\n");
    std::printf("  %-34s %8.2f ms  (warm Play: %.2f ms)\n", "player", Median(first_play), ours);
  }
  for (const Contender& c : contenders)
    if (c.ms.empty()) return 1;
  return warm_only || (!ours_cold.empty() && !gst_cold.empty()) ? 0 : 1;
}
