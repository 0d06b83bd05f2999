// The skin editor's files: which folders are skins, reading every encoding a
// skin file comes in, saving back into the file found, new names, removing a
// skin and its images without reaching outside.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "skins/SkinEditorFiles.h"
#include "skins/SkinFiles.h"
#include "support/TestSupport.h"

namespace {

// Builds small skin folders on disk, runs the editor's file functions on them and compares what
// they return with what the disk then holds. Each test that touches the disk declares a
// TempUserData before its first makeSkin call, because makeSkin asks SkinsFolder() where to write.
// The path makeSkin returns ends in a slash, so tests append file names directly, and an empty
// file name gives a folder with no skin file. The functions that return text use an empty string
// for success and a message for a refusal.
QString makeSkin(const QString& name, const QString& fileName = "Skin.html", const QByteArray& bytes = "<p>x</p>") {
  const QString folder = SkinsFolder() + name + "/";
  QDir().mkpath(folder);
  if (!fileName.isEmpty()) writeBytes(folder + fileName, bytes);
  return folder;
}

// Keeps the order of the list, so a comparison also checks the sorting.
QStringList namesOf(const QList<EditableSkin>& skins) {
  QStringList names;
  for (const auto& s : skins) names << s.name;
  return names;
}

}  // namespace

TEST(SkinEditorFiles, ListsFoldersWithASkinFileInAnyCaseAndGivesThemImages) {
  TempUserData user;
  makeSkin("Lower", "skin.html");
  makeSkin("Upper", "Skin.html");
  const QString plain = makeSkin("Plain", "notes.txt");
  makeSkin("Odd Case", "SKIN.HTML");
  const auto skins = ListEditableSkins();
  // Sorted by name, not by creation: "Odd Case" was made last but comes before "Upper".
  EXPECT_EQ(namesOf(skins), (QStringList{"Lower", "Odd Case", "Upper"}));
  EXPECT_EQ(skins.first().folder, SkinsFolder() + "Lower/");
  // makeSkin creates no Images folder, so one found here was made by the listing itself.
  for (const auto& s : skins) EXPECT_TRUE(QFileInfo(s.folder + "Images").isDir()) << s.name.toStdString();
  EXPECT_FALSE(QFileInfo::exists(plain + "Images"));
  EXPECT_EQ(FindSkinFile(SkinsFolder() + "Odd Case"), SkinsFolder() + "Odd Case/SKIN.HTML");
  EXPECT_EQ(FindSkinFile(plain), QString());
}

TEST(SkinEditorFiles, EveryEncodingReadsTheSameTextAndSavesAsUtf8WithMark) {
  TempUserData user;
  const QString text = QString::fromUtf8("<p>Caf\u00e9</p>\r\n");
  QByteArray utf16("\xFF\xFE");
  // Low byte first after the FF FE mark: é (U+00E9) becomes E9 00.
  for (QChar c : text) utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"UTF-16LE", utf16},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + text.toUtf8()},
      {"UTF-8 without mark", text.toUtf8()},
      {"Windows-1252", "<p>Caf\xE9</p>\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = makeSkin("s", "skin.html", c.bytes);
    QString read;
    ASSERT_TRUE(ReadSkinFile(folder + "skin.html", read));
    EXPECT_EQ(read, text);
    ASSERT_TRUE(SaveSkinFile(folder, read));
    // The expected bytes are the same for all four encodings, and the CR LF line end must survive
    // the round trip.
    EXPECT_EQ(readBytes(folder + "skin.html"), "\xEF\xBB\xBF" + text.toUtf8());
    // Written back into the file found: no second file beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"skin.html"});
  }
  // Starts non-empty, so the check fails if reading an empty file leaves the old text in place.
  QString read = "old";
  EXPECT_TRUE(ReadSkinFile(makeSkin("empty", "Skin.html", QByteArray()) + "Skin.html", read));
  EXPECT_EQ(read, QString());
  // A folder without a skin file gets "Skin.html".
  const QString bare = makeSkin("bare", QString());
  ASSERT_TRUE(SaveSkinFile(bare, "<b/>"));
  EXPECT_EQ(readBytes(bare + "Skin.html"), "\xEF\xBB\xBF<b/>");
}

TEST(SkinEditorFiles, AFileThatCannotBeReadIsReportedNotReadAsEmpty) {
  TempUserData user;
  const QString folder = makeSkin("locked", "Skin.html", "<p>keep</p>");
  // Others may pass through the folders to the file, but not read it.
  for (QString dir = folder; dir.startsWith(user.path()) && dir.size() > 1; dir = QFileInfo(dir).absolutePath())
    QFile::setPermissions(dir, QFile::permissions(dir) | QFile::ExeOther | QFile::ReadOther);
  // The loop stops before the root folder: user.path() ends in a slash and absolutePath() returns
  // none, so the prefix no longer matches. The root gets its pass-through right here.
  QFile::setPermissions(user.path(), QFile::permissions(user.path()) | QFile::ExeOther);
  QFile::setPermissions(folder + "Skin.html", QFile::WriteOwner);
  // Root can read a file whatever its permission bits, so the read runs without that privilege.
  // The code tells the outcomes apart: 0 is refused with the text cleared, 1 is reported as read,
  // 2 is refused with the old text left, 3 means the file could not even be seen.
  const int code = RunUnprivileged([&] {
    QString text = "old";
    if (!QFileInfo::exists(folder + "Skin.html")) return 3;
    return ReadSkinFile(folder + "Skin.html", text) ? 1 : (text.isEmpty() ? 0 : 2);
  });
  EXPECT_EQ(code, 0);
  QString text;
  EXPECT_TRUE(ReadSkinFile(folder + "missing.html", text));  // a missing file is no failure
}

