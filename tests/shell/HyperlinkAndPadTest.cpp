// Hyperlink labels and the encryption pad.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/INIFile.h"
#include "database/DbInfo.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/Hyperlink.h"
#include "shell/PadCrypto.h"
#include "shell/frmEncryption.h"

// Checks which link texts open something and how a link label reacts to the pointer, then the
// sealing of text under a key, first through the functions and then through the pad's window.
// ScriptedPrompts plays the user: an answer queued before a click is used by the prompt that click
// raises, and its asked and opened lists record what happened. The cost of deriving a key is
// shared state behind padKeyCost(), so a test that changes it puts it back. The window test also
// swaps CurrentDatabase for one in memory and restores it at the end.
TEST(Hyperlink, DispatchAndHover) {
  QTemporaryDir dir;
  const QString doc = dir.path() + "/notes.txt";
  QFile f(doc);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const QString program = dir.path() + "/run.sh";
  QFile p(program);
  ASSERT_TRUE(p.open(QIODevice::WriteOnly));
  p.close();
  // With the execute bit set, the App: link to this file names something that exists and still
  // must give no target, unlike notes.txt.
  p.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  struct Case { QString link; std::optional<QString> opens; };
  const Case cases[] = {
      {"http://a.example", QString("http://a.example")},
      {"https://a.example", QString("https://a.example")},
      {"www.a.example", QString("http://www.a.example")},
      {"mailto:x@a.example", QString("mailto:x@a.example")},
      {"App:" + doc, QUrl::fromLocalFile(doc).toString()},
      {"HTTP://a.example", std::nullopt},
      {"ftp://a.example", std::nullopt},
      {"App:" + dir.path() + "/missing.txt", std::nullopt},
      {"App:" + program, std::nullopt},
      {"App:" + dir.path(), std::nullopt},
  };
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  for (const Case& c : cases) {
    EXPECT_EQ(HyperlinkTarget(c.link), c.opens) << c.link.toStdString();
    // Cleared for each link, since the count below must be 1 or 0 for this link alone.
    prompts.opened.clear();
    EXPECT_EQ(OpenLink(c.link), c.opens.has_value());
    EXPECT_EQ(prompts.opened.size(), c.opens ? 1u : 0u);
  }

  QLabel label;
  InitHyperlink(&label, "IMDb", "https://a.example");
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(57, 107, 165));
  EXPECT_FALSE(label.font().underline());
  // sendEvent delivers at once, so colour and underline can be read on the next line without
  // showing the label.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(&label, &enter);
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_TRUE(label.font().underline());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&label, &leave);
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(57, 107, 165));
  EXPECT_FALSE(label.font().underline());
}

// The program derives its keys at the interactive limits; a text sealed at
// another cost does not open under them (the cost is really the one used).
TEST(EncryptionPad, KeysAreDerivedAtTheInteractiveLimits) {
  EXPECT_EQ(padKeyCost(), (PadKeyCost{2, 64u * 1024 * 1024}));
  EXPECT_EQ(padKeyCost(), InteractivePadKeyCost());
  // A reference to the shared cost: assigning to it changes what the next seal or open uses.
  PadKeyCost& cost = padKeyCost();
  cost = MinimalPadKeyCost();
  const std::optional<QString> sealed = SealPadText("note", "key");
  // Put back before the assertion, which would leave the test early and keep the smallest cost for
  // later tests.
  cost = InteractivePadKeyCost();
  ASSERT_TRUE(sealed);
  EXPECT_FALSE(OpenPadText(*sealed, "key"));
}

// The real derivation is slow by design; the other pad tests use the smallest cost.
class MinimalKeyCost {
 public:
  MinimalKeyCost() { padKeyCost() = MinimalPadKeyCost(); }
  ~MinimalKeyCost() { padKeyCost() = saved_; }
 private:
  // Initialized before the constructor's body runs, so it holds the earlier cost and not the
  // minimal one. The destructor restores it even when an ASSERT ends the test early.
  PadKeyCost saved_ = padKeyCost();
};

