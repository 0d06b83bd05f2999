#include "headshots/HeadshotTools.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <vector>

#include "core/Files.h"
#include "core/FilesLinks.h"
#include "core/Globals.h"
#include "core/LongJob.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "headshots/HeadshotStore.h"
#include "headshots/WizardWork.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/FolderPicker.h"

namespace {

const QString kJpg = QStringLiteral(".jpg");

bool isJpg(const QString& name) { return name.endsWith(kJpg, Qt::CaseInsensitive); }

// Every file of the folder in the order the file system lists them.
QStringList folderFiles(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

QString alternativePath(const QString& dir, const QString& base, int n) {
  return dir + base + QLatin1Char('_') + QString::number(n) + kJpg;
}

// The progress window of a batch run: caption, maximum, one step per file.
class BatchProgress {
 public:
  BatchProgress(const QString& caption, int count) : job_(caption), p_(progress()) {
    ResetProgressAborted();
    p_.Show(caption, false);
    if (count > 0) p_.SetMax(count);
    max_ = count;
    p_.Pump();
  }
  void step() {
    ++value_;
    p_.SetValue(std::min(value_, std::max(max_, 1)));
    p_.SetLabel(QString::number(value_) + QLatin1Char('/') + QString::number(max_));
    p_.Pump();
  }
  void close() {
    if (p_.IsVisible()) p_.Close();
  }

 private:
  LongJob job_;
  ProgressReporter& p_;
  int value_ = 0, max_ = 0;
};

// Removes a plain file of the folder (never a link, never through one).
bool removeFile(const QString& dir, const QString& file, RenameResult& r) {
  QString why;
  if (RemoveFileInside(dir, file, &why)) {
    ++r.deleted;
    return true;
  }
  TraceLog(QStringLiteral("Rename: cannot delete ") + why, TraceLevel::Error);
  ++r.failed;
  return false;
}

// Moves the entry (a link as the link it is) only to a free name.
bool renameFile(const QString& from, const QString& to, RenameResult& r) {
  QString why;
  if (MoveEntry(from, to, &why)) {
    ++r.renamed;
    return true;
  }
  TraceLog(QStringLiteral("Rename: cannot rename %1 to %2: %3").arg(from, to, why), TraceLevel::Error);
  ++r.failed;
  return false;
}

// How a file stands to another name of its folder that holds a picture.
enum class Likeness {
  Different,   // other bytes, or nothing to compare
  Duplicate,   // two plain files of the folder with the same bytes
  OnePicture,  // one file under both names (a link between them, two hard links)
  LinkedCopy,  // the same bytes, but one of the two is a link
};

Likeness likenessOf(const QString& a, const QString& b, qint64* contentReads = nullptr) {
  if (SameFile(a, b)) return Likeness::OnePicture;
  if (!SameImageFile(a, b, contentReads)) return Likeness::Different;
  return IsPlainFile(a) && IsPlainFile(b) ? Likeness::Duplicate : Likeness::LinkedCopy;
}

// Takes l and the name it was found with when it weighs more than found: a
// plain duplicate decides, else the first likeness found stands.
bool takeLikeness(Likeness l, const QString& name, Likeness& found, QString& other) {
  if (l == Likeness::Different || (found != Likeness::Different && l != Likeness::Duplicate)) return false;
  found = l;
  other = name;
  return true;
}

// The summary line of a file kept because of a link; "" for Different and
// Duplicate, which keep nothing because of a link.
QString keptLine(const QString& file, Likeness likeness, const QString& other) {
  if (likeness == Likeness::OnePicture)
    return file + QStringLiteral(": ") + tr_("one file with") + QStringLiteral(" \"") + other + QStringLiteral("\" ") +
           tr_("through a link; both are kept.");
  if (likeness == Likeness::LinkedCopy)
    return file + QStringLiteral(": ") + tr_("holds the same picture as") + QStringLiteral(" \"") + other +
           QStringLiteral("\", ") + tr_("but one of them is a link; both are kept.");
  return QString();
}

QString linkedLine(const QString& file, const QString& link) {
  return file + QStringLiteral(": ") + tr_("the link") + QStringLiteral(" \"") + link + QStringLiteral("\" ") +
         tr_("leads to this file; it stays as it is.");
}

// Places the file under base name n: the primary when free (unless
// alternativeOnly), deleted when it is a plain duplicate of the primary or
// of any alternative up to the first free number, else the first free
// alternative. A name taken by anything, a link that leads nowhere too, is
// not free. A file that a link of the folder leads to stays where it is, and
// a file that is one picture with another name, or holds its bytes where
// one of the two is a link, is kept with a line in the summary.
void placeFile(const QString& dir, const LinkedFiles& links, const QString& file, const QString& n,
               bool alternativeOnly, RenameResult& r) {
  const QString path = dir + file;
  if (const QString link = links.linkTo(path); !link.isEmpty()) {
    r.kept << linkedLine(file, link);
    return;
  }
  // Whether the other name decides the file's fate: removed as its
  // duplicate, or kept because of a link.
  const auto settled = [&](const QString& other) {
    const Likeness likeness = likenessOf(path, dir + other);
    if (likeness == Likeness::Different) return false;
    if (likeness == Likeness::Duplicate)
      removeFile(dir, file, r);
    else
      r.kept << keptLine(file, likeness, other);
    return true;
  };
  const QString primary = n + kJpg;
  if (!alternativeOnly) {
    if (!NameTaken(dir + primary)) {
      renameFile(path, dir + primary, r);
      return;
    }
    if (settled(primary)) return;
  }
  int k = 1;
  for (; NameTaken(alternativePath(dir, n, k)); ++k)
    if (settled(QFileInfo(alternativePath(dir, n, k)).fileName())) return;
  renameFile(path, alternativePath(dir, n, k), r);
}

template <typename Rule>
RenameResult runRenameTool(const QString& folder, const char* caption, Rule rule) {
  RenameResult r;
  const QString dir = WithTrailingSlash(folder);
  const QStringList files = folderFiles(dir);
  // The links of the folder are read once: a file one of them leads to keeps its name.
  const LinkedFiles links(dir);
  BatchProgress bar(tr_(caption), int(files.size()));
  for (const QString& file : files) {
    if (ProgressAborted) {
      r.stopped = true;
      return r;
    }
    // A file renamed or deleted earlier in the walk is passed over.
    if (isJpg(file) && NameTaken(dir + file)) rule(dir, links, file, r);
    bar.step();
  }
  bar.close();
  return r;
}

std::optional<QString> checkedBase(const QString& name) {
  std::optional<QString> clean = CleanFileNameChecked(name);
  if (!clean || *clean != name) return std::nullopt;
  return clean;
}
}  // namespace

bool SameImageFile(const QString& file1, const QString& file2, qint64* contentReads) {
  const QFileInfo a(file1), b(file2);
  if (!a.isFile() || !b.isFile() || a.size() != b.size() || SameFile(file1, file2)) return false;
  if (contentReads) ++*contentReads;
  return SameFileBytes(file1, file2);
}

std::optional<QString> TrimmedBaseName(const QString& base) {
  const auto trimBlanks = [](QString s) {
    while (s.startsWith(QLatin1Char(' '))) s.remove(0, 1);
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
  };
  QString n = trimBlanks(base), suffix;
  const qsizetype last = n.lastIndexOf(QLatin1Char('_'));
  if (last >= 0) {
    suffix = n.mid(last);
    if (IsNumericText(suffix.mid(1)))
      n = n.left(last);
    else
      suffix.clear();
    n.replace(QStringLiteral("__"), QStringLiteral(" "));
    n.replace(QLatin1Char('_'), QLatin1Char(' '));
    n = trimBlanks(n);
  }
  if (n + suffix == base || n.isEmpty()) return std::nullopt;
  return n;
}

std::optional<QString> AlternativeBaseName(const QString& base) {
  if (base.contains(QLatin1Char('_')) || base.isEmpty() || !base.back().isDigit() || base.back() > QLatin1Char('9'))
    return std::nullopt;
  QString n = base;
  while (!n.isEmpty() && n.back() >= QLatin1Char('0') && n.back() <= QLatin1Char('9')) n.chop(1);
  while (n.endsWith(QLatin1Char(' '))) n.chop(1);
  if (n.isEmpty()) return std::nullopt;
  return n;
}

std::optional<QString> AliasBaseName(const QString& base) {
  if (!CurrentDatabase) return std::nullopt;
  QString a = base;
  const qsizetype last = a.lastIndexOf(QLatin1Char('_'));
  if (last >= 0 && IsNumericText(a.mid(last + 1))) a = a.left(last);
  QString doubleQuoted = a;
  doubleQuoted.replace(QLatin1Char('\''), QLatin1Char('"'));
  QStringList common;
  Recordset rs = CurrentDatabase->openRecordset(
      QStringLiteral("SELECT DISTINCT CommonName FROM Alias WHERE AliasName = ? OR AliasName = ?"), {a, doubleQuoted});
  while (!rs.eof()) {
    common << rs.value(0).toString();
    rs.moveNext();
  }
  if (common.size() != 1) return std::nullopt;
  const std::optional<QString> n = CleanFileNameChecked(common.first());
  if (!n || n->compare(a, Qt::CaseInsensitive) == 0) return std::nullopt;
  return n;
}

RenameResult RemoveTrailingSpaces(const QString& folder) {
  return runRenameTool(folder, "Removing Trailing Spaces...", [](const QString& dir, const LinkedFiles& links, const QString& file, RenameResult& r) {
    if (const std::optional<QString> n = TrimmedBaseName(file.chopped(4)))
      if (checkedBase(*n)) placeFile(dir, links, file, *n, false, r);
  });
}

RenameResult RenameAlias(const QString& folder) {
  return runRenameTool(folder, "Renaming AliasNames...", [](const QString& dir, const LinkedFiles& links, const QString& file, RenameResult& r) {
    try {
      if (const std::optional<QString> n = AliasBaseName(file.chopped(4))) placeFile(dir, links, file, *n, false, r);
    } catch (const DbError& e) {
      TraceLog(QStringLiteral("RenameAlias: ") + e.message(), TraceLevel::Error);
      ++r.failed;
    }
  });
}

RenameResult RenameAlternatives(const QString& folder) {
  return runRenameTool(folder, "Renaming Alternatives...", [](const QString& dir, const LinkedFiles& links, const QString& file, RenameResult& r) {
    if (file.size() <= 4) return;
    if (const std::optional<QString> n = AlternativeBaseName(file.chopped(4)))
      if (checkedBase(*n)) placeFile(dir, links, file, *n, true, r);
  });
}

void ReportFileFailures(int failed, QWidget* owner) {
  if (failed <= 0) return;
  prompts().message(QString::number(failed) + QLatin1Char(' ') +
                        (failed == 1 ? tr_("file could not be renamed or deleted and keeps its name; see the trace log.")
                                     : tr_("files could not be renamed or deleted and keep their names; see the trace log.")),
                    MsgButtons::OK, MsgIcon::Exclamation, QString(), std::nullopt, owner);
}

void ReportRenameFailures(const RenameResult& result, QWidget* owner) {
  ReportFileFailures(result.failed, owner);
  ReportKeptFiles(result.kept, owner);
}

void ReportKeptFiles(const QStringList& kept, QWidget* owner) {
  const qsizetype n = kept.size();
  if (n == 0) return;
  // By name, whatever order the walk took.
  QStringList lines = kept;
  lines.sort(Qt::CaseInsensitive);
  // The message shows the first lines; the trace log keeps them all.
  for (const QString& line : lines) TraceLog(QStringLiteral("Kept because of a link: ") + line, TraceLevel::Info);
  const QString header = QString::number(n) + QLatin1Char(' ') +
                         (n == 1 ? tr_("image was kept because of a link:") : tr_("images were kept because of links:"));
  prompts().message(FailureListText(header, lines), MsgButtons::OK, MsgIcon::Information, tr_("Links kept"),
                    std::nullopt, owner);
}

DuplicateResult RemoveDuplicateHeadshots(const QString& folder) {
  DuplicateResult result;
  const QString dir = WithTrailingSlash(folder);
  // One listing gives every file with its size; the walk looks names and
  // sizes up here instead of asking the file system again, and reads bytes
  // only of files whose sizes are equal. A link that leads nowhere is listed
  // too: its name is taken.
  QStringList files;
  QHash<QString, qint64> sizes;
  for (QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System); it.hasNext();) {
    it.next();
    const QFileInfo info = it.fileInfo();
    files << info.fileName();
    sizes.insert(info.fileName(), info.size());
  }
  if (files.isEmpty()) return result;
  // A file that a link of the folder leads to is neither removed nor moved.
  const LinkedFiles links(dir);
  const auto linkedTo = [&](const QString& name) { return links.linkTo(dir + name); };
  BatchProgress bar(tr_("Removing Duplicates.."), int(files.size()));
  for (const QString& file : files) {
    if (ProgressAborted) {
      result.stopped = true;
      return result;
    }
    if (isJpg(file) && !file.contains(QLatin1Char('_'))) {
      const QString base = file.chopped(4);
      const auto name = [&](int k) { return base + QLatin1Char('_') + QString::number(k) + kJpg; };
      const auto compare = [&](const QString& x, const QString& y) {
        if (sizes.value(x, -1) != sizes.value(y, -2)) return Likeness::Different;
        return likenessOf(dir + x, dir + y, &result.contentReads);
      };
      std::vector<int> deleted;
      std::vector<bool> gone{false};  // by number, 0 unused
      int n = 0;
      while (sizes.contains(name(n + 1))) {
        ++n;
        gone.push_back(false);
        const QString alt = name(n);
        // A plain duplicate of the primary or of a lower alternative goes;
        // one picture with another name, or a copy where a link is one of
        // the two, stays.
        Likeness found = compare(alt, file);
        QString other = file;
        for (int i = 1; i < n && found != Likeness::Duplicate; ++i) {
          if (gone[i]) continue;
          takeLikeness(compare(name(i), alt), name(i), found, other);
        }
        if (found == Likeness::Different) continue;
        if (const QString link = linkedTo(alt); !link.isEmpty()) {
          result.kept << linkedLine(alt, link);
        } else if (found != Likeness::Duplicate) {
          result.kept << keptLine(alt, found, other);
        } else if (QString why; RemoveFileInside(dir, alt, &why)) {
          gone[n] = true;
          deleted.push_back(n);
          sizes.remove(alt);
          ++result.deleted;
        } else {
          TraceLog(QStringLiteral("RemoveDuplicates: ") + why, TraceLevel::Error);
          ++result.failed;
        }
      }
      if (!deleted.empty() && int(deleted.size()) < n) {
        for (int d : deleted) {
          // The highest alternative above the gap that may move: a link moves
          // as a link, a file a link leads to stays.
          int m = n;
          while (m > d && (!sizes.contains(name(m)) || !linkedTo(name(m)).isEmpty())) --m;
          if (m <= d) continue;
          if (QString why; MoveEntry(dir + name(m), dir + name(d), &why)) {
            sizes.insert(name(d), sizes.take(name(m)));
            ++result.renamed;
          } else {
            TraceLog(QStringLiteral("RemoveDuplicates: cannot rename %1 to %2: %3").arg(name(m), name(d), why),
                     TraceLevel::Error);
            ++result.failed;
          }
        }
      }
    }
    bar.step();
  }
  bar.close();
  return result;
}

