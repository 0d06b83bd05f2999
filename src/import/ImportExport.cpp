// The DVD Profiler collection import: the driver, the profile loop, the key
// migration of collections imported from 2.x data, and the price helper.
#include "import/ImportExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <memory>
#include <optional>

#include "core/CMD5.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/LongJob.h"
#include "core/MainWindowHooks.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "core/XMLBasic.h"
#include "database/AuditHooks.h"
#include "database/DatabaseFiles.h"
#include "database/DbInfo.h"
#include "database/FieldText.h"
#include "database/Schema.h"
#include "import/CollectionReader.h"
#include "import/ElementFeed.h"
#include "import/ProfileImport.h"
#include "platform/Prompts.h"

namespace {

// Commit the outer transaction after this many profiles or this much time,
// whichever comes first (a commit is a disk sync).
int commitEvery = 2000;
qint64 commitMs = 4000;

const char* const kLocalities[] = {
    "New Zealand", "Australia", "Canada", "United Kingdom", "Germany", "China", "Former Soviet Union", "France",
    "Netherlands", "Spain", "Sweden", "Norway", "Italy", "Denmark", "Portugal", "Finland", "Japan", "South Korea",
    "Canada (Quebec)", "South Africa", "Hong Kong", "Switzerland", "Brazil", "Israel", "Mexico", "Iceland",
    "Indonesia", "Taiwan", "Poland", "Belgium", "Turkey", "Argentina", "Slovakia", "Hungary", "Singapore",
    "Czech Republic", "Malaysia", "Thailand", "India", "Austria", "Greece", "Vietnam", "Philippines", "Ireland",
    "Estonia", "Romania", "Iran", "Russia", "Chile", "Columbia", "Peru"};

// The tables that hold rows of a profile, and the column that names it.
const std::pair<const char*, const char*> kProfileTables[] = {
    {"Features", "ProfileID"},   {"Studios", "ProfileID"},      {"Genres", "ProfileID"},
    {"Discs", "ProfileID"},      {"Tags", "ProfileID"},         {"CastCrew", "ProfileID"},
    {"AdditionalInfo", "ProfileID"}, {"Subtitles", "ProfileID"}, {"AudioFormats", "ProfileID"},
    {"VideoFormat", "ProfileID"}, {"SRPInfo", "ProfileID"},     {"PurchaseInfo", "ProfileID"},
    {"Events", "ProfileID"},     {"Profile2Episodes", "ProfileID"}, {"BoxSet", "BoxSetID"},
    {"BoxSet", "ChildID"},       {"Regions", "ProfileID"},      {"Locks", "ProfileID"},
    {"Reviews", "ProfileID"},    {"LoanInfo", "ProfileID"},     {"MetaInfo", "ProfileID"}};

QWidget* owner() { return mainWindow().widget(); }

// Indexes a first import never reads by: the credit name index and the
// profile indexes of the section tables (their keys begin with the profile,
// so every delete and look-up of the import goes by the key). Into an empty
// database the import writes without them and builds each once at its end.
// The credits' profile index stays: its entries arrive in runs of one
// profile, which costs less than building it again over every credit.
const char* const kDeferredIndexes[] = {
    "idx_CastCrew_Name",      "idx_Discs_ProfileID",     "idx_Features_ProfileID",  "idx_Genres_ProfileID",
    "idx_Regions_ProfileID",  "idx_Studios_ProfileID",   "idx_Subtitles_ProfileID", "idx_Tags_ProfileID",
    "idx_AudioFormats_ProfileID"};

// Drops those indexes while it lives and makes them again when it ends,
// whether the import completed, stopped or failed. A process killed
// meanwhile leaves them to the next open of the database, which makes every
// missing index of the schema.
class DeferredIndexes {
 public:
  explicit DeferredIndexes(bool emptyDatabase) {
    if (!emptyDatabase) return;
    Transaction t(CurrentDb());
    for (const char* ix : kDeferredIndexes)
      CurrentDb().executeChecked(QStringLiteral("DROP INDEX IF EXISTS ") + QLatin1String(ix));
    t.commit();
    active_ = true;
  }
  ~DeferredIndexes() {
    try {
      rebuild();
    } catch (const std::exception& e) {
      TraceLog(QStringLiteral("Import: indexes not made again: %1").arg(QString::fromUtf8(e.what())), TraceLevel::Error);
    }
  }
  void rebuild() {
    if (!active_) return;
    active_ = false;
    CreateMissingIndexes(CurrentDb());
  }
  DeferredIndexes(const DeferredIndexes&) = delete;
  DeferredIndexes& operator=(const DeferredIndexes&) = delete;

