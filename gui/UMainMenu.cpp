// The menu bar: items from their tables, the keys they answer to, and the recent files.
#include "gui/UMainMenu.h"

#include <QAction>
#include <QKeyEvent>
#include <algorithm>

#include "core/text/UConst.h"
#include "gui/UQtText.h"

namespace {

// The standard keys every desktop editor has, beside the program's own (which the menu shows).
struct TStandardKey {
  const char* Item;
  QKeyCombination Key;
};
const TStandardKey StandardKeys[] = {
    {"MMOpen", Qt::CTRL | Qt::Key_O},
    {"MMSave", Qt::CTRL | Qt::Key_S},
    {"MMSaveAs", Qt::CTRL | Qt::SHIFT | Qt::Key_S},
    {"MMQuit", Qt::CTRL | Qt::Key_Q},
};

}  // namespace

TMainMenu::TMainMenu(QMenuBar& bar) : Bar(bar) { Bar.setObjectName("MM"); }

QMenu* TMainMenu::NewMenu(const char* name, std::string_view caption) {
  QMenu* menu = Bar.addMenu(Qs(caption));
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  return menu;
}

QAction* TMainMenu::AddItem(QMenu& menu, const char* name, std::string_view caption,
                            QKeyCombination key, bool shown, bool enabled) {
  QAction* action = caption.empty() ? menu.addSeparator() : menu.addAction(Qs(caption));
  action->setObjectName(name);
  action->setVisible(shown);
  if (caption.empty()) return nullptr;
  action->setShortcut(QKeySequence(key));
  action->setEnabled(enabled);
  (shown ? MenuKeys : HiddenKeys).emplace_back(key);
  return action;
}

// The menu shows both keys of such an item, its own first ("F6, Strg+S"): a menu shows only
// the first of an item's shortcuts, unless its text names them after a tab.
void TMainMenu::AddStandardKeys() {
  for (const TStandardKey& standard : StandardKeys) {
    QAction* action = Bar.findChild<QAction*>(standard.Item);
    const QKeySequence own = action->shortcut();
    const QKeySequence common(standard.Key);
    action->setShortcuts({own, common});
    action->setText(action->text() + u'\t' + own.toString(QKeySequence::NativeText) +
                    QStringLiteral(", ") + common.toString(QKeySequence::NativeText));
  }
}

void TMainMenu::AddRecentMenu(QMenu& fileMenu, const char* before,
                              std::function<void(const std::string&)> open,
                              std::function<void()> clear) {
  OpenRecent = std::move(open);
  ClearRecent = std::move(clear);
  MMRecent = new QMenu(Qs(Const::MenuRecent), &fileMenu);
  MMRecent->setObjectName("MMRecent");
  MMRecent->menuAction()->setObjectName("MMRecent");
  fileMenu.insertMenu(fileMenu.findChild<QAction*>(before), MMRecent);
}

void TMainMenu::ShowRecentFiles(const std::vector<std::string>& files) {
  // The item picked may be the one whose signal runs this: the old items go once it is done.
  for (QAction* old : MMRecent->actions()) {
    MMRecent->removeAction(old);
    old->setParent(nullptr);
    old->deleteLater();
  }
  int number = 0;
  for (const std::string& file : files) {
    ++number;
    QString caption = PathToQt(file);
    caption.replace(u'&', QStringLiteral("&&"));
    QAction* action = MMRecent->addAction(QStringLiteral("&%1 %2").arg(number).arg(caption));
    action->setObjectName(QStringLiteral("MMRecent%1").arg(number));
    QObject::connect(action, &QAction::triggered, MMRecent, [this, file] { OpenRecent(file); });
  }
  MMRecent->addSeparator();
  QAction* clear = MMRecent->addAction(Qs(Const::MenuRecentClear));
  clear->setObjectName("MMRecentClear");
  QObject::connect(clear, &QAction::triggered, MMRecent, [this] { ClearRecent(); });
  MMRecent->menuAction()->setEnabled(!files.empty());
}

void TMainMenu::BeforeRecentShows(std::function<void()> check) {
  QObject::connect(MMRecent, &QMenu::aboutToShow, MMRecent, std::move(check));
}

bool TMainMenu::TakesKey(const QEvent& event) const {
  if (event.type() != QEvent::KeyPress && event.type() != QEvent::ShortcutOverride) return false;
  const QKeySequence pressed(static_cast<const QKeyEvent&>(event).keyCombination());
  if (std::find(HiddenKeys.begin(), HiddenKeys.end(), pressed) != HiddenKeys.end()) return true;
  // The menu's keys go to the menu, not to a pane's own binding (Ctrl+Y is redo there).
  return event.type() == QEvent::ShortcutOverride &&
         std::find(MenuKeys.begin(), MenuKeys.end(), pressed) != MenuKeys.end();
}
