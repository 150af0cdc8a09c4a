/*
 * Looks through six proxy variables, lower and upper case, until one has a value; a variable set
 * to empty text counts as unset.
 */
#include "platform/player/proxy_environment.h"

#include <cstdlib>

namespace olmervane::platform {

bool EnvironmentNamesProxy() {
  static constexpr const char* kNames[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                           "HTTPS_PROXY", "all_proxy",  "ALL_PROXY"};
  for (const char* name : kNames) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace olmervane::platform
