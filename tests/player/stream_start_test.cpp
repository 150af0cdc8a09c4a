#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/player/realmedia_header.h"
#include "platform/player/start_policy.h"

namespace olmervane::platform {
namespace {

std::vector<uint8_t> Fixture(const char* name) {
  std::ifstream in(std::string(PLAYER_FIXTURES_DIR "/") + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RealMediaHeaderTest, ReadsRateLengthAndIndex) {
  using State = RealMediaHeader::State;
  const std::vector<uint8_t> indexed = Fixture("tone_dnet.rm");
  const std::vector<uint8_t> plain = Fixture("tone_14_4.rm");
  ASSERT_GT(indexed.size(), 1000u);
  ASSERT_GT(plain.size(), 1000u);
  std::vector<uint8_t> huge_first = indexed;  // the file header claims 4 GiB
  huge_first[4] = huge_first[5] = huge_first[6] = 0xFF;
  huge_first[7] = 0xF0;
  const std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    State state;
    bool has_index;
  } cases[] = {
      {"with index", indexed, State::kParsed, true},
      {"without index", plain, State::kParsed, false},
      {"first bytes only", std::vector<uint8_t>(indexed.begin(), indexed.begin() + 40),
       State::kNeedMore, false},
      {"nothing yet", {}, State::kNeedMore, false},
      {"not RealMedia", wav, State::kNotRealMedia, false},
      {"header size past any file", huge_first, State::kNotRealMedia, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RealMediaHeader h = ParseRealMediaHeader(c.bytes);
    EXPECT_EQ(h.state, c.state);
    EXPECT_EQ(h.has_index, c.has_index);
    if (c.state == State::kParsed) {
      EXPECT_NEAR(h.duration_ms, 3000, 100);
    }
  }
}

// A stream of 30 minutes at 8,000 bytes a second of playback.
constexpr int64_t kTotal = 1800 * 8000;
constexpr int64_t kDuration = 1800 * 1000;

DownloadProgress After(int64_t ms, double times_playback_rate, int64_t position_ms = 0) {
  DownloadProgress p;
  p.total_bytes = kTotal;
  p.duration_ms = kDuration;
  p.receiving_ms = ms;
  p.received_bytes = static_cast<int64_t>(8000 * times_playback_rate * ms / 1000);
  p.position_ms = position_ms;
  return p;
}

TEST(StartPolicyTest, StartsOnceTheDownloadOutrunsPlayback) {
  struct Case {
    const char* name;
    DownloadProgress progress;
    bool playing;
    bool known, play;
  } cases[] = {
      {"twice as fast, half a second in hand", After(300, 2.0), false, true, true},
      {"twice as fast, too little in hand", After(200, 2.0), false, true, false},
      {"rate not measured yet", After(60, 20.0), false, true, false},
      {"a fast link's first 40 ms: 2.4 s of sound", After(40, 60.0), false, true, true},
      {"a quarter faster, once in hand", After(500, 1.25), false, true, true},
      {"slower than playback", After(2000, 0.8), false, true, false},
      {"as fast as playback", After(2000, 1.0), false, true, false},
      {"playing, plenty in hand", After(20000, 0.9, 15000), true, true, true},
      {"playing, about to run dry", After(20000, 0.9, 17950), true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StartDecision d = DecideStart(c.progress, c.playing);
    EXPECT_EQ(d.known, c.known);
    EXPECT_EQ(d.play, c.play);
    EXPECT_LE(d.percent, d.play ? 100 : 99);
  }

  // Unknown length or duration: the download buffer's level decides.
  DownloadProgress unsized = After(5000, 3.0);
  unsized.total_bytes = -1;
  EXPECT_FALSE(DecideStart(unsized, false).known);
  DownloadProgress untimed = After(5000, 3.0);
  untimed.duration_ms = 0;
  EXPECT_FALSE(DecideStart(untimed, false).known);

  // All in: play, whatever the rate was.
  DownloadProgress all = After(100, 0.1);
  all.received_bytes = all.total_bytes;
  EXPECT_TRUE(DecideStart(all, false).play);
}

// On a slow link the wait ends by itself: the percentage climbs, and it
// plays once the rest will come before playback needs it.
TEST(StartPolicyTest, SlowLinkWaitsWithAClimbingPercentage) {
  int last = -1;
  int64_t started = -1;
  for (int64_t ms = 200; ms <= kDuration && started < 0; ms += 1000) {
    const StartDecision d = DecideStart(After(ms, 0.8), false);
    if (d.play) {
      started = ms;
      break;
    }
    EXPECT_GE(d.percent, last);
    last = d.percent;
  }
  ASSERT_GT(started, 0);
  // 0.8 of playback's rate: the download takes 2,250 s; playback 1,800 s.
  EXPECT_GT(started, 450'000);
  EXPECT_LT(started, 600'000);
  EXPECT_GT(last, 90);
}

}  // namespace
}  // namespace olmervane::platform
