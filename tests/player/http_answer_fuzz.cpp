// libFuzzer target for the direct metafile request's reading of the
// server's answer: whatever comes, in whatever pieces, it must not crash or
// read out of bounds, it must end exactly once when the connection closes,
// and a body it calls complete must be exactly as long as the head said.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "platform/player/plain_http_get.h"

using olmervane::platform::PlainHttpGet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte says how the rest is cut into reads.
  const size_t piece = 1 + data[0] % 64;
  ++data, --size;

  PlainHttpGet get;
  int finished = 0;
  int heads = 0;
  bool ok = false;
  qint64 told = -1;
  qint64 body = 0;
  bool bodiless = false;  // a redirect, 204 or 304 ends at its head
  get.head = [&](const PlainHttpGet::Head& head) {
    ++heads;
    told = head.length;
    bodiless = (head.status / 100 == 3 && head.has_location) || head.status == 204 ||
               head.status == 304;
    if (head.status < 200 || head.status > 999) abort();
  };
  get.body = [&](QByteArrayView bytes) {
    if (heads != 1 || finished) abort();
    body += bytes.size();
  };
  get.finished = [&](QNetworkReply::NetworkError error) {
    ++finished;
    ok = error == QNetworkReply::NoError;
  };
  for (size_t at = 0; at < size && !finished; at += piece) {
    const size_t n = size - at < piece ? size - at : piece;
    get.Receive(QByteArrayView(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n)));
  }
  get.ReceiveClose();
  if (finished != 1 || heads > 1) abort();
  if (body > static_cast<qint64>(size)) abort();
  if (ok && told >= 0 && !bodiless && body != told) abort();
  if (bodiless && body != 0) abort();
  return 0;
}