 private:
  bool active_ = false;
};

void message(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) {
  prompts().message(text, buttons, icon, title, std::nullopt, owner());
}

struct StoredProfile {
  bool exists = false;
  QString md5;
  QVariant lastEdited;
};

StoredProfile loadStored(const QString& profileId) {
  StoredProfile s;
  Recordset rs = CurrentDb().openRecordset(QStringLiteral("SELECT MD5, LastEdited FROM Profiles WHERE ProfileID = ?"),
                                    {profileId});
  if (!rs.eof()) {
    s.exists = true;
    s.md5 = rs.text(QStringLiteral("MD5"));
    s.lastEdited = rs.value(QStringLiteral("LastEdited"));
  }
  return s;
}

// Moves a profile from its old key to its new one as one unit; rows that
// could not move (their new key exists already) are removed with the old key.
void moveProfile(const QString& oldId, const QString& newId) {
  Transaction t(CurrentDb());
  ConvertProfileData(oldId, newId);
  CurrentDb().executeChecked(QStringLiteral("UPDATE Profiles SET ProfileID = ? WHERE ProfileID = ?"), {newId, oldId});
  for (const auto& [table, column] : kProfileTables)
    CurrentDb().executeChecked(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column)),
                        {oldId});
  t.commit();
}

// The ProfileIDs the key migration of this run found taken.
QStringList duplicateIds;

// Settles the key of a 3.x element in a database filled from 2.x data.
StoredProfile migrateKey(const QString& id, const QString& profileId, const QString& upc, const QString& locality,
                         bool& oldKeyTag) {
  if (id.startsWith(QLatin1Char('M'))) return loadStored(profileId);
  if (id.startsWith(QLatin1Char('I'))) {
    QString discId = id;
    discId.remove(QLatin1Char('I'));
    if (discId.contains(QLatin1Char('.'))) discId.truncate(discId.lastIndexOf(QLatin1Char('.')));
    const QVariant found = CurrentDb().scalar(
        QStringLiteral("SELECT p.ProfileID FROM Profiles p INNER JOIN Discs d ON p.ProfileID = d.ProfileID "
                       "WHERE d.DiscIDSideA = ? LIMIT 1"),
        {discId});
    if (!found.isValid()) return loadStored(profileId);
    const QString foundKey = found.toString();
    if (foundKey == profileId) {
      oldKeyTag = true;
      return loadStored(profileId);
    }
    StoredProfile target = loadStored(profileId);
    if (target.exists) return target;  // the new key is taken: nothing to move onto it
    moveProfile(foundKey, profileId);
    return loadStored(profileId);
  }
  QString oldKey = upc;
  if (upc.size() == 15) oldKey = upc.right(13);
  else if (upc.size() == 13) oldKey = upc.mid(1, 11);
  StoredProfile stored = loadStored(profileId);
  if (oldKey == upc) {
    oldKeyTag = true;
    return stored;
  }
  if (stored.exists) {
    // Collected into the progress window and said once at the end of the run,
    // not in a box of its own for every profile.
    const QString text = ImportText(QStringLiteral("ProfileID")) + QLatin1Char(' ') + profileId + QLatin1Char(' ') +
                         ImportText(QStringLiteral("is already used!"));
    TraceLog(text, TraceLevel::Info);
    progress().AddInfo(text, QString());
    duplicateIds << profileId;
    return stored;
  }
  const QVariant found = CurrentDb().scalar(
      QStringLiteral("SELECT ProfileID FROM Profiles WHERE UPC = ? AND Locality = ? LIMIT 1"), {oldKey, locality});
  if (!found.isValid()) return stored;
  moveProfile(found.toString(), profileId);
  return loadStored(profileId);
}

// The refusal of a collection file: the reason, and when a line is to blame, its text and number.
QString invalidFileText(const QString& reason, const QString& source, qint64 line) {
  QString text = ImportText(QStringLiteral("Invalid collection file!")) + QLatin1Char('\n') + reason;
  if (line > 0)
    text += QLatin1Char('\n') + source + QLatin1Char('\n') + ImportText(QStringLiteral("Line")) + QLatin1Char(' ') +
            QString::number(line);
  return text;
}

// Ends a run that stopped before its loop: window enabled, progress closed.
bool endEarly() {
  mainWindow().SetEnabled(true);
  progress().Close();
  return false;
}

// Texts cut to their column's size, and the profiles that held them.
struct CutValues {
  int count = 0;
  QStringList profiles;  // "Key_1 "Title"", each once, in file order
};

struct LoopResult {
  int failed = 0;
  bool aborted = false;
  QString invalidFile;  // the message when the file proved bad
  CutValues cut;
};

