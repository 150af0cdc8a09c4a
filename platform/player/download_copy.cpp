/*
 * Names and clears up the cache files that hold a download. A template is built from a prefix,
 * this process's id and six placeholder characters; the clean-up parses the same shape back out of
 * the file names and removes a file when no process has that id. The two must agree on the shape,
 * or stale copies stay.
 */
#include "platform/player/download_copy.h"

#include <dirent.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace olmervane::platform {
namespace {

constexpr std::string_view kPrefix = "olmervane-";

// "olmervane-<pid>-XXXXXX": the pid, or 0 when the name is not one of ours.
long PidOfCopy(std::string_view name) {
  if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
  name.remove_prefix(kPrefix.size());
  const size_t dash = name.find('-');
  // One to nine digits, which fit a 32-bit long, then a dash and exactly six characters:
  // "olmervane-1234-Ab12Cd" gives 1234.
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || name.size() - dash - 1 != 6)
    return 0;
  long pid = 0;
  for (char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Signal 0 only tests for the process; EPERM means it exists but may not be signalled.
bool ProcessAlive(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

}  // namespace

std::string CacheFolder() {
  // Read afresh: GLib keeps the first answer for the life of the process.
  std::string folder;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
    folder = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    folder = std::string(home) + "/.cache";
  } else {
    folder = g_get_user_cache_dir();
  }
  g_mkdir_with_parents(folder.c_str(), 0700);
  return folder;
}

std::string WritableCopyTemplate() {
  const std::string folder = CacheFolder();
  const std::string name = std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX";
  std::string probe = folder + "/" + name;
  const int fd = g_mkstemp(probe.data());
  if (fd < 0) return {};
  close(fd);
  // g_mkstemp has overwritten the X's in probe, so the template returned is put together again.
  g_unlink(probe.c_str());
  return folder + "/" + name;
}

int RemoveStaleCopies(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  const uid_t me = getuid();
  while (const dirent* entry = readdir(dir)) {
    const long pid = PidOfCopy(entry->d_name);
    if (pid <= 0 || pid == getpid() || ProcessAlive(pid)) continue;
    const std::string path = folder + "/" + entry->d_name;
    struct stat st {};
    // lstat doesn't follow links, so a symbolic link fails the regular-file test and stays.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
    if (unlink(path.c_str()) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

}  // namespace olmervane::platform
