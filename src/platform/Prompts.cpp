/*
 * Puts questions to the user through one replaceable object and supplies three ways of answering
 * them: Qt dialogs, unattended defaults and a test script. Each call to prompts() picks the object
 * anew: an installed one comes first, then the choice falls by application type and platform name.
 * The Qt variant in turn hands some questions to dialogs the program has registered and falls back
 * to its own behaviour where none is set. The registered dialogs and the installed object live in
 * function-local statics, without locking.
 */
#include "platform/Prompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>
#include <cstdio>

#include "platform/PlatformTrace.h"

// Used by all three implementations, so they agree when the caller names no default. For YesNo
// that is Yes, also when nobody is there to click; a caller that must not get an unattended Yes
// has to name another button.
MsgResult defaultButtonFor(MsgButtons b) {
  switch (b) {
    case MsgButtons::OK: case MsgButtons::OKCancel: return MsgResult::OK;
    case MsgButtons::YesNo: case MsgButtons::YesNoCancel: return MsgResult::Yes;
    case MsgButtons::RetryCancel: return MsgResult::Retry;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
  }
  return MsgResult::OK;
}

QString defaultButtonLabel(MsgResult r) {
  switch (r) {
    case MsgResult::OK: return "OK";
    case MsgResult::Cancel: return "Cancel";
    case MsgResult::Yes: return "Yes";
    case MsgResult::No: return "No";
    case MsgResult::Retry: return "Retry";
    case MsgResult::Abort: return "Abort";
    case MsgResult::Ignore: return "Ignore";
  }
  return "OK";
}

