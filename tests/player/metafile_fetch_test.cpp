// The metafile fetch against a real server on 127.0.0.1. A plain http
// address that goes direct is read without Qt's network manager; one with
// credentials in it still goes through the manager. Every answer below
// must come out the same both ways.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <optional>

#include "platform/player/metafile_fetcher.h"
#include "test_http_server.h"

namespace olmervane::platform {
namespace {

// Holds what either callback delivered: the entries with no error, or an error with no entries.
struct Outcome {
  std::vector<std::string> entries;
  PlayerError error = PlayerError::kNone;
};

// Runs one fetch to its end. Nothing comes back if neither callback was called within the limit,
// which is different from an error. The outcome is declared before the fetcher, so it is still
// there for the callbacks until the fetcher is gone.
std::optional<Outcome> Fetch(const QString& address, int limit_ms = 10000) {
  std::optional<Outcome> outcome;
  PlayerOptions options;
  MetafileFetcher fetcher(
      options,
      [&](uint64_t, std::vector<std::string> entries) { outcome = Outcome{std::move(entries)}; },
      [&](uint64_t, PlayerError error) {
        outcome = Outcome{{}, error};
      });
  fetcher.Start(1, address.toStdString());
  QElapsedTimer timer;
  timer.start();
  // The answer arrives through the event loop, so waiting has to keep it running.
  while (!outcome && timer.elapsed() < limit_ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return outcome;
}

// The same address with credentials in it, which the manager carries.
QString ThroughTheManager(QString address) {
  // The credentials go right after the scheme. An https address does not contain the text looked
  // for and would stay as it is.
  return address.replace(QStringLiteral("http://"), QStringLiteral("http://user:secret@"));
}

TEST(MetafileFetchTest, EveryWayAnAnswerCanComeReadsAsTheNetworkManagerReadsIt) {
  // A proxy would take the plain address off the direct way, and the two ways would no longer be
  // compared.
  ASSERT_TRUE(qEnvironmentVariableIsEmpty("http_proxy"));
  using Route = TestHttpServer::Route;
  TestHttpServer server;
  ASSERT_TRUE(server.Listen());
  const QByteArray entry = "http://example.org/a.rm";
  // The body is the whole answer here, status line and all, so a test decides each byte sent.
  auto raw = [&](const char* path, QByteArray answer) {
    Route r;
    r.mode = Route::kRaw;
    r.body = std::move(answer);
    server.Set(QString::fromLatin1(path), r);
  };
  Route plain;
  plain.body = entry + "\n";
  server.Set("/plain.ram", plain);
  server.Set("/q.ram?a=1&b=%20c", plain);
  server.Set("/gone.ram", Route{410, "gone", "text/plain", {}});
  server.Set("/denied.ram", Route{403, entry + "\n", "text/plain", {}});
  // The new place is relative and has to be resolved against /moved.ram.
  server.Set("/moved.ram", Route{301, "elsewhere", "text/plain", "plain.ram"});
  // The entry is split over two chunks: 5 bytes, then 23 - 5 + 1 = 19 bytes with the newline,
  // written as hex 13. A chunk extension and a trailer field must be read past without reaching
  // the text.
  raw("/chunked.ram",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
      "5;name=value\r\nhttp:\r\n" +
          QByteArray::number(entry.size() - 5 + 1, 16) + "\r\n" + entry.mid(5) +
          "\n\r\n0\r\nX-After: 1\r\n\r\n");
  // The interim answer has to be skipped and the one behind it read.
  raw("/interim.ram", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: " +
                          QByteArray::number(entry.size() + 1) + "\r\n\r\n" + entry + "\n");
  // Bare line feeds and no length: the body ends where the connection does, and that is not an
  // error.
  raw("/to_close.ram", "HTTP/1.0 200 OK\nContent-Type: audio/x-pn-realaudio\n\n" + entry + "\n");
  // 500 bytes are promised and 24 come. The entry is whole, yet the answer counts as cut.
  raw("/cut.ram", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n" + entry + "\n");
  // The chunk claims hex 400, which is 1024 bytes, and only the 23 of the entry follow.
  raw("/cut_chunk.ram", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" + entry);
  raw("/silent.ram", "");
  // Hex 11170 is 70000, exactly 7000 lines of 10 bytes, so the framing is right and the refusal is
  // about the content.
  raw("/big_chunk.ram", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n11170\r\n" +
                            QByteArray("# padding\n").repeated(7000) + "\r\n0\r\n\r\n");
  raw("/not_http.ram", "SSH-2.0-OpenSSH_9.2\r\n\r\n");
  // Nothing listens there, so ending as unreachable shows that the redirect to https was followed.
  const QString https_closed =
      QStringLiteral("https://127.0.0.1:%1/x.ram").arg(TestHttpServer::ClosedPort());
  server.Set("/to_https.ram", Route{302, "", "text/plain", https_closed.toUtf8()});

  const std::vector<std::string> ok{entry.toStdString()};
  struct Case {
    const char* path;
    // /missing.ram is never set on the server. 410 counts as not found just as a missing path
    // does, while 403 is a server error even with a usable entry in its body.
    PlayerError error;  // kNone: the one entry comes
  } cases[] = {
      {"/plain.ram", PlayerError::kNone},
      {"/q.ram?a=1&b=%20c", PlayerError::kNone},
      {"/moved.ram", PlayerError::kNone},
      {"/chunked.ram", PlayerError::kNone},
      {"/interim.ram", PlayerError::kNone},
      {"/to_close.ram", PlayerError::kNone},
      {"/missing.ram", PlayerError::kNotFound},
      {"/gone.ram", PlayerError::kNotFound},
      {"/denied.ram", PlayerError::kServerError},
      {"/cut.ram", PlayerError::kConnectionLost},
      {"/cut_chunk.ram", PlayerError::kConnectionLost},
      {"/silent.ram", PlayerError::kConnectionLost},
      {"/big_chunk.ram", PlayerError::kInvalidMetafile},
      {"/not_http.ram", PlayerError::kConnectionLost},
      {"/to_https.ram", PlayerError::kUnreachable},
  };
  for (const Case& c : cases) {
    for (const QString& address : {server.Url(QString::fromLatin1(c.path)),
                                   ThroughTheManager(server.Url(QString::fromLatin1(c.path)))}) {
      SCOPED_TRACE(address.toStdString());
      const std::optional<Outcome> outcome = Fetch(address);
      // Has to end the test, as the outcome is dereferenced next.
      ASSERT_TRUE(outcome) << "no end within 10 s";
      EXPECT_EQ(outcome->error, c.error);
      if (c.error == PlayerError::kNone) {
        EXPECT_EQ(outcome->entries, ok);
      }
    }
  }
}

}  // namespace
}  // namespace olmervane::platform