IdenticalResult RemoveIdenticalImages(const QString& sourceFolder, const QStringList& entries) {
  IdenticalResult result;
  // In the headshot folder every image is identical to itself.
  if (IsInsideHeadshotFolder(sourceFolder)) {
    TraceLog(QStringLiteral("RemoveIdenticalImages: refused the headshot folder ") + sourceFolder, TraceLevel::Error);
    result.refused = true;
    return result;
  }
  const QString dir = WithTrailingSlash(sourceFolder);
  BatchProgress bar(tr_("Removing Identicals..."), int(folderFiles(dir).size()));
  // A source file that a link of either folder leads to stays: removing it
  // would leave the link leading nowhere.
  LinkedFiles links(dir);
  links.addFolder(HeadshotFolder);
  QStringList failures, kept;  // in the walk's order, from the last entry
  // How the source file stands to the headshots under name (the primary and
  // the alternatives up to the first free number): a plain duplicate first,
  // else the first headshot that is one picture with it or its copy where
  // one of the two is a link; other receives that headshot's name.
  const auto match = [&](const QString& name, const QString& source, QString& other) {
    const QString stored = StoredFileName(HeadshotFolder, name + kJpg);
    const QString base = stored.chopped(std::min<qsizetype>(kJpg.size(), stored.size()));
    QStringList headshots{stored};
    for (int k = 1; NameTaken(alternativePath(HeadshotFolder, base, k)); ++k)
      headshots << QFileInfo(alternativePath(HeadshotFolder, base, k)).fileName();
    Likeness found = Likeness::Different;
    for (const QString& headshot : headshots) {
      if (takeLikeness(likenessOf(source, HeadshotFolder + headshot), headshot, found, other) &&
          found == Likeness::Duplicate)
        break;
    }
    return found;
  };
  for (qsizetype i = entries.size() - 1; i >= 0; --i) {
    if (ProgressAborted) {
      result.stopped = true;
      break;
    }
    const QString& entry = entries.at(i);
    QString person = entry.chopped(std::min<qsizetype>(4, entry.size()));
    if (entry.contains(QLatin1Char('_'))) person = person.section(QLatin1Char('_'), 0, 0);
    const QString source = dir + entry;
    QString other;
    Likeness found = match(person, source, other);
    try {
      if (found != Likeness::Duplicate && CurrentDatabase) {
        Recordset rs = CurrentDatabase->openRecordset(
            QStringLiteral("SELECT DISTINCT CommonName FROM Alias WHERE AliasName = ?"), {person});
        for (; !rs.eof() && found != Likeness::Duplicate; rs.moveNext()) {
          const std::optional<QString> common = CleanFileNameChecked(rs.value(0).toString());
          QString otherOfCommon;
          takeLikeness(common ? match(*common, source, otherOfCommon) : Likeness::Different, otherOfCommon, found,
                       other);
        }
      }
    } catch (const DbError& e) {
      TraceLog(QStringLiteral("RemoveIdenticalImages: ") + e.message(), TraceLevel::Error);
    }
    if (found != Likeness::Different) {
      if (const QString link = links.linkTo(source); !link.isEmpty()) {
        kept << linkedLine(entry, link);
      } else if (found != Likeness::Duplicate) {
        kept << keptLine(entry, found, other);
      } else if (QString why; RemoveFileInside(dir, entry, &why)) {
        ++result.deleted;
      } else {
        failures << entry + QStringLiteral(": ") + why;
      }
    }
    bar.step();
  }
  if (!result.stopped) bar.close();
  std::reverse(failures.begin(), failures.end());
  std::reverse(kept.begin(), kept.end());
  result.failures = failures;
  result.kept = kept;
  return result;
}