// What the end of an import says about cut values: how many, and in which profiles.
QString cutValuesText(const CutValues& cut) {
  constexpr int kShown = 20;
  QString text = ImportText(QStringLiteral("Values longer than their fields were cut to fit:")) + QLatin1Char(' ') +
                 QString::number(cut.count) + QStringLiteral(", ") + ImportText(QStringLiteral("in these profiles:"));
  for (qsizetype i = 0; i < std::min<qsizetype>(cut.profiles.size(), kShown); ++i) text += QLatin1Char('\n') + cut.profiles[i];
  if (cut.profiles.size() > kShown)
    text += QLatin1Char('\n') + ImportText(QStringLiteral("and")) + QLatin1Char(' ') +
            QString::number(cut.profiles.size() - kShown) + QLatin1Char(' ') + ImportText(QStringLiteral("more"));
  return text;
}

// One "DVD" element, written inside a savepoint of its own; true when the
// profile was written (not skipped as unchanged or locked). Without a tree
// its text is parsed within the namespace declarations in scope where it
// stands in the file.
bool importElement(const QString& text, const XmlNamespaceScope& inScope, const QHash<QString, QString>& fields,
                   const XmlNode* tree, const QString& md5, bool is2x, bool repeated, CutValues& cut) {
  for (const char* required : {"ID", "Title", "UPC"})
    if (!fields.contains(QLatin1String(required)))
      throw DbError(QStringLiteral("The element has no \"%1\".").arg(QLatin1String(required)));
  ProfileContext ctx;
  ctx.id = fields.value(QStringLiteral("ID"));
  ctx.title = fields.value(QStringLiteral("Title"));
  ctx.upc = fields.value(QStringLiteral("UPC"));
  ctx.profileId = QStringLiteral("Key_") + ctx.id;
  // The key names the profile, so it cannot be cut to its column as a text is.
  if (const std::optional<ColumnTypeInfo> key = ColumnType(QStringLiteral("Profiles"), QStringLiteral("ProfileID"));
      key && TextTooLong(ctx.profileId, key->size))
    throw DbError(ImportText(QStringLiteral("The ID is longer than a profile's key can hold:")) + QLatin1Char(' ') +
                  QString::number(TextLength(ctx.id)) + QLatin1Char(' ') +
                  ImportText(QStringLiteral("characters, at most")) + QLatin1Char(' ') +
                  QString::number(key->size - 4) + QLatin1Char('.'));
  ctx.md5 = md5.isEmpty() ? ProfileDigest(text) : md5;
  ctx.locality = LocalityOfProfilerID(ctx.id);
  ctx.is2x = is2x;

  Transaction unit(CurrentDb());
  bool oldKeyTag = false;
  const StoredProfile stored = (!IsProfiler3Database && !is2x)
                                   ? migrateKey(ctx.id, ctx.profileId, ctx.upc, ctx.locality, oldKeyTag)
                                   : loadStored(ctx.profileId);
  ctx.hasRow = stored.exists;
  ctx.storedLastEdited = stored.lastEdited;
  ctx.locks.load(CurrentDb(), ctx.profileId);
  bool doImport = true;
  if (stored.exists)
    doImport = stored.md5 != ctx.md5 && !ctx.locks.isLocked(QStringLiteral("Entire"));
  if (doImport) {
    TraceLog(QStringLiteral("Updating %1, \"%2\"").arg(ctx.profileId, ShortenedText(ctx.title)), TraceLevel::Info);
    progress().AddInfo(ctx.title, ctx.profileId);
    progress().AddSubInfo(QStringLiteral("Main Profile"));
    std::unique_ptr<XmlNode> parsed;
    if (!tree) {
      // Read again by the reader that read it first, within the same
      // namespaces, so that it gives the same tree. (The XML input refuses
      // unparsed what the parser would take minutes over.)
      QString err;
      if (!ParseCollectionElement(text, inScope, nullptr, &parsed, {}, &err) || !parsed) throw DbError(err);
      tree = parsed.get();
    }
    // The same ID twice in one file: the later element is written over the
    // earlier one (unless the two are the same text), and the tree says so.
    if (repeated)
      progress().AddSubInfo(ImportText(QStringLiteral("The file holds this ID more than once: this profile replaces "
                                                      "the one before it.")));
    ctx.dvd = tree;
    ImportProfileFields(ctx);
    ImportProfileSections(ctx);
    // The audit file is written once the outer transaction has committed.
    if (SVNAuditEnabled) progress().AddSubInfo(QStringLiteral("Export SVN Audit Info"));
    progress().ItemDone();
  }
  if (oldKeyTag)
    CurrentDb().execute(QStringLiteral("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES (?, ?, ?)"),
                 {ctx.profileId, QStringLiteral("Profile with old ProfileID_UPC_DiscID"),
                  QStringLiteral("Profile with old ProfileID_UPC_DiscID")});
  unit.commit();
  if (ctx.valuesCut > 0) {
    cut.count += ctx.valuesCut;
    cut.profiles << ctx.profileId + QStringLiteral(" \"") + ShortenedText(ctx.title) + QLatin1Char('"');
  }
  return doImport;
}

