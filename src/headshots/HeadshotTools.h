#pragma once
// Batch tools over a folder of headshot images (the wizard's source folder or
// the headshot folder): the three renaming tools that bring names into
// headshot form, the removal of duplicate alternatives, the removal of source
// images that the headshot folder already holds, and copying every source
// image across. Images are "identical" only when their bytes are.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// Whether two different files both exist and hold the same bytes. One file
// under two names (a link and the file it leads to, two hard links) is one
// picture, never two alike. The sizes are compared first; contents are read
// only for equal sizes, and each such read adds one to *contentReads when it
// is given.
bool SameImageFile(const QString& file1, const QString& file2, qint64* contentReads = nullptr);

// The new base name of each renaming rule for an image's base name (its file
// name without ".jpg"); nullopt when the file keeps its name.
// RemoveTrailingSpaces: blanks trimmed, a number suffix "_n" dropped, other
// underscores ("__" first) turned into blanks.
std::optional<QString> TrimmedBaseName(const QString& base);
// RenameAlternatives: a base without "_" that ends in digits loses them (and
// the blanks before them); a base of digits only stays.
std::optional<QString> AlternativeBaseName(const QString& base);
// RenameAlias: the common name (file-safe) of the alias the base names (a
// number suffix dropped), looked up as written and with "'" read as '"';
// nullopt when there is no alias, several common names, or the common name
// equals the base but for letter case.
std::optional<QString> AliasBaseName(const QString& base);

// What a run did and could not do.
struct RenameResult {
  int renamed = 0;
  int deleted = 0;
  int failed = 0;    // renames or deletes the file system refused
  bool stopped = false;
  // Files kept because of a link, "name: why" each (see below).
  QStringList kept;
};

// The three renaming tools on every ".jpg" file (any case) of folder, in the
// order the file system lists them, with the progress window (closing it
// stops before the next file). A refused rename is traced and counted; the
// caller tells the user how many files were left.
//
// Links: a link and the file it leads to are one picture. A name taken by
// anything, also a link that leads nowhere, is not free. A rename moves a
// link as the link it is; only a plain file of the folder is removed, and
// only as the duplicate of another plain file of the folder. A file that a
// link of the folder leads to keeps its name; a file that is one picture
// with the name it would take, or holds its bytes where one of the two is a
// link, is kept too. Each such file is a line of kept.
RenameResult RemoveTrailingSpaces(const QString& folder);
RenameResult RenameAlias(const QString& folder);
RenameResult RenameAlternatives(const QString& folder);
// Tells the user how many files a run could not rename or delete ("1 file",
// "2 files"; nothing when none).
void ReportFileFailures(int failed, QWidget* owner);
void ReportRenameFailures(const RenameResult& result, QWidget* owner);
// Tells the user which files a run kept because of links, sorted by name
// (nothing when none).
void ReportKeptFiles(const QStringList& kept, QWidget* owner);

// Remove Duplicates over the headshot folder: per primary, alternatives
// identical to the primary or to a lower alternative are deleted and the gaps
// closed by moving the highest alternatives down. Progress window; closing it
// stops before the next file. Links as for the renaming tools: only a plain
// duplicate of a plain file goes, a file that a link of the folder leads to
// neither goes nor moves, a link moves as a link.
struct DuplicateResult {
  int deleted = 0;
  int renamed = 0;
  int failed = 0;  // deletes or renames the file system refused
  qint64 contentReads = 0;  // pairs of equal size whose bytes were compared
  bool stopped = false;
  QStringList kept;  // alternatives kept because of a link, "name: why"
};
DuplicateResult RemoveDuplicateHeadshots(const QString& folder);

// Remove Identical Images: every listed source image (walked from the last)
// that the headshot folder holds identically, under the image's person name
// or any common name that the alias table gives it, is deleted from the
// source folder. The headshot folder never changes: a source folder inside
// it (IsInsideHeadshotFolder) is refused, and no file is compared with
// itself. Headshot names match as StoredFileName does. Progress window.
// Only a plain source file goes, and only when a plain headshot holds its
// bytes; one that a link of either folder leads to stays (a line of kept).
struct IdenticalResult {
  int deleted = 0;
  QStringList kept;  // "entry: why", in the list's order
  // Identical source images the file system did not let go: "entry: reason",
  // in the list's order.
  QStringList failures;
  bool stopped = false;
  bool refused = false;  // the source folder is (inside) the headshot folder
};
IdenticalResult RemoveIdenticalImages(const QString& sourceFolder, const QStringList& entries);
// Tells the user which identical images stayed and why (nothing when none),
// the failures first, then those kept because of links.
void ReportIdenticalFailures(const IdenticalResult& result, QWidget* owner);

// The text of a run's failures: header, then one "name: reason" line each for
// the first ten, then how many more there were.
QString FailureListText(const QString& header, const QStringList& failures);

// Copy All: each entry's headshot name (HeadshotNameOfSource), copied by copy
// (the wizard's CopyAlternative) unless onlyWhereNone and the headshot folder
// has a file of that name; with onlyWhereNone a link at that name, also one
// that leads nowhere, takes it too, and the closing message lists the
// entries skipped so. A failing copy and a headshot name that is not
// usable (IsUsableHeadshotName) are traced and the rest goes on; one closing
// message, "Finished copying images", then tells how many images could not be
// copied, with the first of them and their reasons.
void CopyAllImages(const QStringList& entries, bool onlyWhereNone,
                   const std::function<int(const QString& target, const QString& entry)>& copy, QWidget* owner);
