// JavaScript text, new skins, cross-link names, the HEADER_VARS block (as
// text and run in a JavaScript engine) and the barcode.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QRegularExpression>

#include "core/Globals.h"
#include "core/UniFunctions.h"
#include "database/CrewMapping.h"
#include "skins/SkinBarcode.h"
#include "skins/SkinFiles.h"
#include "skins/SkinFixture.h"
#include "skins/SkinScript.h"
#include "skins/SkinHeaderVars.h"
#include "support/TestSupport.h"

namespace {

// Tests the escaper in two ways: the table pins the exact characters written, and a JavaScript
// engine then reads escaped text back. The second half shows that the escapes mean what they
// should to a script, which a text comparison alone can't.
TEST(SkinScript, EscapeJavaScript) {
  struct Case { QString in, out; };
  const Case cases[] = {
      {"a\\\"b", "a\\\\\\\"b"},                 // a backslash and a quote: three backslashes and the quote
      {"x\r\ny", "x\\r\\ny"},                    // CR LF once
      {"x\ny", "x\\r\\ny"},                      // a lone LF
      {"x\ry", "x\\ry"},                         // a lone CR
      {"", ""},
      {"it's", "it\\'s"},
      {"</script>", "\\x3C/script>"},
      {QString("a") + QChar(0x2028) + QChar(0x2029), "a\\u2028\\u2029"},
      {"Müller", "Müller"},
  };
  // The input is printed on failure because all cases share this one line.
  for (const Case& k : cases) EXPECT_EQ(EscapeJavaScript(k.in), k.out) << k.in.toStdString();
  // The script reads back the same text.
  QJSEngine js;
  // Holds a CR LF pair and a lone CR, both of which come back unchanged. A lone LF is kept out of
  // this string because it is written as CR LF and so could not compare equal; the check after
  // this one covers it.
  const QString hostile = QString("\\ \" ' \r\n \r </script> ") + QChar(0x2028) + " end";
  EXPECT_EQ(js.evaluate("\"" + EscapeJavaScript(hostile) + "\"").toString(), hostile);
  EXPECT_EQ(js.evaluate("\"" + EscapeJavaScript("a\nb") + "\"").toString(), "a\r\nb");  // a lone LF reads CR LF
}

// The file name is built from the first two characters of the name, the key from the whole name,
// both in lower case with a space turned into an underscore. The two characters are cut before
// unusable ones are dropped: "?Ab" gives "?A" and then "a", not "ab". In the key a colon becomes a
// space and a hyphen, so "T: Jr" ends as "t_-_jr".
TEST(SkinScript, CrosslinkNamesAndKeys) {
  struct Case { const char* name; const char* file; const char* key; };
  const Case cases[] = {
      {"John Smith", "people-jo.js", "john_smith"}, {"A Bc", "people-a_.js", "a_bc"},
      {"X", "people-x.js", "x"},                    {"", "people-.js", ""},
      {"?Ab", "people-a.js", "ab"},                 {"John O'Brien", "people-jo.js", "john_obrien"},
      {"Mr. T: Jr", "people-mr.js", "mr._t_-_jr"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(GetCrosslinkFileName(k.name), k.file) << k.name;
    EXPECT_EQ(GetCrosslinkKey(k.name), k.key) << k.name;
  }
}

TEST(SkinScript, CreateNewSkin) {
  TempUserData user;
  // The skin's folder exists beforehand and already holds a picture, so the test also shows that a
  // skin can be created in a folder that is there but has no Skin.html.
  QDir().mkpath(user.path() + "Skins/Mine/Images");
  ASSERT_TRUE(writeBytes(user.path() + "Skins/Mine/Images/logo.png", "png"));
  ASSERT_TRUE(CreateNewSkin("Mine"));
  const QByteArray bytes = readBytes(user.path() + "Skins/Mine/Skin.html");
  // The file starts with the three bytes of the UTF-8 byte order mark. They are checked here and
  // skipped by mid(3) below, so that the first line compares as plain text.
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
  // An ASSERT, because lines[4] and lines[9] are indexed below. The split leaves an empty
  // thirteenth piece after the last CR LF.
  ASSERT_EQ(lines.size(), 13);  // twelve lines, each ending in CR LF
  EXPECT_EQ(lines[4],
            "<DP NAME=\"HEADER_VARS\" Language=\"JavaScript\" Comments=\"True\" IncludeCast=\"False\" "
            "IncludeCrew=\"False\">");
  // The picture folder as the skin's pages reach it, never a folder of this machine.
  EXPECT_EQ(lines[9], "Copy all images used by the skin into folder<br/>$DPIMAGES.<br/>");
  EXPECT_EQ(readBytes(user.path() + "Skins/Mine/Images/logo.png"), "png");  // the folder keeps its files
  // Names that would not give one folder directly inside Skins: empty, the folder itself, its
  // parent, a path, or a name with a colon.
  for (const char* bad : {"", ".", "..", "../x", "a/b", "a:b"}) {
    EXPECT_FALSE(CreateNewSkin(bad)) << bad;
  }
  // Where a refused name would have left its page: ".." leads to the user folder itself, while an
  // empty name and "." lead to Skins.
  EXPECT_FALSE(QFile::exists(user.path() + "Skin.html"));
  EXPECT_FALSE(QFile::exists(user.path() + "Skins/Skin.html"));
}

// ---- HEADER_VARS ----

QString headerVars(const QString& attrs, const QString& id = "Key_1", bool episode = false) {
  // attrs is pasted directly behind the NAME attribute, so it must be empty or begin with a space.
  // A block that fails comes back as an empty string, which the failure tests rely on.
  return GetDPHeaderVars("<DP NAME=\"HEADER_VARS\"" + attrs + ">", id, episode);
}


// Drops the lines that mention DP_ProgramVersion, so the golden files need no rewrite when the
// program's version changes. Splitting and joining both use CR LF, so the remaining line ends
// still take part in the comparison.
QString withoutVersion(QString block) {
  QStringList lines = block.split("\r\n");
  lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains("DP_ProgramVersion"); }),
              lines.end());
  return lines.join("\r\n");
}


