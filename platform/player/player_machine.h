#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace olmervane::platform {

enum class PlayerPhase {
  kIdle,
  kContacting,
  kBuffering,
  kPlaying,
  kPaused,
  kStopped,
  kFinished,
  kError
};

enum class PlayerError {
  kNone,
  kNoAddress,       // PlayClip with no ClipAddress
  kRefusedAddress,  // not an http(s) metafile, or the metafile names only refused ones
  kUnreachable,     // connection refused, host unknown
  kNotFound,        // 404 / 410
  kServerError,     // any other HTTP failure status
  kTooManyRedirects,
  kInvalidMetafile,    // too large, binary, no address
  kUnsupportedStream,  // no demuxer/decoder for it
  kConnectionLost,     // cut while reading
  kTimedOut,
  kEngineUnavailable,  // GStreamer could not start
  kNoSoundOutput,      // no sound card nor sound server to play to
  kDiskFault,          // the download copy could not be written
};

struct PlayerStatus {
  PlayerPhase phase = PlayerPhase::kIdle;
  int percent = 0;  // while buffering
  PlayerError error = PlayerError::kNone;
  int entry = 0;  // 1-based entry of the metafile playing, 0 before one is open
  int entries = 0;
};

// What the machine wants the fetcher and the engine to do. Each fetch and
// each stream carries the generation it was started with; events carrying
// any other generation are stale and ignored.
struct PlayerAction {
  enum Kind { kFetch, kCancelFetch, kOpen, kSetPlaying, kSetPaused, kClose } kind;
  uint64_t generation = 0;
  std::string address;
};

// The playback policy, with no engine inside: the newest request wins,
// a metafile's entries play in turn, buffering pauses a non-live stream.
class PlayerMachine {
 public:
  using Actions = std::vector<PlayerAction>;

  Actions Play(const std::string& address);
  Actions Pause();
  Actions Stop();

  // Fetcher results.
  Actions MetafileFetched(uint64_t generation, std::vector<std::string> entries);
  Actions MetafileFailed(uint64_t generation, PlayerError error);

  // Engine results.
  Actions StreamOpened(uint64_t generation, bool live);
  Actions StreamBuffering(uint64_t generation, int percent);
  Actions StreamPlaying(uint64_t generation);
  Actions StreamEnded(uint64_t generation);
  Actions StreamFailed(uint64_t generation, PlayerError error);
  Actions StreamClockLost(uint64_t generation);

  const PlayerStatus& status() const { return status_; }
  uint64_t generation() const { return generation_; }
  bool stream_open() const { return stream_open_; }

 private:
  Actions CloseCurrent();
  Actions OpenEntry(size_t index);
  Actions NextEntry(PlayerError failure);
  void SetPhase(PlayerPhase phase, PlayerError error = PlayerError::kNone);

  PlayerStatus status_;
  uint64_t generation_ = 0;
  std::string address_;
  std::vector<std::string> entries_;
  size_t current_ = 0;
  bool fetching_ = false;
  bool stream_open_ = false;
  bool live_ = false;
  bool want_playing_ = false;  // the user's wish: play, not pause
  bool buffering_ = false;     // paused by us until the buffer fills
};

}  // namespace olmervane::platform
