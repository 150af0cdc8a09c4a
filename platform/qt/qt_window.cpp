/*
 * Builds a window's widgets from its FormData on demand and tears them down again, so one QtWindow
 * can be loaded several times. Load creates the window, controls, menus and tab order, registers
 * the handles with the runtime and fires the load handler last; Unload undoes this. In between,
 * controls_ and hosted_ find widgets and dispatch objects by name, and control and menu signals
 * reach the program's handlers through the runtime's FireEvent. Detach unloads and then cuts the
 * link to the runtime, after which the window can't be loaded again.
 */
#include "platform/qt/qt_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cmath>

#include "platform/qt/picture_box.h"
#include "platform/qt/qt_runtime.h"
#include "platform/qt/qt_text.h"

namespace olmervane::platform {
namespace {

// The icon picture object: its default member is the icon's handle.
class IconPicture : public Dispatch {
 public:
  explicit IconPicture(int32_t handle) : handle_(handle) {}
  // Only a read of the default member without arguments yields the handle. Another id or kind of
  // call raises kErrNotSupported, and an argument raises kErrTypeMismatch.
  Variant Invoke(DispId id, InvokeKind kind, std::span<const Variant> args) override {
    if (id != kDispIdValue || kind != InvokeKind::PropertyGet) throw RuntimeError(kErrNotSupported);
    if (!args.empty()) throw RuntimeError(kErrTypeMismatch);
    return Variant::I4(handle_);
  }

 private:
  int32_t handle_;
};

// The program may keep this object longer than the window keeps its widgets. The QPointer turns
// null when Qt destroys the combo, and calls then return kErrObjectNotSet.
class QtComboBox : public ComboBox {
 public:
  explicit QtComboBox(QComboBox* combo) : combo_(combo) {}

  Status GetText(std::u16string& text) override {
    if (!combo_) return kErrObjectNotSet;
    text = FromQString(combo_->currentText());
    return kOk;
  }

  Status AddItem(std::u16string_view text) override {
    if (!combo_) return kErrObjectNotSet;
    // Appending selects nothing and leaves the text field alone, unlike
    // QComboBox, which selects the first item added to an empty list.
    const QString edit_text = combo_->currentText();
    const int index = combo_->currentIndex();
    QLineEdit* edit = combo_->lineEdit();
    const int cursor = edit ? edit->cursorPosition() : 0;
    // Hides both the automatic selection and its reversal from anything listening to the combo.
    const QSignalBlocker block(combo_);
    combo_->addItem(ToQString(text));
    // With "abc" typed over an empty list, the first item moves the index from -1 to 0 and
    // replaces the text. Going back to -1 empties the field, so the text must be restored after
    // the index, and the cursor after the text, which would leave it at the end.
    if (combo_->currentIndex() != index) {
      combo_->setCurrentIndex(index);
      combo_->setEditText(edit_text);
      if (edit) edit->setCursorPosition(cursor);
    }
    return kOk;
  }

 private:
  QPointer<QComboBox> combo_;
};

Qt::CursorShape CursorFor(MousePointer pointer) {
  switch (pointer) {
    case MousePointer::NoDrop:
      return Qt::ForbiddenCursor;
    case MousePointer::ArrowQuestion:
      return Qt::WhatsThisCursor;
    case MousePointer::Default:
      break;
  }
  return Qt::ArrowCursor;
}

// Codes 1 to 26 stand for Ctrl+A to Ctrl+Z, so 5 gives Key_A + 4, Ctrl+E. Other codes give an
// empty sequence, which is no shortcut.
QKeySequence ShortcutFor(int code) {
  if (code >= 1 && code <= 26)
    return QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_A + code - 1));
  return {};
}

}  // namespace

double LogicalDpi() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInchX() : 96.0;
}

// At 96 dpi a pixel is 15 twips, so 1000 twips are 66.67 and round to 67 pixels.
int TwipsToPixels(int twips, double dpi) {
  return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

WindowWidget::WindowWidget(bool max_button, QWidget* parent)
    : QMainWindow(parent), max_button_(max_button) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint;
  if (max_button) flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);
  // A control's claim on a key (the line edit's Ctrl+E) comes to the
  // application first.
  qApp->installEventFilter(this);
}