// Fixed folders and fixed data make the text the same on any machine. A missing golden file ends
// only the expectGolden call that met it, because its ASSERT returns from that helper, so the
// episode is still compared after the profile fails.
TEST(SkinHeaderVars, GoldenProfileAndEpisode) {
  SkinCollection c;
  FixedFolders folders;
  FillRichProfile(c);
  LoadCrewMapping();
  // A global switch, set here so that the golden text doesn't depend on what an earlier test left
  // in it.
  HighlightHeadshots = false;
  expectGolden(withoutVersion(headerVars(" IncludeCast=\"YES\" IncludeCrew=\"yes\"")), "header_vars_profile.txt");
  expectGolden(withoutVersion(headerVars(" IncludeCast=\"YES\" IncludeCrew=\"yes\"", "E1", true)),
               "header_vars_episode.txt");
}

// The covers' variables name files of the cover folder whatever the ID holds:
// the ID made a file name, percent-encoded in the address of an exported page.
TEST(SkinHeaderVars, CoverFilesStayInTheCoverFolderWhateverTheId) {
  SkinCollection c;
  FixedFolders folders;
  struct Case { const char* id; bool exportMode; const char* front; const char* back; };
  // The leading "Key_" is taken off, slashes, backslashes and question marks vanish, and a colon
  // becomes a space and a hyphen. So "Key_..\..\x:y" becomes "....x -y", and in export mode the
  // space is then written as %20. Dots may stay, since without a separator they can't climb out of
  // a folder. Outside export mode the path is a plain file path without percent-encoding.
  const Case cases[] = {
      {"Key_1", false, "/home/ann/Covers/1f.jpg", "/home/ann/Covers/1b.jpg"},
      {"Key_1", true, "../Covers/1f.jpg", "../Covers/1b.jpg"},
      {"Key_../Covers/../../../../tmp/esc", true, "../Covers/..Covers........tmpescf.jpg",
       "../Covers/..Covers........tmpescb.jpg"},
      {"Key_../Covers/../../../../tmp/esc", false, "/home/ann/Covers/..Covers........tmpescf.jpg",
       "/home/ann/Covers/..Covers........tmpescb.jpg"},
      {"Key_..\\..\\x:y", true, "../Covers/....x%20-yf.jpg", "../Covers/....x%20-yb.jpg"},
      {"Key_A B#1%?'", true, "../Covers/A%20B%231%25%27f.jpg", "../Covers/A%20B%231%25%27b.jpg"},
  };
  for (const Case& k : cases) {
    // The record has to exist, because the block is empty for an unknown ID. OR IGNORE is needed
    // since the same IDs come up twice, once for each mode.
    c.exec("INSERT OR IGNORE INTO Profiles (ProfileID, Title) VALUES (?, 'T')", {QString::fromUtf8(k.id)});
    // A new engine for each case, so a variable left by the previous block can't answer for one
    // that is missing.
    Script s(GetDPHeaderVars("<DP NAME=\"HEADER_VARS\">", QString::fromUtf8(k.id), false, k.exportMode));
    EXPECT_EQ(s("DP_ImageFileFront"), QString::fromUtf8(k.front)) << k.id;
    EXPECT_EQ(s("DP_ImageFileBack"), QString::fromUtf8(k.back)) << k.id;
  }
}

