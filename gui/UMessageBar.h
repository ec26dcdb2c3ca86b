// TMessageBar: a bar over a pane that tells the user something without taking the keyboard:
// a line of text, the buttons it offers and a close button. Typing goes on in the pane.
#pragma once

#include <QFrame>
#include <QString>
#include <functional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QToolButton;

class TMessageBar : public QFrame {
  Q_OBJECT
 public:
  enum class TKind { Information, Warning };
  // A button of the bar: its text (with an access key) and what it does; the bar closes first.
  struct TAction {
    QString Text;
    const char* Name;
    std::function<void()> Do;
  };

  explicit TMessageBar(QWidget* parent = nullptr);

  // Shows the text with its buttons in place of what the bar showed; the focus stays where it
  // is. Hidden again by a button, the close button or Dismiss.
  void Show(const QString& text, TKind kind, std::vector<TAction> actions = {});
  void Dismiss();
  QString Text() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void Colour();

  TKind Kind = TKind::Information;
  QLabel* LbText = nullptr;
  QHBoxLayout* Buttons = nullptr;
  QToolButton* BtClose = nullptr;
};
