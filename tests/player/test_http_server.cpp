#include "test_http_server.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

TestHttpServer::TestHttpServer() {
  connect(&server_, &QTcpServer::newConnection, this, &TestHttpServer::OnConnection);
}

bool TestHttpServer::Listen() { return server_.listen(QHostAddress::LocalHost, 0); }

QString TestHttpServer::Url(const QString& path) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

quint16 TestHttpServer::ClosedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

void TestHttpServer::OnConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    socket->setProperty("fresh", true);  // its handshake is still to be paid for
    auto* buffer = new QByteArray;
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
      *buffer += socket->readAll();
      // Keep-alive: answer each complete request in turn.
      for (qsizetype end; (end = buffer->indexOf("\r\n\r\n")) >= 0;) {
        const QByteArray request = buffer->left(end);
        buffer->remove(0, end + 4);
        Answer(socket, request);
      }
    });
  }
}

void TestHttpServer::Answer(QTcpSocket* socket, const QByteArray& request) {
  const QList<QByteArray> words = request.split('\n').value(0).trimmed().split(' ');
  const QString path = QString::fromLatin1(words.value(1));
  const int hit = ++hits_[path];
  Route route = routes_.value(path, Route{404, "not here", "text/plain", {}});
  if (route.mode == Route::kStall) return;     // hold the connection, say nothing
  if (route.mode == Route::kCut && hit > 1) {  // the server is gone after the cut
    socket->abort();
    return;
  }
  if (route.mode == Route::kRaw) {
    socket->write(route.body);
    socket->disconnectFromHost();  // after what is written
    return;
  }

  qsizetype from = 0;
  static const QRegularExpression kRange(QStringLiteral("\\r\\nRange: *bytes=(\\d+)-"),
                                         QRegularExpression::CaseInsensitiveOption);
  const auto match = kRange.match(QString::fromLatin1(request));
  const bool ranged = route.status == 200 && match.hasMatch();
  if (ranged) from = std::min<qsizetype>(match.captured(1).toLongLong(), route.body.size());
  const QByteArray body = route.body.mid(from);

  QByteArray head = "HTTP/1.1 " + QByteArray::number(ranged ? 206 : route.status) + " X\r\n";
  head += "Content-Type: " + route.content_type + "\r\n";
  if (route.mode != Route::kUnsized)
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  else
    head += "Connection: close\r\n";
  if (ranged)
    head += "Content-Range: bytes " + QByteArray::number(from) + "-" +
            QByteArray::number(route.body.size() - 1) + "/" +
            QByteArray::number(route.body.size()) + "\r\n";
  if (!route.location.isEmpty()) head += "Location: " + route.location + "\r\n";
  head += "Accept-Ranges: bytes\r\n\r\n";

  QPointer<QTcpSocket> guard(socket);
  const double link_bytes_per_ms = bits_per_second_ / 8000.0;
  auto send = [this, path, guard, head, body, route, link_bytes_per_ms] {
    if (!guard) return;
    if (route.mode == Route::kCut) {
      guard->write(head + body.left(route.cut_after));
      guard->flush();
      guard->abort();
      return;
    }
    if (route.mode == Route::kTrickle) {
      guard->write(head);
      auto* timer = new QTimer(guard);
      auto sent = std::make_shared<qsizetype>(0);
      const qsizetype step = std::max(1, route.bytes_per_second / 10);
      QObject::connect(timer, &QTimer::timeout, guard, [s = guard.data(), timer, sent, body, step] {
        s->write(body.mid(*sent, step));
        *sent += step;
        if (*sent >= body.size()) timer->stop();
      });
      timer->start(100);
      return;
    }
    if (link_bytes_per_ms > 0) {
      // Paced by the budget the bandwidth allows since the answer began, so
      // a late timer doesn't slow the link down.
      const QByteArray all = head + body;
      auto* timer = new QTimer(guard);
      timer->setTimerType(Qt::PreciseTimer);
      auto sent = std::make_shared<qsizetype>(0);
      auto clock = std::make_shared<QElapsedTimer>();
      clock->start();
      const bool close = route.mode == Route::kUnsized;
      QObject::connect(
          timer, &QTimer::timeout, guard,
          [this, path, s = guard.data(), timer, sent, clock, all, link_bytes_per_ms, close] {
            const qsizetype allowed = std::min<qsizetype>(
                all.size(), static_cast<qsizetype>(clock->elapsed() * link_bytes_per_ms));
            if (allowed > *sent) {
              s->write(all.mid(*sent, allowed - *sent));
              sent_[path] += allowed - *sent;
              *sent = allowed;
            }
            if (*sent >= all.size()) {
              timer->stop();
              if (close) s->disconnectFromHost();
            }
          });
      timer->start(5);
      return;
    }
    guard->write(head + body);
    if (route.mode == Route::kUnsized) guard->disconnectFromHost();  // after what is written
  };
  // The request's way up and the answer's first byte down; a new connection's
  // handshake before that.
  int delay = route.delay_ms + round_trip_ms_;
  if (socket->property("fresh").toBool()) {
    delay += round_trip_ms_;
    socket->setProperty("fresh", false);
  }
  if (delay > 0)
    QTimer::singleShot(delay, Qt::PreciseTimer, socket, send);
  else
    send();
}