// A profile that could not be written, named by its title (or number) and
// the line of its element in the file; the trace keeps its ID, cut as every
// value the trace shows.
void reportFailedElement(const QHash<QString, QString>& fields, int done, qint64 line, const QString& what) {
  const QString name = ShortenedText(fields.value(QStringLiteral("Title"), QStringLiteral("#%1").arg(done + 1)));
  const QString where = line > 0 ? ImportText(QStringLiteral("Line")) + QLatin1Char(' ') + QString::number(line) +
                                       QStringLiteral(": ")
                                 : QString();
  TraceLog(QStringLiteral("Import of \"%1\" (Key_%2, line %3) failed: %4")
               .arg(name, ShortenedText(fields.value(QStringLiteral("ID")), 80))
               .arg(line)
               .arg(ShortenedText(what, 300)),
           TraceLevel::Error);
  progress().AddInfo(ImportText(QStringLiteral("Not imported")) + QStringLiteral(": ") + name + QStringLiteral(" (") +
                         where + ShortenedText(what, 300) + QLatin1Char(')'),
                     QString());
}

LoopResult importLoop(const QString& loadPath, bool is2x, FileCheck& check) {
  LoopResult result;
  int count = 0;
  bool checked = false;
  // True once the file check has passed; false while it runs; throws nothing.
  auto checkPassed = [&](bool waitForIt) {
    if (checked) return true;
    if (!check.finished() && !waitForIt) return false;
    check.wait();
    if (check.failed()) {
      result.invalidFile = invalidFileText(check.errorString(), check.errorSource(), check.errorLine());
      return false;
    }
    checked = true;
    count = check.count();
    progress().SetMax(count);
    return true;
  };
  // Trees are built ahead for the profiles not stored yet; a stored one is
  // mostly unchanged and parsed again only when it is written.
  QSet<QString> stored;
  {
    Recordset rs = CurrentDb().openRecordset(QStringLiteral("SELECT ProfileID FROM Profiles"));
    for (; !rs.eof(); rs.moveNext()) stored.insert(rs.text(QStringLiteral("ProfileID")));
  }
  ElementFeed feed(loadPath, [stored = std::move(stored)](const QString& id) {
    return !stored.contains(QStringLiteral("Key_") + id);
  });
  // The savepoint journals of the profiles stay in memory while the import runs.
  struct TempStoreInMemory {
    QVariant old = CurrentDb().scalar(QStringLiteral("PRAGMA temp_store"));
    TempStoreInMemory() { CurrentDb().execute(QStringLiteral("PRAGMA temp_store = MEMORY")); }
    ~TempStoreInMemory() {
      try {
        CurrentDb().execute(QStringLiteral("PRAGMA temp_store = %1").arg(old.toInt()));
      } catch (...) {
      }
    }
  } tempStore;
  std::optional<Transaction> outer;
  outer.emplace(CurrentDb());
  QElapsedTimer sinceCommit;
  sinceCommit.start();
  int done = 0, sinceLast = 0;
  FeedElement element;
  QSet<QString> seenIds;
  // Profiles written since the last commit: their audit files show only
  // committed data, so they are written after it.
  QStringList toAudit;
  auto writeAuditFiles = [&toAudit] {
    for (const QString& profileId : std::as_const(toAudit)) WriteProfileAuditFile(profileId);
    toAudit.clear();
  };
  while (feed.next(element)) {
    try {
      const QString id = element.fields.value(QStringLiteral("ID"));
      bool repeated = false;
      if (!id.isEmpty()) {
        repeated = seenIds.contains(id);
        seenIds.insert(id);
      }
      if (importElement(element.text, element.namespaces, element.fields, element.tree.get(), element.md5, is2x,
                        repeated, result.cut) &&
          SVNAuditEnabled)
        toAudit << QStringLiteral("Key_") + id;
    } catch (const DbError& e) {
      // A full disk or an I/O error ends the run at once: what the current
      // transaction holds is rolled back, what was committed before stays.
      if (CollectionRefusedWrite(e)) throw;
      ++result.failed;
      reportFailedElement(element.fields, done, element.line, e.message());
    } catch (const std::exception& e) {
      ++result.failed;
      reportFailedElement(element.fields, done, element.line, QString::fromUtf8(e.what()));
    }
    feed.recycle(std::move(element));
    ++done;
    ++sinceLast;
    const bool passed = checkPassed(false);
    if (!result.invalidFile.isEmpty()) return result;  // rolls back what this run wrote
    progress().SetValue(done);
    progress().SetLabel(passed ? QStringLiteral("%1/%2").arg(done).arg(count) : QString::number(done));
    if (passed && (sinceLast >= commitEvery || sinceCommit.elapsed() >= commitMs)) {
      outer->commit();
      writeAuditFiles();
      outer.emplace(CurrentDb());
      sinceLast = 0;
      sinceCommit.restart();
    }
    progress().Pump();
    if (ProgressAborted) {
      if (!checkPassed(true)) return result;
      outer->commit();
      writeAuditFiles();
      result.aborted = true;
      return result;
    }
  }
  if (!checkPassed(true)) return result;
  if (feed.hasError()) {
    // The check read the file whole, so this is a change made meanwhile.
    result.invalidFile = invalidFileText(feed.errorString(), feed.errorSource(), feed.errorLine());
    return result;
  }
  outer->commit();
  writeAuditFiles();
  progress().SetLabel(QStringLiteral("%1/%2").arg(done).arg(count));
  return result;
}

}  // namespace