// Covers which parts the Include and Comments switches add or leave out, and the two ways the
// block can fail: a switch value that can't be read and a record that isn't found.
TEST(SkinHeaderVars, SwitchesAndFailure) {
  SkinCollection c;
  const QString full = headerVars("");
  // The section comments, in order, serve as a table of contents: a section that is lost, added or
  // moved changes this list.
  QStringList comments;
  for (const QString& line : full.split("\r\n"))
    if (line.startsWith("// ")) comments << line.mid(3);
  EXPECT_EQ(comments, QStringList({"Object Types", "System Information", "General Information", "Formats", "Features",
                                   "Personal Information", "Review", "Locks", "Temporary Data", "Genres", "Studios",
                                   "MediaCompanies", "Subtitles", "Audio Tracks", "Discs", "Tags"}));
  EXPECT_TRUE(full.startsWith("\r\n// Object Types\r\n\tfunction DP_AudioTrack("));
  EXPECT_TRUE(full.endsWith(";\r\n\r\n"));
  EXPECT_FALSE(full.contains("DP_CastEntry"));
  // With IncludeRest off and no cast or crew asked for, no record is needed, so even an unknown ID
  // yields the heading. The same ID fails at the end of this test, where the rest is included.
  EXPECT_EQ(headerVars(" IncludeRest=\"NO\"", "no such id"), "\r\n// Object Types\r\n\r\n");
  EXPECT_EQ(headerVars(" IncludeRest=\"NO\" Comments=\"no\"", "no such id"), "\r\n");
  // The Language attribute has no effect on the text: the block is JavaScript whatever it says.
  EXPECT_EQ(headerVars(" Language=\"VBScript\""), full);
  // Also shows that "false" and "1" are accepted as switch values, and that a list without rows is
  // still declared, as an array of length 0, so a skin can loop over it unconditionally.
  const QString castOnly = headerVars(" IncludeRest=\"false\" IncludeCast=\"1\"");
  EXPECT_TRUE(castOnly.contains("function DP_CastEntry(") && castOnly.contains("var DP_CastEntries = new Array(0);"));
  EXPECT_FALSE(castOnly.contains("DP_Genres"));
  // A switch that is no Boolean fails the whole block once, through the sink.
  TempUserData user;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  // Rendered as part of a page, the failed tag leaves nothing behind while the text around it
  // stays.
  EXPECT_EQ(c.render("[<DP NAME=\"HEADER_VARS\" Comments=\"maybe\">]"), "[]");
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].title, "HEADER_VARS");
  EXPECT_TRUE(user.readTrace().contains("GetDPHeaderVars: Type mismatch"));
  // An unknown record fails too, when the record is needed.
  EXPECT_EQ(headerVars("", "no such id"), "");
}