// Qt sends ShortcutOverride before it tries shortcuts, and a widget that accepts it keeps the key
// as ordinary input. Stopping the event here, unaccepted, lets this window's menu action run
// instead. The filter sees events of the whole application, hence the test that the widget is in
// this window.
bool WindowWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    // Looked up rather than taken from menuBar(), which would create a bar in a window that has no
    // menus.
    const auto* bar = findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QAction* action : bar ? bar->findChildren<QAction*>() : QList<QAction*>()) {
      // A disabled item doesn't take its key, so the control with the focus may still use it.
      if (action->isEnabled() && action->shortcut() == pressed) {
        event->ignore();  // not the control's: the shortcut takes it
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void WindowWidget::closeEvent(QCloseEvent* event) {
  event->accept();
  emit closeRequested();
}

void WindowWidget::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // A window without a maximise box cannot be maximised, whatever the
  // window manager offers.
  if (!max_button_ && event->type() == QEvent::WindowStateChange && isMaximized()) {
    // This sends a second state change, but isMaximized() is false by then, so it doesn't repeat.
    setWindowState(windowState() & ~Qt::WindowMaximized);
  }
}

QtWindow::QtWindow(QtFormRuntime& runtime, const FormData& data)
    : runtime_(&runtime), data_(data) {}

QtWindow::~QtWindow() { Detach(); }

// Unload still needs runtime_ to release the window handle, so the pointer is cleared only
// afterwards. A second call does nothing.
void QtWindow::Detach() {
  if (!runtime_) return;
  Unload();
  runtime_ = nullptr;
}

// Returns quietly if the window is already loaded or detached, and throws if a control can't be
// built. The load handler may also unload the window again, so callers must check loaded()
// afterwards instead of relying on the call.
void QtWindow::Load() {
  if (loaded() || !runtime_) return;
  const double dpi = LogicalDpi();
  widget_ = new WindowWidget(data_.max_button);
  widget_->setObjectName(QString::fromStdString(data_.name));
  widget_->setAttribute(Qt::WA_QuitOnClose, true);
  widget_->setWindowTitle(ToQString(data_.caption));
  widget_->setFont(RuntimeDefaultFont());
  // From a pixmap: a file name would have Qt look through its icon engine
  // plugins first.
  if (!data_.icon.empty())
    widget_->setWindowIcon(QIcon(QPixmap(QString::fromStdString(data_.icon))));
  QObject::connect(widget_, &WindowWidget::closeRequested, [this] { Unload(); });

  auto* client = new QWidget(widget_);
  client->setObjectName(QString::fromStdString(data_.name) + "_client");
  widget_->setCentralWidget(client);
  controls_.clear();
  hosted_.clear();
  // The form's own name leads to the client area, so controls that name the form as their parent
  // are found like those in a frame.
  controls_[data_.name] = client;
  try {
    BuildControls(client);
    BuildMenus();
    SetTabOrder();
  } catch (...) {
    // All or nothing: a half-built window is not loaded.
    hosted_.clear();
    controls_.clear();
    // Takes the children built so far with it, since Qt parents own their children.
    delete widget_.data();
    throw;
  }

  const QSize client_size(TwipsToPixels(data_.client_width, dpi),
                          TwipsToPixels(data_.client_height, dpi));
  // The saved height covers the client area only, so the menu bar is added: 3600 twips at 96 dpi
  // are 240 pixels, and a 22 pixel bar makes the window 262 high.
  const int menu_height = data_.menus.empty() ? 0 : widget_->menuBar()->sizeHint().height();
  widget_->resize(client_size.width(), client_size.height() + menu_height);

  handle_ = runtime_->RegisterWindowHandle(widget_);
  icon_handle_ = runtime_->RegisterIconHandle(widget_->windowIcon());
  ++load_count_;
  shown_since_load_ = false;
  // Comes last because the handler may already ask for the handle, the icon or a control by name.
  if (!data_.load_handler.empty()) runtime_->FireEvent(data_.load_handler, *this);
}

// The names and hosted objects are let go while the widgets still exist, and widget_ is cleared
// before hiding and deleting, so code run by either doesn't reach the dying widget through it.
void QtWindow::Unload(UnloadWhen when) {
  if (!loaded()) return;
  runtime_->ReleaseWindowHandle(handle_);
  handle_ = 0;
  hosted_.clear();
  controls_.clear();
  WindowWidget* w = widget_;
  widget_ = nullptr;
  w->hide();
  // Deleting at once runs the child widgets' destructors before this returns. The deferred way
  // keeps the widget alive while one of its own events is still on the stack, as when closeEvent
  // emits closeRequested.
  if (when == UnloadNow)
    delete w;
  else
    w->deleteLater();
}

// Controls are created in data order, and each is entered in controls_ once it is set up. A
// container must therefore come before its contents: a parent that is not there yet, or has no
// widget, is replaced by the client area.
void QtWindow::BuildControls(QWidget* client) {
  const double dpi = LogicalDpi();
  for (const ControlData& c : data_.controls) {
    auto parent_it = controls_.find(c.parent);
    QWidget* parent =
        parent_it != controls_.end() && parent_it->second ? parent_it->second.data() : client;
    QWidget* w = nullptr;
    switch (c.kind) {
      case ControlKind::Frame: {
        auto* frame = new QGroupBox(parent);
        frame->setFlat(false);
        w = frame;
        break;
      }
      case ControlKind::CommandButton: {
        auto* button = new QPushButton(ToQString(c.caption), parent);
        button->setAutoDefault(false);
        if (!c.click_handler.empty()) {
          const std::string handler = c.click_handler;
          QObject::connect(button, &QPushButton::clicked,
                           [this, handler] { runtime_->FireEvent(handler, *this); });
        }
        w = button;
        break;
      }
      case ControlKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        // Only style 0 gets a line edit; for the others lineEdit() is null and setEditText has no
        // effect.
        combo->setEditable(c.combo_style == 0);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setDuplicatesEnabled(true);
        // No completion: the text field takes what is typed, unchanged.
        combo->setCompleter(nullptr);
        combo->setMaxVisibleItems(15);
        if (c.right_to_left) combo->setLayoutDirection(Qt::RightToLeft);
        combo->setEditText(ToQString(c.caption));
        if (combo->lineEdit()) combo->lineEdit()->setCursorPosition(0);
        w = combo;
        break;
      }
      case ControlKind::PictureBox: {
        auto* picture = new PictureBox(parent);
        if (!c.picture.empty()) picture->setPicture(QPixmap(QString::fromStdString(c.picture)));
        // Without a handler the signal stays unconnected, which makes isClickable() false and the
        // box a graphic to screen readers.
        if (!c.click_handler.empty()) {
          const std::string handler = c.click_handler;
          QObject::connect(picture, &PictureBox::clicked,
                           [this, handler] { runtime_->FireEvent(handler, *this); });
        }
        w = picture;
        break;
      }
      case ControlKind::Hosted: {
        const HostedControlFactory* factory = runtime_->FindHostedClass(c.class_name);
        if (!factory) {
          throw RuntimeError(kErrNotSupported, "No hosted control class " + c.class_name);
        }
        HostedControlContext context{runtime_, parent, c.stored_state};
        HostedControlInstance instance = (*factory)(context);
        // Stored before the widget is looked at, so a control with no widget can still be reached
        // through HostedControl.
        hosted_[c.name] = instance.object;
        w = instance.widget;
        break;
      }
    }
    if (!w) continue;  // invisible at run time
    w->setObjectName(QString::fromStdString(c.name));
    w->setGeometry(TwipsToPixels(c.left, dpi), TwipsToPixels(c.top, dpi),
                   TwipsToPixels(c.width, dpi), TwipsToPixels(c.height, dpi));
    if (!c.tool_tip.empty()) w->setToolTip(ToQString(c.tool_tip));
    if (!c.accessible_name.empty()) w->setAccessibleName(ToQString(c.accessible_name));
    if (c.mouse_pointer != MousePointer::Default) w->setCursor(CursorFor(c.mouse_pointer));
    // Widgets take their colours from different roles, a button from Button and ButtonText, a text
    // field from Base and Text, so each colour is set for several. A control with neither colour
    // keeps the palette it inherits.
    if (c.fore_colour || c.back_colour) {
      QPalette palette = w->palette();
      if (c.fore_colour) {
        const QColor colour = ColourToQColor(*c.fore_colour, palette);
        palette.setColor(QPalette::WindowText, colour);
        palette.setColor(QPalette::Text, colour);
        palette.setColor(QPalette::ButtonText, colour);
      }
      if (c.back_colour) {
        const QColor colour = ColourToQColor(*c.back_colour, palette);
        palette.setColor(QPalette::Base, colour);
        palette.setColor(QPalette::Button, colour);
        palette.setColor(QPalette::Window, colour);
      }
      w->setPalette(palette);
      w->setProperty("olmervaneBackColour", c.back_colour.has_value());
    }
    // A control without a tab index takes no focus by mouse click either, not just by Tab.
    if (!c.tab_index) w->setFocusPolicy(Qt::NoFocus);
    w->show();
    controls_[c.name] = w;
  }
}

