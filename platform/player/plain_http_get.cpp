/*
 * Sends one HTTP/1.1 GET over a plain TCP socket and takes the answer apart as its bytes arrive.
 * What comes in goes through Receive or ReceiveClose, which add it to pending_ and let Consume run
 * the stages: the head first, then a body by its length, by chunks or up to the close. The parts
 * are told through the callbacks, and a callback may itself end the request, so stage_ is looked
 * at again after head and body. Apart from Drop, every ending goes through End, which calls
 * finished last.
 */
#include "platform/player/plain_http_get.h"

#include <QByteArrayView>
#include <QList>
#include <QNetworkProxy>
#include <algorithm>
#include <utility>

namespace olmervane::platform {
namespace {

// An answer that isn't well-formed HTTP counts as one cut short, as the
// network manager counts it.
constexpr QNetworkReply::NetworkError kMalformed = QNetworkReply::RemoteHostClosedError;
// Checked only while the head's empty line is still to come, so that pending_ can't grow without
// end when a server never finishes its head.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qsizetype kMaxLineBytes = 4 * 1024;

// A decimal or hexadecimal count; -1 when it isn't one.
qint64 ParseCount(QByteArrayView text, int base) {
  text = text.trimmed();
  // Fifteen hexadecimal digits are 60 bits, so value can't overflow a qint64. A sign fails below
  // as a non-digit, which leaves -1 free to mean failure.
  if (text.isEmpty() || text.size() > 15) return -1;
  qint64 value = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return -1;
    // "1a" in base 16 gives 1, then 1 * 16 + 10 = 26.
    value = value * base + digit;
  }
  return value;
}

// A failure status, named as the network manager names it.
QNetworkReply::NetworkError ErrorForStatus(int status) {
  switch (status) {
    case 401:
      return QNetworkReply::AuthenticationRequiredError;
    case 403:
      return QNetworkReply::ContentAccessDenied;
    case 404:
      return QNetworkReply::ContentNotFoundError;
    case 405:
      return QNetworkReply::ContentOperationNotPermittedError;
    case 409:
      return QNetworkReply::ContentConflictError;
    case 410:
      return QNetworkReply::ContentGoneError;
    case 500:
      return QNetworkReply::InternalServerError;
    case 501:
      return QNetworkReply::OperationNotImplementedError;
    case 503:
      return QNetworkReply::ServiceUnavailableError;
    default:
      // Codes without a case of their own go by their class: 418 is a content error, 502 a server
      // error, and anything under 400, such as 200 or 302, is no error.
      if (status >= 400 && status <= 499) return QNetworkReply::UnknownContentError;
      if (status >= 500) return QNetworkReply::UnknownServerError;
      return QNetworkReply::NoError;
  }
}

// Where a line ends in `data` from `from`: the index of its '\n', or -1.
qsizetype LineEnd(const QByteArray& data, qsizetype from = 0) { return data.indexOf('\n', from); }

// Lines are cut at '\n', so one that ends in a bare '\n' is read as well as one that ends in CRLF.
QByteArrayView StripCr(QByteArrayView line) {
  return line.endsWith('\r') ? line.first(line.size() - 1) : line;
}

}  // namespace

PlainHttpGet::PlainHttpGet(QObject* parent) : QObject(parent) {}

// One object serves one request: stage_, pending_ and answer_ aren't reset here, so a second Start
// would carry on from the state the first one left.
void PlainHttpGet::Start(const QUrl& url) {
  url_ = url;
  socket_ = new QTcpSocket(this);
  socket_->setProxy(QNetworkProxy::NoProxy);  // asked for direct: no lookup
  connect(socket_, &QTcpSocket::connected, this, &PlainHttpGet::OnConnected);
  connect(socket_, &QTcpSocket::readyRead, this, &PlainHttpGet::OnReadyRead);
  connect(socket_, &QTcpSocket::errorOccurred, this, &PlainHttpGet::OnError);
  socket_->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
}

void PlainHttpGet::Abort() {
  if (stage_ == Stage::kDone) return;
  End(QNetworkReply::OperationCanceledError);
}

// stage_ is set first, so that a Consume further up the stack stops when the callback that called
// Drop returns. It also works before Start, when there is no socket.
void PlainHttpGet::Drop() {
  stage_ = Stage::kDone;
  if (!socket_) return;
  socket_->disconnect(this);
  socket_->abort();
}

void PlainHttpGet::OnConnected() {
  // The path /a.ram with the query x=1 asks for "/a.ram?x=1". An empty path becomes "/", since the
  // request line can't do without a target.
  QByteArray target = url_.path(QUrl::FullyEncoded).toLatin1();
  if (target.isEmpty()) target = "/";
  if (url_.hasQuery()) target += '?' + url_.query(QUrl::FullyEncoded).toLatin1();
  QByteArray request = "GET " + target +
                       " HTTP/1.1\r\nHost: " + url_.authority(QUrl::FullyEncoded).toLatin1() +
                       "\r\n"
                       // Compressed bodies would hide their size until decompressed.
                       "Accept-Encoding: identity\r\n"
                       "User-Agent: Mozilla/5.0\r\n"
                       "Connection: close\r\n\r\n";
  socket_->write(request);
  if (sent) sent();
}

