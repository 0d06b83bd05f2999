// The trace log: which calls pass the mask, the line layout, and the trace
// mask as the start-up reads it.
#include <gtest/gtest.h>

#include <QFile>

#include "core/INIFile.h"
#include "core/Trace.h"
#include "support/TestSupport.h"

namespace {

// Pins the trace clock to one value for a scope, so the stamp in a log line can be compared as
// exact text. The destructor hands over an empty function, so the fixed time does not reach later
// tests.
struct ClockScope {
  explicit ClockScope(double seconds) {
    SetTraceClock([seconds] { return seconds; });
  }
  ~ClockScope() { SetTraceClock({}); }
};

struct LineCase {
  const char* name;
  quint32 mask;
  quint32 level;
  double clock;
  const char* expected;  // the whole log after one call "msg"
};

class TraceLine : public ::testing::TestWithParam<LineCase> {};

// The mask goes in through TempUserData and the level through the call. The log is read back as
// raw bytes, so padding and the CRLF count too.
TEST_P(TraceLine, ExactText) {
  const LineCase& c = GetParam();
  TempUserData user(c.mask);
  ClockScope clock(c.clock);
  TraceLog("msg", c.level);
  EXPECT_EQ(readBytes(user.file("Debug.log")), QByteArray(c.expected));
}

// A line is written when level and mask share a bit: mask 10 is 8 + 2, so level 2 passes and level
// 1 does not. With several level bits the prefix goes by Error, Info, Exit, Enter: level 22 (16 +
// 4 + 2) gives Info. Bit 8 in the mask adds the stamp, padded or cut to eight characters.
// 12345.678 comes out rounded as 12345.68, while 0.01234567 loses its last two digits and becomes
// 0.012345.
INSTANTIATE_TEST_SUITE_P(
    Masks, TraceLine,
    ::testing::Values(LineCase{"Mask1Level1", 1, 1, 0, "Error:    msg\r\n"},
                      LineCase{"Mask1Level2Silent", 1, 2, 0, ""},
                      LineCase{"Mask3Level3ShowsError", 3, 3, 0, "Error:    msg\r\n"},
                      LineCase{"Mask3Level2", 3, 2, 0, "Enter:    msg\r\n"},
                      LineCase{"ExitPrefix", 4, 4, 0, "Exit:     msg\r\n"},
                      LineCase{"InfoPrefix", 16, 16, 0, "Info:     msg\r\n"},
                      LineCase{"InfoBeatsExitAndEntry", 22, 22, 0, "Info:     msg\r\n"},
                      LineCase{"ExitBeatsEntry", 6, 6, 0, "Exit:     msg\r\n"},
                      LineCase{"Mask10EntryWithShortStamp", 8 + 2, 2, 5.5, "Enter:    5.5      : msg\r\n"},
                      LineCase{"Mask10WholeSeconds", 8 + 2, 2, 7, "Enter:    7        : msg\r\n"},
                      LineCase{"Mask10StampOfEightCharacters", 8 + 2, 2, 12345.678, "Enter:    12345.68 : msg\r\n"},
                      LineCase{"Mask10LongStampCut", 8 + 2, 2, 0.01234567, "Enter:    0.012345 : msg\r\n"},
                      LineCase{"Mask10Level1Silent", 8 + 2, 1, 5.5, ""},
                      LineCase{"Level8LineHasStampNoPrefix", 8, 8, 5.5, "5.5      : msg\r\n"},
                      LineCase{"Level8SilentWithoutBit8", 2 | 16, 8, 5.5, ""},
                      LineCase{"Mask0Silent", 0, 1, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Mask 24 lets both levels through and turns the stamp on. Level 8 has no prefix of its own, so
// that line starts with the stamp; 43200.25 already fills the eight characters and gets no
// padding.
TEST(TraceLog, ElapsedTimeLine) {
  TempUserData user(8 | 16);
  ClockScope clock(43200.25);
  TraceLog("Elapsed time 12.5", 8);
  TraceLog("Exporting", 16);
  EXPECT_EQ(user.readTrace(), "43200.25 : Elapsed time 12.5\r\nInfo:     43200.25 : Exporting\r\n");
}

// DecimalSeparator is a global, so it is put back before the check. The comma takes the place of
// the point and the width stays eight.
TEST(TraceLog, StampUsesDecimalSeparator) {
  TempUserData user(8 | 1);
  const QString old = DecimalSeparator;
  DecimalSeparator = ",";
  ClockScope clock(5.5);
  TraceLog("x", 1);
  DecimalSeparator = old;
  EXPECT_EQ(user.readTrace(), "Error:    5,5      : x\r\n");
}

// The second call must append, not start the file anew. Text is stored as UTF-8 with no byte order
// mark in front. Mask 1 lacks bit 8, so no clock is needed.
TEST(TraceLog, AppendsLinesAndKeepsNonAscii) {
  TempUserData user(1);
  TraceLog("first", 1);
  TraceLog(QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC"), 1);
  EXPECT_EQ(readBytes(user.file("Debug.log")), "Error:    first\r\nError:    Caf\xC3\xA9 \xE2\x82\xAC\r\n");
}

// The mask lets level 1 through, so only the folder can keep the log from being written. A missing
// folder is not created, and an empty folder name must not put Debug.log in the working directory.
TEST(TraceLog, MissingFolderRaisesNothing) {
  TempUserData user(0xFFFF);
  UserDataFolder = user.path() + "gone/";
  TraceLog("nothing", 1);
  EXPECT_FALSE(QFile::exists(user.path() + "gone"));
  UserDataFolder.clear();
  TraceLog("nothing", 1);
  EXPECT_FALSE(QFile::exists("Debug.log"));
}

struct LevelCase {
  const char* name;
  const char* stored;  // "<none>" when the key is missing
  quint32 expected;
  const char* writtenBack;
};

class DebugLevelLoad : public ::testing::TestWithParam<LevelCase> {};

// The mask starts at 0 and the settings are read again after the load, which checks both the value
// in use and its normalised form on disk.
TEST_P(DebugLevelLoad, ReadsAndWritesBack) {
  const LevelCase& c = GetParam();
  TempUserData user(0);
  if (QByteArray(c.stored) != "<none>") {
    ASSERT_TRUE(writeBytes(SettingsFile, QByteArray("[Main]\r\nDebug=") + c.stored + "\r\n"));
  }
  LoadDebugLevel();
  EXPECT_EQ(DebugLevel, c.expected);
  EXPECT_EQ(GetINIString("Main", "Debug", "", SettingsFile), QString::fromLatin1(c.writtenBack));
}

// Text that is no number, or a value beyond 32 bits, falls back to 1. Size is judged by value, not
// digit count: 0x000000010 is 16, but 0x100000000 is one past the largest mask. -1 wraps to all
// bits set.
INSTANTIATE_TEST_SUITE_P(
    Settings, DebugLevelLoad,
    ::testing::Values(LevelCase{"Missing", "<none>", 1, "0x1"},
                      LevelCase{"Decimal", "27", 27, "0x1B"},
                      LevelCase{"DecimalWithBlanks", " 3 ", 3, "0x3"},
                      LevelCase{"Hex", "0x1a", 26, "0x1A"},
                      LevelCase{"HexUpperPrefix", "0X10", 16, "0x10"},
                      LevelCase{"AmpersandHex", "&h1F", 31, "0x1F"},
                      LevelCase{"AmpersandHexUpper", "&H80000001", 0x80000001u, "0x80000001"},
                      LevelCase{"Text", "verbose", 1, "0x1"},
                      LevelCase{"BadHex", "0xZZ", 1, "0x1"},
                      LevelCase{"HexLeadingZeros", "0x000000010", 16, "0x10"},
                      LevelCase{"HexTooLarge", "0x100000000", 1, "0x1"},
                      LevelCase{"Empty", "", 1, "0x1"},
                      LevelCase{"MinusOne", "-1", 0xFFFFFFFFu, "0xFFFFFFFF"},
                      LevelCase{"Zero", "0", 0, "0x0"},
                      LevelCase{"TooLarge", "99999999999", 1, "0x1"}),
    [](const auto& info) { return std::string(info.param.name); });

// 0x80000007 is bit 31 plus 1, 2 and 4. The write-back is traced as an Enter line, which bit 2
// lets through.
TEST(DebugLevelLoad, Bit31DeletesTheLogFirst) {
  TempUserData user(0);
  ASSERT_TRUE(writeBytes(user.file("Debug.log"), "old lines\r\n"));
  ASSERT_TRUE(writeBytes(SettingsFile, "[Main]\r\nDebug=0x80000007\r\n"));
  LoadDebugLevel();
  EXPECT_EQ(DebugLevel, 0x80000007u);
  // The only line is the write-back of the mask, traced after the deletion.
  EXPECT_EQ(user.readTrace(), "Enter:    WriteINIString(Main, Debug, 0x80000007, " + SettingsFile + ")\r\n");
}

// Mask 1 lacks bit 2, so the write-back leaves no line and the old text must match exactly.
TEST(DebugLevelLoad, LogKeptWithoutBit31) {
  TempUserData user(0);
  ASSERT_TRUE(writeBytes(user.file("Debug.log"), "old lines\r\n"));
  ASSERT_TRUE(writeBytes(SettingsFile, "[Main]\r\nDebug=1\r\n"));
  LoadDebugLevel();
  EXPECT_EQ(user.readTrace(), "old lines\r\n");
}

}  // namespace