void QtWindow::BuildMenus() {
  for (const MenuData& m : data_.menus) {
    QMenu* menu = widget_->menuBar()->addMenu(ToQString(m.caption));
    menu->setObjectName(QString::fromStdString(m.name));
    for (const MenuItemData& item : m.items) {
      QAction* action = menu->addAction(ToQString(item.caption));
      action->setObjectName(QString::fromStdString(item.name));
      if (item.shortcut) {
        // The actions end up below the menu bar in the object tree, where eventFilter searches for
        // these shortcuts.
        action->setShortcut(ShortcutFor(item.shortcut));
        action->setShortcutContext(Qt::WindowShortcut);
      }
      if (!item.click_handler.empty()) {
        const std::string handler = item.click_handler;
        QObject::connect(action, &QAction::triggered,
                         [this, handler] { runtime_->FireEvent(handler, *this); });
      }
    }
  }
}

// Sorts the controls by tab index and links neighbours: indexes 2, 0, 1 give the links 0 to 1 and
// 1 to 2. Gaps do no harm, but controls with equal indexes come in no fixed order.
void QtWindow::SetTabOrder() {
  std::vector<std::pair<int, QWidget*>> order;
  for (const ControlData& c : data_.controls) {
    auto it = controls_.find(c.name);
    if (!c.tab_index || it == controls_.end() || !it->second) continue;
    QWidget* w = it->second;
    if (w->focusPolicy() == Qt::NoFocus) {
      // Some controls take focus through a child (the player's panel).
      QWidget* proxy = w->focusProxy();
      if (!proxy) {
        for (QWidget* child : w->findChildren<QWidget*>()) {
          if (child->focusPolicy() & Qt::TabFocus) {
            proxy = child;
            break;
          }
        }
      }
      // The proxy or child only shows that the control can take focus at all; the control itself
      // is what enters the order.
      if (!proxy) continue;
    }
    order.emplace_back(*c.tab_index, w);
  }
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 1; i < order.size(); ++i) {
    QWidget::setTabOrder(order[i - 1].second, order[i].second);
  }
  // The window is still hidden here; Qt keeps the choice and gives this control the focus once the
  // window becomes active.
  if (!order.empty()) order.front().second->setFocus(Qt::OtherFocusReason);
}

