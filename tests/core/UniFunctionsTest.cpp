// UTF-8 files with a byte-order mark, "ANSI" text files, the encoding probe
// and the one-element text keeper.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "core/UniFunctions.h"
#include "support/TestSupport.h"

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Each pair of values sits on the edge where the sequence grows by a byte: 127 is the last
// one-byte code and 128 the first with two, 2047 (0x7FF) the last with two and 2048 the first with
// three.
TEST(CodePointToUTF8, Limits) {
  EXPECT_EQ(CodePointToUTF8(127), QByteArray("\x7F"));
  EXPECT_EQ(CodePointToUTF8(128), QByteArray("\xC2\x80"));
  EXPECT_EQ(CodePointToUTF8(2047), QByteArray("\xDF\xBF"));
  EXPECT_EQ(CodePointToUTF8(2048), QByteArray("\xE0\xA0\x80"));
  EXPECT_EQ(CodePointToUTF8(65535), QByteArray("\xEF\xBF\xBF"));
}

TEST(StringToUTF8, SurrogatePairIsOneFourByteSequence) {
  // U+1D11E lies above 0xFFFF, so QString holds it as two units. The encoder must join them into
  // one code point first; encoding each half by itself would give two three-byte sequences that
  // are not valid UTF-8.
  const QString clef = QString::fromUcs4(U"\U0001D11E");
  ASSERT_EQ(clef.size(), 2);
  EXPECT_EQ(StringToUTF8(clef), QByteArray("\xF0\x9D\x84\x9E"));
  EXPECT_EQ(StringToUTF8(u("a\xC3\xA9\xE2\x82\xAC")), QByteArray("a\xC3\xA9\xE2\x82\xAC"));
  // Half a pair has no UTF-8 form, so U+FFFD (EF BF BD) takes its place and the character after it
  // is kept.
  EXPECT_EQ(StringToUTF8(QString(QChar(0xD800)) + "x"), QByteArray("\xEF\xBF\xBDx"));
  EXPECT_TRUE(StringToUTF8("").isEmpty());
  EXPECT_EQ(UTF8ToString("\xF0\x9D\x84\x9E"), clef);
  // Lone halves anywhere (the last unit included) and every length mixed.
  EXPECT_EQ(StringToUTF8(QString("a") + QChar(0xDC00) + clef + QChar(0xD800)),
            QByteArray("a\xEF\xBF\xBD\xF0\x9D\x84\x9E\xEF\xBF\xBD"));
  // Characters of one to four bytes follow each other here, and Qt's own encoder gives the
  // expected bytes.
  const QString mixed = u("\xC3\xA9\xE2\x80\x93x\xDF\xBF\xEF\xBF\xBF") + clef + clef + "z";
  EXPECT_EQ(StringToUTF8(mixed), mixed.toUtf8());
}

TEST(UTF8File, WriteExactBytesAndReadBack) {
  TempUserData user(0);
  const QString f = user.file("page.html");
  ASSERT_TRUE(WriteUTF8File(u("\xC3\xA9\xE2\x82\xAC"), f));
  EXPECT_EQ(readBytes(f), QByteArray("\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC"));

  // An empty text still gets its mark, so the file is three bytes long, not zero.
  ASSERT_TRUE(WriteUTF8File("", f));
  EXPECT_EQ(readBytes(f), QByteArray("\xEF\xBB\xBF"));

  // CR LF and a lone LF are mixed on purpose: both must come back as they were, so neither
  // direction may translate line ends.
  const QString text = u("<p>line 1\r\nline 2\n\xF0\x9F\x8E\xAC \xC5\x81\xC3\xB3\x64\xC5\xBA</p>");
  ASSERT_TRUE(WriteUTF8File(text, f));
  EXPECT_EQ(ReadUTF8File(f), text);
}

TEST(UTF8File, ShorterTextLeavesNoOldBytes) {
  TempUserData user(0);
  const QString f = user.file("page.html");
  ASSERT_TRUE(WriteUTF8File(QString(1000, 'x'), f));
  // The second write has to replace the whole file: 1000 characters go in first, and only 3 + 5
  // bytes may remain.
  ASSERT_TRUE(WriteUTF8File("short", f));
  EXPECT_EQ(readBytes(f), QByteArray("\xEF\xBB\xBFshort"));
}

TEST(UTF8File, ReadWithAndWithoutMark) {
  TempUserData user(0);
  const QString f = user.file("skin.html");
  EXPECT_EQ(ReadUTF8File(f), "");  // missing
  ASSERT_TRUE(writeBytes(f, ""));
  EXPECT_EQ(ReadUTF8File(f), "");
  // The literal is split because a hex escape takes in every hex digit that follows, and "a" is
  // one.
  ASSERT_TRUE(writeBytes(f, "\xEF\xBB\xBF\xEF\xBB\xBF" "a"));  // only the first mark is dropped
  EXPECT_EQ(ReadUTF8File(f), QString(QChar(0xFEFF)) + "a");
  ASSERT_TRUE(writeBytes(f, "Caf\xC3\xA9"));  // no mark: nothing is dropped
  EXPECT_EQ(ReadUTF8File(f), u("Caf\xC3\xA9"));
  // The mark does not force strict UTF-8: it is dropped, and E9, which is no complete sequence, is
  // still read as é.
  ASSERT_TRUE(writeBytes(f, "\xEF\xBB\xBF" "Caf\xE9"));  // a stray Windows-1252 byte
  EXPECT_EQ(ReadUTF8File(f), u("Caf\xC3\xA9"));
}

