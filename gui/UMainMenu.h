// TMainMenu: the main window's menu bar made from tables of items, the standard keys beside
// the program's own, the keys of the hidden items, and File, Recent files.
#pragma once

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QEvent;

// One item of a menu. An empty caption makes a separator; an item without a handler is a
// hidden one without action, disabled.
template <class TWindow>
struct TMenuItem {
  const char* Name;
  std::string_view Caption;
  QKeyCombination Key;
  bool Shown;
  void (TWindow::*Handler)();
};

class TMainMenu {
 public:
  explicit TMainMenu(QMenuBar& bar);

  // A menu of the bar with its items, each calling its handler on the window.
  template <class TWindow>
  QMenu* AddMenu(const char* name, std::string_view caption,
                 std::span<const TMenuItem<TWindow>> items, TWindow& window) {
    QMenu* menu = NewMenu(name, caption);
    for (const TMenuItem<TWindow>& item : items) {
      QAction* action =
          AddItem(*menu, item.Name, item.Caption, item.Key, item.Shown, item.Handler != nullptr);
      if (action && item.Handler)
        QObject::connect(action, &QAction::triggered, &window, item.Handler);
    }
    return menu;
  }
  // The standard keys every desktop editor has (Ctrl+O, Ctrl+S...), beside the items' own.
  void AddStandardKeys();
  // File, Recent files, before the named item of the file menu. Picking a file calls open;
  // the last item clears the list.
  void AddRecentMenu(QMenu& fileMenu, const char* before,
                     std::function<void(const std::string&)> open, std::function<void()> clear);
  void ShowRecentFiles(const std::vector<std::string>& files);
  // Runs before File, Recent files opens, so that the list can be brought up to date.
  void BeforeRecentShows(std::function<void()> check);

  // True when a pane must not take the key event: a hidden item's key does nothing and types
  // nothing, and a shown item's key goes to the menu rather than to a pane's own binding.
  bool TakesKey(const QEvent& event) const;

 private:
  QMenu* NewMenu(const char* name, std::string_view caption);
  // The item's action; nothing for a separator.
  QAction* AddItem(QMenu& menu, const char* name, std::string_view caption, QKeyCombination key,
                   bool shown, bool enabled);

  QMenuBar& Bar;
  QMenu* MMRecent = nullptr;
  std::function<void(const std::string&)> OpenRecent;
  std::function<void()> ClearRecent;
  // Shortcuts of the hidden menu items: they do nothing and type nothing.
  std::vector<QKeySequence> HiddenKeys;
  // Shortcuts of the shown menu items, which the panes leave to the menu.
  std::vector<QKeySequence> MenuKeys;
};