QWidget* QtWindow::control(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second.data();
}

// Asking for the handle loads the window without showing it. On failure the caller's variable is
// left as it was.
Status QtWindow::GetHandle(int32_t& handle) {
  if (!loaded()) Load();
  if (!loaded() || handle_ == 0) return kErrObjectNotSet;
  handle = handle_;
  return kOk;
}

Status QtWindow::GetIcon(std::shared_ptr<Dispatch>& icon) {
  if (!loaded()) Load();
  if (!loaded()) return kErrObjectNotSet;
  // The object carries just the number, so it still answers after the window unloads. Icons with
  // the same cache key share one handle in the runtime.
  icon = std::make_shared<IconPicture>(icon_handle_);
  return kOk;
}

Status QtWindow::Show() {
  if (!loaded()) Load();
  if (!loaded()) return kErrObjectNotSet;
  // While another modal window is up, such as a message box, the call is refused, though the
  // window stays loaded.
  if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != widget_) {
    return kErrCantShow;
  }
  // Centres only at the first show after a load, so a window the user has moved stays put when
  // shown again. In a 1920x1040 area a 320x262 window goes to (800, 389), plus the area's own
  // offset.
  if (!shown_since_load_ && data_.start_up_position == kStartUpCentreScreen) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
      const QRect area = screen->availableGeometry();
      const QSize size = widget_->size();
      widget_->move(area.x() + (area.width() - size.width()) / 2,
                    area.y() + (area.height() - size.height()) / 2);
    }
  }
  shown_since_load_ = true;
  widget_->show();
  widget_->raise();
  widget_->activateWindow();
  return kOk;
}

// Needs no second check of loaded(): a window that failed to load has an empty map, so the lookup
// raises the error.
std::shared_ptr<Dispatch> QtWindow::HostedControl(std::string_view name) {
  if (!loaded()) Load();
  auto it = hosted_.find(name);
  if (it == hosted_.end() || !it->second) throw RuntimeError(kErrObjectNotSet);
  return it->second;
}

std::shared_ptr<ComboBox> QtWindow::Combo(std::string_view name) {
  if (!loaded()) Load();
  auto it = controls_.find(name);
  // The cast gives null for a control of another kind as well as for a destroyed one, so both
  // raise the same error as an unknown name.
  auto* combo = it == controls_.end() ? nullptr : qobject_cast<QComboBox*>(it->second.data());
  if (!combo) throw RuntimeError(kErrObjectNotSet);
  return std::make_shared<QtComboBox>(combo);
}

}  // namespace olmervane::platform
