// The settings dialog: what OK stores and applies, the dependent boxes, the
// folder buttons and Cancel.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "browser/SettingsWork.h"
#include "browser/frmSettings.h"
#include "shell/ListFonts.h"

namespace {
// Each of these keys has to read back as "1" or "0" after OK. A flag the dialog stores but that is
// not listed here goes unchecked.
const char* const kFlags[] = {"HighlightHeadshots", "DoNotResizeHeadshots", "ShowLoanDueOnStartUp", "AutoLock",
                              "IncludeMovies", "IncludeTV", "IncludeAssignedEpisodesOnly", "ShowMediaIcon",
                              "AdditionalInfosInProfilerExport", "AwardsInProfilerExport", "AutoLockEvents",
                              "RemoveBirthYears", "ShowProgressDetails", "ShowMoreProgressDetails", "ShowToolbar",
                              "UseProfilerColTypes", "TraceStrings", "UseUserDefinedStrings"};
}  // namespace

// Two dialogs run one after the other on the same open window: the first only presses OK, the
// second switches translation and other boxes before it does.
TEST(SettingsDialog, OKWithoutChangesWritesEveryKey) {
  BrowserSettings s;
  BrowserCollection c;
  c.fill();
  c.db().execute("INSERT INTO Translation (OriginalString, UserString) VALUES ('Movies', 'Filme')");
  // Stored as "True" on purpose: OK writes the flag back as "1", which shows that it rewrites keys
  // even when their boxes were not touched.
  WriteDbInfo("HighlightHeadshots", "True");
  WriteDbInfo("UseUserDefinedStrings", "True");
  BrowserWindow w;
  w.open();
  w.TranslateMainWindow(true);
  ASSERT_EQ(w.menuItem("mMovies")->text(), "Filme");
  {
    // The inner block destroys this dialog before the second one is built on the values it stored.
    frmSettings d(&w);
    EXPECT_TRUE(d.check("chkTraceStrings")->isEnabled());
    d.cbOK()->click();
  }
  for (const char* key : kFlags) {
    const QString v = ReadDbInfo(key, "<none>");
    EXPECT_TRUE(v == "1" || v == "0") << key << " " << v.toStdString();
  }
  EXPECT_EQ(ReadDbInfo("HighlightHeadshots"), "1");
  EXPECT_EQ(ReadDbInfo("FontName"), "Arial");
  EXPECT_EQ(ReadDbInfo("FontSize"), "8.25");
  EXPECT_EQ(ReadDbInfo("LoanDue"), QString::number(LoanDueDays));
  EXPECT_EQ(ReadDbInfo("CoverPath"), CoverFolder);
  EXPECT_EQ(w.menuItem("mMovies")->text(), "Filme");
  EXPECT_EQ(w.tabTexts().first(), "All");

  // Translation off: the dependent box is cleared and disabled; the menus show their design captions.
  frmSettings d(&w);
  // click() toggles the box and emits clicked(), as a user's click does; setChecked() would not
  // emit it. The box starts checked because UseUserDefinedStrings is on.
  d.check("chkEnableTranslation")->click();
  EXPECT_FALSE(d.check("chkTraceStrings")->isChecked());
  EXPECT_FALSE(d.check("chkTraceStrings")->isEnabled());
  // Both boxes are checked first, so the click below switches the main one off and the dependent
  // one has a check to lose.
  d.check("chkShowProgressDetails")->setChecked(true);
  d.check("chkMoreProgressDetails")->setChecked(true);
  d.check("chkShowProgressDetails")->click();
  EXPECT_FALSE(d.check("chkMoreProgressDetails")->isChecked());
  EXPECT_FALSE(d.check("chkMoreProgressDetails")->isEnabled());
  d.check("chkSearchIncludeAssignedEpisodes")->setChecked(true);
  d.check("chkSearchIncludeTV")->setChecked(true);
  d.check("chkSearchIncludeTV")->click();
  EXPECT_FALSE(d.check("chkSearchIncludeAssignedEpisodes")->isEnabled());
  // Unlike the two dependent boxes above, this one keeps its check while it is disabled.
  EXPECT_TRUE(d.check("chkSearchIncludeAssignedEpisodes")->isChecked());
  d.check("chkShowToolbar")->setChecked(true);
  d.cbOK()->click();
  EXPECT_EQ(ReadDbInfo("TraceStrings"), "0");
  EXPECT_EQ(ReadDbInfo("UseUserDefinedStrings"), "0");
  EXPECT_EQ(w.menuItem("mMovies")->text(), "Movies");
  EXPECT_FALSE(w.ui().toolMain->isHidden());
}

