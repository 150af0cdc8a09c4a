#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A tiny HTTP/1.1 server on 127.0.0.1 for the player tests: fixed answers
// per path, with the misbehaviour a test asks for.
class TestHttpServer : public QObject {
  Q_OBJECT

 public:
  struct Route {
    int status = 200;
    QByteArray body;
    QByteArray content_type = "application/octet-stream";
    QByteArray location;  // for 3xx
    // kUnsized: no Content-Length, the end of the body is the end of the connection.
    // kTrickle: the body goes out at bytes_per_second.
    // kRaw: the body is the whole answer, head and all; then the connection closes.
    enum Mode { kNormal, kStall, kCut, kUnsized, kTrickle, kRaw } mode = kNormal;
    int cut_after = 0;  // kCut: body bytes sent before the connection drops for good
    int delay_ms = 0;   // before answering
    int bytes_per_second = 0;
  };

  TestHttpServer();
  bool Listen();
  // Answers as over a link of this round trip and bandwidth: a new
  // connection costs a round trip, every request another, and every answer
  // is paced to the bandwidth. Zero: as fast as the loopback goes.
  void SetLink(int round_trip_ms, int64_t bits_per_second) {
    round_trip_ms_ = round_trip_ms;
    bits_per_second_ = bits_per_second;
  }
  QString Url(const QString& path) const;
  void Set(const QString& path, Route route) { routes_[path] = std::move(route); }
  int hits(const QString& path) const { return hits_.value(path); }
  // Bytes of answers to this path written so far over a paced link.
  qint64 sent(const QString& path) const { return sent_.value(path); }

  // A port on 127.0.0.1 where nothing listens.
  static quint16 ClosedPort();

 private:
  void OnConnection();
  void Answer(QTcpSocket* socket, const QByteArray& request);

  QTcpServer server_;
  QHash<QString, Route> routes_;
  QHash<QString, int> hits_;
  QHash<QString, qint64> sent_;
  int round_trip_ms_ = 0;
  int64_t bits_per_second_ = 0;
};
