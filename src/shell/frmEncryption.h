#pragma once
// The encryption pad: a private note kept in the open database (DbInfo
// "EncryptedText"), enciphered and deciphered in place with a key typed for
// the one step (PadCrypto). The text is stored as the field shows it.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class frmEncryption : public QDialog {
  Q_OBJECT
 public:
  explicit frmEncryption(QWidget* owner = nullptr);

  QPlainTextEdit* textField() const { return text_; }
  QPushButton* cbEncrypt() const { return encrypt_; }
  QPushButton* cbSave() const { return save_; }
  QPushButton* cbClose() const { return close_; }
  bool changed() const { return changed_; }

  // Asks for the key; deciphers a sealed text, enciphers any other. Cancel or
  // an empty key changes nothing; a wrong key says so and changes nothing.
  void EncryptDecrypt();
  void Save();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // False when closing must be cancelled.
  bool AskSaveEncryptedText();
  void setShownText(const QString& text);

  QPlainTextEdit* text_;
  QPushButton* encrypt_;
  QPushButton* save_;
  QPushButton* close_;
  bool changed_ = false;
};

// Shows the pad modally over owner.
void ShowEncryptionPad(QWidget* owner);
