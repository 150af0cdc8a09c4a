#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <optional>

#include "platform/ansi.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/shell_functions.h"

namespace olmervane::platform {
namespace {

int32_t Refuse(int32_t answer, uint32_t error) {
  SetNativeLastError(error);
  return answer;
}

bool IsText(const NativeArg& arg) { return arg.kind == NativeArg::Kind::Text; }

// Only a web address with a host and no user name goes to the browser;
// anything else could name a local program or file.
std::optional<QString> WebAddress(const char* file) {
  if (!file) return std::nullopt;
  const QUrl url(ToQString(FromAnsi(file)), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
  return url.toString(QUrl::FullyEncoded);
}

}  // namespace

int32_t ShellExecuteA(std::span<const NativeArg> args) {
  // (owner, verb, file, parameters, directory, show)
  if (args.size() != 6 || args[0].kind != NativeArg::Kind::Int32 || !IsText(args[1]) ||
      !IsText(args[2]) || !IsText(args[3]) || !IsText(args[4]) ||
      args[5].kind != NativeArg::Kind::Int32) {
    return Refuse(kSeErrAccessDenied, kErrorAccessDenied);
  }
  const char* verb = args[1].text;
  if (!verb || QString::fromLatin1(verb).compare(QLatin1String("open"), Qt::CaseInsensitive) != 0) {
    return Refuse(kSeErrAccessDenied, kErrorAccessDenied);
  }
  // A browser takes no command line from the caller.
  if (args[3].text) return Refuse(kSeErrAccessDenied, kErrorAccessDenied);
  const std::optional<QString> address = WebAddress(args[2].text);
  if (!address) return Refuse(kErrorFileNotFound, kErrorFileNotFound);

  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return Refuse(kSeErrNoAssociation, kErrorNoAssociation);
  // Started detached with an argument vector: no shell reads the address,
  // and the process is not our child, so it leaves no zombie behind.
  if (!QProcess::startDetached(opener, {*address})) {
    return Refuse(kSeErrNoAssociation, kErrorNoAssociation);
  }
  return kShellExecuteStarted;
}

}  // namespace olmervane::platform
