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

bool removeFile(const QString& path, RenameResult& r) {
  if (DeleteFile(path)) {
    ++r.deleted;
    return true;
  }
  ++r.failed;
  return false;
}

bool renameFile(const QString& from, const QString& to, RenameResult& r) {
  if (MoveFile(from, to)) {
    ++r.renamed;
    return true;
  }
  TraceLog(QStringLiteral("Rename: cannot rename %1 to %2").arg(from, to), TraceLevel::Error);
  ++r.failed;
  return false;
}

// Places the file under base name n: the primary when free (unless
// alternativeOnly), deleted when identical to the primary or any alternative
// up to the first gap, else the first free alternative.
void placeFile(const QString& dir, const QString& file, const QString& n, bool alternativeOnly, RenameResult& r) {
  const QString path = dir + file;
  const QString primary = dir + n + kJpg;
  if (!alternativeOnly) {
    if (!QFileInfo::exists(primary)) {
      renameFile(path, primary, r);
      return;
    }
    if (SameImageFile(path, primary)) {
      removeFile(path, r);
      return;
    }
  }
  bool identical = false;
  int k = 1;
  for (; QFileInfo::exists(alternativePath(dir, n, k)); ++k)
    if (!identical && SameImageFile(path, alternativePath(dir, n, k))) identical = true;
  if (identical)
    removeFile(path, r);
  else
    renameFile(path, alternativePath(dir, n, k), r);
}