void PlainHttpGet::OnReadyRead() { Receive(socket_->readAll()); }

void PlainHttpGet::Receive(QByteArrayView bytes) {
  if (stage_ == Stage::kDone) return;
  pending_ += bytes;
  Consume();
}

// Consume returning true means the answer isn't complete yet. Only a body with neither a length
// nor chunks is completed by the close; in any other stage the close has cut it short.
void PlainHttpGet::ReceiveClose(QByteArrayView last) {
  if (stage_ == Stage::kDone) return;
  pending_ += last;
  if (!Consume()) return;
  if (stage_ == Stage::kToClose) return End(QNetworkReply::NoError);
  End(QNetworkReply::RemoteHostClosedError);
}

void PlainHttpGet::OnError(QAbstractSocket::SocketError error) {
  if (stage_ == Stage::kDone) return;
  // What came with the close is read first.
  if (error == QAbstractSocket::RemoteHostClosedError) return ReceiveClose(socket_->readAll());
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return End(QNetworkReply::ConnectionRefusedError);
    case QAbstractSocket::HostNotFoundError:
      return End(QNetworkReply::HostNotFoundError);
    case QAbstractSocket::SocketTimeoutError:
      return End(QNetworkReply::TimeoutError);
    default:
      return End(QNetworkReply::UnknownNetworkError);
  }
}

// Each turn either gets further and loops, or returns because it needs more bytes or the request
// has ended. One call can thus read head, body and end when they arrive together.
bool PlainHttpGet::Consume() {
  for (;;) {
    switch (stage_) {
      case Stage::kDone:
        return false;
      case Stage::kHead:
        if (!ReadHead()) return stage_ != Stage::kDone;
        break;
      case Stage::kSized: {
        const qsizetype take = std::min<qint64>(left_, pending_.size());
        if (take > 0) {
          // A copy, taken out of pending_ before the callback runs: body may call Abort, and End
          // then clears pending_.
          const QByteArray piece = pending_.first(take);
          pending_.remove(0, take);
          left_ -= take;
          if (body) body(piece);
          if (stage_ == Stage::kDone) return false;
        }
        // With a length of 10 and 4 bytes in, left_ is 6 and this waits for more. A length of 0
        // goes straight on to End without a call to body.
        if (left_ > 0) return true;
        End(QNetworkReply::NoError);
        return false;
      }
      case Stage::kToClose:
        if (!pending_.isEmpty()) {
          const QByteArray piece = std::exchange(pending_, {});
          if (body) body(piece);
        }
        return stage_ != Stage::kDone;
      default:
        if (!ReadChunks()) return stage_ != Stage::kDone;
        break;
    }
  }
}

// The head of the answer, once all of it is in; interim (1xx) heads are
// passed over. False while more is needed, or once it has ended.
bool PlainHttpGet::ReadHead() {
  // The scan starts at the top of pending_ on each call, as nothing is removed until the closing
  // empty line is in. A head split over several reads so needs no saved position.
  qsizetype at = 0;
  qsizetype end = -1;
  for (qsizetype nl; (nl = LineEnd(pending_, at)) >= 0; at = nl + 1) {
    if (StripCr(QByteArrayView(pending_).sliced(at, nl - at)).isEmpty()) {
      end = nl + 1;
      break;
    }
  }
  if (end < 0) {
    if (pending_.size() > kMaxHeadBytes) End(kMalformed);
    return false;
  }
  const QByteArray text = pending_.first(end);
  pending_.remove(0, end);

  const QList<QByteArray> lines = text.split('\n');
  // In "HTTP/1.1 200 OK" the first space is at index 8, the code at 9 to 11 and the next space at
  // 12. A line of just 12 characters, without a reason, passes too.
  const QByteArrayView status_line = StripCr(lines.first());
  // "HTTP/1.x NNN reason"
  if (!status_line.startsWith("HTTP/1.") || status_line.size() < 12 || status_line[8] != ' ' ||
      (status_line.size() > 12 && status_line[12] != ' ')) {
    End(kMalformed);
    return false;
  }
  Head h;
  h.status = static_cast<int>(ParseCount(status_line.sliced(9, 3), 10));
  // This also catches a code that isn't a number, for which ParseCount gives -1.
  if (h.status < 100) {
    End(kMalformed);
    return false;
  }
  // stage_ is still kHead, so Consume comes back here for the next head in pending_.
  if (h.status < 200) return true;  // interim: the real answer follows

  bool chunked = false;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArrayView line = StripCr(lines[i]);
    const qsizetype colon = line.indexOf(':');
    // Skips lines without a name, among them the empty ones split leaves at the end.
    if (colon <= 0) continue;
    const QByteArray name = line.first(colon).trimmed().toByteArray().toLower();
    const QByteArrayView value = line.sliced(colon + 1).trimmed();
    if (name == "content-length") {
      const qint64 length = ParseCount(value, 10);
      // The same length given twice is accepted; two that differ leave no way to tell where the
      // body ends.
      if (length < 0 || (h.length >= 0 && h.length != length)) {
        End(kMalformed);
        return false;
      }
      h.length = length;
    } else if (name == "transfer-encoding") {
      // "gzip, chunked" counts too: the last coding is the one that frames the body.
      chunked = value.toByteArray().toLower().trimmed().endsWith("chunked");
    } else if (name == "location") {
      h.has_location = true;
      h.location = value.toByteArray();
    }
  }
  if (chunked) h.length = -1;  // the chunks say it
  // Stored before head and End run, as End takes the status it judges by from answer_.
  answer_ = h;
  if (head) head(h);
  if (stage_ == Stage::kDone) return false;
  // A redirect is followed without its body; these never have one.
  if ((h.status >= 300 && h.status <= 399 && h.has_location) || h.status == 204 ||
      h.status == 304) {
    End(QNetworkReply::NoError);
    return false;
  }
  if (chunked) {
    stage_ = Stage::kChunkSize;
  } else if (h.length >= 0) {
    stage_ = Stage::kSized;
    left_ = h.length;
  } else {
    stage_ = Stage::kToClose;
  }
  return true;
}