// Runs the block and compares what a skin's script would see, each value turned to a string by the
// engine. The first profile has rows in nearly every list; the second has almost none and shows
// the defaults.
TEST(SkinHeaderVars, Values) {
  SkinCollection c;
  FillRichProfile(c);
  LoadCrewMapping();
  // Banner settings are stored as words and reach the script as short lower-case ones: 'Automatic'
  // as auto, 'OFF' as off. The age 'PG' is there to show what a value that is no number turns
  // into.
  c.exec("INSERT INTO MetaInfo (ProfileID, InfoName, InfoValue) VALUES ('Key_1', 'MediaBannerFront', 'Automatic'), "
         "('Key_1', 'MediaBannerBack', 'OFF'), ('Key_1', 'RatingAge', 'PG')");
  {
    const QString block = headerVars(" IncludeCast=\"YES\" IncludeCrew=\"YES\"");
    Script s(block);
    struct Case { const char* expr; const char* value; };
    // Several expressions check types as well as values. The four review marks add up to 13 only
    // if they are numbers, as strings would be joined instead. DP_Genres has five slots however
    // many are filled, so two genres join to "Drama,Comedy,,,".
    const Case cases[] = {
        {"DP_UPC", "1"},
        {"DP_MediaTypeDVD", "true"},
        {"DP_CustomMediaType", "VHS"},
        {"DP_Region2 && DP_Region4 && !DP_Region1 && !DP_RegionAll", "true"},
        {"DP_RegionBD", ""},
        {"DP_CaseType", "Keep Case"},
        {"DP_CaseSlipCover", "true"},
        {"DP_WishPriority", "Want It"},
        {"DP_CollectionTypeOwned", "true"},
        {"typeof DP_CustomCollectionTypeName", "undefined"},
        {"DP_AspectRatio", "1.85"},
        {"DP_RatingAge", "0"},  // "PG" is no number
        {"DP_Front_Banner_Setting + '/' + DP_Back_Banner_Setting", "auto/off"},
        {"DP_SRP", "€14.99"},
        {"DP_PurchasePrice", "$9.5"},
        {"DP_PurchasePlace", "Corner Shop"},
        {"DP_PurchaseDate.getFullYear() + '-' + DP_PurchaseDate.getDate()", "2011-2"},
        {"DP_LastWatched.getFullYear()", "2013"},
        {"DP_LoanedTo", "Bob"},
        {"DP_LastEdited.getHours() + ':' + DP_LastEdited.getMinutes()", "14:7"},
        {"DP_VideoStandardPAL && !DP_VideoStandardNTSC && DP_VideoFormatAnamorphic", "true"},
        {"DP_FeatureBloopers && DP_FeatureCommentary && !DP_FeatureTHXCertified", "true"},
        {"DP_FeatureOther", "Sing-along, THX Certified"},
        {"DP_Overview", "He said \"hi\"\r\nand left"},
        {"DP_ReviewFilm + DP_ReviewVideo + DP_ReviewAudio + DP_ReviewExtras", "13"},
        {"DP_LockTitle && DP_LockAudioTracks && !DP_LockCast", "true"},
        {"DP_Genres.length + '|' + DP_Genres.join(',')", "5|Drama,Comedy,,,"},
        {"DP_Studios.length + '|' + DP_Studios[0] + '|' + DP_MediaCompanies[0]", "3|Rome Films|Criterion"},
        {"DP_Subtitles.length", "1"},
        {"DP_AudioTracks[0].audioContents + DP_AudioTracks[1].audioFormat", "EnglishAAC"},
        {"DP_Discs.length + '|' + DP_Discs[0].dualLayeredSideA + DP_Discs[1].dualLayeredSideB + DP_Discs[0].slot",
         "2|truetrue4"},
        {"DP_Tags.join('|')", "Favourites|Favourites/Kids"},
        {"DP_CastEntries.length", "3"},
        {"DP_CastEntries[0].firstName + ' ' + DP_CastEntries[0].lastName + '/' + DP_CastEntries[0].creditedAs",
         "Brigitte Bardot/Bri Bardot"},
        {"DP_CastEntries[1].creditedAs + DP_CastEntries[1].firstName", "Main Cast"},
        {"DP_CastEntries[2].voice + '/' + DP_CastEntries[2].birthYear + '/' + DP_CastEntries[2].creditedAs", "true/0/"},
        {"DP_CrewEntries[0].creditType + '/' + DP_CrewEntries[0].creditSubtype", "Direction/Director"},
        {"DP_CrewEntries[1].creditedAs", "Second Unit"},
        {"DP_CrewEntries[2].creditType + '/' + DP_CrewEntries[2].creditSubtype + '/' + DP_CrewEntries[2].customRole",
         "Other/Custom/Lighting Wrangler"},
    };
    for (const Case& k : cases) EXPECT_EQ(s(k.expr), QString::fromUtf8(k.value)) << k.expr;
    // Compared as text, so the two spaces after the equals sign count.
    EXPECT_TRUE(block.contains("\tvar DP_Discs =  new Array(2);\r\n"));
    EXPECT_TRUE(block.contains("\tDP_CastEntries[1] = new DP_CastEntry(\"\", \"\", \"\", \"\", false, false, \"Main\\u0020Cast\", false, 0);"));
  }
  // Another profile: Blu-ray regions, a custom type, a decimal comma, no rows anywhere.
  c.exec("INSERT INTO Profiles (ProfileID, Title, Medium, ColType, CaseType) VALUES "
         "('Key_2', 'B', 'Blu-ray Disc', 'Loaned Out', 'Slip Cover')");
  // The higher region number goes in first. On a Blu-ray the regions come out as a letter in
  // DP_RegionBD, here A, and the numbered DVD flags stay false.
  c.exec("INSERT INTO Regions (ProfileID, Region) VALUES ('Key_2', 2), ('Key_2', 1)");
  c.exec("INSERT INTO VideoFormat (ProfileID, AspectRatio) VALUES ('Key_2', '1,85')");
  // The separator is a global, so it is changed for this single call and put back before any
  // check. It affects the prices, shown as $0,00, while the stored '1,85' must still reach the
  // script as the number 1.85.
  const QString oldSeparator = DecimalSeparator;
  DecimalSeparator = ",";
  const QString block = headerVars("", "Key_2");
  DecimalSeparator = oldSeparator;
  Script s(block);
  EXPECT_EQ(s("DP_RegionBD + DP_Region1 + DP_RegionAll"), "Afalsefalse");
  EXPECT_EQ(s("DP_CollectionTypeCustom + '/' + DP_CustomCollectionTypeName"), "true/Loaned Out");
  EXPECT_EQ(s("DP_CaseType + '/' + DP_CaseSlipCover"), "Slip Cover/true");
  EXPECT_EQ(s("DP_AspectRatio"), "1.85");
  EXPECT_EQ(s("DP_SRP + DP_PurchasePrice"), "$0,00$0,00");
  // Five genre slots and three studio slots exist even without rows; subtitles and discs are sized
  // by their rows, so the sum is 5 + 3 + 0 + 0 = 8.
  EXPECT_EQ(s("DP_Genres.length + DP_Studios.length + DP_Subtitles.length + DP_Discs.length"), "8");
  EXPECT_TRUE(block.contains("\tvar DP_LoanDue = new Date(1899,11,30);\r\n"));
  EXPECT_TRUE(block.contains("\tvar DP_LastWatched = new Date(1899,12,30);\r\n"));
}

