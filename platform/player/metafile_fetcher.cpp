/*
 * Fetches a metafile over http or https and hands its parsed entries, or an error, to one of two
 * callbacks, along with the generation given to Start. A request goes either through a
 * PlainHttpGet or through the network manager, and both ways meet in Append for the body and in
 * Completed for the result. Completed either follows a redirect with another Request or ends the
 * fetch. abort_reason_ holds why the fetcher itself broke a request off, and goes before the
 * network's own error.
 */
#include "platform/player/metafile_fetcher.h"

#include <QNetworkProxyFactory>
#include <QNetworkRequest>
#include <QUrl>
#include <span>

#include "platform/player/proxy_environment.h"
#include "platform/player/ram_metafile.h"

namespace olmervane::platform {
namespace {

// Whatever the environment says (http_proxy, https_proxy, no_proxy), for
// this manager only. The system lookup runs on this thread and may take a
// while: when the environment names no proxy at all, it isn't asked.
class SystemProxyFactory : public QNetworkProxyFactory {
 public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
    if (EnvironmentNamesProxy()) return systemProxyForQuery(query);
    return {QNetworkProxy(QNetworkProxy::NoProxy)};
  }
};

bool IsHttp(const QUrl& url) {
  const UrlScheme scheme = ClassifyAddress(url.toString(QUrl::FullyEncoded).toStdString());
  return scheme == UrlScheme::kHttp || scheme == UrlScheme::kHttps;
}

PlayerError ErrorForReply(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentGoneError:
      return PlayerError::kNotFound;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::UnknownNetworkError:
      return PlayerError::kUnreachable;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
      return PlayerError::kConnectionLost;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
    // An abort made here can show up as cancelled too, but Completed then reports abort_reason_
    // and doesn't ask this function.
    case QNetworkReply::OperationCanceledError:
      return PlayerError::kTimedOut;
    case QNetworkReply::TooManyRedirectsError:
      return PlayerError::kTooManyRedirects;
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError:
      return PlayerError::kRefusedAddress;
    default:
      return PlayerError::kServerError;
  }
}

}  // namespace

MetafileFetcher::MetafileFetcher(const PlayerOptions& options, Done done, Failed failed,
                                 QObject* parent)
    : QObject(parent), options_(options), done_(std::move(done)), failed_(std::move(failed)) {
  connect_timer_.setSingleShot(true);
  whole_timer_.setSingleShot(true);
  auto timed_out = [this] {
    if (!reply_ && !plain_) return;
    // The reason is set before the abort, because the abort may report the end at once and
    // Completed reads the reason then.
    abort_reason_ = PlayerError::kTimedOut;
    AbortRequest();
  };
  connect(&connect_timer_, &QTimer::timeout, this, timed_out);
  connect(&whole_timer_, &QTimer::timeout, this, timed_out);
}

MetafileFetcher::~MetafileFetcher() { Cancel(); }

QNetworkAccessManager& MetafileFetcher::Network() {
  if (!network_) {
    network_ = std::make_unique<QNetworkAccessManager>();
    // The manager takes ownership of the factory.
    network_->setProxyFactory(new SystemProxyFactory);
    // Redirects are followed here, one checked hop at a time.
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // DropRequest deletes the replies itself.
    network_->setAutoDeleteReplies(false);
  }
  return *network_;
}

void MetafileFetcher::Start(uint64_t generation, const std::string& address) {
  // The old request goes first, so its signals can't touch the state reset below.
  Cancel();
  generation_ = generation;
  redirects_ = 0;
  abort_reason_ = PlayerError::kNone;
  body_.clear();

  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || !IsHttp(url)) {
    // Queued, so the failure arrives after Start has returned, and not at all if this object is
    // gone by then. The captured generation still names this Start if another one follows before
    // delivery.
    QMetaObject::invokeMethod(
        this, [this, generation] { failed_(generation, PlayerError::kRefusedAddress); },
        Qt::QueuedConnection);
    return;
  }
  // This timer spans the whole fetch with its redirects, whereas the connect timer starts again at
  // each hop and stops once that request is sent.
  whole_timer_.start(options_.fetch_timeout);
  Request(url);
}

void MetafileFetcher::Request(const QUrl& url) {
  connect_timer_.start(options_.connect_timeout);
  // Plain http that goes direct needs none of the network manager's
  // machinery; https, proxies and credentials go through it.
  if (url.scheme() == QLatin1String("http") && url.userInfo().isEmpty() && !EnvironmentNamesProxy())
    return RequestPlain(url);

  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  // Compressed bodies would hide their size until decompressed.
  request.setRawHeader("Accept-Encoding", "identity");
  reply_ = Network().get(request);
  QNetworkReply* reply = reply_;

  connect(reply, &QNetworkReply::requestSent, this, [this] { connect_timer_.stop(); });
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
    // A reply that has been dropped must not abort the one that took its place.
    if (reply != reply_) return;
    bool ok = false;
    const qlonglong length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    if (ok) CheckLength(length);
  });
  connect(reply, &QNetworkReply::readyRead, this, &MetafileFetcher::OnReadyRead);
  connect(reply, &QNetworkReply::finished, this, &MetafileFetcher::OnFinished);
}

