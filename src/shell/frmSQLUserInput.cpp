/*
 * Asks the user for one value in a modal dialog and carries the answer back with Cancel kept apart
 * from an empty answer. The Input functions ask through prompts(); the two file-local show
 * functions build a dialog on the stack, prepare it for text or for a list, run it and read
 * OutputString. Inside the program's prompts a cancelled dialog travels as an empty optional, and
 * the Input functions turn that into a null QString. A dialog must be prepared before it runs,
 * since preparing decides which of the two overlapping input fields is visible.
 */
#include "shell/frmSQLUserInput.h"

#include <QComboBox>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Globals.h"
#include "core/Trace.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/ShellText.h"
#include "shell/Twips.h"

namespace {
// A null string means Cancel here, so an answer that happens to be null is turned into an empty,
// non-null one.
QString nonNull(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }
}  // namespace

// The text box and the combo box are placed at the same spot (120, 840); both stay unhidden until
// one of the Prepare methods hides the other.
frmSQLUserInput::frmSQLUserInput(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmSQLUserInput"));
  setWindowTitle(QStringLiteral("Enter Value For Variable"));
  setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) &
                 ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint);
  setModal(true);
  setFixedSize(PixelsFromTwips(4350), PixelsFromTwips(1830));
  labelMessage_ = new QLabel(this);
  labelMessage_->setTextFormat(Qt::PlainText);
  labelMessage_->setObjectName(QStringLiteral("labelMessage"));
  labelMessage_->setWordWrap(true);
  labelMessage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetTwipsGeometry(labelMessage_, 120, 120, 4095, 735);
  textInput_ = new QLineEdit(this);
  textInput_->setObjectName(QStringLiteral("textInput"));
  textInput_->installEventFilter(this);
  SetTwipsGeometry(textInput_, 120, 840, 4095, 285);
  comboVarValues_ = new QComboBox(this);
  comboVarValues_->setObjectName(QStringLiteral("comboVarValues"));
  comboVarValues_->setEditable(true);
  // Typed text is an answer only: without this policy, Enter in the editable combo would add it to
  // the list.
  comboVarValues_->setInsertPolicy(QComboBox::NoInsert);
  SetTwipsGeometry(comboVarValues_, 120, 840, 4095, 315);
  InstallComboAutoComplete(comboVarValues_);
  cbOK_ = new QPushButton(ShellTranslate(QStringLiteral("OK")), this);
  cbOK_->setObjectName(QStringLiteral("cbOK"));
  cbOK_->setDefault(true);
  SetTwipsGeometry(cbOK_, 480, 1320, 1455, 375);
  cbCancel_ = new QPushButton(ShellTranslate(QStringLiteral("Cancel")), this);
  cbCancel_->setObjectName(QStringLiteral("cbCancel"));
  SetTwipsGeometry(cbCancel_, 2280, 1320, 1455, 375);
  connect(cbOK_, &QPushButton::clicked, this, &frmSQLUserInput::ok);
  connect(cbCancel_, &QPushButton::clicked, this, &frmSQLUserInput::reject);
  QFont arial(QStringLiteral("Arial"));
  comboVarValues_->setFont(arial);
}

void frmSQLUserInput::PrepareText(const QString& prompt, const QString& title, const QString& def, bool digits) {
  comboVarValues_->hide();
  textInput_->show();
  textInput_->setFont(QFont(QStringLiteral("Arial")));
  textInput_->setEchoMode(QLineEdit::Normal);
  labelMessage_->setText(prompt);
  // The box reads with the question it answers.
  textInput_->setAccessibleName(prompt);
  comboVarValues_->setAccessibleName(prompt);
  textInput_->setText(def);
  textInput_->selectAll();
  setWindowTitle(title);
  IsNumeric = digits;
}

void frmSQLUserInput::PrepareCombo(const QString& prompt, const QString& title, const QStringList& values,
                                   const QString& def) {
  textInput_->hide();
  comboVarValues_->show();
  labelMessage_->setText(prompt);
  // The box reads with the question it answers.
  textInput_->setAccessibleName(prompt);
  comboVarValues_->setAccessibleName(prompt);
  setWindowTitle(title);
  comboVarValues_->clear();
  comboVarValues_->setEditText(QString());
  comboVarValues_->addItems(values);
  if (comboVarValues_->count() > 0) comboVarValues_->setCurrentIndex(0);
  else comboVarValues_->setEditText(QString());
  // Comes after the first item is selected, so the default wins even when it is not among the
  // values: with values a and b and default c, the field shows c.
  if (!def.isEmpty()) comboVarValues_->setEditText(def);
  if (comboVarValues_->lineEdit()) comboVarValues_->lineEdit()->selectAll();
  IsNumeric = false;
}

