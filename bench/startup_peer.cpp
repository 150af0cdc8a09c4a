// The start-up benchmark's yardstick: a bare Qt Widgets window with one
// editable right-to-left combo of the catalogue's 76 titles, and nothing
// else.
#include <QApplication>
#include <QComboBox>
#include <QWidget>

#include "catalogue/catalogue.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("startup-peer"));
  window.resize(480, 120);
  auto* combo = new QComboBox(&window);
  combo->setLayoutDirection(Qt::RightToLeft);
  combo->setEditable(true);
  for (const olmervane::CatalogueEntry& entry : olmervane::Catalogue())
    combo->addItem(QString::fromStdU16String(std::u16string(entry.title)));
  combo->setGeometry(20, 40, 440, 28);
  window.show();
  return app.exec();
}