TEST(UTF8File, FailedWriteKeepsOldFile) {
  TempUserData user(0);
  const QString f = user.file("page.html");
  ASSERT_TRUE(WriteUTF8File("old page", f));
  // The old page takes 11 bytes with its mark and fits under 16, while each new text needs at
  // least 100, so these writes run into the limit.
  FileSizeLimit limit(16);
  ASSERT_TRUE(limit.active());
  const bool utf8 = WriteUTF8File(QString(100, 'n'), f);
  const bool ansi = WriteTextFile(f, QString(100, 'n'));
  // A writer that streams into a save file (the buffered bytes fail on the
  // final flush, which Qt's commit alone does not notice).
  QSaveFile streamed(f);
  ASSERT_TRUE(streamed.open(QIODevice::WriteOnly));
  streamed.write(QByteArray(100, 's'));
  const bool committed = CommitSaveFile(streamed);
  // The results are kept in variables and checked only after the release, so the checks and their
  // output do not run under the limit.
  limit.release();
  EXPECT_FALSE(utf8);
  EXPECT_FALSE(ansi);
  EXPECT_FALSE(committed);
  // The listing also shows that a failed write leaves no temporary file beside the old page.
  EXPECT_EQ(QDir(user.path()).entryList(QDir::Files), QStringList{"page.html"});
  EXPECT_EQ(readBytes(f), QByteArray("\xEF\xBB\xBFold page"));
  EXPECT_FALSE(WriteUTF8File("x", user.file("missing/page.html")));
}

TEST(TextFile, AnsiWrittenAsUtf8ReadWithWindows1252Fallback) {
  TempUserData user(0);
  const QString f = user.file("commands.txt");
  EXPECT_TRUE(ReadTextFile(f).isNull());
  ASSERT_TRUE(writeBytes(f, ""));
  // An empty file gives null just as a missing one does, so a caller cannot tell the two apart by
  // the result.
  EXPECT_TRUE(ReadTextFile(f).isNull());

  ASSERT_TRUE(WriteTextFile(f, u("Caf\xC3\xA9 \xE2\x82\xAC\r\n")));
  EXPECT_EQ(readBytes(f), QByteArray("Caf\xC3\xA9 \xE2\x82\xAC\r\n"));
  EXPECT_EQ(ReadTextFile(f), u("Caf\xC3\xA9 \xE2\x82\xAC\r\n"));

  // Bytes that are no UTF-8 are Windows-1252 characters, also mixed with UTF-8.
  const std::pair<QByteArray, QString> cases[] = {
      {"Caf\xE9", u("Caf\xC3\xA9")},
      {"\x80 \x8A \x9F \x81", u("\xE2\x82\xAC \xC5\xA0 \xC5\xB8 \xC2\x81")},
      {"\xC3\xA9 and \xE9", u("\xC3\xA9 and \xC3\xA9")},
      {"\xC3", u("\xC3\x83")},                      // cut sequence
      {"\xC0\xAF", u("\xC3\x80\xC2\xAF")},          // overlong form
      {"\xED\xA0\x80", u("\xC3\xAD\xC2\xA0\xE2\x82\xAC")},  // encoded surrogate
      {"\xEF\xBB\xBFmark", "mark"},
  };
  // The fallback works byte by byte, not for the whole file: in the mixed case C3 A9 is read as
  // UTF-8 and the later E9 as Windows-1252. 81 has no character there and becomes U+0081.
  for (const auto& [bytes, text] : cases) {
    ASSERT_TRUE(writeBytes(f, bytes));
    EXPECT_EQ(ReadTextFile(f), text) << bytes.toHex().toStdString();
  }
}

TEST(GetFileEncoding, FirstByte) {
  TempUserData user(0);
  const QString f = user.file("skin.html");
  EXPECT_EQ(GetFileEncoding(f), 0);
  // Probing a missing file must not create it. The result 0 covers missing, empty and unmarked
  // files as well as a folder.
  EXPECT_FALSE(QFile::exists(f));
  ASSERT_TRUE(writeBytes(f, ""));
  EXPECT_EQ(GetFileEncoding(f), 0);
  ASSERT_TRUE(writeBytes(f, "\xFF\xFEh\0i\0"));
  EXPECT_EQ(GetFileEncoding(f), 1);
  // The length of 6 is given because the data holds zero bytes; a QByteArray made from the bare
  // literal would end at the first one.
  ASSERT_TRUE(writeBytes(f, QByteArray("\xFF\xFEh\0\xE9\0", 6)));
  EXPECT_EQ(ReadUTF16File(f), u("h\xC3\xA9"));
  ASSERT_TRUE(writeBytes(f, "\xEF\xBB\xBFx"));
  EXPECT_EQ(GetFileEncoding(f), 2);
  ASSERT_TRUE(writeBytes(f, "<html>"));
  EXPECT_EQ(GetFileEncoding(f), 0);
  EXPECT_EQ(GetFileEncoding(user.path()), 0);
}

TEST(clsUnicodeText, KeepsOneText) {
  TempUserData user(0);
  const QString f = user.file("text.xml");
  const QString text = u("Gr\xC3\xBC\xC3\x9F & <Welt> \xE2\x82\xAC");
  clsUnicodeText keeper;
  // Without a path, and with none remembered from an earlier call, there is nowhere to write.
  EXPECT_FALSE(keeper.WriteUnicode("no file yet"));
  ASSERT_TRUE(keeper.WriteUnicode(text, f));
  EXPECT_TRUE(readBytes(f).contains("<Text>"));

  clsUnicodeText reader;
  EXPECT_EQ(reader.ReadUnicode(f), text);
  // No path is passed: the object writes to the file it read last. The fresh object on the next
  // line shows that the change reached the disk.
  ASSERT_TRUE(reader.WriteUnicode("changed"));
  EXPECT_EQ(clsUnicodeText().ReadUnicode(f), "changed");
  EXPECT_EQ(clsUnicodeText().ReadUnicode(user.file("none.xml")), "");
}

}  // namespace
