#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace olmervane::platform {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the UI thread, through a
// pipe the signal handler writes to. Each signal is caught once: a second
// one ends the process the default way, in case the orderly end hangs.
class EndSignals : public QObject {
 public:
  explicit EndSignals(std::function<void(int signal)> on_signal);
  ~EndSignals() override;

 private:
  std::function<void(int)> on_signal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace olmervane::platform
