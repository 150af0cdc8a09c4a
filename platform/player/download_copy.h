#pragma once

#include <string>

namespace olmervane::platform {

// The download buffer keeps an http stream in a file of the user's cache
// while it plays. Its name carries this program's name and the process id,
// so a copy that a crash left behind can be told from the living ones.

// The cache folder ($XDG_CACHE_HOME, or ~/.cache), made when missing.
std::string CacheFolder();

// A template for this process's copies in the cache, checked by making a
// file there; empty when no copy can be written.
std::string WritableCopyTemplate();

// Removes the copies of this program whose process is gone; nothing else.
// Gives how many went.
int RemoveStaleCopies(const std::string& folder);

}  // namespace olmervane::platform
