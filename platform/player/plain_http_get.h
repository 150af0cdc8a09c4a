#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QTcpSocket>
#include <QUrl>
#include <functional>

namespace olmervane::platform {

// One GET of an http address that goes straight to its server: no proxy,
// no TLS, no credentials. Qt's network manager would take the request to a
// thread of its own and back; this reads the answer where it arrives. The
// body comes by its length, in chunks, or up to the end of the connection.
// Failures are told as the network manager names them.
class PlainHttpGet : public QObject {
  Q_OBJECT

 public:
  struct Head {
    int status = 0;
    qint64 length = -1;  // -1: not given
    bool has_location = false;
    QByteArray location;
  };

  std::function<void()> sent;                                 // the request is on its way
  std::function<void(const Head&)> head;                      // the final answer's head
  std::function<void(QByteArrayView)> body;                   // a piece of its body
  std::function<void(QNetworkReply::NetworkError)> finished;  // once, last

  explicit PlainHttpGet(QObject* parent = nullptr);

  void Start(const QUrl& url);
  // Ends it now, telling finished (OperationCanceledError) unless it has ended.
  void Abort();
  // Ends it now without another word.
  void Drop();
  // The final answer's head, once it has come.
  const Head& answer() const { return answer_; }

  // What the server sent, and its closing of the connection (with what
  // came along with it). The socket feeds these; so can a test.
  void Receive(QByteArrayView bytes);
  void ReceiveClose(QByteArrayView last = {});

 private:
  void OnConnected();
  void OnReadyRead();
  void OnError(QAbstractSocket::SocketError error);
  // Reads what has come; false once it has ended.
  bool Consume();
  bool ReadHead();
  bool ReadChunks();
  void End(QNetworkReply::NetworkError error);

  enum class Stage { kHead, kSized, kChunkSize, kChunkData, kChunkEnd, kTrailer, kToClose, kDone };

  QUrl url_;
  QTcpSocket* socket_ = nullptr;
  QByteArray pending_;
  Head answer_;
  Stage stage_ = Stage::kHead;
  qint64 left_ = 0;  // of the sized body or of the current chunk
};

}  // namespace olmervane::platform