// Data holding quotes, a closing script tag, a lone CR, an apostrophe and a backslash has to come
// back unchanged as string values. If one of them ended its string early, the whole block would
// stop being valid JavaScript and Script would report it.
TEST(SkinHeaderVars, HostileDataStaysInsideItsStrings) {
  SkinCollection c;
  c.exec("UPDATE Profiles SET Title = 'A \"quoted\" </script> title', Notes = 'one' || char(13) || 'two', "
         "ColType = 'It''s mine'");
  // The stored name ends in a single backslash. Written out as it is, it would escape the closing
  // quote of its string.
  c.exec("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('Key_1', 'x', 'Path\\')");
  c.exec("INSERT INTO VideoFormat (ProfileID, AspectRatio) VALUES ('Key_1', '2:1')");
  c.exec("INSERT INTO MetaInfo (ProfileID, InfoName, InfoValue) VALUES ('Key_1', 'RatingAge', 'PG')");
  c.exec("INSERT INTO Currencies (CurrencyID, CurrencySymbol) VALUES ('X', 'x')");
  c.exec("INSERT INTO SRPInfo (ProfileID, SRPValue, CurrencyID) VALUES ('Key_1', 3, 'X')");
  // Without this the update below would be refused, because no currency 'gone' exists. The price
  // is then shown without a symbol, as plain 3.
  c.exec("PRAGMA foreign_keys = OFF");
  c.exec("UPDATE SRPInfo SET CurrencyID = 'gone'");  // a currency row that went missing
  const QString block = headerVars("");
  // An HTML parser ends a script at the first closing tag, even inside a JavaScript string, so the
  // tag must not appear in the text at all.
  EXPECT_FALSE(block.contains("</script>"));
  Script s(block);
  EXPECT_EQ(s("DP_Title"), "A \"quoted\" </script> title");
  EXPECT_EQ(s("DP_Notes"), "one\rtwo");
  EXPECT_EQ(s("DP_CustomCollectionTypeName"), "It's mine");
  EXPECT_EQ(s("DP_Tags[0]"), "Path\\");
  EXPECT_EQ(s("DP_AspectRatio"), "2");  // "2:1" read as its number
  EXPECT_EQ(s("DP_RatingAge"), "0");
  EXPECT_EQ(s("DP_SRP"), "3");
}