TEST(EncryptionPad, SealAndOpen) {
  MinimalKeyCost cost;
  // One text with CR LF, a character of code 26, the euro sign and CJK characters.
  const QString text = QString("line one\r\nline two ") + QChar(26) + QString::fromUtf8(" \u20ac \u65e5\u672c");
  const std::optional<QString> sealed = SealPadText(text, "key");
  ASSERT_TRUE(sealed);
  EXPECT_TRUE(sealed->startsWith("TRVPAD1:"));
  for (const QChar ch : *sealed) EXPECT_LT(ch.unicode(), 128);
  EXPECT_FALSE(sealed->contains("line"));
  EXPECT_EQ(OpenPadText(*sealed, "key"), text);
  EXPECT_FALSE(OpenPadText(*sealed, "other key"));
  QString changed = *sealed;
  // 'A' becomes 'B' and any other character becomes 'A', so the text really differs and the new
  // character still belongs to the base64 alphabet.
  changed[changed.size() - 3] = changed[changed.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(OpenPadText(changed, "key"));
  EXPECT_FALSE(OpenPadText("TRVPAD1:not base64!", "key"));
}

TEST(EncryptionPad, Window) {
  MinimalKeyCost cost;
  QTemporaryDir dir;
  SettingsFile = dir.path() + "/Settings.ini";
  auto db = Database::openMemory();
  CreateSchema(*db);
  std::unique_ptr<Database> old = std::move(CurrentDatabase);
  CurrentDatabase = std::move(db);
  // Written before the pad exists, because the pad already shows the stored text once constructed.
  WriteDbInfo("EncryptedText", "secret note");
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  {
    frmEncryption pad;
    EXPECT_EQ(pad.textField()->toPlainText(), "secret note");
    EXPECT_FALSE(pad.changed());
    // Two ways to give no key, a cancelled prompt and an empty answer; both must leave the text
    // plain and the pad unchanged.
    prompts.cancel();
    pad.cbEncrypt()->click();
    prompts.answer("");
    pad.cbEncrypt()->click();
    EXPECT_EQ(pad.textField()->toPlainText(), "secret note");
    EXPECT_FALSE(pad.changed());
    prompts.answer("k1");
    pad.cbEncrypt()->click();
    EXPECT_TRUE(IsSealedPadText(pad.textField()->toPlainText()));
    EXPECT_TRUE(pad.textField()->isReadOnly());
    EXPECT_TRUE(pad.changed());
    pad.cbSave()->click();
    EXPECT_TRUE(ReadDbInfo("EncryptedText").startsWith("TRVPAD1:"));
    // Emptied so that the next click accounts for both entries: the question for the key, then the
    // message that it did not fit.
    prompts.asked.clear();
    prompts.answer("wrong");
    pad.cbEncrypt()->click();
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].kind, PromptRequest::Message);
    EXPECT_TRUE(IsSealedPadText(pad.textField()->toPlainText()));
    // The same button opens a sealed text and makes the field editable again.
    prompts.answer("k1");
    pad.cbEncrypt()->click();
    EXPECT_EQ(pad.textField()->toPlainText(), "secret note");
    EXPECT_FALSE(pad.textField()->isReadOnly());
    // Closing after a change asks; Cancel keeps it open, No closes.
    prompts.asked.clear();
    pad.show();
    prompts.button(MsgResult::Cancel);
    pad.cbClose()->click();
    EXPECT_TRUE(pad.isVisible());
    EXPECT_EQ(prompts.asked.back().title, "Save?");
    pad.textField()->clear();
    // Yes saves the emptied text before the window closes; the database is read after the block to
    // see the effect.
    prompts.button(MsgResult::Yes);
    pad.cbClose()->click();
    EXPECT_FALSE(pad.isVisible());
  }
  // Saving an empty pad removed the row; the window's place is kept; the key never stored.
  EXPECT_EQ(ReadDbInfo("EncryptedText", "<none>"), "<none>");
  EXPECT_NE(GetINIString("EncryptionPad", "Width", "<none>", SettingsFile), "<none>");
  {
    frmEncryption pad;
    pad.show();
    prompts.asked.clear();
    pad.cbClose()->click();  // nothing changed: nothing asked
    EXPECT_TRUE(prompts.asked.empty());
  }
  CurrentDatabase = std::move(old);
}
