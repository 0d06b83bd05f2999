#pragma once
// The one door through which program code asks the user something: message
// boxes, text and list input, file and folder choice, the Ctrl key state and
// opening a URL or file with its program. Widget code calls prompts(); tests
// install a ScriptedPrompts; on the offscreen and minimal platforms nobody can
// click, so AutoPrompts answers every question with its default and says so on
// standard error and in the trace log.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Information, Question, Exclamation, Critical };
enum class MsgResult { OK, Cancel, Yes, No, Retry, Abort, Ignore };

struct PromptRequest {
  enum Kind { Message, InputText, InputCombo, OpenFile, SaveFile, ChooseFolder, OpenUrl, InputSecret, ChoosePrinter, OpenFiles } kind = Message;
  QString text;   // message or prompt (for files and folders: the dialog title)
  QString title;
  QString defaultValue;
  QStringList choices;  // InputCombo choices, or the file filter for file dialogs
  MsgButtons buttons = MsgButtons::OK;
  MsgResult defaultButton = MsgResult::OK;
};

class Prompts {
 public:
  virtual ~Prompts() = default;
  // The default button is the first of the button set unless named.
  virtual MsgResult message(const QString& text, MsgButtons buttons = MsgButtons::OK,
                            MsgIcon icon = MsgIcon::None, const QString& title = QString(),
                            std::optional<MsgResult> defaultButton = std::nullopt, QWidget* owner = nullptr) = 0;
  // nullopt is Cancel, which callers tell apart from an empty answer.
  virtual std::optional<QString> inputText(const QString& prompt, const QString& title,
                                           const QString& defaultValue = QString(), bool digitsOnly = false,
                                           QWidget* owner = nullptr) = 0;
  virtual std::optional<QString> inputCombo(const QString& prompt, const QString& title, const QStringList& choices,
                                            const QString& defaultValue = QString(), QWidget* owner = nullptr) = 0;
  // "" after Cancel.
  virtual QString openFile(const QString& title, const QString& folder, const QString& filter,
                           QWidget* owner = nullptr) = 0;
  // Several files in the order chosen, each a whole path; empty after Cancel.
  virtual QStringList openFiles(const QString& title, const QString& folder, const QString& filter,
                                QWidget* owner = nullptr) = 0;
  virtual QString saveFile(const QString& title, const QString& fileName, const QString& filter,
                           QWidget* owner = nullptr) = 0;
  virtual QString chooseFolder(const QString& title, const QString& startFolder, QWidget* owner = nullptr) = 0;
  virtual bool ctrlHeld() = 0;
  // Opens a web address in the default browser or a file with its program.
  virtual bool openUrl(const QString& urlOrFile) = 0;
  // A text typed masked (a key); nullopt is Cancel. The answer is never traced.
  virtual std::optional<QString> inputSecret(const QString& /*prompt*/, const QString& /*title*/,
                                             QWidget* /*owner*/ = nullptr) { return std::nullopt; }
  // The printer to print on: "" the default printer, a printer's name, or a
  // path ending in ".pdf" to print into that file; nullopt is Cancel.
  virtual std::optional<QString> choosePrinter(const QString& /*title*/, QWidget* /*owner*/ = nullptr) {
    return std::nullopt;
  }
};

// The program's prompts: the Qt implementation on a real display, AutoPrompts on
// "offscreen" and "minimal", or whatever setPrompts installed last.
Prompts& prompts();
// Installs p (not owned; nullptr restores the platform default).
void setPrompts(Prompts* p);

// The program's own input dialog for inputText and inputCombo on a real
// display (installed by the shell at start-up); without it the Qt prompts use
// QInputDialog.
using InputTextDialog = std::function<std::optional<QString>(const QString& prompt, const QString& title,
                                                             const QString& defaultValue, bool digitsOnly,
                                                             QWidget* owner)>;
using InputComboDialog = std::function<std::optional<QString>(const QString& prompt, const QString& title,
                                                              const QStringList& choices,
                                                              const QString& defaultValue, QWidget* owner)>;
