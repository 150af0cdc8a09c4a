#include "platform/player/start_policy.h"

#include <algorithm>

namespace olmervane::platform {
namespace {

constexpr double kRateMargin = 1.08;  // the rate measured may be this much too kind
constexpr int64_t kLeadMs = 500;      // audio in hand before the first sound
constexpr int64_t kUnderrunMs = 150;  // less than this ahead while playing: hold
constexpr int64_t kMeasureMs = 80;    // a rate measured over less says little...
constexpr int64_t kBurstMs = 2000;    // ...unless that little time brought this much sound

}  // namespace

StartDecision DecideStart(const DownloadProgress& p, bool playing) {
  StartDecision d;
  if (p.total_bytes > 0 && p.received_bytes >= p.total_bytes) {
    d.known = d.play = true;
    d.percent = 100;
    return d;
  }
  if (p.total_bytes <= 0 || p.duration_ms <= 0) return d;
  d.known = true;
  // Bytes of the file per second of playback, headers and all.
  const double byte_rate_needed = p.total_bytes * 1000.0 / static_cast<double>(p.duration_ms);
  // Audio in hand beyond where playback is.
  const double in_hand_ms =
      p.received_bytes * 1000.0 / byte_rate_needed - static_cast<double>(p.position_ms);
  const double play_left_ms =
      static_cast<double>(std::max<int64_t>(p.duration_ms - p.position_ms, 0));
  if (p.receiving_ms < kMeasureMs && in_hand_ms < kBurstMs) {
    d.percent = 0;
    return d;
  }
  const double rate =
      p.received_bytes * 1000.0 / static_cast<double>(std::max<int64_t>(p.receiving_ms, 1));
  const double left_bytes = static_cast<double>(p.total_bytes - p.received_bytes);
  const double download_left_ms = rate > 0 ? left_bytes * 1000.0 / rate : 1e18;
  if (playing) {
    d.play = in_hand_ms >= kUnderrunMs || download_left_ms * kRateMargin <= play_left_ms;
    d.percent = d.play ? 100 : 0;
    if (d.play) return d;
  }
  const bool in_time = download_left_ms * kRateMargin + kLeadMs <= play_left_ms;
  d.play = in_time && in_hand_ms >= std::min<double>(kLeadMs, play_left_ms);
  if (d.play) {
    d.percent = 100;
    return d;
  }
  // Bytes needed before the rest comes in time: left * margin / rate <= play left - lead.
  const double allowed_left = std::max(0.0, (play_left_ms - kLeadMs) * rate / 1000.0 / kRateMargin);
  const double needed = std::max(1.0, static_cast<double>(p.total_bytes) - allowed_left);
  d.percent = std::clamp(static_cast<int>(p.received_bytes * 100.0 / needed), 0, 99);
  return d;
}

}  // namespace olmervane::platform