QString FailureListText(const QString& header, const QStringList& failures) {
  constexpr int kShown = 10;
  QStringList lines{header};
  lines << failures.mid(0, kShown);
  if (failures.size() > kShown)
    lines << tr_("and") + QLatin1Char(' ') + QString::number(failures.size() - kShown) + QLatin1Char(' ') +
                 tr_("more; see the trace log.");
  return lines.join(QStringLiteral("\r\n"));
}

void ReportIdenticalFailures(const IdenticalResult& result, QWidget* owner) {
  const qsizetype n = result.failures.size();
  if (n > 0) {
    const QString header = QString::number(n) + QLatin1Char(' ') +
                           (n == 1 ? tr_("image could not be deleted:") : tr_("images could not be deleted:"));
    prompts().message(FailureListText(header, result.failures), MsgButtons::OK, MsgIcon::Exclamation,
                      tr_("Removal of images"), std::nullopt, owner);
  }
  ReportKeptFiles(result.kept, owner);
}

void CopyAllImages(const QStringList& entries, bool onlyWhereNone,
                   const std::function<int(const QString& target, const QString& entry)>& copy, QWidget* owner) {
  // Each failure is told once at the end, not in a message of its own.
  QStringList failures;
  const auto failed = [&](const QString& entry, const QString& reason) {
    TraceLog(QStringLiteral("CopyAll: ") + entry + QStringLiteral(": ") + reason, TraceLevel::Error);
    failures << entry + QStringLiteral(": ") + reason;
  };
  QStringList linked;  // entries whose headshot name a link holds
  for (const QString& entry : entries) {
    const QString target = HeadshotNameOfSource(entry);
    if (!IsUsableHeadshotName(target)) {
      failed(entry, NameRefusedText(target));
      continue;
    }
    if (onlyWhereNone) {
      // A link at the name holds it, also one that leads nowhere (a drive
      // not mounted): the name is taken, the link stays.
      const QString stored = HeadshotFolder + StoredFileName(HeadshotFolder, target);
      if (IsLink(stored)) {
        TraceLog(QStringLiteral("CopyAll: ") + entry + QStringLiteral(": a link holds ") + stored, TraceLevel::Info);
        linked << entry + QStringLiteral(": ") + stored;
        continue;
      }
      if (NameTaken(stored)) continue;
    }
    try {
      copy(target, entry);
    } catch (const std::exception& e) {
      failed(entry, QString::fromStdString(e.what()));
    }
  }
  QString text = tr_("Finished copying images");
  if (!failures.isEmpty()) {
    const qsizetype n = failures.size();
    text += QStringLiteral("\r\n\r\n") +
            FailureListText(QString::number(n) + QLatin1Char(' ') +
                                (n == 1 ? tr_("image could not be copied:") : tr_("images could not be copied:")),
                            failures);
  }
  if (!linked.isEmpty()) {
    const qsizetype n = linked.size();
    text += QStringLiteral("\r\n\r\n") +
            FailureListText(QString::number(n) + QLatin1Char(' ') +
                                (n == 1 ? tr_("image was not copied; a link holds its name:")
                                        : tr_("images were not copied; links hold their names:")),
                            linked);
  }
  prompts().message(text, MsgButtons::OK, failures.isEmpty() ? MsgIcon::None : MsgIcon::Exclamation, tr_("Done"),
                    std::nullopt, owner);
}
