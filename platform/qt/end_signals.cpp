/*
 * Passes a caught signal's number as one byte through a pipe, since a handler may only make
 * async-signal-safe calls; the notifier's slot reads it back in the event loop and runs the
 * callback.
 */
#include "platform/qt/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace olmervane::platform {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};

extern "C" void OnEndSignal(int signal) {
  // write may change errno under the code the signal interrupted.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

EndSignals::EndSignals(std::function<void(int)> on_signal) : on_signal_(std::move(on_signal)) {
  // If a pipe is already open or none can be made, notifier_ stays null and the destructor then
  // touches nothing. O_NONBLOCK lets the read loop end once the pipe is empty.
  if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    unsigned char byte;
    while (read(g_pipe[0], &byte, 1) == 1) on_signal_(byte);
  });
  struct sigaction action = {};
  action.sa_handler = OnEndSignal;
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndSignals) sigaction(signal, &action, nullptr);
}

EndSignals::~EndSignals() {
  if (!notifier_) return;
  // A signal from here on ends the process the default way.
  for (int signal : kEndSignals) std::signal(signal, SIG_DFL);
  // The notifier goes before the descriptor it watches is closed.
  notifier_.reset();
  close(g_pipe[0]);
  close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

}  // namespace olmervane::platform
