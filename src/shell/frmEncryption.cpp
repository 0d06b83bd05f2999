/*
 * Shows one text from the database in an editor and turns it from plain to sealed and back with a
 * key the user types. Whether the text is sealed is decided from the text itself, and this choice
 * drives both the direction of the button and whether the field can be edited. The flag changed_
 * links the parts: edits and conversions set it, a successful save clears it, and closing asks
 * about it. Esc, the Close button and the window's own button all end in closeEvent, which also
 * stores the window's place.
 */
#include "shell/frmEncryption.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/DbInfo.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/PadCrypto.h"
#include "shell/Twips.h"

namespace {
const QString kEncryptionSection = QStringLiteral("EncryptionPad");
const QString kKey = QStringLiteral("EncryptedText");

}  // namespace

frmEncryption::frmEncryption(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmEncryption"));
  setWindowTitle(Translate(QStringLiteral("Encryption Pad")));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("textField"));
  text_->setAccessibleName(Translate(QStringLiteral("Text")));
  encrypt_ = new QPushButton(Translate(QStringLiteral("Encrypt/Decrypt")), this);
  encrypt_->setObjectName(QStringLiteral("cbEncrypt"));
  save_ = new QPushButton(Translate(QStringLiteral("Save")), this);
  save_->setObjectName(QStringLiteral("cbSave"));
  close_ = new QPushButton(Translate(QStringLiteral("Close")), this);
  close_->setObjectName(QStringLiteral("cbClose"));
  for (QPushButton* b : {encrypt_, save_, close_}) b->setAutoDefault(false);
  // Fires for text set by code as well as for typing, so changed_ must be reset after a text is
  // loaded.
  connect(text_, &QPlainTextEdit::textChanged, this, [this] { changed_ = true; });
  connect(encrypt_, &QPushButton::clicked, this, &frmEncryption::EncryptDecrypt);
  connect(save_, &QPushButton::clicked, this, &frmEncryption::Save);
  connect(close_, &QPushButton::clicked, this, &QWidget::close);

  setShownText(ReadDbInfo(kKey, QString()));
  // Loading the stored text may just have set the flag; without this reset, closing an untouched
  // pad would ask to save.
  changed_ = false;
  // Comes before the settings are read, because the size set here is the default for Width and
  // Height: 7000 x 4500 twips make 467 x 300 pixels.
  resize(PixelsFromTwips(7000), PixelsFromTwips(4500));
  const int left = GetINIInt(kEncryptionSection, QStringLiteral("Left"), TwipsFromPixels(x()), SettingsFile);
  const int top = GetINIInt(kEncryptionSection, QStringLiteral("Top"), TwipsFromPixels(y()), SettingsFile);
  const int width = GetINIInt(kEncryptionSection, QStringLiteral("Width"), TwipsFromPixels(this->width()), SettingsFile);
  const int height = GetINIInt(kEncryptionSection, QStringLiteral("Height"), TwipsFromPixels(this->height()), SettingsFile);
  move(PixelsFromTwips(left), PixelsFromTwips(top));
  // A stored size below 200 x 120 pixels is raised to that minimum.
  resize(std::max(200, PixelsFromTwips(width)), std::max(120, PixelsFromTwips(height)));
}

void frmEncryption::setShownText(const QString& text) {
  text_->setPlainText(text);
  // A sealed text is deciphered before it is edited.
  text_->setReadOnly(IsSealedPadText(text));
}

// The result replaces the text in the field but is not written to the database until Save. The key
// lives in a local variable and is asked for again at the next step.
void frmEncryption::EncryptDecrypt() {
  const std::optional<QString> key =
      prompts().inputSecret(Translate(QStringLiteral("Enter the encryption key:")), QStringLiteral("Enter key"), this);
  if (!key || key->isEmpty()) return;
  const QString text = text_->toPlainText();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::optional<QString> result = IsSealedPadText(text) ? OpenPadText(text, *key) : SealPadText(text, *key);
  QApplication::restoreOverrideCursor();
  // The field has not been touched at this point, so testing the same text again tells which of
  // the two steps failed.
  if (!result) {
    prompts().message(IsSealedPadText(text)
                          ? Translate(QStringLiteral("The key is wrong, or the enciphered text has been changed."))
                          : Translate(QStringLiteral("The text could not be enciphered.")),
                      MsgButtons::OK, MsgIcon::Exclamation, Translate(QStringLiteral("Encryption Pad")), std::nullopt,
                      this);
    return;
  }
  setShownText(*result);
  changed_ = true;
}

// The flag is cleared after the write, so a DbError leaves the text marked as unsaved.
void frmEncryption::Save() {
  try {
    WriteDbInfo(kKey, text_->toPlainText());
    changed_ = false;
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("frmEncryption.Save: ") + e.message(), TraceLevel::Error);
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, Translate(QStringLiteral("Encryption Pad")),
                      std::nullopt, this);
  }
}

bool frmEncryption::AskSaveEncryptedText() {
  if (!changed_) return true;
  const MsgResult r = prompts().message(Translate(QStringLiteral("Changes were not saved. Save now?")),
                                        MsgButtons::YesNoCancel, MsgIcon::Question, Translate(QStringLiteral("Save?")),
                                        std::nullopt, this);
  if (r == MsgResult::Cancel) return false;
  if (r == MsgResult::Yes) {
    Save();
    // After a failed save changed_ is still true, so this returns false and the pad stays open
    // with the text in it.
    return !changed_;
  }
  return true;
}

void frmEncryption::closeEvent(QCloseEvent* e) {
  if (!AskSaveEncryptedText()) {
    e->ignore();
    return;
  }
  // Reached once closing is certain, so a cancelled close stores no place.
  const QRect g = geometry();
  WriteINIString(kEncryptionSection, QStringLiteral("Left"), QString::number(TwipsFromPixels(g.x())), SettingsFile);
  WriteINIString(kEncryptionSection, QStringLiteral("Top"), QString::number(TwipsFromPixels(g.y())), SettingsFile);
  WriteINIString(kEncryptionSection, QStringLiteral("Width"), QString::number(TwipsFromPixels(g.width())), SettingsFile);
  WriteINIString(kEncryptionSection, QStringLiteral("Height"), QString::number(TwipsFromPixels(g.height())), SettingsFile);
  e->accept();
  // Ends the exec() loop. Calling reject() here would lead back to close(), because this class
  // overrides it to do that.
  QDialog::done(QDialog::Rejected);
}

// Esc closes through the same question.
void frmEncryption::reject() { close(); }

// The buttons form a column at the right edge and the text takes the rest. With w = 7005 and bw =
// 1335, the buttons start at 5570 and the text is 5470 wide. In a very narrow window the column
// stops at 100 and the text keeps 15 twips, one pixel.
void frmEncryption::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  const double w = WidthTwips(this), h = HeightTwips(this);
  // As wide as the longest caption needs ("Encrypt/Decrypt", or its translation).
  double bw = 1335;
  for (QPushButton* b : {encrypt_, save_, close_}) bw = std::max(bw, double(TwipsFromPixels(b->sizeHint().width())));
  const double left = std::max(100.0, w - bw - 100);
  const double tops[] = {480, 1200, 1920};
  QPushButton* buttons[] = {encrypt_, save_, close_};
  for (int i = 0; i < 3; ++i) SetTwipsGeometry(buttons[i], left, tops[i], bw, 375);
  SetTwipsGeometry(text_, 0, 0, std::max(15.0, left - 100), h);
}

void ShowEncryptionPad(QWidget* owner) {
  frmEncryption pad(owner);
  pad.exec();
}