// ---- barcode ----

QStringList images(const QString& strip) {
  QStringList names;
  // Captures an image's file name without folder and extension. The folder part may be anything
  // but a quote, so the pattern fits both the exported and the local address.
  static const QRegularExpression re("<img src='[^']*/([A-Z0-9]+)\\.png' HEIGHT=[^/]*/>");
  auto it = re.globalMatch(strip);
  // End of the previous match. Each image must start exactly there, and the last must end where
  // the strip ends, so stray text anywhere in the strip is noticed. An empty strip passes with an
  // empty list.
  int consumed = 0;
  while (it.hasNext()) {
    const auto m = it.next();
    EXPECT_EQ(m.capturedStart(), consumed);  // nothing between the images
    consumed = m.capturedEnd();
    names << m.captured(1);
  }
  EXPECT_EQ(consumed, strip.size());
  return names;
}

TEST(SkinBarcode, Strips) {
  FixedFolders folders;
  const QString tag = "<DP NAME=\"BARCODE\">";
  // Of thirteen digits the first has no bars of its own: it appears as the opening image B4 and
  // selects the mix of L and G sets for the next six. For 4 that is L G L L G G, giving L0 G0 L6
  // L3 G8 G1; the last six use set R.
  EXPECT_EQ(images(GetBarcode(tag, "4006381333931", false)),
            QStringList({"B4", "S", "L0", "G0", "L6", "L3", "G8", "G1", "M", "R3", "R3", "R3", "R9", "R3", "R1", "E", "B"}));
  // Spaces and hyphens are ignored, leaving twelve digits. These open with the plain B image and
  // use set L for the whole left half.
  EXPECT_EQ(images(GetBarcode(tag, "0 12345-67890 5", false)),
            QStringList({"B", "S", "L0", "L1", "L2", "L3", "L4", "L5", "M", "R6", "R7", "R8", "R9", "R0", "R5", "E", "B"}));
  // Eight digits make 13 images: B, S, four digits, M, four digits, E and B.
  EXPECT_EQ(images(GetBarcode(tag, "96385074", false)).size(), 13);
  // Eleven digits, fourteen digits, a letter, nothing, and a dot as separator: each gives an empty
  // strip and not a partial one.
  for (const char* bad : {"12345678901", "12345678901234", "40063813339a1", "", "1234567.9012"})
    EXPECT_EQ(GetBarcode(tag, bad, false), "") << bad;
  EXPECT_TRUE(GetBarcode(tag, "96385074", true).startsWith("<img src='../common/B.png' HEIGHT=120/><img src='../common/S.png'"));
  EXPECT_TRUE(GetBarcode(tag, "96385074", false).startsWith("<img src='file:///opt/trovalan/html/images/B.png' HEIGHT=120/>"));
  EXPECT_TRUE(GetBarcode("<DP NAME=\"BARCODE\" HEIGHT=\"80\">", "96385074", true).endsWith("B.png' HEIGHT=80/>"));
  // The images are in the program's html/images.
  for (const QString& name : BarcodeImageNames())
    EXPECT_TRUE(QFile::exists(sourcePath("html/images/") + name + ".png")) << name.toStdString();
  EXPECT_EQ(BarcodeImageNames().size(), 44);
}

