#pragma once

namespace olmervane::platform {

// Whether the environment names a proxy at all (http_proxy, https_proxy,
// all_proxy, in either case). When it names none, addresses are reached
// directly and the system's proxy lookup, which can be slow, isn't asked.
bool EnvironmentNamesProxy();

}  // namespace olmervane::platform
