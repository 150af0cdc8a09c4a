// The whole program as it ships, with only the audio output swapped for a
// counting sink: its built-in clip address goes out through the system's
// proxy, here a local server that answers for the clip server.
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "catalogue/catalogue.h"
#include "main_window/program.h"
#include "platform/ansi.h"
#include "platform/player/player_control.h"
#include "platform/qt/qt_runtime.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/skin_kit.h"
#include "platform/qt/standard_controls.h"
#include "player/test_http_server.h"
#include "test_doubles.h"

namespace olmervane {
namespace {

std::atomic<int> g_buffers{0};

GstElement* MakeCountingSink() {
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  g_object_set(sink, "signal-handoffs", TRUE, "sync", FALSE, nullptr);
  g_signal_connect(sink, "handoff", G_CALLBACK(+[](GstElement*, GstBuffer*, GstPad*, gpointer) {
                     g_buffers.fetch_add(1);
                   }),
                   nullptr);
  return sink;
}

TEST(WholeProgramPlayback, PlayFetchesTheBuiltInAddressThroughTheProxy) {
  testing::TestApp();
  TestHttpServer proxy;
  ASSERT_TRUE(proxy.Listen());
  const CatalogueEntry& entry = Catalogue()[9];  // entry 10
  const QString metafile = QString::fromStdU16String(entry.clip_address);
  const QString stream = QStringLiteral("http://clips.example.org/streams/10.rm");
  QFile fixture(QStringLiteral(PLAYER_FIXTURES_DIR "/tone_dnet.rm"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  proxy.Set(metafile, {200, stream.toUtf8() + "\n", "audio/x-pn-realaudio", {}});
  proxy.Set(stream, {200, fixture.readAll(), "audio/x-pn-realaudio", {}});

  const QByteArray proxy_url = proxy.Url(QString()).toUtf8();
  setenv("http_proxy", proxy_url.constData(), 1);
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");

  auto owned = std::make_unique<platform::QtFormRuntime>(MakeProgram());
  platform::QtFormRuntime& runtime = *owned;
  platform::RegisterStandardControls(runtime);
  runtime.RegisterHostedClass(platform::kSkinClass, platform::MakeSkinFactory());
  platform::PlayerOptions options;
  options.make_audio_sink = &MakeCountingSink;
  runtime.RegisterHostedClass("RealAudioObjectsCtl.RealAudio",
                              platform::MakePlayerControlFactory(options));
  runtime.set_error_boxes(false);
  ASSERT_TRUE(runtime.StartUp());
  auto* form1 = static_cast<platform::QtWindow*>(runtime.start_up_window().get());

  // The idle window has not loaded GStreamer; the first Play does.
  EXPECT_FALSE(testing::WaitFor([] { return gst_is_initialized() != FALSE; }, 300));

  // A copy that a crashed run left behind: its process is gone.
  const pid_t crashed = fork();
  if (crashed == 0) _exit(0);
  ASSERT_GT(crashed, 0);
  waitpid(crashed, nullptr, 0);
  const QString cache_dir = QString::fromUtf8(g_get_user_cache_dir());
  QDir().mkpath(cache_dir);
  const QString stale = cache_dir + QStringLiteral("/olmervane-%1-Ab3dE9").arg(crashed);
  {
    QFile file(stale);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("left over");
  }

  auto* combo = qobject_cast<QComboBox*>(form1->control("Combo1"));
  combo->setCurrentIndex(9);
  qobject_cast<QPushButton*>(form1->control("Command1"))->click();

  EXPECT_TRUE(testing::WaitFor([&] { return g_buffers.load() > 0; }, 20000));
  EXPECT_EQ(proxy.hits(metafile), 1);
  EXPECT_GE(proxy.hits(stream), 1);
  EXPECT_TRUE(runtime.reported_errors().empty());
  EXPECT_FALSE(QFileInfo::exists(stale)) << "the first stream clears what a crash left";

  qobject_cast<QPushButton*>(form1->control("Command3"))->click();

  // The stream is kept in a temporary file while it plays; a program that
  // ends in the middle of a recording takes it away too. Ours is the one
  // this process holds open in the cache (GStreamer's registry and GLib's
  // settings cache live there too).
  const QString cache = QString::fromUtf8(g_get_user_cache_dir()) + QLatin1Char('/');
  auto held = [&] {
    QStringList files;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
      if (const QString target = fd.symLinkTarget();
          target.startsWith(cache + QStringLiteral("olmervane-")))
        files << target;
    return files;
  };
  g_buffers = 0;
  qobject_cast<QPushButton*>(form1->control("Command1"))->click();
  // A buffer of the stopped stream may still reach the sink: wait for the copy too.
  ASSERT_TRUE(testing::WaitFor([&] { return g_buffers.load() > 0 && held().size() == 1; }, 20000))
      << "buffers " << g_buffers.load() << ", held: " << held().join(u' ').toStdString();
  const QStringList copies = held();
  ASSERT_EQ(copies.size(), 1);
  // Named as this program's, with its process id.
  EXPECT_TRUE(QFileInfo(copies[0]).fileName().startsWith(
      QStringLiteral("olmervane-%1-").arg(QCoreApplication::applicationPid())))
      << copies[0].toStdString();
  owned.reset();
  EXPECT_TRUE(testing::WaitFor([&] { return !QFileInfo::exists(copies[0]); }, 5000))
      << copies[0].toStdString();
  unsetenv("http_proxy");
}

}  // namespace
}  // namespace olmervane
