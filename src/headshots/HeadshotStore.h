#pragma once
// The headshot store: putting one image into a folder under a person's name
// (as the primary file or the first free alternative), and exchanging the
// contents of a primary headshot and one of its alternatives.
#include <QString>
#include <functional>
#include <optional>

// Whether the file loads as a picture (any format the image readers know,
// whatever its name says).
bool IsPictureFile(const QString& path);

// A name made file-safe (CleanFileName) for a file that every list shows;
// nullopt when cleaning leaves it empty or blank, "." or "..", or starting
// with "." (a hidden file: "../../x" becomes "....x").
std::optional<QString> VisibleFileName(const QString& name);
// What the user is told when a name cannot be such a file name.
QString NameRefusedText(const QString& name);

// Whether a source may be fetched into the store: an http or https address
// with a host, a "file:" URL or a local absolute path.
bool IsImageSource(const QString& source);

// The smallest n from 1 up for which nothing is at folder + base + "_n.jpg",
// not even a link that leads nowhere (a gap in the numbering is filled
// first). folder ends with "/".
int FirstFreeAlternative(const QString& folder, const QString& base);

// Fetches source (an address or a local file) into folder under the
// file-safe name, as name + ".jpg" or its first free alternative (a link at
// a name takes it, also one that leads nowhere), and keeps
// it only when it loads as a picture. Storing into HeadshotFolder sets
// AlternateHeadshotIndex to the number written (0 for the primary) and shows
// the image in the main window. Returns the stored file's path, "" when
// nothing was stored (an empty or unusable name or source, a name that is
// empty or hidden once made file-safe, a failed fetch, no picture, or a fetch
// already waiting: one runs at a time). error, when given, receives what the
// user is to be told of a failure ("" when nothing was asked of the store or
// another fetch was waiting).
QString StoreImageFile(const QString& source, const QString& name, const QString& folder, QString* error = nullptr);

// Whether folder is the headshot folder, lies inside it, or leads to either
// through a link: such a folder is never the wizard's source of new images,
// whose batch tools delete and copy files.
bool IsInsideHeadshotFolder(const QString& folder);

// Whether two paths name one folder as the file system resolves them (links,
// "." and "..", a trailing "/"); false when either is empty.
bool IsSameFolder(const QString& a, const QString& b);

// The name under which folder holds the file name: the exact name when that
// file exists, else a file whose name differs only in letter case or in the
// Unicode form of its accents ("tom hanks.jpg", a decomposed "Zoë" for
// "Tom Hanks.jpg", a composed "Zoë"); name itself when there is none.
QString StoredFileName(const QString& folder, const QString& name);
// The form in which StoredFileName compares file names: equal for names that
// differ only in letter case or in the Unicode form of their accents.
QString FileNameMatchKey(const QString& name);

// Exchanges the contents of two files by renaming them through
// "TemporaryImage.tmp" in the primary file's folder. A missing file changes
// nothing; a step that fails undoes the steps before it. True when the two
// files have exchanged their contents.
bool SwapHeadshotFiles(const QString& primaryFile, const QString& alternativeFile);
// The rename the swap uses (QFile::rename when empty); tests put in one that
// refuses a chosen step.
extern std::function<bool(const QString& from, const QString& to)> SwapRenameOverride;

// The primary file of alternative index: the path with "_" + index removed
// just before ".jpg" ("" when the name does not end that way).
QString PrimaryHeadshotOf(const QString& alternativeFile, int index);

// One image fetch or headshot update at a time: the fetches wait in local
// event loops, in which a second drop or command could start another.
class HeadshotFetchGuard {
 public:
  HeadshotFetchGuard();
  ~HeadshotFetchGuard();
  HeadshotFetchGuard(const HeadshotFetchGuard&) = delete;
  HeadshotFetchGuard& operator=(const HeadshotFetchGuard&) = delete;
  // false when another fetch was running already (this guard then holds nothing).
  bool acquired() const { return acquired_; }
  static bool busy();

 private:
  bool acquired_ = false;
};