namespace {
void report(const QString& what) {
  const QString line = QStringLiteral("Prompt answered by default: ") + what;
  // The flush after this puts the line out at once, even if the process ends abruptly afterwards.
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
  platformTrace(line, 16);
}

// The prompt quotes titles and names of the collection: shown as plain text.
void plainLabels(QInputDialog& dlg) {
  // QInputDialog creates its label on demand, so this has to run after setLabelText. Left on
  // automatic detection, a title such as "<b>x</b>" would be shown as formatting instead of as its
  // characters.
  for (QLabel* l : dlg.findChildren<QLabel*>()) l->setTextFormat(Qt::PlainText);
}

// Keeps a report on one line; "a\r\nb" comes out with two blanks between a and b.
QString flat(const QString& s) { return QString(s).replace('\r', ' ').replace('\n', ' '); }

// Created on first use, so a setter works however early it is called. An empty function means that
// no dialog is registered; the three accessors below follow the same pattern.
InputTextDialog& textDialog() {
  static InputTextDialog d;
  return d;
}
InputComboDialog& comboDialog() {
  static InputComboDialog d;
  return d;
}
FolderDialog& folderDialog() {
  static FolderDialog d;
  return d;
}
PrinterDialog& printerDialog() {
  static PrinterDialog d;
  return d;
}

// Asks with modal Qt dialogs. It holds no state of its own, so one shared instance is enough.
class QtPrompts : public Prompts {
 public:
  MsgResult message(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
                    std::optional<MsgResult> def, QWidget* owner) override {
    QMessageBox box(owner ? owner : QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);  // messages quote titles and names of the collection
    box.setText(text);
    box.setWindowTitle(title.isEmpty() ? QStringLiteral("Trovalan") : title);
    switch (icon) {
      case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
      case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
      case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
      case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
      default: break;
    }
    QMessageBox::StandardButtons sb;
    switch (buttons) {
      case MsgButtons::OK: sb = QMessageBox::Ok; break;
      case MsgButtons::OKCancel: sb = QMessageBox::Ok | QMessageBox::Cancel; break;
      case MsgButtons::YesNo: sb = QMessageBox::Yes | QMessageBox::No; break;
      case MsgButtons::YesNoCancel: sb = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
      case MsgButtons::RetryCancel: sb = QMessageBox::Retry | QMessageBox::Cancel; break;
      case MsgButtons::AbortRetryIgnore: sb = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
    }
    box.setStandardButtons(sb);
    const MsgResult d = def.value_or(defaultButtonFor(buttons));
    // Has to follow setStandardButtons, because the box looks the default up among the buttons it
    // already has.
    box.setDefaultButton(toStd(d));
    switch (box.exec()) {
      case QMessageBox::Ok: return MsgResult::OK;
      case QMessageBox::Yes: return MsgResult::Yes;
      case QMessageBox::No: return MsgResult::No;
      case QMessageBox::Retry: return MsgResult::Retry;
      case QMessageBox::Abort: return MsgResult::Abort;
      case QMessageBox::Ignore: return MsgResult::Ignore;
      // The Cancel button arrives here, as does any result not listed above. A box with only OK
      // has no refusal to report, so it yields OK.
      default: return buttons == MsgButtons::OK ? MsgResult::OK : MsgResult::Cancel;
    }
  }
  std::optional<QString> inputText(const QString& prompt, const QString& title, const QString& def, bool digits,
                                   QWidget* owner) override {
    // The registered dialog's answer is returned unchanged, so it has to honour the digits flag
    // itself; the filter below applies to the Qt dialog only.
    if (textDialog()) return textDialog()(prompt, title, def, digits, owner);
    QInputDialog dlg(owner ? owner : QApplication::activeWindow());
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    plainLabels(dlg);
    dlg.setTextValue(def);
    if (digits) dlg.setInputMode(QInputDialog::TextInput);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    QString v = dlg.textValue();
    // The input stays text, so leading zeros survive: "00-7a" becomes "007". An answer without
    // digits becomes an empty text, which is still not Cancel.
    if (digits) v.remove(QRegularExpression("[^0-9]"));
    return v;
  }
  std::optional<QString> inputCombo(const QString& prompt, const QString& title, const QStringList& choices,
                                    const QString& def, QWidget* owner) override {
    if (comboDialog()) return comboDialog()(prompt, title, choices, def, owner);
    QInputDialog dlg(owner ? owner : QApplication::activeWindow());
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    plainLabels(dlg);
    dlg.setComboBoxItems(choices);
    dlg.setComboBoxEditable(true);
    // Set after the choices and the editable flag, so that a default missing from the choices can
    // still be shown. The answer may likewise be a text outside the list.
    dlg.setTextValue(def);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.textValue();
  }
  QString openFile(const QString& title, const QString& folder, const QString& filter, QWidget* owner) override {
    return QFileDialog::getOpenFileName(owner, title, folder, filter);
  }
  QStringList openFiles(const QString& title, const QString& folder, const QString& filter, QWidget* owner) override {
    return QFileDialog::getOpenFileNames(owner, title, folder, filter);
  }
  QString saveFile(const QString& title, const QString& fileName, const QString& filter, QWidget* owner) override {
    // A path that includes a file name preselects that name. The dialog itself asks before an
    // existing file is accepted.
    return QFileDialog::getSaveFileName(owner, title, fileName, filter);
  }
  QString chooseFolder(const QString& title, const QString& start, QWidget* owner) override {
    if (folderDialog()) return folderDialog()(title, start, owner);
    return QFileDialog::getExistingDirectory(owner, title, start);
  }
  // Queries the keyboard's state at this moment; keyboardModifiers() would give the state as of
  // the last event received.
  bool ctrlHeld() override { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }
  std::optional<QString> inputSecret(const QString& prompt, const QString& title, QWidget* owner) override {
    QInputDialog dlg(owner ? owner : QApplication::activeWindow());
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    plainLabels(dlg);
    dlg.setTextEchoMode(QLineEdit::Password);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.textValue();
  }
  std::optional<QString> choosePrinter(const QString& title, QWidget* owner) override {
    if (printerDialog()) return printerDialog()(title, owner);
    // Without a registered dialog nothing is asked, and the empty name selects the default
    // printer.
    return QString();
  }
  bool openUrl(const QString& u) override {
    // A path such as "C:/a.pdf" has to go through fromLocalFile, since QUrl would read "C" as a
    // scheme. The test is therefore for "://" and not for a colon alone.
    const QUrl url = u.contains("://") ? QUrl(u) : QUrl::fromLocalFile(u);
    return QDesktopServices::openUrl(url);
  }