QString ImportText(const QString& text) { return Translate(text); }

void SetImportCommitInterval(int profiles, int milliseconds) {
  commitEvery = profiles;
  commitMs = milliseconds;
}

QString LocalityOfProfilerID(const QString& id) {
  const qsizetype dot = id.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return QStringLiteral("United States");
  bool ok = false;
  const int n = id.mid(dot + 1).toShort(&ok);
  if (!ok || n < 1 || n > int(std::size(kLocalities))) return QString();
  return QLatin1String(kLocalities[n - 1]);
}

QString SplitPrice(const QString& priceText) {
  const QChar sep = DecimalSeparator.isEmpty() ? QLatin1Char('.') : DecimalSeparator.at(0);
  auto isSeparator = [sep](QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char(',') || c == sep || c == QLatin1Char('\'') ||
           c == QChar(0x00A0) || c == QChar(0x202F);
  };
  // The decimal point is the rightmost "." or "," (or the locale's separator)
  // that has one or two digits after it; the others group thousands. The
  // symbol is what is left without digits, separators and the blanks around it.
  qsizetype point = -1;
  for (qsizetype i = priceText.size() - 1, digits = 0; i >= 0; --i) {
    const QChar c = priceText.at(i);
    if (c.isDigit() && c.unicode() < 0x80) {
      ++digits;
    } else if (isSeparator(c)) {
      if (c != QLatin1Char('\'') && c.unicode() != 0x00A0 && c.unicode() != 0x202F && digits >= 1 && digits <= 2)
        point = i;
      break;
    } else if (digits > 0) {
      break;
    }
  }
  QString number, symbol;
  for (qsizetype i = 0; i < priceText.size(); ++i) {
    const QChar c = priceText.at(i);
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) number += c;
    else if (i == point) number += sep;
    else if (!isSeparator(c)) symbol += c;
  }
  symbol = symbol.trimmed();
  if (symbol.startsWith(QLatin1Char('?'))) symbol = QStringLiteral("\u20AC");
  return number + QLatin1Char('|') + symbol;
}

void ConvertProfileData(const QString& oldId, const QString& newId) {
  TraceLog(QStringLiteral("ConvertProfileData(%1, %2)").arg(oldId, newId), TraceLevel::Enter);
  Transaction t(CurrentDb());
  for (const auto& [table, column] : kProfileTables)
    CurrentDb().executeChecked(QStringLiteral("UPDATE OR IGNORE %1 SET %2 = ? WHERE %2 = ?")
                            .arg(QLatin1String(table), QLatin1String(column)),
                        {newId, oldId});
  t.commit();
}

