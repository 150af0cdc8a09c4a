// Time from launch to the main window's MapNotify, and resident memory once
// idle, for the program and for a bare Qt window holding the same combo
// (startup_peer), launched in turn on the X server that DISPLAY names.
//
//   startup_bench [runs]
//
// Each run is a fresh process; the clock starts just before it is spawned
// and stops when the X server reports the window with the expected title
// mapped. Two seconds later its RSS and CPU time are read, and it is killed.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Passed to posix_spawn, so the launched programs inherit DISPLAY and the QT_QPA_PLATFORM value
// that main sets.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Sorts its own copy, so the caller's samples keep their run order. An even count averages the two
// middle values: {1, 2, 3, 10} gives 2.5. An empty list gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  // XCB allocates replies with malloc, hence free as the deleter. The 0 is only_if_exists, so the
  // server creates a name it does not know yet; a failed request ends as XCB_ATOM_NONE.
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr), &free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

struct Display {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  xcb_atom_t net_wm_name = 0, utf8 = 0;
};

// Blocks for a server round trip. A missing property, one of another type or a window already
// destroyed gives an empty string, which matches no expected title. The limit of 1024 counts
// 32-bit units, so at most 4096 bytes come back.
std::string TitleOf(const Display& d, xcb_window_t window) {
  std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
      xcb_get_property_reply(
          d.c, xcb_get_property(d.c, 0, window, d.net_wm_name, d.utf8, 0, 1024), nullptr),
      &free);
  if (!reply) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     xcb_get_property_value_length(reply.get()));
}

// /proc/PID/status's VmRSS in KiB, and user+system CPU in ms from /proc/PID/stat.
long RssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  // atol skips the padding and stops at the unit: "VmRSS:   52340 kB" gives 52340. If the process
  // has gone, no line matches and the result is -1.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

double CpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The second field is the command name in parentheses and may itself hold spaces or ')', so
  // fields can only be counted reliably from the last ')'.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string skip;
  // The text now starts at field 3; eleven skips take fields 3 to 13, which leaves utime (14) and
  // stime (15) next.
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  long utime = 0, stime = 0;
  fields >> utime >> stime;
  // The counts are clock ticks: at 100 ticks a second, 25 ticks are 250 ms.
  return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

struct Sample {
  // Stays negative until the expected window maps; Launch's wait loop and main's failure test both
  // rely on that.
  double map_ms = -1;
  long rss_kb = -1;
  double cpu_ms = -1;
};

Sample Launch(Display& d, const std::string& program, const std::string& title) {
  Sample sample;
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return sample;
  const int fd = xcb_get_file_descriptor(d.c);
  while (sample.map_ms < 0 && Clock::now() - start < std::chrono::seconds(20)) {
    // Empties XCB's own queue before polling: waiting for TitleOf's reply can pull events off the
    // socket, and poll would not report those.
    while (xcb_generic_event_t* event = xcb_poll_for_event(d.c)) {
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && sample.map_ms < 0) {
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        // Taken before TitleOf, so its round trip is not counted in the launch time.
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (TitleOf(d, map->window) == title) sample.map_ms = ms;
      }
      free(event);
    }
    if (sample.map_ms >= 0) break;
    pollfd p{fd, POLLIN, 0};
    // Wakes after 100 ms at the latest, so the 20-second limit is tested even when the server
    // sends nothing.
    poll(&p, 1, 100);
  }
  if (sample.map_ms >= 0) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    sample.rss_kb = RssKb(pid);
    sample.cpu_ms = CpuMs(pid);
  }
  kill(pid, SIGKILL);
  // Reaps the killed child so no zombie is left; the events still queued are then discarded before
  // the next launch.
  waitpid(pid, nullptr, 0);
  while (xcb_generic_event_t* event = xcb_poll_for_event(d.c)) free(event);
  return sample;
}

struct Contender {
  const char* name;
  std::string program, title;
  std::vector<double> map_ms, rss_mib, cpu_ms;
};

}  // namespace

int main(int argc, char** argv) {
  // An argument of zero, a negative number or plain text becomes one run. The default is odd, so
  // the median is a measured value.
  const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 11;
  Display d;
  d.c = xcb_connect(nullptr, nullptr);
  if (!d.c || xcb_connection_has_error(d.c)) {
    std::fputs("startup_bench: no X server (DISPLAY)\n", stderr);
    return 1;
  }
  d.root = xcb_setup_roots_iterator(xcb_get_setup(d.c)).data->root;
  d.net_wm_name = Atom(d.c, "_NET_WM_NAME");
  d.utf8 = Atom(d.c, "UTF8_STRING");
  // Selected on the root window, this reports the mapping of its direct children, whichever client
  // created them.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(d.c, d.root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(d.c);
  setenv("QT_QPA_PLATFORM", "xcb", 1);

  std::vector<Contender> contenders{
      {"program (main window)", OLMERVANE_PROGRAM, "Olmervane \u0627\u0644\u0643\u0627\u0645\u0644\u0629", {}, {}, {}},
      {"bare Qt window + RTL combo", STARTUP_PEER, "startup-peer", {}, {}, {}}};
  // Run 0 of each warms the page cache and fontconfig's caches; not counted.
  for (int round = 0; round <= runs; ++round) {
    for (size_t k = 0; k < contenders.size(); ++k) {
      // Rotates the starting contender so that neither always goes first: round 1 starts with
      // index 1, round 2 with index 0.
      Contender& c = contenders[(k + static_cast<size_t>(round)) % contenders.size()];
      const Sample s = Launch(d, c.program, c.title);
      if (s.map_ms < 0) {
        std::fprintf(stderr, "%s: no window mapped\n", c.name);
        return 1;
      }
      if (round == 0) continue;
      c.map_ms.push_back(s.map_ms);
      c.rss_mib.push_back(s.rss_kb / 1024.0);
      c.cpu_ms.push_back(s.cpu_ms);
    }
  }
  std::printf("runs: %d (median), launch -> X MapNotify of the window; idle: 2 s after\n", runs);
  std::printf("  %-28s %10s %10s %10s %14s\n", "", "map ms", "min ms", "RSS MiB", "CPU ms (idle)");
  for (const Contender& c : contenders)
    std::printf("  %-28s %10.1f %10.1f %10.1f %14.0f\n", c.name, Median(c.map_ms),
                *std::min_element(c.map_ms.begin(), c.map_ms.end()), Median(c.rss_mib),
                Median(c.cpu_ms));
  const Contender &ours = contenders[0], &peer = contenders[1];
  std::printf("  program/bare: map %.2fx (target <= 1.25x), RSS %.2fx (target <= 1.25x)\n",
              Median(ours.map_ms) / Median(peer.map_ms), Median(ours.rss_mib) / Median(peer.rss_mib));
  xcb_disconnect(d.c);
  return 0;
}
