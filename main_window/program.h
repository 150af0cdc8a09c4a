#pragma once

#include "platform/form_runtime.h"

namespace olmervane {

// The whole program for the runtime: its windows, its handlers and its
// start-up window.
platform::ProgramDefinition MakeProgram();

}  // namespace olmervane