// Derives two sets from the third in place of repeating a table. For 0, set L is 0001101, inverted
// it gives R as 1110010, and that reversed gives G as 0100111.
TEST(SkinBarcode, BarModulesFollowTheStandardSets) {
  // Set C is set A inverted, set B is set C reversed; A of 0 is 0001101.
  EXPECT_EQ(EANDigitModules('L', '0'), "0001101");
  for (char d = '0'; d <= '9'; ++d) {
    const QString l = EANDigitModules('L', QLatin1Char(d)), r = EANDigitModules('R', QLatin1Char(d));
    QString inverted;
    for (QChar m : l) inverted += m == '0' ? '1' : '0';
    EXPECT_EQ(r, inverted) << d;
    QString reversed = r;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(EANDigitModules('G', QLatin1Char(d)), reversed) << d;
    EXPECT_EQ(l.count('1') % 2, 1) << d;  // set A has odd parity
  }
  // An eight-digit code is a guard, four L digits, the middle guard, four R digits and a guard,
  // with commas between the groups. The hyphen in the input is ignored here too.
  const QString ean8 = EncodeEANBars("9638-5074");
  QString expected = "101,";
  for (char d : QByteArray("9638")) expected += EANDigitModules('L', QLatin1Char(d)) + ",";
  expected += "01010,";
  for (char d : QByteArray("5074")) expected += EANDigitModules('R', QLatin1Char(d)) + ",";
  EXPECT_EQ(ean8, expected + "101");
  EXPECT_TRUE(EncodeEANBars("4006381333931").startsWith("101,0001101,0100111,"));  // L0, G0 for the leading 4
  EXPECT_EQ(EncodeEANBars("12345"), "");
  // The UPC tag's BarcodeEncoding shows the same text on a profile.
  SkinCollection c;
  // No barcode is inserted here: the twelve digits belong to the profile that SkinCollection
  // itself provides.
  EXPECT_EQ(c.render("<DP NAME=\"UPC\" BarcodeEncoding=\"YES\"/>"), EncodeEANBars("012345678905"));
}

}  // namespace