void frmSQLUserInput::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // isHidden() reports which field was hidden explicitly, whether or not the dialog itself is on
  // screen yet.
  if (!textInput_->isHidden()) textInput_->setFocus();
  else if (!comboVarValues_->isHidden()) comboVarValues_->setFocus();
}

// Returning true swallows the key. With IsNumeric set, "7" passes, "a" and "-" are dropped, and
// Backspace (code 8) and Enter (code 13) pass as control characters; keys without text, such as
// the arrows, go through too.
bool frmSQLUserInput::eventFilter(QObject* watched, QEvent* e) {
  if (watched == textInput_ && IsNumeric && e->type() == QEvent::KeyPress) {
    const QString t = static_cast<QKeyEvent*>(e)->text();
    if (!t.isEmpty()) {
      const QChar c = t.at(0);
      const bool passes = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c.unicode() <= 32;
      if (!passes) return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void frmSQLUserInput::ok() {
  // The hidden state of the combo tells which Prepare method ran, and so which field holds the
  // answer.
  OutputString = nonNull(comboVarValues_->isHidden() ? textInput_->text() : comboVarValues_->currentText());
  accept();
}

// Cancel, Esc and the close box all end here, because QDialog routes the latter two through
// reject().
void frmSQLUserInput::reject() {
  OutputString = QString();
  QDialog::reject();
}

// ---------------------------------------------------------------- entry points

namespace {
// No value becomes a null QString, while an empty answer stays non-null, so callers can test
// isNull() for Cancel.
QString fromOptional(const std::optional<QString>& a) { return a ? nonNull(*a) : QString(); }

std::optional<QString> showText(const QString& prompt, const QString& title, const QString& def, bool digits,
                                QWidget* owner) {
  frmSQLUserInput dlg(owner);
  dlg.PrepareText(prompt, title, def, digits);
  if (dlg.exec() != QDialog::Accepted || dlg.OutputString.isNull()) return std::nullopt;
  return dlg.OutputString;
}

std::optional<QString> showCombo(const QString& prompt, const QString& title, const QStringList& choices,
                                 const QString& def, QWidget* owner) {
  frmSQLUserInput dlg(owner);
  dlg.PrepareCombo(prompt, title, choices, def);
  if (dlg.exec() != QDialog::Accepted || dlg.OutputString.isNull()) return std::nullopt;
  return dlg.OutputString;
}
}  // namespace

QString InputText(const QString& prompt, const QString& title, QWidget* owner, const QString& def, bool digits) {
  return fromOptional(prompts().inputText(prompt, title, def, digits, owner));
}

QString InputCombo(const QString& prompt, const QString& title, const QString& listSource, QWidget* owner,
                   const QString& def) {
  // Splitting an empty string would give one empty choice, hence the separate case; "a||b" gives
  // a, an empty choice and b.
  const QStringList values = listSource.isEmpty() ? QStringList() : listSource.split('|');
  return fromOptional(prompts().inputCombo(prompt, title, values, def, owner));
}

QString InputComboQuery(const QString& prompt, const QString& title, const QString& sql, QWidget* owner,
                        const QString& def) {
  QStringList values;
  if (!sql.isEmpty()) {
    try {
      // Thrown inside the try so that a missing database is reported and logged the same way as a
      // failing query.
      if (!CurrentDatabase) throw DbError(QStringLiteral("No database is open."));
      Recordset rs = CurrentDb().openReadOnly(sql);
      for (; !rs.eof(); rs.moveNext()) {
        const QVariant v = rs.fieldCount() > 0 ? rs.value(0) : QVariant();
        // A NULL in the first column stays in the list as an empty choice.
        values << (v.isNull() ? QString() : v.toString());
      }
    } catch (const DbError& e) {
      prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation,
                        ShellTranslate(QStringLiteral("An Error occured")), std::nullopt, owner);
      TraceLog(QStringLiteral("InputCombo: ") + e.message(), TraceLevel::Error);
      // Rows read before the failure are discarded and the list is never shown; the null result
      // looks like Cancel to the caller.
      return QString();
    }
  }
  return fromOptional(prompts().inputCombo(prompt, title, values, def, owner));
}

void InstallInputDialog() { setInputDialogs(showText, showCombo); }
