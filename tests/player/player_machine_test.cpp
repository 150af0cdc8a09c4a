/*
 * Plays the user, the metafile fetch and the stream by calling the machine directly, so its rules
 * are checked without network or media. Calls return the actions the caller should carry out; the
 * tests turn these into words and compare them, then look at status() for what the user would see.
 * Replies and stream messages carry the generation they belong to, and one from an earlier
 * generation is expected to change nothing. The tests therefore read generation() after the call
 * that starts a fetch or stream, and keep an old value only to play a late message.
 */
#include "platform/player/player_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olmervane::platform {
namespace {

// Actions as short words, so an expectation reads like the sequence.
std::vector<std::string> Words(const PlayerMachine::Actions& actions) {
  static const char* kNames[] = {"fetch", "cancel", "open", "play", "pause", "close"};
  std::vector<std::string> out;
  for (const auto& a : actions)
    out.push_back(std::string(kNames[a.kind]) + (a.address.empty() ? "" : " " + a.address));
  return out;
}

using W = std::vector<std::string>;
const std::string kRam = "http://h/a.ram";
const std::string kOne = "http://h/1.rm", kTwo = "rtsp://h/2.rm";

// A machine that has fetched kRam naming kOne and kTwo and opened kOne.
struct Opened {
  PlayerMachine m;
  Opened() {
    m.Play(kRam);
    // The generation is read after Play, as the fetch it starts is the one this reply must match.
    m.MetafileFetched(m.generation(), {kOne, kTwo});
  }
};

TEST(PlayerMachine, PlaysEachEntryInTurnThenFinishes) {
  PlayerMachine m;
  EXPECT_EQ(Words(m.Play(kRam)), (W{"fetch " + kRam}));
  EXPECT_EQ(m.status().phase, PlayerPhase::kContacting);
  EXPECT_EQ(Words(m.MetafileFetched(m.generation(), {kOne, kTwo})), (W{"open " + kOne}));
  EXPECT_TRUE(Words(m.StreamPlaying(m.generation())).empty());
  EXPECT_EQ(m.status().phase, PlayerPhase::kPlaying);
  EXPECT_EQ(m.status().entry, 1);
  // The ended stream is closed before the next is opened. The entry number counts from 1, so it
  // goes from 1 to 2 here, and the end of entry 2 leaves only the close.
  EXPECT_EQ(Words(m.StreamEnded(m.generation())), (W{"close", "open " + kTwo}));
  EXPECT_EQ(m.status().entry, 2);
  EXPECT_EQ(Words(m.StreamEnded(m.generation())), (W{"close"}));
  EXPECT_EQ(m.status().phase, PlayerPhase::kFinished);
  EXPECT_FALSE(m.stream_open());
}

TEST(PlayerMachine, FailedEntryGoesOnAndLastFailureIsShown) {
  Opened o;
  // With another entry left, a failure only moves on. The kNotFound given here is replaced by the
  // second entry's error once the list runs out.
  EXPECT_EQ(Words(o.m.StreamFailed(o.m.generation(), PlayerError::kNotFound)),
            (W{"close", "open " + kTwo}));
  EXPECT_EQ(Words(o.m.StreamFailed(o.m.generation(), PlayerError::kUnsupportedStream)),
            (W{"close"}));
  EXPECT_EQ(o.m.status().phase, PlayerPhase::kError);
  EXPECT_EQ(o.m.status().error, PlayerError::kUnsupportedStream);
}

TEST(PlayerMachine, NewestRequestWinsOverStaleReplies) {
  PlayerMachine m;
  m.Play(kRam);
  // Kept from before the second Play, so both replies below arrive for a fetch that has been
  // cancelled.
  const uint64_t first = m.generation();
  EXPECT_EQ(Words(m.Play("http://h/b.ram")), (W{"cancel", "fetch http://h/b.ram"}));
  EXPECT_TRUE(m.MetafileFetched(first, {kOne}).empty());
  EXPECT_TRUE(m.MetafileFailed(first, PlayerError::kNotFound).empty());
  EXPECT_EQ(m.status().phase, PlayerPhase::kContacting);

  // A stopped stream's late messages change nothing.
  m.MetafileFetched(m.generation(), {kOne});
  const uint64_t stream = m.generation();
  EXPECT_EQ(Words(m.Stop()), (W{"close"}));
  // The braced list makes all five calls, left to right, before the loop checks the first result.
  // The phase check after it therefore covers the five together.
  for (auto actions :
       {m.StreamPlaying(stream), m.StreamEnded(stream), m.StreamBuffering(stream, 10),
        m.StreamClockLost(stream), m.StreamFailed(stream, PlayerError::kConnectionLost)})
    EXPECT_TRUE(actions.empty());
  EXPECT_EQ(m.status().phase, PlayerPhase::kStopped);

  // Stop during a fetch cancels it; its reply never opens a stream.
  m.Play(kRam);
  const uint64_t fetch = m.generation();
  EXPECT_EQ(Words(m.Stop()), (W{"cancel"}));
  EXPECT_TRUE(m.MetafileFetched(fetch, {kOne}).empty());
}

TEST(PlayerMachine, PauseAndResume) {
  PlayerMachine m;
  m.Play(kRam);
  EXPECT_TRUE(m.Pause().empty()) << "nothing plays yet";
  EXPECT_EQ(m.status().phase, PlayerPhase::kContacting);
  m.MetafileFetched(m.generation(), {kOne});
  m.StreamPlaying(m.generation());
  EXPECT_EQ(Words(m.Pause()), (W{"pause"}));
  EXPECT_EQ(m.status().phase, PlayerPhase::kPaused);
  EXPECT_TRUE(m.Pause().empty());
  // What Play does depends on the phase and the address: paused with the same address resumes,
  // while another address, or the same one already playing, closes the stream and fetches again.
  EXPECT_EQ(Words(m.Play(kRam)), (W{"play"})) << "same address resumes";
  EXPECT_EQ(m.status().phase, PlayerPhase::kPlaying);
  m.Pause();
  EXPECT_EQ(Words(m.Play("http://h/other.ram")), (W{"close", "fetch http://h/other.ram"}));
  // Playing the same address while it plays starts it again.
  m.MetafileFetched(m.generation(), {kOne});
  EXPECT_EQ(Words(m.Play("http://h/other.ram")), (W{"close", "fetch http://h/other.ram"}));
}

TEST(PlayerMachine, BufferingPausesANonLiveStream) {
  Opened o;
  PlayerMachine& m = o.m;
  const uint64_t g = m.generation();
  // The second argument says whether the stream is live. With false, a fill level below 100 pauses
  // the stream: 30 gives "pause", 60 only updates the percentage, 100 gives "play".
  m.StreamOpened(g, false);
  EXPECT_EQ(Words(m.StreamBuffering(g, 30)), (W{"pause"}));
  EXPECT_EQ(m.status().phase, PlayerPhase::kBuffering);
  EXPECT_EQ(m.status().percent, 30);
  EXPECT_TRUE(m.StreamBuffering(g, 60).empty());
  EXPECT_EQ(m.status().percent, 60);
  EXPECT_TRUE(m.StreamPlaying(g).empty());
  EXPECT_EQ(m.status().phase, PlayerPhase::kBuffering) << "still filling";
  EXPECT_EQ(Words(m.StreamBuffering(g, 100)), (W{"play"}));
  m.StreamPlaying(g);
  EXPECT_EQ(m.status().phase, PlayerPhase::kPlaying);

  // The user's pause outlasts buffering.
  m.StreamBuffering(g, 10);
  // The stream is already held for buffering, so the pause yields no action but is remembered:
  // reaching 100 then ends in kPaused without a "play", and only the user's Play resumes.
  EXPECT_TRUE(m.Pause().empty());
  EXPECT_TRUE(m.StreamBuffering(g, 100).empty());
  EXPECT_EQ(m.status().phase, PlayerPhase::kPaused);
  EXPECT_EQ(Words(m.Play(kRam)), (W{"play"}));
}

TEST(PlayerMachine, LiveStreamIgnoresBufferingAndClockLossRestarts) {
  Opened o;
  PlayerMachine& m = o.m;
  const uint64_t g = m.generation();
  m.StreamOpened(g, true);
  EXPECT_TRUE(m.StreamBuffering(g, 5).empty());
  m.StreamPlaying(g);
  EXPECT_EQ(m.status().phase, PlayerPhase::kPlaying);
  // GStreamer picks a new clock when a pipeline goes to paused and back to playing, hence the
  // pair. A stream the user has paused gets neither action, or it would start again by itself.
  EXPECT_EQ(Words(m.StreamClockLost(g)), (W{"pause", "play"}));
  m.Pause();
  EXPECT_TRUE(m.StreamClockLost(g).empty());
}

TEST(PlayerMachine, RefusesBeforeFetching) {
  struct {
    std::string address;
    PlayerError error;
  } cases[] = {{"", PlayerError::kNoAddress},
               {"file:///home/x.ram", PlayerError::kRefusedAddress},
               {"rtsp://h/a.rm", PlayerError::kRefusedAddress},
               {"a.ram", PlayerError::kRefusedAddress}};
  for (const auto& c : cases) {
    // A new machine for each address, so that an error left by the previous case cannot satisfy
    // the checks.
    PlayerMachine m;
    EXPECT_TRUE(m.Play(c.address).empty()) << c.address;
    EXPECT_EQ(m.status().phase, PlayerPhase::kError);
    EXPECT_EQ(m.status().error, c.error);
  }
  PlayerMachine m;
  m.Play(kRam);
  m.MetafileFailed(m.generation(), PlayerError::kTimedOut);
  EXPECT_EQ(m.status().error, PlayerError::kTimedOut);
}

}  // namespace
}  // namespace olmervane::platform
