// "Settings.ini": reading and writing single keys, checked on the exact bytes
// of the file.
#include <gtest/gtest.h>

#include <QDir>

#include "core/INIFile.h"
#include "support/TestSupport.h"

namespace {

// One file content and one lookup in it. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct ReadCase {
  const char* name;
  // Raw bytes, so that a case can hold text that is not valid UTF-8.
  QByteArray file;
  const char* section;
  const char* key;
  const char* expected;  // "<default>" when the default comes back
};

class INIRead : public ::testing::TestWithParam<ReadCase> {};

// The marker passed as default keeps two results apart: a key with an empty value gives "", a key
// that is not found gives "<default>".
TEST_P(INIRead, ValueOrDefault) {
  const ReadCase& c = GetParam();
  TempUserData user(0);
  ASSERT_TRUE(writeBytes(SettingsFile, c.file));
  const QString value = GetINIString(c.section, c.key, QStringLiteral("<default>"), SettingsFile);
  EXPECT_EQ(value, QString::fromUtf8(c.expected));
}

// The cases fix a lenient line format. A section is found by its bracketed name anywhere in the
// text: in "Note=see [Main]" the value already opens the section, so the next line gives "early"
// and the real header further down is not reached. Any line that starts with "[" ends a section,
// closed or not. Blanks count: " Key" and "Key " are other keys than "Key", and blanks after the
// equals sign belong to the value. Bytes that are not valid UTF-8 are read as Windows-1252, so E9
// gives é and 80 gives the euro sign.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, INIRead,
    ::testing::Values(
        ReadCase{"EmptyValueIsNotDefault", "[Main]\r\nKey=\r\nNext=1\r\n", "Main", "Key", ""},
        ReadCase{"KeyCaseIgnored", "[main]\r\nkey=v\r\n", "MAIN", "KEY", "v"},
        ReadCase{"LeadingBlankNeverAKey", "[Main]\r\n Key=v\r\n", "Main", "Key", "<default>"},
        ReadCase{"BlankBeforeEqualsNeverAKey", "[Main]\r\nKey =v\r\n", "Main", "Key", "<default>"},
        ReadCase{"BlankAfterEqualsIsValue", "[Main]\r\nKey= v \r\n", "Main", "Key", " v "},
        ReadCase{"LongerSectionNamesDoNotMatch", "[AB]\r\nK=1\r\n[XA]\r\nK=2\r\n", "A", "K", "<default>"},
        ReadCase{"BracketedNameInValueTakenAsHeader",
                 "[Other]\r\nNote=see [Main]\r\nKey=early\r\n[Main]\r\nKey=late\r\n", "Main", "Key", "early"},
        ReadCase{"LineStartingWithBracketEndsSection", "[Main]\r\nA=1\r\n[not a section\r\nB=2\r\n", "Main", "B",
                 "<default>"},
        ReadCase{"ValueWithEquals", "[Main]\r\nURL=http://x/?a=1&b=2\r\n", "Main", "URL", "http://x/?a=1&b=2"},
        ReadCase{"FirstOfTwoLinesWins", "[Main]\r\nK=1\r\nk=2\r\n", "Main", "K", "1"},
        ReadCase{"KeyInOtherSectionNotFound", "[A]\r\nK=1\r\n[B]\r\nX=2\r\n", "B", "K", "<default>"},
        ReadCase{"LastLineWithoutLineEnd", "[A]\r\nK=last", "A", "K", "last"},
        ReadCase{"MissingSection", "[A]\r\nK=1\r\n", "B", "K", "<default>"},
        ReadCase{"Utf8Value", "[A]\r\nK=Caf\xC3\xA9\r\n", "A", "K", "Caf\xC3\xA9"},
        ReadCase{"Windows1252Value", "[A]\r\nK=Caf\xE9 \x80\r\n", "A", "K", "Caf\xC3\xA9 \xE2\x82\xAC"},
        ReadCase{"LineFeedOnlyFile", "[A]\nK=1\n[B]\nK=2\n", "B", "K", "2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(INIRead, MissingFileGivesDefault) {
  TempUserData user(0);
  EXPECT_EQ(GetINIString("Main", "Key", "d", SettingsFile), "d");
  // Checked with isNull() because a null QString compares equal to "": the default must come back
  // as it was passed, not as an empty text.
  EXPECT_TRUE(GetINIString("Main", "Key", QString(), SettingsFile).isNull());
}

TEST(INIRead, DefaultKeepsItsType) {
  TempUserData user(0);
  ASSERT_TRUE(writeBytes(SettingsFile, "[Main]\r\nWidth=640\r\n"));
  // A missing key hands back the default as the int it was, while a value found in the file is
  // text. Callers must therefore convert the result and not rely on its type.
  const QVariant missing = GetINIVariant("Main", "Height", 480, SettingsFile);
  EXPECT_EQ(missing.typeId(), QMetaType::Int);
  EXPECT_EQ(missing.toInt(), 480);
  const QVariant present = GetINIVariant("Main", "Width", 480, SettingsFile);
  EXPECT_EQ(present.typeId(), QMetaType::QString);
  EXPECT_EQ(present.toString(), "640");
}

TEST(INIRead, WholeNumberOrDefault) {
  TempUserData user(0);
  ASSERT_TRUE(writeBytes(SettingsFile, "[Win]\r\nLeft= 120 \r\nTop=abc\r\nWidth=\r\nHeight=-15\r\n"));
  // The blanks around 120 do not spoil the number, although GetINIString would return them as part
  // of the value.
  EXPECT_EQ(GetINIInt("Win", "Left", 7, SettingsFile), 120);
  // Text that is no number gives the default, not 0, and so does the empty value of Width on the
  // next line.
  EXPECT_EQ(GetINIInt("Win", "Top", 7, SettingsFile), 7);
  EXPECT_EQ(GetINIInt("Win", "Width", 7, SettingsFile), 7);
  EXPECT_EQ(GetINIInt("Win", "Height", 7, SettingsFile), -15);
  EXPECT_EQ(GetINIInt("Win", "Missing", 7, SettingsFile), 7);
}

// One write, with the whole file before and after it. Both are bytes, so line ends and encoding
// are compared too.
struct WriteCase {
  const char* name;
  QByteArray before;  // "<missing>" for no file
  const char* section;
  const char* key;
  const char* value;
  QByteArray after;
};

class INIWrite : public ::testing::TestWithParam<WriteCase> {};

// The file is compared as a whole, so a change to a line the write had no business with fails the
// case.
TEST_P(INIWrite, ExactBytes) {
  const WriteCase& c = GetParam();
  TempUserData user(0);
  // A file that is not there and a file of no bytes are different starts: "" still writes an empty
  // file, and only the marker leaves it out.
  if (c.before != "<missing>") {
    ASSERT_TRUE(writeBytes(SettingsFile, c.before));
  }
  EXPECT_TRUE(WriteINIString(c.section, c.key, QString::fromUtf8(c.value), SettingsFile));
  EXPECT_EQ(readBytes(SettingsFile), c.after);
}

// Added text gets no line end of its own, and what stands before it decides the bytes. A new key
// at the end of the last section always brings a line break: after "K=1" it gives "K=1\r\nN=2",
// after "K=1\r\n" it leaves an empty line, "K=1\r\n\r\nN=2". A new section adds a break only where
// the text has none. Before a following section the new key goes directly above the header, behind
// any blank lines. A replaced line takes the caller's spelling of the key, in every line that
// holds it, and a file with bare line feeds comes out with CR LF throughout.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, INIWrite,
    ::testing::Values(
        WriteCase{"MissingFile", "<missing>", "Main", "Key", "v", "[Main]\r\nKey=v"},
        WriteCase{"EmptyFile", "", "Main", "Key", "v", "[Main]\r\nKey=v"},
        WriteCase{"NewSectionAfterTextWithoutLineEnd", "[A]\r\nK=1", "B", "K", "2", "[A]\r\nK=1\r\n[B]\r\nK=2"},
        WriteCase{"NewSectionAfterTextWithLineEnd", "[A]\r\nK=1\r\n", "B", "K", "2", "[A]\r\nK=1\r\n[B]\r\nK=2"},
        WriteCase{"ReplaceKeepsOtherLinesAndCallerCase", "; comment\r\n[Main]\r\nkey=old\r\n\r\n Other=1\r\n",
                  "MAIN", "Key", "new", "; comment\r\n[Main]\r\nKey=new\r\n\r\n Other=1\r\n"},
        WriteCase{"KeyPresentTwiceReplacedTwice", "[A]\r\nK=1\r\nk=2\r\n[B]\r\n", "A", "K", "3",
                  "[A]\r\nK=3\r\nK=3\r\n[B]\r\n"},
        WriteCase{"NewKeyBeforeNextSectionAfterBlankLines", "[A]\r\nK=1\r\n\r\n[B]\r\nX=1\r\n", "A", "N", "2",
                  "[A]\r\nK=1\r\n\r\nN=2\r\n[B]\r\nX=1\r\n"},
        WriteCase{"NewKeyInLastSectionEndingWithLineEnd", "[A]\r\nK=1\r\n", "A", "N", "2", "[A]\r\nK=1\r\n\r\nN=2"},
        WriteCase{"NewKeyInLastSectionWithoutLineEnd", "[A]\r\nK=1", "A", "N", "2", "[A]\r\nK=1\r\nN=2"},
        WriteCase{"KeyLongerThanExistingNotReplaced", "[A]\r\nKey=1\r\n", "A", "Ke", "2", "[A]\r\nKey=1\r\n\r\nKe=2"},
        WriteCase{"SectionNotMatchedInsideLongerName", "[AB]\r\nK=1\r\n", "A", "K", "2", "[AB]\r\nK=1\r\n[A]\r\nK=2"},
        WriteCase{"EmptyValue", "[A]\r\nK=1\r\n", "A", "K", "", "[A]\r\nK=\r\n"},
        WriteCase{"NonAsciiWrittenAsUtf8", "", "A", "K", "Caf\xC3\xA9", "[A]\r\nK=Caf\xC3\xA9"},
        WriteCase{"LineFeedOnlyFileRewrittenWithCrLf", "[A]\nK=1\n[B]\nX=1\n", "A", "K", "2",
                  "[A]\r\nK=2\r\n[B]\r\nX=1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(INIWriteThenRead, RoundTripOfSeveralKeys) {
  TempUserData user(0);
  WriteINIString("Window", "Left", "10", SettingsFile);
  WriteINIString("Window", "Top", "20", SettingsFile);
  WriteINIString("Main", "DatabasePath", "/home/u/db/", SettingsFile);
  // Matches the section and key written above without regard to case. The line becomes "LEFT=11"
  // in its old place, while the header keeps its first spelling, "[Window]".
  WriteINIString("window", "LEFT", "11", SettingsFile);
  EXPECT_EQ(readBytes(SettingsFile), "[Window]\r\nLEFT=11\r\nTop=20\r\n[Main]\r\nDatabasePath=/home/u/db/");
  EXPECT_EQ(GetINIString("Window", "Left", "", SettingsFile), "11");
  EXPECT_EQ(GetINIString("Main", "databasepath", "", SettingsFile), "/home/u/db/");
}

TEST(INIWriteFailure, TargetIsAFolderOrFolderMissing) {
  TempUserData user(0);
  // A folder under the file's name makes the write fail for any user, root included, where file
  // permissions would not stop root.
  ASSERT_TRUE(QDir().mkpath(user.file("Settings.ini")));
  EXPECT_FALSE(WriteINIString("Main", "Key", "v", user.file("Settings.ini")));
  EXPECT_TRUE(QFileInfo(user.file("Settings.ini")).isDir());
  EXPECT_FALSE(WriteINIString("Main", "Key", "v", user.file("no/such/folder/Settings.ini")));
  // The write does not create missing parent folders, not even the first of them.
  EXPECT_FALSE(QFileInfo::exists(user.file("no")));
}

// A write that fails part-way (here: the file-size limit, which also holds
// for root) must leave the old settings whole.
TEST(INIWriteFailure, FailedRewriteKeepsOldFile) {
  TempUserData user(0);
  const QByteArray old = "[Main]\r\nDatabasePath=/data/\r\nLastDatabase=Films.mdb\r\n";
  ASSERT_TRUE(writeBytes(SettingsFile, old));
  // Set only after the old file is written: its 53 bytes are already over the limit of 16.
  FileSizeLimit limit(16);
  ASSERT_TRUE(limit.active());
  const bool written = WriteINIString("Main", "URLHeadshots", QString(200, 'x'), SettingsFile);
  // Lifted before the checks, so that the limit cannot disturb anything the test or its report
  // still has to write.
  limit.release();
  EXPECT_FALSE(written);
  EXPECT_EQ(readBytes(SettingsFile), old);
  // The old file must also be alone: no half-written temporary file may stay beside it.
  EXPECT_EQ(QDir(user.path()).entryList(QDir::Files), QStringList{"Settings.ini"});
}

TEST(INITrace, CallsAndResultsAreTraced) {
  TempUserData user(2 | 4);
  ASSERT_TRUE(writeBytes(SettingsFile, "[Main]\r\nDebug=0x7\r\n"));
  GetINIString("Main", "Debug", "1", SettingsFile);
  WriteINIString("Main", "Debug", "0x7", SettingsFile);
  // Reading is traced on entry and with its result, writing on entry only. The comparison is
  // exact, so any further trace line from these calls would fail it.
  EXPECT_EQ(user.readTrace(), "Enter:    GetINIString(Main, Debug, 1, " + SettingsFile + ")\r\n" +
                                  "Exit:     GetINIString: 0x7\r\n" + "Enter:    WriteINIString(Main, Debug, 0x7, " +
                                  SettingsFile + ")\r\n");
}

TEST(GetDelimitedValue, Cases) {
  EXPECT_EQ(GetDelimitedValue("a<B>x</b>y", "<b>", "</B>"), "x");
  // The end mark "#" does not occur, so the value runs to the end of the line: "v", without
  // "rest".
  EXPECT_EQ(GetDelimitedValue("k=v\r\nrest", "K=", "#"), "v");
  EXPECT_EQ(GetDelimitedValue("k=v", "k=", "#"), "v");
  // Null means that the start mark was not found. A mark with nothing behind it gives an empty
  // text that is not null, so callers can tell the two apart.
  EXPECT_TRUE(GetDelimitedValue("k=v", "x=", "#").isNull());
  EXPECT_FALSE(GetDelimitedValue("k=", "k=", "#").isNull());
}

}  // namespace
