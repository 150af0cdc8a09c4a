#pragma once

#include <QApplication>
#include <QLocale>
#include <memory>

namespace olmervane::platform {

// Qt's application object. Without a display to open, says so plainly and
// exits with code 1 instead of Qt's abort.
std::unique_ptr<QApplication> StartGuiApplication(int& argc, char** argv);

// Qt's own translations for the texts of its standard dialogs (a message
// box's buttons), in the given language where Qt has them.
void InstallStandardTranslations(const QLocale& locale);

}  // namespace olmervane::platform