namespace {

// A copy of file in the private temporary folder, read in one pass; nullptr
// (with reason) when it cannot be made.
// The copy is the file importPrivateCopyName in the returned folder, which
// goes with it.
const QString importPrivateCopyName = QStringLiteral("import.xml");
std::unique_ptr<TemporaryFolder> copyPrivately(const QString& file, QString& reason) {
  const QString folder = TempDataFolder.isEmpty() ? QDir::tempPath() + QLatin1Char('/') : TempDataFolder;
  MakeFolder(folder);
  auto copy = std::make_unique<TemporaryFolder>(folder + QStringLiteral("import-XXXXXX"));
  if (!copy->isValid()) {
    reason = copy->errorString();
    return nullptr;
  }
  QFile source;
  if (!OpenRegularFile(source, file, &reason)) return nullptr;
  if (!ReplaceFileFrom(source, copy->path() + QLatin1Char('/') + importPrivateCopyName, LinkAtTarget::Replace, &reason,
                       false))
    return nullptr;
  return copy;
}

// The part of the import that runs with the main window disabled.
bool runImport(const QString& loadPath) {
  ResetProgressAborted();
  mainWindow().SetEnabled(false);
  progress().Show(ImportText(QStringLiteral("Loading XML...")), ShowProgressDetails);
  progress().AddInfo(ImportText(QStringLiteral("Loading XML")), QString());
  progress().Pump();

  // The first element decides the form (2.x or 3.x); the whole file is
  // checked on a thread of its own while the import runs.
  bool is2x = false;
  {
    CollectionReader probe;
    const bool opened = probe.open(loadPath);
    const bool any = opened && probe.nextDvd(nullptr);
    if (!opened || probe.hasError()) {
      const QString text = invalidFileText(probe.errorString(), probe.errorSource(), probe.errorLine());
      TraceLog(text, TraceLevel::Error);
      message(text, MsgButtons::OK, MsgIcon::Exclamation, ImportText(QStringLiteral("Invalid file")));
      return endEarly();
    }
    if (!any) {  // a collection without "DVD" elements: nothing to import, nothing wrong
      TraceLog(QStringLiteral("The collection file holds no profile: ") + loadPath, TraceLevel::Info);
      endEarly();
      return true;
    }
    is2x = !probe.firstHasMediaTypes();
  }
  FileCheck check(loadPath);
  progress().SetValue(0);
  progress().SetCaption(ImportText(QStringLiteral("Processing XML...")));
  progress().Pump();

  const qlonglong rows = CurrentDb().scalar(QStringLiteral("SELECT COUNT(*) FROM Profiles"), {}, 0).toLongLong();
  if (is2x) {
    if (rows != 0 && IsProfiler3Database) {
      const MsgResult r = prompts().message(
          ImportText(QStringLiteral("You already have imported Profiler 3.x data previously.")) + '\n' +
              ImportText(QStringLiteral("It is not recommended to import DVD Profiler 2.x data on top of it!")) + '\n' +
              ImportText(QStringLiteral("You will get duplicate entries!")) + '\n' +
              ImportText(QStringLiteral("Continue regardless?")),
          // Nobody to answer (a command file without a screen): No, and nothing changes.
          MsgButtons::YesNo, MsgIcon::Exclamation, ImportText(QStringLiteral("Import not recommended!")), MsgResult::No,
          owner());
      if (r != MsgResult::Yes) return endEarly();
    }
  } else {
    if (rows != 0 && !IsProfiler3Database) {
      const MsgResult r = prompts().message(
          ImportText(QStringLiteral("This is the first time you are importing Profiler 3.x data.")) + '\n' +
              ImportText(QStringLiteral("After this it is not recommended to import DVD Profiler 2.x data again!")) +
              '\n' + ImportText(QStringLiteral("You will get duplicate entries otherwise!")) + '\n',
          MsgButtons::OKCancel, MsgIcon::Information, ImportText(QStringLiteral("Import Profiler 3.x data")),
          std::nullopt, owner());
      if (r != MsgResult::OK) return endEarly();
    }
  }
  // Said once the file has proved a collection file, not before.
  const bool remindCoverPath = !is2x && rows == 0;
  duplicateIds.clear();

  LoopResult result;
  DeferredIndexes deferred(rows == 0);
  AuditFailureScope auditFailures;  // shown once, at the end of the run
  try {
    result = importLoop(loadPath, is2x, check);
  } catch (const std::exception& e) {
    const auto* dbError = dynamic_cast<const DbError*>(&e);
    if (dbError && dbError->isStorageFailure()) {
      // The storage failed under the database: say so (not "Invalid
      // collection file!"); the list shows what earlier commits kept.
      const QString text = StorageFailureText(*dbError, CurrentDb().path());
      TraceLog(QStringLiteral("Import ended: %1").arg(dbError->message()), TraceLevel::Error);
      progress().AddInfo(text, QString());
      message(text, MsgButtons::OK, MsgIcon::Exclamation, ImportText(QStringLiteral("Import")));
      mainWindow().GetMovieNames();
      return endEarly();
    }
    if (dbError && dbError->isBusy()) {
      // Another instance or program kept the collection for itself longer
      // than the busy timeout: not a fault of the file.
      const QString text = ImportText(QStringLiteral("The collection database is busy: another program or instance "
                                                     "is writing it. Please try again later.")) +
                           QLatin1Char('\n') + dbError->message();
      TraceLog(QStringLiteral("Import ended: %1").arg(dbError->message()), TraceLevel::Error);
      progress().AddInfo(text, QString());
      message(text, MsgButtons::OK, MsgIcon::Exclamation, ImportText(QStringLiteral("Import")));
      mainWindow().GetMovieNames();
      return endEarly();
    }
    TraceLog(QStringLiteral("Import ended: %1").arg(QString::fromUtf8(e.what())), TraceLevel::Error);
    message(invalidFileText(QString::fromUtf8(e.what()), QString(), 0), MsgButtons::OK, MsgIcon::Exclamation,
            ImportText(QStringLiteral("Invalid file")));
    return endEarly();
  }
  deferred.rebuild();
  if (!result.invalidFile.isEmpty()) {
    TraceLog(result.invalidFile, TraceLevel::Error);
    message(result.invalidFile, MsgButtons::OK, MsgIcon::Exclamation, ImportText(QStringLiteral("Invalid file")));
    return endEarly();
  }
  if (result.aborted) {
    progress().Close();  // closed already unless the system ended the run
    mainWindow().SetEnabled(true);
    mainWindow().GetMovieNames();
    return false;
  }
  if (SVNAuditEnabled) {
    progress().AddInfo(ImportText(QStringLiteral("Syncing SVN Audit Trail")), QString());
    progress().SetCaption(ImportText(QStringLiteral("Syncing SVN Audit Trail...")));
    progress().Pump();
    CommitDatabaseAudit(QStringLiteral("Import Profiler XML"));
  }
  if (remindCoverPath)
    message(ImportText(QStringLiteral("Don't forget to point 'Tools->Settings...->Path Settings->Cover Path' to the "
                                      "image folder of your Profiler database!")),
            MsgButtons::OK, MsgIcon::Information, QString());
  if (RemoveBirthYears) RemoveUnneededBirthYears();
  mainWindow().ChangeMode(true);
  mainWindow().SetEnabled(true);
  if (!duplicateIds.isEmpty()) {
    QString text = ImportText(QStringLiteral("These ProfileIDs are already used; their profiles were not moved:"));
    const int shown = std::min<int>(static_cast<int>(duplicateIds.size()), 20);
    for (int i = 0; i < shown; ++i) text += QLatin1Char('\n') + duplicateIds[i];
    if (duplicateIds.size() > shown) text += QStringLiteral("\n…");
    message(text, MsgButtons::OK, MsgIcon::Exclamation, ImportText(QStringLiteral("Duplicate ProfileID")));
  }
  if (result.cut.count > 0) {
    const QString text = cutValuesText(result.cut);
    TraceLog(text, TraceLevel::Error);
    progress().AddInfo(text, QString());
    message(text, MsgButtons::OK, MsgIcon::Information, ImportText(QStringLiteral("Import")));
  }
  if (result.failed > 0 || !auditFailures.failures().isEmpty()) {
    // Not a bare "Finished!": the window keeps what went wrong.
    QStringList texts;
    if (result.failed > 0)
      texts << QString::number(result.failed) + QLatin1Char(' ') +
                   ImportText(QStringLiteral("profiles could not be imported; see the progress window and the "
                                             "trace log."));
    if (const QStringList& audit = auditFailures.failures(); !audit.isEmpty())
      texts << ImportText(QStringLiteral("The audit trail failed:")) + QLatin1Char('\n') +
                   audit.mid(0, 10).join(QLatin1Char('\n')) + (audit.size() > 10 ? QStringLiteral("\n…") : QString());
    for (const QString& text : std::as_const(texts)) progress().AddInfo(text, QString());
    message(texts.join(QStringLiteral("\n\n")), MsgButtons::OK, MsgIcon::Exclamation,
            ImportText(QStringLiteral("Import")));
    progress().Close();
  } else {
    progress().UnloadForm();
  }
  IsProfiler3Database = !is2x;
  WriteDbInfo(QStringLiteral("Profiler3"), is2x ? QStringLiteral("False") : QStringLiteral("True"), QString());
  // A run in which profiles failed is no success, whatever it wrote.
  return result.failed == 0;
}

}  // namespace

