// Play to first sound, and the stalls that follow, over emulated links:
// a local server adds a round trip to every connection and request and
// paces every answer to the link's bandwidth. The player and, on the same
// server in the same run, gst-play-1.0 and (when installed) mpv play a
// 40-second RealMedia recording with its index at the end, as recordings
// have it, into one PulseAudio null sink; what they render is read back
// from its monitor, so all are measured at the same end point: the first
// sound, and any gap in it, against the sample clock.
//
//   link_bench [seconds-watched]   (PULSE_SERVER names the private server)
//
// Our player starts from the metafile (one more fetch); the others are
// given the stream's address. Then the memory of a running player over 60
// recordings played one after another.
#include <gst/gst.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/player/player_control.h"
#include "test_http_server.h"

using namespace olmervane::platform;

namespace {

void Spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

uint32_t Be32(const QByteArray& b, int at) {
  const auto* p = reinterpret_cast<const uint8_t*>(b.constData() + at);
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
void PutBe32(QByteArray& b, int at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
void PutBe16(QByteArray& b, int at, uint16_t v) {
  b[at] = static_cast<char>(v >> 8);
  b[at + 1] = static_cast<char>(v);
}

// The three-second fixture played `times` over as one recording, with an
// index at the end.
QByteArray LongRecording(const QByteArray& tone, int times) {
  QByteArray head;
  std::vector<QByteArray> packets;
  int prop = -1, mdpr = -1;
  for (int pos = 0; pos + 10 <= tone.size();) {
    const QByteArray id = tone.mid(pos, 4);
    const int size = static_cast<int>(Be32(tone, pos + 4));
    if (id == "DATA") {
      for (int p = pos + 18; p + 12 <= tone.size();) {
        const int length = (uint8_t(tone[p + 2]) << 8) | uint8_t(tone[p + 3]);
        if (length < 12 || p + length > tone.size()) break;
        packets.push_back(tone.mid(p, length));
        p += length;
      }
      break;
    }
    if (size < 10) break;
    if (id == "PROP") prop = static_cast<int>(head.size());
    if (id == "MDPR") mdpr = static_cast<int>(head.size());
    head += tone.mid(pos, size);
    pos += size;
  }
  const uint32_t period = Be32(head, prop + 30);
  QByteArray body;
  std::vector<std::pair<uint32_t, uint32_t>> marks;  // time, offset
  const int data_offset = static_cast<int>(head.size());
  int count = 0;
  for (int r = 0; r < times; ++r)
    for (QByteArray packet : packets) {
      const uint32_t time = Be32(packet, 6) + r * period;
      PutBe32(packet, 6, time);
      if (count % 10 == 0) marks.emplace_back(time, data_offset + 18 + body.size());
      body += packet;
      ++count;
    }
  QByteArray data("DATA", 4);
  data.resize(18);
  PutBe32(data, 4, 18 + body.size());
  PutBe16(data, 8, 0);
  PutBe32(data, 10, count);
  PutBe32(data, 14, 0);
  data += body;
  PutBe32(head, prop + 30, period * times);
  PutBe32(head, mdpr + 34, period * times);
  PutBe32(head, prop + 26, count);
  PutBe32(head, prop + 42, data_offset);
  PutBe32(head, prop + 38, data_offset + data.size());
  QByteArray index("INDX", 4);
  index.resize(20);
  PutBe32(index, 4, 20 + 14 * marks.size());
  PutBe16(index, 8, 0);
  PutBe32(index, 10, marks.size());
  PutBe16(index, 14, 0);
  PutBe32(index, 16, 0);
  for (size_t n = 0; n < marks.size(); ++n) {
    QByteArray record(14, '\0');
    PutBe32(record, 2, marks[n].first);
    PutBe32(record, 6, marks[n].second);
    PutBe32(record, 10, static_cast<uint32_t>(n * 10));
    index += record;
  }
  return head + data + index;
}

// Reads the null sink's monitor and finds sound in it.
class Monitor {
 public:
  static constexpr int kRate = 8000;

  bool Start() {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { Read(); });
    process_.start(
        QStringLiteral("parec"),
        {QStringLiteral("-d"), QStringLiteral("bench.monitor"), QStringLiteral("--format=s16le"),
         QStringLiteral("--rate=8000"), QStringLiteral("--channels=1"),
         QStringLiteral("--latency-msec=10"), QStringLiteral("--raw")});
    if (!process_.waitForStarted(5000)) return false;
    QElapsedTimer wait;
    wait.start();
    while (samples_ == 0 && wait.elapsed() < 5000) Spin(5);
    return samples_ > 0;
  }
  void Stop() {
    process_.kill();
    process_.waitForFinished(2000);
  }
  // From now on: the first sound, and the silences inside what follows.
  void Arm() {
    armed_at_ms_ = clock_.isValid() ? clock_.elapsed() : 0;
    first_sound_ms_ = -1;
    last_loud_ = -1;
    stalls_ = 0;
    stalled_ms_ = 0;
    armed_ = true;
  }
  int64_t first_sound_ms() const { return first_sound_ms_; }  // after Arm, -1: none yet
  double heard_s() const { return last_loud_ < 0 ? 0 : double(last_loud_ - first_sample_) / kRate; }
  int stalls() const { return stalls_; }
  int64_t stalled_ms() const { return stalled_ms_; }
  // Silence that goes on now (the end, or a stall still open).
  double quiet_s() const { return last_loud_ < 0 ? 0 : double(samples_ - last_loud_) / kRate; }

 private:
  void Read() {
    const QByteArray bytes = process_.readAllStandardOutput();
    if (!clock_.isValid()) clock_.start();
    pending_ += bytes;
    const qsizetype n = pending_.size() / 2;
    const auto* s = reinterpret_cast<const int16_t*>(pending_.constData());
    // This chunk ends now: its first sample came n samples ago.
    const int64_t chunk_start_ms = clock_.elapsed() - n * 1000 / kRate;
    for (qsizetype i = 0; i < n; ++i, ++samples_) {
      if (!armed_ || std::abs(int{s[i]}) < 300) continue;
      if (first_sound_ms_ < 0) {
        first_sound_ms_ = chunk_start_ms + i * 1000 / kRate - armed_at_ms_;
        first_sample_ = samples_;
      } else if (samples_ - last_loud_ > kRate / 10) {
        // More than 100 ms without a loud sample inside a steady tone.
        ++stalls_;
        stalled_ms_ += (samples_ - last_loud_) * 1000 / kRate;
      }
      last_loud_ = samples_;
    }
    pending_.remove(0, n * 2);
  }

  QProcess process_;
  QElapsedTimer clock_;
  QByteArray pending_;
  int64_t samples_ = 0;
  bool armed_ = false;
  int64_t armed_at_ms_ = 0;
  int64_t first_sound_ms_ = -1;
  int64_t first_sample_ = 0;
  int64_t last_loud_ = -1;
  int stalls_ = 0;
  int64_t stalled_ms_ = 0;
};

struct Result {
  int64_t first_ms = -1;
  int stalls = 0;
  int64_t stalled_ms = 0;
  double heard_s = 0;
};

// Watches from launch until `watch_s` of sound (or the end, or a timeout).
Result Watch(Monitor& monitor, const QElapsedTimer& launched, double watch_s) {
  Result r;
  while (launched.elapsed() < 90'000) {
    Spin(20);
    if (monitor.first_sound_ms() < 0) {
      if (launched.elapsed() > 30'000) break;
      continue;
    }
    if (monitor.heard_s() >= watch_s || monitor.quiet_s() > 8) break;
  }
  r.first_ms = monitor.first_sound_ms();
  r.stalls = monitor.stalls();
  r.stalled_ms = monitor.stalled_ms();
  r.heard_s = monitor.heard_s();
  return r;
}

Result RunOurs(TestHttpServer& server, Monitor& monitor, double watch_s) {
  PlayerOptions options;
  options.audio_sink = "pulsesink";
  auto control = std::make_unique<PlayerControl>(options);
  control->SetClipAddress(server.Url(QStringLiteral("/long.ram")).toStdString());
  Spin(300);
  monitor.Arm();
  QElapsedTimer launched;
  launched.start();
  control->Play();
  Result r = Watch(monitor, launched, watch_s);
  control->Stop();
  control.reset();
  Spin(500);
  return r;
}

Result RunProgram(const QString& program, QStringList args, Monitor& monitor, double watch_s) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  monitor.Arm();
  QElapsedTimer launched;
  launched.start();
  process.start(program, args);
  Result r = Watch(monitor, launched, watch_s);
  process.kill();
  process.waitForFinished(3000);
  Spin(500);
  return r;
}

long RssKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

std::string Cell(const Result& r) {
  char buffer[96];
  if (r.first_ms < 0) return "no sound";
  std::snprintf(buffer, sizeof buffer, "%5.2f s  %d (%lld ms) in %.0f s", r.first_ms / 1000.0,
                r.stalls, static_cast<long long>(r.stalled_ms), r.heard_s);
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  gst_init(&argc, &argv);
  QApplication app(argc, argv);
  const double watch_s = argc > 1 ? std::atof(argv[1]) : 30;

  QFile fixture(QStringLiteral(PLAYER_FIXTURES_DIR "/tone_dnet.rm"));
  if (!fixture.open(QIODevice::ReadOnly)) return 1;
  const QByteArray recording = LongRecording(fixture.readAll(), 14);  // 42 s
  TestHttpServer server;
  if (!server.Listen()) return 1;
  server.Set(QStringLiteral("/long.rm"), {200, recording, "audio/x-pn-realaudio", {}});
  server.Set(
      QStringLiteral("/long.ram"),
      {200, server.Url(QStringLiteral("/long.rm")).toUtf8() + "\n", "audio/x-pn-realaudio", {}});

  Monitor monitor;
  if (!monitor.Start()) {
    std::fprintf(stderr, "no PulseAudio monitor to read (PULSE_SERVER?)\n");
    return 1;
  }
  const QString gst_play = QStandardPaths::findExecutable(QStringLiteral("gst-play-1.0"));
  const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
  std::printf("recording: %.0f s, %lld bytes (%.1f kbit/s), index at the end\n", 42.0,
              static_cast<long long>(recording.size()), recording.size() * 8 / 42.0 / 1000);
  std::printf("each cell: Play -> first sound, then stalls (time silent) in the first %.0f s\n\n",
              watch_s);
  std::printf("%-22s %-34s %-34s %-34s\n", "link", "olmervane (from the metafile)", "gst-play-1.0",
              mpv.isEmpty() ? "mpv (not installed)" : "mpv");
  struct Profile {
    const char* name;
    int round_trip_ms;
    int64_t bits_per_second;
  } profiles[] = {
      {"LAN", 0, 0},
      {"8 Mbit/s, 40 ms", 40, 8'000'000},
      {"1 Mbit/s, 150 ms", 150, 1'000'000},
      {"128 kbit/s, 300 ms", 300, 128'000},
      {"80 kbit/s, 400 ms", 400, 80'000},
  };
  const QString stream = server.Url(QStringLiteral("/long.rm"));
  for (const Profile& p : profiles) {
    server.SetLink(p.round_trip_ms, p.bits_per_second);
    const Result ours = RunOurs(server, monitor, watch_s);
    const Result gst =
        gst_play.isEmpty()
            ? Result{}
            : RunProgram(gst_play,
                         {QStringLiteral("--no-interactive"), QStringLiteral("-q"), stream},
                         monitor, watch_s);
    const Result theirs =
        mpv.isEmpty()
            ? Result{}
            : RunProgram(mpv,
                         {QStringLiteral("--no-config"), QStringLiteral("--no-video"),
                          QStringLiteral("--ao=pulse"), QStringLiteral("--really-quiet"), stream},
                         monitor, watch_s);
    std::printf("%-22s %-34s %-34s %-34s\n", p.name, Cell(ours).c_str(),
                gst_play.isEmpty() ? "not installed" : Cell(gst).c_str(),
                mpv.isEmpty() ? "-" : Cell(theirs).c_str());
    std::fflush(stdout);
  }
  monitor.Stop();

  // Memory of a running player, recording after recording (LAN, as fast as
  // it decodes).
  server.SetLink(0, 0);
  fixture.seek(0);
  server.Set(QStringLiteral("/short.rm"), {200, fixture.readAll(), "audio/x-pn-realaudio", {}});
  server.Set(
      QStringLiteral("/short.ram"),
      {200, server.Url(QStringLiteral("/short.rm")).toUtf8() + "\n", "audio/x-pn-realaudio", {}});
  PlayerOptions fast;
  fast.audio_sink = "fakesink sync=false";
  PlayerControl control(fast);
  control.SetClipAddress(server.Url(QStringLiteral("/short.ram")).toStdString());
  long after_first = 0;
  for (int i = 0; i < 60; ++i) {
    control.Play();
    QElapsedTimer t;
    t.start();
    while (control.status().phase != PlayerPhase::kFinished && t.elapsed() < 10'000) Spin(5);
    if (i == 0) after_first = RssKb();
  }
  Spin(500);
  std::printf(
      "\nmemory over 60 recordings: %ld KiB after the first, %ld KiB after the 60th (%+ld KiB)\n",
      after_first, RssKb(), RssKb() - after_first);
  return 0;
}
