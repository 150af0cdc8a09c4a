#pragma once

namespace olmervane::platform {

class QtFormRuntime;

// Registers the hosted control classes this platform provides: the skin
// object, the skinned label and the streaming player.
void RegisterStandardControls(QtFormRuntime& runtime);

}  // namespace olmervane::platform