bool ImportProfilerData(const QString& fileArg) {
  const LongJob job(QStringLiteral("ImportProfilerData"));
  QString file = fileArg;
  TraceLog(QStringLiteral("ImportProfilerData(%1)").arg(file), TraceLevel::Enter);
  // "No open database!", or that a read-only collection takes no import.
  if (!CheckWritableDatabase()) return false;
  if (file.isEmpty()) {
    const QString last =
        GetINIString(QStringLiteral("Main"), QStringLiteral("CollectionFile"), UserDataFolder + "collection.xml",
                     SettingsFile);
    file = prompts().openFile(ImportText(QStringLiteral("Please select your DVD Profiler collection file")), last,
                              ImportText(QStringLiteral("DVD Profiler Collection File")) + " (*.xml *.7z)", owner());
    if (file.isEmpty()) return false;
  }
  const QFileInfo info(file);
  if (const auto special = NotRegularFileReason(file)) {
    message(invalidFileText(*special, QString(), 0), MsgButtons::OK, MsgIcon::Exclamation,
            ImportText(QStringLiteral("Invalid file")));
    return false;
  }
  if (!info.exists() || !info.isFile()) {
    message(ImportText(QStringLiteral("Entered file does not exist")), MsgButtons::OK, MsgIcon::Information,
            ImportText(QStringLiteral("Wrong Path")));
    return false;
  }
  QString loadPath = file;
  // A ".7z" is unpacked into a fresh private folder, so no file of an earlier
  // run is read; only the expected ".xml", and only a regular file.
  struct FolderGuard {
    QString path;
    ~FolderGuard() { if (!path.isEmpty()) RemoveFolderTree(path); }
  } unpackDir;
  if (info.suffix().toLower() == QLatin1String("7z")) {
    unpackDir.path = Extract7zToNewFolder(file, TempDataFolder);
    QString expected, reason;
    if (unpackDir.path.isEmpty()) {
      reason = Last7zRefusal().isEmpty() ? ImportText(QStringLiteral("The archive could not be unpacked."))
                                         : Last7zRefusal();
    } else {
      // An archive named otherwise than its collection file: its one ".xml" file is the collection.
      expected = UnpackedArchiveMember(unpackDir.path, info.completeBaseName() + ".xml", &reason);
    }
    if (!reason.isEmpty()) {
      TraceLog(QStringLiteral("ImportProfilerData: ") + reason, TraceLevel::Error);
      message(invalidFileText(reason, QString(), 0), MsgButtons::OK, MsgIcon::Exclamation,
              ImportText(QStringLiteral("Invalid file")));
      return false;
    }
    loadPath = expected;
  }
  WriteINIString(QStringLiteral("Main"), QStringLiteral("CollectionFile"), file, SettingsFile);

  // The import reads its file several times (the check, the elements): all
  // of them read one private copy, so a file rewritten meanwhile cannot give
  // the check other bytes than those imported. An unpacked archive is private
  // already.
  std::unique_ptr<TemporaryFolder> privateCopy;
  if (unpackDir.path.isEmpty()) {
    QString reason;
    privateCopy = copyPrivately(loadPath, reason);
    if (!privateCopy) {
      message(invalidFileText(reason, QString(), 0), MsgButtons::OK, MsgIcon::Exclamation,
              ImportText(QStringLiteral("Invalid file")));
      return false;
    }
    loadPath = privateCopy->path() + QLatin1Char('/') + importPrivateCopyName;
  }

  try {
    return runImport(loadPath);
  } catch (const std::exception& e) {
    // Whatever went wrong outside a single profile: say so, leave the window usable.
    const auto* dbError = dynamic_cast<const DbError*>(&e);
    const QString what = dbError && dbError->isStorageFailure() && CurrentDatabase
                             ? StorageFailureText(*dbError, CurrentDatabase->path())
                             : QString::fromUtf8(e.what());
    TraceLog(QStringLiteral("ImportProfilerData: ") + what, TraceLevel::Error);
    message(ImportText(QStringLiteral("The import stopped:")) + QLatin1Char('\n') + what, MsgButtons::OK,
            MsgIcon::Exclamation, ImportText(QStringLiteral("Import")));
    return endEarly();
  }
}

void ImportProfilerDataFromMenu() { ImportProfilerData(QString()); }

bool ImportProfilerDataCommand(const QString& argument, QString& error) {
  QString file = argument.trimmed();
  if (file.size() >= 2 && file.startsWith(QLatin1Char('"')) && file.endsWith(QLatin1Char('"')))
    file = file.mid(1, file.size() - 2);
  if (file.isEmpty()) {
    error = QStringLiteral("No collection file named.");
    return false;
  }
  // Said once, with the line: the import itself would say it again.
  if (!CheckWritableDatabase(&error)) return false;
  const bool ok = ImportProfilerData(file);
  if (!ok) error = QStringLiteral("The collection import did not complete.");
  return ok;
}
