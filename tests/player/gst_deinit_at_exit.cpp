// Shuts GStreamer down once every test has run and the player's worker has
// finished the tear-downs queued on it, so that GStreamer's leaks tracer
// (GST_TRACERS=leaks) reports every object still alive.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <future>

#include "platform/player/gst_worker.h"

namespace {

class GstDeinitAtExit : public ::testing::Environment {
 public:
  void TearDown() override {
    if (!gst_is_initialized()) return;
    // Controls deleted later post their pipelines' tear-down on deletion.
    if (QCoreApplication::instance())
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::promise<void> idle;
    auto done = idle.get_future();
    olmervane::platform::PostToGstWorker([&idle] { idle.set_value(); });
    done.wait();
    gst_deinit();
  }
};

[[maybe_unused]] const auto* const kRegistered =
    ::testing::AddGlobalTestEnvironment(new GstDeinitAtExit);

}  // namespace
