#pragma once
// The input dialog: one value from the user, typed into a text box or chosen
// from (or typed into) a combo box. Cancel and the close box give a null
// QString, distinct from the empty QString that OK on an empty field gives.
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmSQLUserInput : public QDialog {
  Q_OBJECT
 public:
  explicit frmSQLUserInput(QWidget* owner = nullptr);

  // Prepares the dialog for free text (digitsOnly: only "0"-"9" and
  // characters up to code 32 may be typed).
  void PrepareText(const QString& prompt, const QString& title, const QString& defaultValue, bool digitsOnly);
  // Prepares the dialog for a choice among values (typing stays possible).
  void PrepareCombo(const QString& prompt, const QString& title, const QStringList& values,
                    const QString& defaultValue);

  // The answer after the dialog has closed: null after Cancel or the close box.
  QString OutputString;
  bool IsNumeric = false;

  QLabel* labelMessage() const { return labelMessage_; }
  QLineEdit* textInput() const { return textInput_; }
  QComboBox* comboVarValues() const { return comboVarValues_; }
  QPushButton* cbOK() const { return cbOK_; }
  QPushButton* cbCancel() const { return cbCancel_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void reject() override;

 private:
  void ok();

  QLabel* labelMessage_;
  QLineEdit* textInput_;
  QComboBox* comboVarValues_;
  QPushButton* cbOK_;
  QPushButton* cbCancel_;
};

// The two entry points as the program calls them; they ask through prompts(),
// which shows this dialog on a real display and answers by default headless.
// Null after Cancel.
QString InputText(const QString& prompt, const QString& title, QWidget* owner = nullptr,
                  const QString& defaultValue = QString(), bool digitsOnly = false);
// The choices are listSource split at "|" (empty parts included), never run as
// a query, whatever words they contain.
QString InputCombo(const QString& prompt, const QString& title, const QString& listSource, QWidget* owner = nullptr,
                   const QString& defaultValue = QString());
// The choices are the first column of the query (read-only; a failure is shown
// as "An Error occured" and ends as Cancel).
QString InputComboQuery(const QString& prompt, const QString& title, const QString& sql, QWidget* owner = nullptr,
                        const QString& defaultValue = QString());

// Makes the program's prompts show this dialog for text and list input.
void InstallInputDialog();