 private:
  // Serves the default button only; the way back is the switch on exec() in message(), so a new
  // MsgResult needs an entry in both.
  static QMessageBox::StandardButton toStd(MsgResult r) {
    switch (r) {
      case MsgResult::OK: return QMessageBox::Ok;
      case MsgResult::Cancel: return QMessageBox::Cancel;
      case MsgResult::Yes: return QMessageBox::Yes;
      case MsgResult::No: return QMessageBox::No;
      case MsgResult::Retry: return QMessageBox::Retry;
      case MsgResult::Abort: return QMessageBox::Abort;
      case MsgResult::Ignore: return QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
  }
};

// Returns the pointer by reference so that setPrompts can assign it. The object is not owned and
// must stay alive until it is replaced or reset to null.
Prompts*& installed() {
  static Prompts* p = nullptr;
  return p;
}
}  // namespace

Prompts& prompts() {
  if (installed()) return *installed();
  static QtPrompts qt;
  static AutoPrompts autoPrompts;
  const QString platform = QGuiApplication::platformName();
  // The cast fails without an application object and for one that is not a QApplication; widgets
  // cannot be shown in either case, so the defaults answer.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || platform == "offscreen" || platform == "minimal")
    return autoPrompts;
  return qt;
}

void setPrompts(Prompts* p) { installed() = p; }

// An empty function brings back the Qt folder dialog.
void setFolderDialog(FolderDialog dialog) { folderDialog() = std::move(dialog); }
void setPrinterDialog(PrinterDialog dialog) { printerDialog() = std::move(dialog); }

// Replaces both dialogs together; passing an empty function for one returns that one to
// QInputDialog.
void setInputDialogs(InputTextDialog text, InputComboDialog combo) {
  textDialog() = std::move(text);
  comboDialog() = std::move(combo);
}

// ---------------------------------------------------------------- AutoPrompts

MsgResult AutoPrompts::message(const QString& text, MsgButtons buttons, MsgIcon, const QString& title,
                               std::optional<MsgResult> def, QWidget*) {
  const MsgResult r = def.value_or(defaultButtonFor(buttons));
  // The three-argument arg() fills all places in one pass, so a "%1" inside a title or message is
  // left as it is.
  report(QStringLiteral("[%1] %2 -> %3").arg(title, flat(text), defaultButtonLabel(r)));
  return r;
}

std::optional<QString> AutoPrompts::inputText(const QString& prompt, const QString& title, const QString& def, bool,
                                              QWidget*) {
  // The default is returned as given; the digits flag is not applied to it.
  report(QStringLiteral("[%1] %2 -> \"%3\"").arg(title, flat(prompt), def));
  return def;
}

std::optional<QString> AutoPrompts::inputCombo(const QString& prompt, const QString& title, const QStringList&,
                                               const QString& def, QWidget*) {
  report(QStringLiteral("[%1] %2 -> \"%3\"").arg(title, flat(prompt), def));
  return def;
}

QString AutoPrompts::openFile(const QString& title, const QString&, const QString&, QWidget*) {
  // A file has no default to fall back on, so the unattended answer is Cancel, and the same holds
  // for folders.
  report(QStringLiteral("[%1] file choice -> Cancel").arg(title));
  return QString();
}

QStringList AutoPrompts::openFiles(const QString& title, const QString&, const QString&, QWidget*) {
  report(QStringLiteral("[%1] file choice -> Cancel").arg(title));
  return {};
}

QString AutoPrompts::saveFile(const QString& title, const QString&, const QString&, QWidget*) {
  report(QStringLiteral("[%1] file choice -> Cancel").arg(title));
  return QString();
}

QString AutoPrompts::chooseFolder(const QString& title, const QString&, QWidget*) {
  report(QStringLiteral("[%1] folder choice -> Cancel").arg(title));
  return QString();
}

bool AutoPrompts::ctrlHeld() { return false; }

std::optional<QString> AutoPrompts::inputSecret(const QString& prompt, const QString& title, QWidget*) {
  report(QStringLiteral("[%1] %2 -> Cancel").arg(title, flat(prompt)));
  return std::nullopt;
}

std::optional<QString> AutoPrompts::choosePrinter(const QString& title, QWidget*) {
  // Cancel rather than the default printer, so nothing is printed unattended.
  report(QStringLiteral("[%1] printer choice -> Cancel").arg(title));
  return std::nullopt;
}

bool AutoPrompts::openUrl(const QString& u) {
  report(QStringLiteral("open %1 -> not opened").arg(u));
  return false;
}

// ---------------------------------------------------------------- ScriptedPrompts

const ScriptedPrompts::Answer* ScriptedPrompts::next() {
  if (script.empty()) return nullptr;
  // Copied before pop_front destroys the original. The returned pointer refers to this copy, so it
  // holds only until the next request overwrites it.
  current_ = script.front();
  script.pop_front();
  return &current_;
}

MsgResult ScriptedPrompts::message(const QString& text, MsgButtons buttons, MsgIcon, const QString& title,
                                   std::optional<MsgResult> def, QWidget*) {
  PromptRequest r;
  r.kind = PromptRequest::Message;
  r.text = text;
  r.title = title;
  r.buttons = buttons;
  r.defaultButton = def.value_or(defaultButtonFor(buttons));
  asked.push_back(r);
  // Every request handled through next() uses up one answer, whether or not its kind fits. A text
  // scripted where a message comes is consumed, the message gets its default, and later answers
  // move up by one.
  auto a = next();
  // The scripted button is not checked against the button set: cancel() yields Cancel even for a
  // box that has only OK.
  if (a && a->button) return *a->button;
  return r.defaultButton;
}

std::optional<QString> ScriptedPrompts::inputText(const QString& prompt, const QString& title, const QString& def,
                                                  bool, QWidget*) {
  // Filled by position, so the order must match the fields of PromptRequest.
  asked.push_back({PromptRequest::InputText, prompt, title, def, {}, MsgButtons::OKCancel, MsgResult::OK});
  auto a = next();
  if (!a) return def;
  if (a->cancel) return std::nullopt;
  // An answer that carries no text, such as one made by button(), counts as accepting the default.
  return a->text.value_or(def);
}

std::optional<QString> ScriptedPrompts::inputCombo(const QString& prompt, const QString& title,
                                                   const QStringList& choices, const QString& def, QWidget*) {
  asked.push_back({PromptRequest::InputCombo, prompt, title, def, choices, MsgButtons::OKCancel, MsgResult::OK});
  auto a = next();
  if (!a) return def;
  if (a->cancel) return std::nullopt;
  return a->text.value_or(def);
}

QString ScriptedPrompts::openFile(const QString& title, const QString& folder, const QString& filter, QWidget*) {
  // The start folder is recorded as the default value and the filter as the only choice, so a test
  // can check both.
  asked.push_back({PromptRequest::OpenFile, title, title, folder, {filter}, MsgButtons::OKCancel, MsgResult::OK});
  auto a = next();
  // Only a scripted text gives a path. An empty script or an answer without text reads as Cancel,
  // and the start folder is never returned.
  return (a && !a->cancel && a->text) ? *a->text : QString();
}

QStringList ScriptedPrompts::openFiles(const QString& title, const QString& folder, const QString& filter,
                                       QWidget*) {
  asked.push_back({PromptRequest::OpenFiles, title, title, folder, {filter}, MsgButtons::OKCancel, MsgResult::OK});
  auto a = next();
  // Only answers made with files() carry paths here; one made with answer() gives an empty list,
  // which means Cancel.
  return (a && !a->cancel) ? a->files : QStringList();
}

QString ScriptedPrompts::saveFile(const QString& title, const QString& fileName, const QString& filter, QWidget*) {
  asked.push_back({PromptRequest::SaveFile, title, title, fileName, {filter}, MsgButtons::OKCancel, MsgResult::OK});
  auto a = next();
  return (a && !a->cancel && a->text) ? *a->text : QString();
}

QString ScriptedPrompts::chooseFolder(const QString& title, const QString& start, QWidget*) {
  asked.push_back({PromptRequest::ChooseFolder, title, title, start, {}, MsgButtons::OKCancel, MsgResult::OK});
  auto a = next();
  return (a && !a->cancel && a->text) ? *a->text : QString();
}

std::optional<QString> ScriptedPrompts::inputSecret(const QString& prompt, const QString& title, QWidget*) {
  asked.push_back({PromptRequest::InputSecret, prompt, title, QString(), {}, MsgButtons::OKCancel, MsgResult::OK});
  auto a = next();
  // An empty script means Cancel here, unlike inputText, because there is no default to give.
  if (!a || a->cancel) return std::nullopt;
  return a->text.value_or(QString());
}

std::optional<QString> ScriptedPrompts::choosePrinter(const QString& title, QWidget*) {
  asked.push_back({PromptRequest::ChoosePrinter, title, title, QString(), {}, MsgButtons::OKCancel, MsgResult::OK});
  auto a = next();
  if (!a || a->cancel) return std::nullopt;
  // An answer without text selects the default printer, while an empty script cancels.
  return a->text.value_or(QString());
}
