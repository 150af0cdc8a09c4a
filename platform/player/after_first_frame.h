#pragma once

#include <QWidget>
#include <functional>

namespace olmervane::platform {

// Runs `task` once, on the UI thread, after the window holding `widget` has
// first been shown and painted; never, if it is not shown before `widget`
// goes. For start-up work the first frame doesn't need.
void AfterFirstFrame(QWidget* widget, std::function<void()> task);

}  // namespace olmervane::platform