void MetafileFetcher::RequestPlain(const QUrl& url) {
  auto* get = new PlainHttpGet(this);
  plain_ = get;
  get->sent = [this] { connect_timer_.stop(); };
  get->head = [this, get](const PlainHttpGet::Head& head) {
    // A negative length is left unchecked here; Append still holds the body to the limit.
    if (get == plain_ && head.length >= 0) CheckLength(head.length);
  };
  get->body = [this, get](QByteArrayView bytes) {
    if (get == plain_) Append(bytes);
  };
  // The address is captured because a relative Location is resolved against it.
  get->finished = [this, get, url](QNetworkReply::NetworkError error) {
    if (get != plain_) return;
    const PlainHttpGet::Head& head = get->answer();
    Completed(error, head.status, url, head.has_location, head.location);
  };
  get->Start(url);
}

void MetafileFetcher::Cancel() {
  connect_timer_.stop();
  whole_timer_.stop();
  DropRequest();
}

void MetafileFetcher::AbortRequest() {
  if (reply_) reply_->abort();
  if (plain_) plain_->Abort();
}

void MetafileFetcher::DropRequest() {
  if (QNetworkReply* reply = reply_) {
    // The member is cleared and the signals are cut before abort(), so the finished signal it
    // raises can't lead back into OnFinished. Deletion is put off because this may be running
    // inside one of the reply's own signals.
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
  if (PlainHttpGet* get = plain_) {
    plain_ = nullptr;
    get->Drop();
    get->deleteLater();  // it may be telling us this very moment
  }
}

void MetafileFetcher::Finish(PlayerError error) {
  // On a refused redirect the timers are still running; they stop before the callback.
  Cancel();
  failed_(generation_, error);
}

void MetafileFetcher::CheckLength(qlonglong length) {
  // A body of exactly the limit is allowed; a longer one is broken off as soon as its length is
  // announced.
  if (length > static_cast<qlonglong>(kMaxMetafileBytes)) {
    abort_reason_ = PlayerError::kInvalidMetafile;
    AbortRequest();
  }
}

void MetafileFetcher::Append(QByteArrayView bytes) {
  if (abort_reason_ != PlayerError::kNone) return;
  // Keep no more than one byte past the limit, so an endless body can't grow us.
  const qsizetype room = static_cast<qsizetype>(kMaxMetafileBytes) + 1 - body_.size();
  body_ += bytes.first(std::min(bytes.size(), room));
  if (body_.size() > static_cast<qsizetype>(kMaxMetafileBytes)) {
    abort_reason_ = PlayerError::kInvalidMetafile;
    AbortRequest();
  }
}

void MetafileFetcher::OnReadyRead() {
  if (!reply_ || abort_reason_ != PlayerError::kNone) return;
  // Read no more than one byte past the limit, so an endless body can't grow us.
  Append(reply_->read(static_cast<qint64>(kMaxMetafileBytes) + 1 - body_.size()));
}

void MetafileFetcher::OnFinished() {
  if (!reply_) return;
  // Takes in what arrived after the last readyRead. This may itself set abort_reason_, so it has
  // to come before Completed, which reads it.
  if (abort_reason_ == PlayerError::kNone) OnReadyRead();
  QNetworkReply* reply = reply_;
  Completed(reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->url(), reply->hasRawHeader("Location"), reply->rawHeader("Location"));
}

void MetafileFetcher::Completed(QNetworkReply::NetworkError error, int status, const QUrl& base,
                                bool has_location, const QByteArray& raw_location) {
  const PlayerError reason = abort_reason_;
  // A Location of "b.ram" answered for the path /x/a.ram gives /x/b.ram on the same host.
  const QUrl location = base.resolved(QUrl::fromEncoded(raw_location, QUrl::StrictMode));
  const bool redirect = reason == PlayerError::kNone && error == QNetworkReply::NoError &&
                        status >= 300 && status <= 399 && has_location;
  if (redirect) {
    DropRequest();
    // The redirect answer's own body must not end up in front of the metafile.
    body_.clear();
    if (!location.isValid() || !IsHttp(location)) return Finish(PlayerError::kRefusedAddress);
    // With max_redirects at 5, the fifth redirect is followed and the sixth ends the fetch.
    if (++redirects_ > options_.max_redirects) return Finish(PlayerError::kTooManyRedirects);
    return Request(location);
  }
  // Timers and request are gone before a callback runs, so the callback can call Start straight
  // away.
  Cancel();

  // Checked first, because after an abort the network's error tells only that the request was
  // cancelled, not why.
  if (reason != PlayerError::kNone) return failed_(generation_, reason);
  if (error != QNetworkReply::NoError) return failed_(generation_, ErrorForReply(error));
  // A 3xx answer without a Location also ends here, as it didn't count as a redirect.
  if (status < 200 || status > 299) return failed_(generation_, PlayerError::kServerError);

  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(body_.constData()),
                               static_cast<size_t>(body_.size()));
  MetafileResult parsed = ParseRamMetafile(bytes);
  body_.clear();
  switch (parsed.error) {
    case MetafileError::kNone:
      return done_(generation_, std::move(parsed.entries));
    case MetafileError::kOnlyRefused:
      return failed_(generation_, PlayerError::kRefusedAddress);
    default:
      return failed_(generation_, PlayerError::kInvalidMetafile);
  }
}

}  // namespace olmervane::platform
