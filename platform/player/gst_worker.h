#pragma once

#include <functional>

namespace olmervane::platform {

// Runs GStreamer state changes and seeks in order on one thread of their
// own, so the UI thread never waits for a pipeline. Results come back as
// messages on the pipeline's bus.
void PostToGstWorker(std::function<void()> task);

}  // namespace olmervane::platform
