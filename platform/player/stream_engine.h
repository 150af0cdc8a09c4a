#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/player/gst_handles.h"
#include "platform/player/player_machine.h"
#include "platform/player/player_options.h"
#include "platform/player/start_policy.h"

namespace olmervane::platform {

// Plays one network stream at a time through playbin. Never blocks the
// caller: state changes run on the GStreamer worker, bus messages are read
// here through the bus's poll descriptor. Every report carries the
// generation the stream was opened with. One playbin serves stream after
// stream (back to NULL in between), so the next one starts without building
// a pipeline and playbin's sorted list of decoders anew.
class StreamEngine : public QObject {
  Q_OBJECT

 public:
  struct Listener {
    std::function<void(uint64_t, bool live)> opened;
    std::function<void(uint64_t, int percent)> buffering;
    std::function<void(uint64_t)> playing;
    std::function<void(uint64_t)> ended;
    std::function<void(uint64_t, PlayerError)> failed;
    std::function<void(uint64_t)> clock_lost;
  };

  struct Progress {
    int64_t position_ms = -1;
    int64_t duration_ms = -1;
    bool seekable = false;
  };

  StreamEngine(PlayerOptions options, Listener listener, QObject* parent = nullptr);
  ~StreamEngine() override;

  // False when GStreamer or playbin is not available.
  static bool Available();

  // Checks, on the worker, where the download copy of the stream this
  // generation opens next can go: done while its metafile is fetched.
  void PrepareCopy(uint64_t generation);
  void Open(uint64_t generation, const std::string& uri);
  void SetPlaying(bool playing);
  void Close();
  void SetVolume(double cubic);  // 0..1, as the ear hears it
  void Seek(int64_t position_ms);
  Progress QueryProgress();
  bool is_open() const { return session_ != nullptr; }

 private:
  struct Session;
  struct Pipe;
  struct CopyPlace;
  bool BuildPipe();
  void DrainBus();
  void Handle(GstMessage* message);
  void Fail(PlayerError error);
  void Prerolled();
  void ApplyState();
  void Decide();
  void Tick();
  DownloadProgress Measured() const;

  PlayerOptions options_;
  Listener listener_;
  double volume_ = 0.8;
  std::unique_ptr<Session> session_;
  std::shared_ptr<Pipe> pipe_;  // shared with the worker's tasks
  std::shared_ptr<CopyPlace> copy_place_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer tick_;  // the start policy and the watchdog
};

}  // namespace olmervane::platform
