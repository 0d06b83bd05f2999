#pragma once
// Small controls of the display panes: a text field that reports mouse
// presses and releases (the quick edits and lock popups of the panes), a link
// field that keeps its target, and a check box that only displays its value.
#include <QCheckBox>
#include <QLabel>

// A plain-text field; pressed and released carry the button.
class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ClickLabel(QWidget* parent = nullptr);
 Q_SIGNALS:
  void pressed(Qt::MouseButton button);
  void released(Qt::MouseButton button);
  void doubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
};

// A field shown as a link: its caption as plain text in the link colour and
// the target kept beside it. An empty caption and target leave an empty link.
class LinkLabel : public ClickLabel {
  Q_OBJECT
 public:
  explicit LinkLabel(QWidget* parent = nullptr);
  void InitHyperlink(const QString& caption, const QString& target);
  QString target() const { return target_; }

 private:
  QString target_;
};

// Opens a link target in the default browser: "www." gets "http://" in front;
// only http and https addresses open. Returns whether it was handed on.
bool OpenHyperlink(const QString& target);

// A tool tip that shows the text as it is: text that Qt would read as rich
// text is escaped and marked as such; any other text stays unchanged.
QString PlainToolTip(const QString& text);

// Whether Ctrl alone is held (no Shift, no Alt), as the prompts report Ctrl.
bool CtrlAloneHeld();
// Key C released with Ctrl alone over the list copies it through the main
// window's list copy (CopyListViewToClipboard).
void InstallListCopyKey(class QTreeWidget* list);

// A check box that shows a value; mouse clicks do not change it.
class DisplayCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  using QCheckBox::QCheckBox;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};
