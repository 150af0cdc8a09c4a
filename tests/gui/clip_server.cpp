// Stands in for the clip server as the program's HTTP proxy: every
// catalogue address gets a metafile naming a stream, and every stream is
// the RealAudio fixture, sent slowly so a recording is still playing (and
// its download still kept) while a test ends the program. Prints the
// proxy's address, then serves until it is killed.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "catalogue/catalogue.h"
#include "player/test_http_server.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QFile fixture(QStringLiteral(PLAYER_FIXTURES_DIR "/tone_dnet.rm"));
  if (!fixture.open(QIODevice::ReadOnly)) return 1;
  TestHttpServer::Route stream{200, fixture.readAll(), "audio/x-pn-realaudio", {}};
  stream.mode = TestHttpServer::Route::kTrickle;
  stream.bytes_per_second = 2000;

  TestHttpServer server;
  if (!server.Listen()) return 1;
  int n = 0;
  for (const olmervane::CatalogueEntry& entry : olmervane::Catalogue()) {
    const QString url = QStringLiteral("http://clips.example.org/streams/%1.rm").arg(++n);
    server.Set(QString::fromStdU16String(entry.clip_address),
               {200, url.toUtf8() + "\n", "audio/x-pn-realaudio", {}});
    server.Set(url, stream);
  }
  std::printf("%s\n", server.Url(QString()).toUtf8().constData());
  std::fflush(stdout);
  return app.exec();
}
