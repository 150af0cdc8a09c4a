#pragma once

#include <cstdint>

namespace olmervane::platform {

// How far the download of a stream has come, as the player measured it.
struct DownloadProgress {
  int64_t total_bytes = -1;  // -1: the server gave no length
  int64_t received_bytes = 0;
  int64_t receiving_ms = 0;  // since the first byte came
  int64_t duration_ms = 0;   // 0: unknown; with the length, the bytes a second of playback takes
  int64_t position_ms = 0;   // where playback is
};

struct StartDecision {
  bool known = false;  // false: too little is known, the download buffer's level decides
  bool play = false;
  int percent = 0;  // how near to playing, while waiting
};

// When to let a downloading stream play: once the rest will come in before
// playback gets to it, with a margin for a rate that wavers. Playing on
// stops only when the sound is about to run dry.
StartDecision DecideStart(const DownloadProgress& p, bool playing);

}  // namespace olmervane::platform
