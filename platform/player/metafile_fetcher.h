#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/player/plain_http_get.h"
#include "platform/player/player_machine.h"
#include "platform/player/player_options.h"

namespace olmervane::platform {

// Fetches a ".ram" metafile over http(s) with the limits an untrusted
// server needs, and hands back its playable entries or why there are none.
class MetafileFetcher : public QObject {
  Q_OBJECT

 public:
  using Done = std::function<void(uint64_t generation, std::vector<std::string> entries)>;
  using Failed = std::function<void(uint64_t generation, PlayerError error)>;

  MetafileFetcher(const PlayerOptions& options, Done done, Failed failed,
                  QObject* parent = nullptr);
  ~MetafileFetcher() override;

  void Start(uint64_t generation, const std::string& address);
  void Cancel();

 private:
  void Request(const QUrl& url);
  void RequestPlain(const QUrl& url);
  QNetworkAccessManager& Network();
  void AbortRequest();
  void DropRequest();
  void OnReadyRead();
  void OnFinished();
  void Append(QByteArrayView bytes);
  void CheckLength(qlonglong length);
  void Completed(QNetworkReply::NetworkError error, int status, const QUrl& base, bool has_location,
                 const QByteArray& location);
  void Finish(PlayerError error);

  PlayerOptions options_;
  Done done_;
  Failed failed_;
  // Made at the first request that needs it: https, a proxy, credentials.
  std::unique_ptr<QNetworkAccessManager> network_;
  QPointer<QNetworkReply> reply_;
  QPointer<PlainHttpGet> plain_;  // a direct http request, in place of reply_
  QTimer connect_timer_;
  QTimer whole_timer_;
  QByteArray body_;
  uint64_t generation_ = 0;
  int redirects_ = 0;
  PlayerError abort_reason_ = PlayerError::kNone;
};

}  // namespace olmervane::platform