TEST(SkinEditorFiles, NewNamesMustBeFreeAndOneFolderName) {
  TempUserData user;
  makeSkin("Old");
  QDir().mkpath(SkinsFolder() + "Husk");  // a folder without a skin file is no skin
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {
      {"", "This name cannot be used for a skin!"},       {"../x", "This name cannot be used for a skin!"},
      {"a/b", "This name cannot be used for a skin!"},    {"..", "This name cannot be used for a skin!"},
      {"Old", "Skin with this name already exists!"},     {"old", "Skin with this name already exists!"},
      {"Husk", ""},                                       {"Fresh One", ""},
  };
  // An empty problem means the name is free. "old" clashes with "Old" because case is ignored.
  for (const auto& c : cases) EXPECT_EQ(NewSkinNameProblem(c.name), QString(c.problem)) << c.name;
}

TEST(SkinEditorFiles, RemovingDeletesOnlyADirectChildOfSkinsAndFollowsNoLink) {
  TempUserData user;
  const QString gone = makeSkin("Gone");
  QDir().mkpath(gone + "Images");
  writeBytes(gone + "Images/a.png", "png");
  // A read-only file inside the folder must not stop the removal.
  QFile::setPermissions(gone + "Images/a.png", QFile::ReadOwner);
  const QString kept = makeSkin("Kept");
  EXPECT_EQ(RemoveSkinFolder(gone), QString());
  EXPECT_FALSE(QFileInfo::exists(gone));
  EXPECT_TRUE(QFileInfo::exists(kept + "Skin.html"));

  QTemporaryDir outside;
  writeBytes(outside.path() + "/precious.txt", "mine");
  // In order: a grandchild, a folder elsewhere, the parent of the skins folder, the skins folder
  // itself, and a path that begins like a skin's but resolves to the user folder's tmp. Comparing
  // only the start of the path would let the last one through.
  for (const QString& refused : {kept + "Images", outside.path(), SkinsFolder() + "..", SkinsFolder() + "../Skins",
                                 SkinsFolder() + "Kept/../../tmp"})
    EXPECT_NE(RemoveSkinFolder(refused), QString()) << refused.toStdString();
  EXPECT_TRUE(QFileInfo::exists(kept + "Skin.html"));
  EXPECT_TRUE(QFileInfo::exists(user.path() + "tmp"));

  ASSERT_TRUE(QFile::link(outside.path(), SkinsFolder() + "Linked"));
  // The trailing slash makes the system resolve the path to the linked folder, yet only the link
  // may go.
  EXPECT_EQ(RemoveSkinFolder(SkinsFolder() + "Linked/"), QString());
  // Asks isSymLink() because exists() follows a link and would also be false for one left
  // dangling.
  EXPECT_FALSE(QFileInfo(SkinsFolder() + "Linked").isSymLink());
  EXPECT_EQ(readBytes(outside.path() + "/precious.txt"), "mine");
}

TEST(SkinEditorFiles, ImagesGoInUnderTheirOwnNameAndOnlyImagesAreRemoved) {
  TempUserData user;
  const QString images = makeSkin("s") + "Images";
  QDir().mkpath(images);
  QTemporaryDir source;
  writeBytes(source.path() + "/logo.JPG", "new");
  EXPECT_EQ(SkinImageTarget(images, source.path() + "/logo.JPG"), images + "/logo.JPG");
  EXPECT_EQ(AddSkinImage(source.path() + "/logo.JPG", images), QString());
  EXPECT_EQ(readBytes(images + "/logo.JPG"), "new");
  EXPECT_NE(AddSkinImage(source.path() + "/missing.png", images), QString());

  // A link in the way is replaced, the file it points to stays.
  QTemporaryDir outside;
  writeBytes(outside.path() + "/x.png", "outside");
  ASSERT_TRUE(QFile::link(outside.path() + "/x.png", images + "/x.png"));
  // Has the link's name, so a plain write through the link would change the outside file.
  writeBytes(source.path() + "/x.png", "inside");
  EXPECT_EQ(AddSkinImage(source.path() + "/x.png", images), QString());
  EXPECT_EQ(readBytes(outside.path() + "/x.png"), "outside");
  EXPECT_FALSE(QFileInfo(images + "/x.png").isSymLink());
  EXPECT_EQ(SkinImageFiles(images), (QStringList{"logo.JPG", "x.png"}));

  // Joined to the images folder, this name would reach the skin's own file, which is checked
  // below.
  EXPECT_FALSE(RemoveSkinImage(images, "../Skin.html"));
  EXPECT_FALSE(RemoveSkinImage(images, ".."));
  EXPECT_TRUE(QFileInfo::exists(SkinsFolder() + "s/Skin.html"));
  EXPECT_TRUE(RemoveSkinImage(images, "x.png"));
  EXPECT_EQ(SkinImageFiles(images), QStringList{"logo.JPG"});
}

TEST(SkinEditorFiles, ImageReferences) {
  const struct {
    const char* file;
    const char* reference;
  } cases[] = {
      {"logo.JPG", "<img src=\"$DPIMAGES.logo.JPG\"/>"}, {"a.gif", "<img src=\"$DPIMAGES.a.gif\"/>"},
      {"b.Bmp", "<img src=\"$DPIMAGES.b.Bmp\"/>"},        {"x.png", "$DPIMAGES.x.png"},
      {"style.css", "$DPIMAGES.style.css"},               {"jpg", "$DPIMAGES.jpg"},
  };
  // The extension decides, in any case: jpg, gif and bmp give a whole img tag, while png and css
  // give the bare reference. "jpg" without a dot has no extension, so it stays bare too.
  for (const auto& c : cases) EXPECT_EQ(SkinImageReference(c.file), QString(c.reference)) << c.file;
}