TEST(SettingsDialog, NumbersFontsTypesAndCancel) {
  BrowserSettings s;
  BrowserCollection c;
  c.fill();
  WriteDbInfo("IncludeInOwned", "Ordered");
  BrowserWindow w;
  w.open();
  const int days = LoanDueDays;
  // The same v goes into each StoreSettings call below, so a field changed once stays changed in
  // the later calls.
  SettingsValues v = CurrentSettingsValues(false);
  EXPECT_EQ(v.includeInOwned, QStringList{"Ordered"});
  EXPECT_EQ(IncludeInOwnedChoices(), (QStringList{"Mom's", "Ordered", "WishList"}));
  struct Loan { const char* text; int stored; };
  // The refused texts come first and must leave LoanDueDays at its old value. With "14" first,
  // they would find 14 there and the comparison with days would fail.
  for (const Loan& l : {Loan{"abc", days}, Loan{"70000", days}, Loan{"14", 14}}) {
    v.loanPeriod = l.text;
    StoreSettings(v, &w);
    EXPECT_EQ(LoanDueDays, l.stored) << l.text;
  }
  EXPECT_EQ(ReadDbInfo("LoanDue"), "14");

  const QString old = DecimalSeparator;
  // The separator matters only for what is shown and typed: "8.25" shows as "8,25", and a typed
  // "9,5" is stored as "9.5".
  DecimalSeparator = ",";
  EXPECT_EQ(FontSizeShown("8.25"), "8,25");
  v.fontSize = "9,5";
  StoreSettings(v, &w);
  EXPECT_EQ(ReadDbInfo("FontSize"), "9.5");
  EXPECT_DOUBLE_EQ(w.ui().listSeries->font().pointSizeF(), 9.5);
  // A size of 0 is refused and the stored 9.5 stays, while an empty box below goes back to 8.25.
  v.fontSize = "0";
  StoreSettings(v, &w);
  EXPECT_EQ(ReadDbInfo("FontSize"), "9.5");
  v.fontSize = "";
  StoreSettings(v, &w);
  EXPECT_EQ(ReadDbInfo("FontSize"), "8.25");
  // DecimalSeparator is global, so later tests would see the comma if it were not put back. A
  // failed EXPECT does not leave the test, so this line is still reached.
  DecimalSeparator = old;

  v.includeInOwned = {"Mom's", "WishList"};
  StoreSettings(v, &w);
  // The choices are joined with "|", and the apostrophe in "Mom's" is stored unchanged.
  EXPECT_EQ(ReadDbInfo("IncludeInOwned"), "Mom's|WishList");
  v.includeInOwned.clear();
  StoreSettings(v, &w);
  EXPECT_EQ(ReadDbInfo("IncludeInOwned", "<none>"), "<none>");

  // "Set" puts the picked folder into its box; Cancel keeps the box; Cancel on the dialog stores nothing.
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  const QString cover = CoverFolder;
  const double size = w.ui().listSeries->font().pointSizeF();
  frmSettings d(&w);
  // The answer is queued before the click, because the click asks for the folder at once.
  p.answer("/picked/folder/");
  d.cbSetCoverPath()->click();
  EXPECT_EQ(d.textCoverPath()->text(), "/picked/folder/");
  p.cancel();
  d.cbSetCoverPath()->click();
  EXPECT_EQ(d.textCoverPath()->text(), "/picked/folder/");
  d.textFontSize()->setText("20");
  // IncludeInOwned reads as unset at this point, so a choice stored despite Cancel would show
  // below.
  d.listIncludeInOwned()->item(0)->setCheckState(Qt::Checked);
  d.cbCancel()->click();
  EXPECT_EQ(CoverFolder, cover);
  EXPECT_EQ(ReadDbInfo("IncludeInOwned", "<none>"), "<none>");
  EXPECT_DOUBLE_EQ(w.ui().listSeries->font().pointSizeF(), size);
}

// A blank or relative Headshot Folder, a file or a folder that is not there is
// refused with a message, as the folder picker refuses it: the dialog stays
// open and nothing of it is stored. What is stored is what was checked: the
// typed path without the blanks around it (" /home/…" is no folder " " under
// wherever the program runs).
TEST(SettingsDialog, TheHeadshotFolderIsStoredAsChecked) {
  BrowserSettings s;
  BrowserCollection c;
  c.fill();
  BrowserWindow w;
  w.open();
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  const QString folder = HeadshotFolder, stored = ReadDbInfo("HeadshotPath", "<none>");
  // Each refused case also flips chkAutoLock. AutoLock keeping its old value shows that one bad
  // folder holds back the other settings too.
  const bool autoLock = AutoLock;
  QTemporaryDir pics;
  const QString file = pics.path() + "/notes.txt";
  // The file has to exist, so that it is refused as no folder and not as missing.
  writeBytes(file, "notes");
  frmSettings d(&w);
  d.show();
  struct Case {
    QString typed;
    QString message;
  } cases[] = {{"", "The Headshot Folder cannot be empty."},
               {file, "The Headshot Folder is no folder: " + file},
               {"/etc/passwd", "The Headshot Folder is no folder: /etc/passwd"},
               {" " + pics.path() + "/gone ", "The Headshot Folder does not exist: " + pics.path() + "/gone"},
               {"   ", "The Headshot Folder cannot be empty."},
               {"Images/Headshots", "The Headshot Folder needs its full path, beginning with \"/\": Images/Headshots"},
               {"./pics/", "The Headshot Folder needs its full path, beginning with \"/\": ./pics/"},
               {"~/pics", "The Headshot Folder needs its full path, beginning with \"/\": ~/pics"}};
  for (const Case& k : cases) {
    // Cleared for each case, so that the count of one below belongs to this case alone.
    p.asked.clear();
    SCOPED_TRACE(k.typed.toStdString());
    d.textHeadshotFolder()->setText(k.typed);
    d.check("chkAutoLock")->setChecked(!autoLock);
    d.cbOK()->click();
    // An ASSERT, because the next line reads asked[0].
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_EQ(p.asked[0].text, k.message);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(HeadshotFolder, folder);
    EXPECT_EQ(ReadDbInfo("HeadshotPath", "<none>"), stored);
    EXPECT_EQ(AutoLock, autoLock);
  }
  p.asked.clear();
  // A good folder is accepted and gets a trailing "/" in both the variable and the database. The
  // flipped chkAutoLock from the last case is now stored with it.
  d.textHeadshotFolder()->setText(" " + pics.path() + " ");
  d.cbOK()->click();
  EXPECT_TRUE(p.asked.empty());
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(HeadshotFolder, pics.path() + "/");
  EXPECT_EQ(ReadDbInfo("HeadshotPath", "<none>"), pics.path() + "/");
  EXPECT_EQ(AutoLock, !autoLock);
}
