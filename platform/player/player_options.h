#pragma once

#include <gst/gst.h>

#include <chrono>
#include <functional>
#include <string>

namespace olmervane::platform {

struct PlayerOptions {
  // Where decoded audio goes: a GStreamer bin description...
  std::string audio_sink = "autoaudiosink";
  // ...or, when set, a maker of a new (floating) sink element per stream.
  std::function<GstElement*()> make_audio_sink;

  std::chrono::milliseconds connect_timeout{10'000};  // metafile: until the request is sent
  std::chrono::milliseconds fetch_timeout{15'000};    // metafile: the whole fetch
  int max_redirects = 5;
  std::chrono::seconds stream_timeout{15};  // a network stream that stops sending
};

}  // namespace olmervane::platform
