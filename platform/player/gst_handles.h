#pragma once

#include <gst/gst.h>

#include <memory>

namespace olmervane::platform {

// Owning handles for the GStreamer and GLib objects the player keeps.
struct GstObjectUnref {
  void operator()(gpointer object) const { gst_object_unref(object); }
};
struct GstMessageUnref {
  void operator()(GstMessage* message) const { gst_message_unref(message); }
};
struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
struct GstQueryUnref {
  void operator()(GstQuery* query) const { gst_query_unref(query); }
};

using GstElementPtr = std::unique_ptr<GstElement, GstObjectUnref>;
using GstBusPtr = std::unique_ptr<GstBus, GstObjectUnref>;
using GstPadPtr = std::unique_ptr<GstPad, GstObjectUnref>;
using GstMessagePtr = std::unique_ptr<GstMessage, GstMessageUnref>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GCharPtr = std::unique_ptr<gchar, GFree>;
using GstQueryPtr = std::unique_ptr<GstQuery, GstQueryUnref>;

// Takes a floating reference over, so the handle owns exactly one reference.
inline GstElementPtr AdoptElement(GstElement* element) {
  if (element) gst_object_ref_sink(element);
  return GstElementPtr(element);
}

}  // namespace olmervane::platform
