// The player against a real RTSP server on 127.0.0.1: the metafile names an
// rtsp:// (or pnm://) address and the fixture's AC-3 audio comes as RTP.
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>
#include <gtest/gtest.h>

#include <QWidget>
#include <atomic>
#include <memory>

#include "platform/player/player_control.h"
#include "test_doubles.h"
#include "test_http_server.h"

namespace olmervane::platform {
namespace {

using testing::WaitFor;
constexpr int kLimitMs = 15000;

// Atomic because the sink counts on a streaming thread while the test reads on the main one.
// Global because the handoff callback captures nothing and is given no user data.
std::atomic<int> g_buffers{0};

GstElement* MakeCountingSink() {
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  // fakesink emits "handoff" only with signal-handoffs on. With sync on it takes buffers at clock
  // speed, so the count grows as the sound would play.
  g_object_set(sink, "signal-handoffs", TRUE, "sync", TRUE, nullptr);
  g_signal_connect(sink, "handoff", G_CALLBACK(+[](GstElement*, GstBuffer*, GstPad*, gpointer) {
                     g_buffers.fetch_add(1);
                   }),
                   nullptr);
  return sink;
}

// Serves /tone: the fixture's AC-3 frames, paced in real time, over RTP.
// It runs on the default main context, which Qt's event loop drives.
class RtspServer {
 public:
  bool Start() {
    server_ = gst_rtsp_server_new();
    gst_rtsp_server_set_address(server_, "127.0.0.1");
    // Port 0 lets the system choose a free one, so Url() is only meaningful after Start has
    // attached the server.
    gst_rtsp_server_set_service(server_, "0");
    GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
    // The RTSP server finds the stream to send by the payloader's name, so pay0 must stay.
    const std::string launch = "( filesrc location=" PLAYER_FIXTURES_DIR
                               "/tone_dnet.rm ! rmdemux ! ac3parse ! rtpac3pay name=pay0 pt=96 )";
    gst_rtsp_media_factory_set_launch(factory, launch.c_str());
    // Each client gets its own pipeline, and so the tone from its beginning.
    gst_rtsp_media_factory_set_shared(factory, FALSE);
    GstRTSPMountPoints* mounts = gst_rtsp_server_get_mount_points(server_);
    gst_rtsp_mount_points_add_factory(mounts, "/tone", factory);  // takes the factory
    g_object_unref(mounts);
    source_ = gst_rtsp_server_attach(server_, nullptr);
    return source_ != 0 && gst_rtsp_server_get_bound_port(server_) > 0;
  }
  ~RtspServer() {
    // The source goes first, so the main loop no longer serves a server that is being released.
    // The checks cover a Start that was never called.
    if (source_) g_source_remove(source_);
    if (server_) g_object_unref(server_);
  }
  std::string Url(const char* scheme) const {
    return std::string(scheme) +
           "://127.0.0.1:" + std::to_string(gst_rtsp_server_get_bound_port(server_)) + "/tone";
  }

 private:
  GstRTSPServer* server_ = nullptr;
  guint source_ = 0;
};

class RtspStreamTest : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    testing::TestApp();
    gst_init(nullptr, nullptr);
  }

  // A control whose metafile names `stream`; PlayClip pressed.
  void Play(const std::string& stream) {
    // A failed ASSERT here leaves only this helper; the test itself goes on to its own wait.
    ASSERT_TRUE(http_.Listen());
    TestHttpServer::Route ram;
    ram.body = QByteArray::fromStdString(stream + "\n");
    ram.content_type = "audio/x-pn-realaudio";
    http_.Set("/tone.ram", ram);
    PlayerOptions options;
    options.make_audio_sink = &MakeCountingSink;
    // Shorter than the waits in the tests, so a stalled stream can be reported before they give
    // up.
    options.stream_timeout = std::chrono::seconds(5);
    HostedControlContext context;
    context.parent = &window_;
    HostedControlInstance instance = MakePlayerControlFactory(options)(context);
    object_ = instance.object;
    control_.reset(qobject_cast<PlayerControl*>(instance.widget));
    ASSERT_NE(control_, nullptr);
    // The counter outlives each test, so it is cleared before PlayClip can bring new buffers.
    g_buffers = 0;
    PutProperty(*object_, kDispClipAddress, Variant::Bstr(http_.Url("/tone.ram").toStdU16String()));
    Call(kDispPlayClip);
  }
  void Call(DispId id) { CallMethod(*object_, id); }
  PlayerPhase phase() const { return control_->status().phase; }
  std::string panel() const { return control_->panel()->status_text().toStdString(); }

  // Members are destroyed from the bottom up: the control goes before the window given as its
  // parent, which then has no child left to delete a second time.
  TestHttpServer http_;
  QWidget window_;
  std::shared_ptr<Dispatch> object_;
  std::unique_ptr<PlayerControl> control_;
};

TEST_P(RtspStreamTest, PlaysTheStreamTheMetafileNames) {
  RtspServer rtsp;
  ASSERT_TRUE(rtsp.Start());
  Play(rtsp.Url(GetParam()));
  ASSERT_TRUE(
      WaitFor([&] { return phase() == PlayerPhase::kPlaying && g_buffers.load() > 10; }, kLimitMs))
      << panel();

  // A live stream pauses and goes on where it is.
  Call(kDispPauseClip);
  // Checked without waiting: the phase has to change within the call itself.
  EXPECT_EQ(phase(), PlayerPhase::kPaused);
  Call(kDispPlayClip);
  // Read after the resume, so buffers from before the pause cannot meet the condition.
  const int resumed = g_buffers.load();
  ASSERT_TRUE(WaitFor([&] { return g_buffers.load() > resumed + 10; }, kLimitMs));
  EXPECT_EQ(phase(), PlayerPhase::kPlaying);

  Call(kDispStopClip);
  EXPECT_EQ(phase(), PlayerPhase::kStopped);
}

INSTANTIATE_TEST_SUITE_P(Schemes, RtspStreamTest, ::testing::Values("rtsp", "pnm"));

TEST_F(RtspStreamTest, NoServerEndsWithAClearMessage) {
  // The metafile is still served, so the error comes from the stream's address and not from the
  // fetch. Being a TEST_F, this test has no parameter and must not call GetParam().
  Play("rtsp://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort()) + "/tone");
  ASSERT_TRUE(WaitFor([&] { return phase() == PlayerPhase::kError; }, 10000)) << panel();
  EXPECT_EQ(control_->status().error, PlayerError::kUnreachable) << panel();
}

}  // namespace
}  // namespace olmervane::platform