void setInputDialogs(InputTextDialog text, InputComboDialog combo);
// The program's own folder picker for chooseFolder on a real display
// (installed by the shell at start-up); without it QFileDialog is used.
using FolderDialog = std::function<QString(const QString& title, const QString& startFolder, QWidget* owner)>;
void setFolderDialog(FolderDialog dialog);
// The print dialog for choosePrinter on a real display (installed by the
// shell); it returns what choosePrinter returns.
using PrinterDialog = std::function<std::optional<QString>(const QString& title, QWidget* owner)>;
void setPrinterDialog(PrinterDialog dialog);

QString defaultButtonLabel(MsgResult r);
MsgResult defaultButtonFor(MsgButtons b);

// Answers every question with its default and reports it on stderr and in the trace log.
class AutoPrompts : public Prompts {
 public:
  MsgResult message(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
                    std::optional<MsgResult> defaultButton, QWidget* owner) override;
  std::optional<QString> inputText(const QString& prompt, const QString& title, const QString& defaultValue,
                                   bool digitsOnly, QWidget* owner) override;
  std::optional<QString> inputCombo(const QString& prompt, const QString& title, const QStringList& choices,
                                    const QString& defaultValue, QWidget* owner) override;
  QString openFile(const QString& title, const QString& folder, const QString& filter, QWidget* owner) override;
  QStringList openFiles(const QString& title, const QString& folder, const QString& filter, QWidget* owner) override;
  QString saveFile(const QString& title, const QString& fileName, const QString& filter, QWidget* owner) override;
  QString chooseFolder(const QString& title, const QString& startFolder, QWidget* owner) override;
  bool ctrlHeld() override;
  bool openUrl(const QString& urlOrFile) override;
  std::optional<QString> inputSecret(const QString& prompt, const QString& title, QWidget* owner) override;
  std::optional<QString> choosePrinter(const QString& title, QWidget* owner) override;
};

// Answers from a script, in order, and records every request. A request with no
// scripted answer left gets the default answer (as AutoPrompts), so a test sees
// every question in asked() and can assert on it.
class ScriptedPrompts : public Prompts {
 public:
  struct Answer {
    std::optional<MsgResult> button;   // for message()
    std::optional<QString> text;       // for input and file choices; nullopt with cancel = Cancel
    bool cancel = false;
    QStringList files;                 // for openFiles()
  };
  std::deque<Answer> script;
  std::vector<PromptRequest> asked;
  bool ctrl = false;
  std::vector<QString> opened;

  ScriptedPrompts& button(MsgResult r) { script.push_back({r, std::nullopt, false, {}}); return *this; }
  ScriptedPrompts& answer(const QString& t) { script.push_back({std::nullopt, t, false, {}}); return *this; }
  ScriptedPrompts& cancel() { script.push_back({MsgResult::Cancel, std::nullopt, true, {}}); return *this; }
  ScriptedPrompts& files(const QStringList& f) { script.push_back({std::nullopt, std::nullopt, false, f}); return *this; }

  MsgResult message(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
                    std::optional<MsgResult> defaultButton, QWidget* owner) override;
  std::optional<QString> inputText(const QString& prompt, const QString& title, const QString& defaultValue,
                                   bool digitsOnly, QWidget* owner) override;
  std::optional<QString> inputCombo(const QString& prompt, const QString& title, const QStringList& choices,
                                    const QString& defaultValue, QWidget* owner) override;
  QString openFile(const QString& title, const QString& folder, const QString& filter, QWidget* owner) override;
  QStringList openFiles(const QString& title, const QString& folder, const QString& filter, QWidget* owner) override;
  QString saveFile(const QString& title, const QString& fileName, const QString& filter, QWidget* owner) override;
  QString chooseFolder(const QString& title, const QString& startFolder, QWidget* owner) override;
  bool ctrlHeld() override { return ctrl; }
  bool openUrl(const QString& urlOrFile) override { opened.push_back(urlOrFile); return true; }
  std::optional<QString> inputSecret(const QString& prompt, const QString& title, QWidget* owner) override;
  std::optional<QString> choosePrinter(const QString& title, QWidget* owner) override;

  // Installs itself for the lifetime of the object.
  struct Scope {
    explicit Scope(ScriptedPrompts& p) { setPrompts(&p); }
    ~Scope() { setPrompts(nullptr); }
  };

 private:
  const Answer* next();
  Answer current_;
};
