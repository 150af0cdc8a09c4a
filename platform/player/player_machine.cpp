/*
 * Turns the listener's requests and the fetcher's and engine's events into a new status and a list
 * of actions for the caller to run in order. Play asks for the metafile, whose entries are then
 * opened one after another. Each fetch and each opened stream gets a fresh generation_, and the
 * event handlers drop what bears another. want_playing_, the listener's wish, is kept apart from
 * buffering_, so a pause and a buffering hold can overlap without undoing each other.
 */
#include "platform/player/player_machine.h"

#include "platform/player/ram_metafile.h"

namespace olmervane::platform {

void PlayerMachine::SetPhase(PlayerPhase phase, PlayerError error) {
  status_.phase = phase;
  status_.error = error;
  // A pause thus clears the percentage, and resuming in mid-buffering shows 0 until the next
  // report.
  if (phase != PlayerPhase::kBuffering) status_.percent = 0;
}

// The actions must name the generation being closed, so callers run this before raising
// generation_.
PlayerMachine::Actions PlayerMachine::CloseCurrent() {
  Actions out;
  if (fetching_) out.push_back({PlayerAction::kCancelFetch, generation_, {}});
  if (stream_open_) out.push_back({PlayerAction::kClose, generation_, {}});
  fetching_ = false;
  stream_open_ = false;
  live_ = false;
  buffering_ = false;
  return out;
}

PlayerMachine::Actions PlayerMachine::Play(const std::string& address) {
  // The same address while paused is a resume and keeps the stream's place; while already playing
  // it starts over.
  if (stream_open_ && !want_playing_ && address == address_) {
    want_playing_ = true;
    // The stream is held until StreamBuffering sees 100, which then sends kSetPlaying itself.
    if (buffering_) {
      SetPhase(PlayerPhase::kBuffering);
      return {};
    }
    SetPhase(PlayerPhase::kPlaying);
    return {{PlayerAction::kSetPlaying, generation_, {}}};
  }
  // Any earlier stream is closed even when the new address is refused below.
  Actions out = CloseCurrent();
  ++generation_;
  address_ = address;
  entries_.clear();
  current_ = 0;
  status_.entry = status_.entries = 0;
  want_playing_ = true;
  if (address.empty()) {
    SetPhase(PlayerPhase::kError, PlayerError::kNoAddress);
    return out;
  }
  const UrlScheme scheme = ClassifyAddress(address);
  if (scheme != UrlScheme::kHttp && scheme != UrlScheme::kHttps) {
    SetPhase(PlayerPhase::kError, PlayerError::kRefusedAddress);
    return out;
  }
  fetching_ = true;
  SetPhase(PlayerPhase::kContacting);
  out.push_back({PlayerAction::kFetch, generation_, address});
  return out;
}

PlayerMachine::Actions PlayerMachine::Pause() {
  if (!stream_open_ || !want_playing_) return {};
  want_playing_ = false;
  SetPhase(PlayerPhase::kPaused);
  if (buffering_) return {};  // already held by the buffering pause
  return {{PlayerAction::kSetPaused, generation_, {}}};
}

PlayerMachine::Actions PlayerMachine::Stop() {
  Actions out = CloseCurrent();
  ++generation_;
  want_playing_ = false;
  status_.entry = 0;
  SetPhase(PlayerPhase::kStopped);
  return out;
}

PlayerMachine::Actions PlayerMachine::MetafileFetched(uint64_t generation,
                                                      std::vector<std::string> entries) {
  // The fetching_ test also drops a second result for the same fetch.
  if (generation != generation_ || !fetching_) return {};
  fetching_ = false;
  entries_ = std::move(entries);
  status_.entries = static_cast<int>(entries_.size());
  if (entries_.empty()) {
    SetPhase(PlayerPhase::kError, PlayerError::kInvalidMetafile);
    return {};
  }
  return OpenEntry(0);
}

PlayerMachine::Actions PlayerMachine::MetafileFailed(uint64_t generation, PlayerError error) {
  if (generation != generation_ || !fetching_) return {};
  fetching_ = false;
  SetPhase(PlayerPhase::kError, error);
  return {};
}

// A new generation for each entry keeps a late end from the previous stream from skipping this
// one. The index must lie within entries_.
PlayerMachine::Actions PlayerMachine::OpenEntry(size_t index) {
  current_ = index;
  ++generation_;
  stream_open_ = true;
  live_ = false;
  buffering_ = false;
  status_.entry = static_cast<int>(index) + 1;
  // A pause before the stream opened still holds once it opens.
  SetPhase(want_playing_ ? PlayerPhase::kContacting : PlayerPhase::kPaused);
  Actions out{{PlayerAction::kOpen, generation_, entries_[index]}};
  // Reached when a paused stream fails and the next entry replaces it; the pause follows the open
  // because it names the new stream's generation.
  if (!want_playing_) out.push_back({PlayerAction::kSetPaused, generation_, {}});
  return out;
}

// A failed entry is passed over, and its error shows only if it was the last. With three entries,
// a failure of the second opens the third, and a normal end there gives kFinished.
PlayerMachine::Actions PlayerMachine::NextEntry(PlayerError failure) {
  Actions out = CloseCurrent();
  if (current_ + 1 < entries_.size()) {
    Actions open = OpenEntry(current_ + 1);
    out.insert(out.end(), open.begin(), open.end());
    return out;
  }
  ++generation_;
  want_playing_ = false;
  if (failure == PlayerError::kNone)
    SetPhase(PlayerPhase::kFinished);
  else
    SetPhase(PlayerPhase::kError, failure);
  return out;
}

PlayerMachine::Actions PlayerMachine::StreamOpened(uint64_t generation, bool live) {
  if (generation != generation_ || !stream_open_) return {};
  live_ = live;
  return {};
}

PlayerMachine::Actions PlayerMachine::StreamBuffering(uint64_t generation, int percent) {
  if (generation != generation_ || !stream_open_ || live_) return {};
  if (percent < 100) {
    // Only the first report below 100 pauses: 10, 40, 100 give one kSetPaused, nothing, then one
    // kSetPlaying.
    const bool was = buffering_;
    buffering_ = true;
    if (want_playing_) {
      SetPhase(PlayerPhase::kBuffering);
      status_.percent = percent;
    }
    if (!was && want_playing_) return {{PlayerAction::kSetPaused, generation_, {}}};
    return {};
  }
  if (!buffering_) return {};
  buffering_ = false;
  if (!want_playing_) return {};
  // The phase stays kBuffering at 100 until StreamPlaying reports that sound has started.
  status_.percent = 100;
  return {{PlayerAction::kSetPlaying, generation_, {}}};
}

PlayerMachine::Actions PlayerMachine::StreamPlaying(uint64_t generation) {
  if (generation != generation_ || !stream_open_ || !want_playing_ || buffering_) return {};
  SetPhase(PlayerPhase::kPlaying);
  return {};
}

PlayerMachine::Actions PlayerMachine::StreamEnded(uint64_t generation) {
  if (generation != generation_ || !stream_open_) return {};
  return NextEntry(PlayerError::kNone);
}

PlayerMachine::Actions PlayerMachine::StreamFailed(uint64_t generation, PlayerError error) {
  if (generation != generation_ || !stream_open_) return {};
  return NextEntry(error);
}

// Pausing and playing again makes a GStreamer pipeline choose a new clock. A held stream needs no
// such cycle here, since it is set playing later anyway.
PlayerMachine::Actions PlayerMachine::StreamClockLost(uint64_t generation) {
  if (generation != generation_ || !stream_open_ || !want_playing_ || buffering_) return {};
  return {{PlayerAction::kSetPaused, generation_, {}},
          {PlayerAction::kSetPlaying, generation_, {}}};
}

}  // namespace olmervane::platform