template <typename Rule>
RenameResult runRenameTool(const QString& folder, const char* caption, Rule rule) {
  RenameResult r;
  const QString dir = WithTrailingSlash(folder);
  const QStringList files = folderFiles(dir);
  BatchProgress bar(tr_(caption), int(files.size()));
  for (const QString& file : files) {
    if (ProgressAborted) {
      r.stopped = true;
      return r;
    }
    // A file renamed or deleted earlier in the walk is passed over.
    if (isJpg(file) && QFileInfo::exists(dir + file)) rule(dir, file, r);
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
  if (!a.isFile() || !b.isFile() || a.size() != b.size()) return false;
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
  return runRenameTool(folder, "Removing Trailing Spaces...", [](const QString& dir, const QString& file, RenameResult& r) {
    if (const std::optional<QString> n = TrimmedBaseName(file.chopped(4)))
      if (checkedBase(*n)) placeFile(dir, file, *n, false, r);
  });
}

RenameResult RenameAlias(const QString& folder) {
  return runRenameTool(folder, "Renaming AliasNames...", [](const QString& dir, const QString& file, RenameResult& r) {
    try {
      if (const std::optional<QString> n = AliasBaseName(file.chopped(4))) placeFile(dir, file, *n, false, r);
    } catch (const DbError& e) {
      TraceLog(QStringLiteral("RenameAlias: ") + e.message(), TraceLevel::Error);
      ++r.failed;
    }
  });
}

RenameResult RenameAlternatives(const QString& folder) {
  return runRenameTool(folder, "Renaming Alternatives...", [](const QString& dir, const QString& file, RenameResult& r) {
    if (file.size() <= 4) return;
    if (const std::optional<QString> n = AlternativeBaseName(file.chopped(4)))
      if (checkedBase(*n)) placeFile(dir, file, *n, true, r);
  });
}

void ReportFileFailures(int failed, QWidget* owner) {
  if (failed <= 0) return;
  prompts().message(QString::number(failed) + QLatin1Char(' ') +
                        (failed == 1 ? tr_("file could not be renamed or deleted and keeps its name; see the trace log.")
                                     : tr_("files could not be renamed or deleted and keep their names; see the trace log.")),
                    MsgButtons::OK, MsgIcon::Exclamation, QString(), std::nullopt, owner);
}

void ReportRenameFailures(const RenameResult& result, QWidget* owner) { ReportFileFailures(result.failed, owner); }

DuplicateResult RemoveDuplicateHeadshots(const QString& folder) {
  DuplicateResult result;
  const QString dir = WithTrailingSlash(folder);
  // One listing gives every file with its size; the walk looks names and
  // sizes up here instead of asking the file system again, and reads bytes
  // only of files whose sizes are equal.
  QStringList files;
  QHash<QString, qint64> sizes;
  for (QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System); it.hasNext();) {
    it.next();
    const QFileInfo info = it.fileInfo();
    files << info.fileName();
    sizes.insert(info.fileName(), info.size());
  }
  if (files.isEmpty()) return result;
  BatchProgress bar(tr_("Removing Duplicates.."), int(files.size()));
  for (const QString& file : files) {
    if (ProgressAborted) {
      result.stopped = true;
      return result;
    }
    if (isJpg(file) && !file.contains(QLatin1Char('_'))) {
      const QString base = file.chopped(4);
      const auto name = [&](int k) { return base + QLatin1Char('_') + QString::number(k) + kJpg; };
      const auto same = [&](const QString& x, const QString& y) {
        if (sizes.value(x, -1) != sizes.value(y, -2)) return false;
        ++result.contentReads;
        return SameFileBytes(dir + x, dir + y);
      };
      std::vector<int> deleted;
      std::vector<bool> gone{false};  // by number, 0 unused
      int n = 0;
      while (sizes.contains(name(n + 1))) {
        ++n;
        gone.push_back(false);
        const QString alt = name(n);
        bool identical = same(alt, file);
        for (int i = 1; i < n && !identical; ++i)
          if (!gone[i]) identical = same(name(i), alt);
        if (identical) {
          if (DeleteFile(dir + alt)) {
            gone[n] = true;
            deleted.push_back(n);
            sizes.remove(alt);
            ++result.deleted;
          } else {
            ++result.failed;
          }
        }
      }
      if (!deleted.empty() && int(deleted.size()) < n) {
        for (int d : deleted) {
          int m = n;
          while (m > 0 && !sizes.contains(name(m))) --m;
          if (m <= d) continue;
          if (MoveFile(dir + name(m), dir + name(d))) {
            sizes.insert(name(d), sizes.take(name(m)));
            ++result.renamed;
          } else {
            TraceLog(QStringLiteral("RemoveDuplicates: cannot rename %1 to %2").arg(name(m), name(d)), TraceLevel::Error);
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
  // Whether the headshot is the source file itself (reached through a link).
  const auto sameFile = [](const QString& headshot, const QString& source) {
    const QString a = QFileInfo(headshot).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(source).canonicalFilePath();
  };
  const auto identical = [&](const QString& headshot, const QString& source) {
    return !sameFile(headshot, source) && SameImageFile(headshot, source);
  };
  // Whether the source file was found identical, and then whether it went.
  enum class Outcome { Kept, Deleted, Refused };
  QStringList failures;  // in the walk's order, from the last entry
  const auto removeSource = [&](const QString& source) {
    QString why;
    if (DeleteFile(source, &why)) return Outcome::Deleted;
    failures << QFileInfo(source).fileName() + QStringLiteral(": ") + why;
    return Outcome::Refused;
  };
  // Deletes the source file when the headshot folder holds it identically
  // under name (the primary or an alternative up to the first gap).
  const auto compare = [&](const QString& name, const QString& source) {
    const QString stored = StoredFileName(HeadshotFolder, name + kJpg);
    const QString base = stored.chopped(std::min<qsizetype>(kJpg.size(), stored.size()));
    if (identical(HeadshotFolder + stored, source)) return removeSource(source);
    for (int k = 1; QFileInfo::exists(alternativePath(HeadshotFolder, base, k)); ++k)
      if (identical(alternativePath(HeadshotFolder, base, k), source)) return removeSource(source);
    return Outcome::Kept;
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
    Outcome outcome = compare(person, source);
    try {
      if (outcome == Outcome::Kept && CurrentDatabase) {
        Recordset rs = CurrentDatabase->openRecordset(
            QStringLiteral("SELECT DISTINCT CommonName FROM Alias WHERE AliasName = ?"), {person});
        for (; !rs.eof() && outcome == Outcome::Kept; rs.moveNext())
          if (const std::optional<QString> common = CleanFileNameChecked(rs.value(0).toString()))
            outcome = compare(*common, source);
      }
    } catch (const DbError& e) {
      TraceLog(QStringLiteral("RemoveIdenticalImages: ") + e.message(), TraceLevel::Error);
    }
    if (outcome == Outcome::Deleted) ++result.deleted;
    bar.step();
  }
  if (!result.stopped) bar.close();
  std::reverse(failures.begin(), failures.end());
  result.failures = failures;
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
  if (n == 0) return;
  const QString header = QString::number(n) + QLatin1Char(' ') +
                         (n == 1 ? tr_("image could not be deleted:") : tr_("images could not be deleted:"));
  prompts().message(FailureListText(header, result.failures), MsgButtons::OK, MsgIcon::Exclamation,
                    tr_("Removal of images"), std::nullopt, owner);
}

void CopyAllImages(const QStringList& entries, bool onlyWhereNone,
                   const std::function<int(const QString& target, const QString& entry)>& copy, QWidget* owner) {
  // Each failure is told once at the end, not in a message of its own.
  QStringList failures;
  const auto failed = [&](const QString& entry, const QString& reason) {
    TraceLog(QStringLiteral("CopyAll: ") + entry + QStringLiteral(": ") + reason, TraceLevel::Error);
    failures << entry + QStringLiteral(": ") + reason;
  };
  for (const QString& entry : entries) {
    const QString target = HeadshotNameOfSource(entry);
    if (!IsUsableHeadshotName(target)) {
      failed(entry, NameRefusedText(target));
      continue;
    }
    if (onlyWhereNone && QFileInfo::exists(HeadshotFolder + StoredFileName(HeadshotFolder, target))) continue;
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
  prompts().message(text, MsgButtons::OK, failures.isEmpty() ? MsgIcon::None : MsgIcon::Exclamation, tr_("Done"),
                    std::nullopt, owner);
}
