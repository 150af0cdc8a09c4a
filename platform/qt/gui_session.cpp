#include "platform/qt/gui_session.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace olmervane::platform {
namespace {

QtMessageHandler g_qt_handler = nullptr;
struct HeldMessage {
  QtMsgType type;
  QString category;
  QString text;
};
std::vector<HeldMessage>* g_held = nullptr;

// Qt's only fatal message while the application object is made is the one
// for a platform it could not open; what it said before that is about the
// same failure, so it is held until the outcome is known.
void OnStartUpMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    g_held->push_back({type, QString::fromUtf8(context.category), message});
    return;
  }
  std::fputs(
      "Olmervane needs a graphical session (X11 or Wayland), and none could be opened: "
      "start it from the desktop, or set DISPLAY or WAYLAND_DISPLAY.\n",
      stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

std::unique_ptr<QApplication> StartGuiApplication(int& argc, char** argv) {
  std::vector<HeldMessage> held;
  g_held = &held;
  g_qt_handler = qInstallMessageHandler(OnStartUpMessage);
  auto app = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(g_qt_handler);
  g_held = nullptr;
  for (const HeldMessage& m : held) {
    const QByteArray category = m.category.toUtf8();
    const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
    if (g_qt_handler)
      g_qt_handler(m.type, context, m.text);
    else
      std::fprintf(stderr, "%s\n", qPrintable(m.text));
  }
  return app;
}

void InstallStandardTranslations(const QLocale& locale) {
  const QString name = QStringLiteral("StandardTranslations");
  if (auto* earlier = qApp->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) {
    QCoreApplication::removeTranslator(earlier);
    delete earlier;
  }
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return;
  translator->setObjectName(name);
  translator->setParent(qApp);
  QCoreApplication::installTranslator(translator.release());
}

}  // namespace olmervane::platform