// Chunked transfer: size line, data, CRLF, ... a zero size, trailers, an
// empty line. False while more is needed, or once it has ended.
bool PlainHttpGet::ReadChunks() {
  switch (stage_) {
    case Stage::kChunkSize: {
      const qsizetype nl = LineEnd(pending_);
      if (nl < 0) {
        if (pending_.size() > kMaxLineBytes) End(kMalformed);
        return false;
      }
      QByteArrayView line = StripCr(QByteArrayView(pending_).first(nl));
      // "1a;name=value" loses its extension at the semicolon and announces a chunk of 26 bytes.
      if (const qsizetype semi = line.indexOf(';'); semi >= 0) line = line.first(semi);
      const qint64 size = ParseCount(line, 16);
      pending_.remove(0, nl + 1);
      if (size < 0) {
        End(kMalformed);
        return false;
      }
      left_ = size;
      stage_ = size == 0 ? Stage::kTrailer : Stage::kChunkData;
      return true;
    }
    case Stage::kChunkData: {
      const qsizetype take = std::min<qint64>(left_, pending_.size());
      // left_ is above zero here, since a chunk of size zero leads to the trailer instead; taking
      // nothing therefore means pending_ is empty.
      if (take == 0) return false;
      const QByteArray piece = pending_.first(take);
      pending_.remove(0, take);
      left_ -= take;
      if (body) body(piece);
      if (stage_ == Stage::kDone) return false;
      if (left_ == 0) stage_ = Stage::kChunkEnd;
      return true;
    }
    case Stage::kChunkEnd: {
      const qsizetype nl = LineEnd(pending_);
      if (nl < 0) {
        // Only CRLF or a bare '\n' may follow the data, so three bytes without a line end can't
        // turn out right.
        if (pending_.size() > 2) End(kMalformed);
        return false;
      }
      const bool empty = StripCr(QByteArrayView(pending_).first(nl)).isEmpty();
      pending_.remove(0, nl + 1);
      if (!empty) {
        End(kMalformed);
        return false;
      }
      stage_ = Stage::kChunkSize;
      return true;
    }
    case Stage::kTrailer: {
      // Trailer lines are thrown away up to the empty line. The answer is whole only then: a close
      // before it counts as cut short.
      for (;;) {
        const qsizetype nl = LineEnd(pending_);
        if (nl < 0) {
          if (pending_.size() > kMaxLineBytes) End(kMalformed);
          return false;
        }
        const bool empty = StripCr(QByteArrayView(pending_).first(nl)).isEmpty();
        pending_.remove(0, nl + 1);
        if (empty) {
          End(QNetworkReply::NoError);
          return false;
        }
      }
    }
    default:
      return false;
  }
}

// NoError from a caller says only that the transfer is complete; the status then decides, so a 404
// whose page came in full ends as ContentNotFoundError. The socket is disconnected before it is
// aborted, so that none of its signals come back here. Callers still read stage_ after finished
// returns, so finished must not delete this object outright; deleteLater will do.
void PlainHttpGet::End(QNetworkReply::NetworkError error) {
  if (error == QNetworkReply::NoError) error = ErrorForStatus(answer_.status);
  stage_ = Stage::kDone;
  if (socket_) {
    socket_->disconnect(this);
    socket_->abort();
  }
  pending_.clear();
  if (finished) finished(error);
}

}  // namespace olmervane::platform
