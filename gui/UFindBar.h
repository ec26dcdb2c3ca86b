// TFindBar: find and replace in the editor, and find in the routing pane: next, previous,
// match case, whole words, replace and replace all, wrapping around at either end of the text.
#pragma once

#include <QFrame>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TRouteView;

class TFindBar : public QFrame {
  Q_OBJECT
 public:
  TFindBar(QPlainTextEdit& editor, TRouteView& routing, QWidget* parent = nullptr);

  // Shows the bar for the pane that has the focus (the editor otherwise), the selected text as
  // the text to find, the focus in the find box. Replacing is for the editor only.
  void Open();
  // The next match after the selection (the one before it when backward), selected; false,
  // saying so in the bar, when the text holds none.
  bool FindNext(bool backward = false);
  // Replaces the selected match and finds the next; replaces every match in one undo step.
  void ReplaceOne();
  int ReplaceAll();
  // Closes the bar and gives the focus back to its pane.
  void Close();

  QLineEdit* EdFind = nullptr;
  QLineEdit* EdReplace = nullptr;
  QCheckBox* CbCase = nullptr;
  QCheckBox* CbWord = nullptr;
  QLabel* LbStatus = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool OnRouting() const { return RoutingTarget; }
  bool SelectionMatches() const;
  void Say(const QString& text, bool notFound = false);

  QPlainTextEdit& Editor;
  TRouteView& Routing;
  bool RoutingTarget = false;
  QPushButton* BtReplace = nullptr;
  QPushButton* BtReplaceAll = nullptr;
};
