#include "exchange/DatabaseDump.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <cmath>
#include <optional>

#include "core/DumpReader.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/LongJob.h"
#include "core/MainWindowHooks.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/XmlInput.h"
#include "database/DatabaseFiles.h"
#include "database/FieldText.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "platform/SafeFile.h"

namespace {

// Characters that XML 1.0 cannot carry, not even as references, are left out.
bool isXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

QString xmlSafe(const QString& s, bool* changed) {
  bool clean = true;
  for (QChar c : s) {
    const ushort u = c.unicode();
    if ((u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || u >= 0xD800) { clean = false; break; }
  }
  if (clean) return s;
  QString out;
  out.reserve(s.size());
  for (char32_t c : s.toUcs4())
    if (isXmlChar(c)) out += QString::fromUcs4(&c, 1);
    else *changed = true;
  return out;
}

QString crlfToLf(const QString& s) {
  if (!s.contains(QLatin1Char('\r'))) return s;
  QString t = s;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return t;
}

// "#0.00###" with "." whatever the locale.
QString formatDouble(double d) {
  QString s = QString::number(d, 'f', 5);
  const int dot = s.indexOf(QLatin1Char('.'));
  int end = s.size();
  while (end > dot + 3 && s.at(end - 1) == QLatin1Char('0')) --end;
  s.truncate(end);
  if (s == QLatin1String("-0.00")) s = QStringLiteral("0.00");
  return s;
}

QString formatDate(const QString& stored) {
  if (stored.size() == 19 && stored.at(10) == QLatin1Char(' ')) {
    if (stored.mid(11) == QLatin1String("00:00:00")) return stored.left(10);
    return stored.left(10) + QLatin1Char('T') + stored.mid(11) + QLatin1String(".000Z");
  }
  return stored;
}

// The text of one non-Null value in the dump; nullopt when the column is left out.
std::optional<QString> dumpText(const QVariant& v, int dao) {
  switch (dao) {
    case DaoType::dbBoolean:
      if (v.toLongLong() == 0) return std::nullopt;
      return QStringLiteral("True");
    case DaoType::dbByte:
    case DaoType::dbInteger:
    case DaoType::dbLong: return QString::number(v.toLongLong());
    case DaoType::dbDouble:
    case DaoType::dbSingle:
    case DaoType::dbCurrency: return formatDouble(v.toDouble());
    case DaoType::dbDate: return formatDate(v.toString());
    // Text and memo: an empty memo is written as an empty element, like an
    // empty text, so that it comes back as "" rather than Null.
    case DaoType::dbText:
    case DaoType::dbMemo: return crlfToLf(v.toString());
    default: return v.toString();
  }
}

// A CR that is not part of a line end is written as a reference: a parser
// would read a raw one as LF.
void writeText(QXmlStreamWriter& w, const QString& text) {
  if (!text.contains(QLatin1Char('\r'))) {
    w.writeCharacters(text);
    return;
  }
  const QStringList pieces = text.split(QLatin1Char('\r'));
  for (int i = 0; i < pieces.size(); ++i) {
    if (i > 0) w.writeEntityReference(QStringLiteral("#13"));
    if (!pieces[i].isEmpty()) w.writeCharacters(pieces[i]);
  }
}

struct ColumnInfo {
  QString name;
  int dao = DaoType::dbText;
};

std::vector<ColumnInfo> columnsOf(Database& db, const QString& table) {
  std::vector<ColumnInfo> cols;
  const TableDef def = db.tableDef(table);
  for (const FieldDef& f : def.fields) {
    const auto t = ColumnType(table, f.name);
    cols.push_back({f.name, t ? t->daoType : f.daoType});
  }
  return cols;
}

void pump() { progress().Pump(); }

}  // namespace

const QStringList& DumpTableOrder() {
  static const QStringList order = [] {
    QStringList r = {
        "Users", "Currencies", "Retailers", "AdditionalInfo", "Alias", "AudioFormats", "Awards", "BoxSet",
        "CastCrew", "DBInfo", "Discs", "Episodes", "Events", "Features", "Genres", "LoanInfo",
        "Locks", "MetaInfo", "Profile2Episodes", "Profiles", "PurchaseInfo", "Regions", "Reviews", "SQLQueries",
        "SRPInfo", "Studios", "Subtitles", "Tags", "Translation", "TVCastCrew", "TVSeries", "VideoFormat"};
    // A table the schema gains is written after these, so that a dump holds
    // every table a restore asks for.
    for (const QString& t : SchemaTables())
      if (!r.contains(t, Qt::CaseInsensitive)) r << t;
    return r;
  }();
  return order;
}

QStringList DumpMissingTables(const QStringList& tablesRead) {
  QSet<QString> read;
  for (const QString& t : tablesRead) read.insert(t.toLower());
  QStringList missing;
  for (const QString& t : DumpTableOrder())
    if (!read.contains(t.toLower()) && IsKnownTable(t)) missing << t;
  return missing;
}

// ------------------------------------------------------------------- writer

DumpWriteResult WriteDatabaseDump(Database& db, const QString& file) {
  DumpWriteResult result;
  InstallSchemaTypes();
  QSaveFile out;
  if (!OpenSaveFile(out, file, &result.error)) return result;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(2);
  w.writeStartDocument();
  w.writeComment(QStringLiteral(" Trovalan Version ") + AppVersion + QStringLiteral(" Tables Export "));
  const QLocale loc = QLocale::system();
  const QDateTime now = QDateTime::currentDateTime();
  w.writeComment(QStringLiteral(" Exported: ") + loc.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                 loc.toString(now.time(), QLocale::LongFormat) + QLatin1Char(' '));
  w.writeStartElement(QStringLiteral("TRVDatabase"));
  w.writeAttribute(QStringLiteral("Format"), QString::number(kDumpFormat));

  bool aborted = false;
  int cleaned = 0;
  qlonglong rowsWritten = 0;
  result.tablesTotal = static_cast<int>(DumpTableOrder().size());
  for (const QString& dumpName : DumpTableOrder()) {
    if (ProgressAborted) { aborted = true; break; }
    ++result.tablesStarted;
    const QString table = SchemaTableName(dumpName);
    w.writeStartElement(QStringLiteral("Table"));
    w.writeAttribute(QStringLiteral("Name"), dumpName);
    progress().SetCaption(tr_(QStringLiteral("Exporting Table")) + QLatin1Char(' ') + dumpName + QStringLiteral("..."));
    progress().SetValue(0);
    if (table.isEmpty() || !db.hasTable(table)) {
      TraceLog(QStringLiteral("ExportTables: the database has no table %1").arg(dumpName), 1);
      w.writeEndElement();
      continue;
    }
    const qlonglong total = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table, {}, 0).toLongLong();
    if (total != 0) progress().SetMax(static_cast<int>(std::min<qlonglong>(total, INT_MAX)));
    const QString of = QLatin1Char(' ') + tr_(QStringLiteral("of")) + QLatin1Char(' ') + QString::number(total);
    progress().SetLabel(tr_(QStringLiteral("Record")) + QStringLiteral(" 0") + of);
    progress().AddInfo(tr_(QStringLiteral("Exporting table")) + QLatin1Char(' ') + dumpName + QStringLiteral("..."));
    pump();
    qlonglong step = static_cast<qlonglong>(std::nearbyint(static_cast<double>(total) / 100.0));
    if (step == 0) step = 1;

    const std::vector<ColumnInfo> cols = columnsOf(db, table);
    QStringList names;
    for (const ColumnInfo& c : cols) names << c.name;
    Recordset rs = db.openRecordset(QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) +
                                    QStringLiteral(" FROM ") + table + QStringLiteral(" ORDER BY rowid"));
    std::vector<QString> types;
    for (const ColumnInfo& c : cols) types.push_back(QString::number(c.dao));
    qlonglong n = 0;
    for (; !rs.eof(); rs.moveNext()) {
      w.writeStartElement(QStringLiteral("TableRow"));
      for (size_t i = 0; i < cols.size(); ++i) {
        const QVariant v = rs.value(static_cast<int>(i));
        if (v.isNull()) continue;
        const std::optional<QString> text = dumpText(v, cols[i].dao);
        if (!text) continue;
        bool changed = false;
        const QString safe = xmlSafe(*text, &changed);
        if (changed) ++cleaned;
        w.writeStartElement(QStringLiteral("Field"));
        w.writeAttribute(QStringLiteral("Name"), cols[i].name);
        w.writeAttribute(QStringLiteral("Type"), types[i]);
        if (!safe.isEmpty()) writeText(w, safe);
        w.writeEndElement();
      }
      w.writeEndElement();
      ++rowsWritten;
      if (ProgressAborted) { aborted = true; break; }
      ++n;
      if (n % step == 0) {
        progress().SetValue(static_cast<int>(std::min<qlonglong>(n, INT_MAX)));
        progress().SetLabel(tr_(QStringLiteral("Record")) + QLatin1Char(' ') + QString::number(n) + of);
      }
      pump();
    }
    w.writeEndElement();
    if (aborted) break;
  }
  // A stopped dump is no dump: the file at the name keeps what it held (or
  // stays absent), so that no cut-off dump can be restored as a whole one.
  if (aborted) {
    out.cancelWriting();
    result.stopped = true;
    return result;
  }
  // The end mark: only a dump written to its end carries it.
  w.writeEmptyElement(QString::fromUtf16(kDumpEndElement));
  w.writeAttribute(QStringLiteral("Tables"), QString::number(result.tablesStarted));
  w.writeAttribute(QStringLiteral("Rows"), QString::number(rowsWritten));
  w.writeEndElement();
  w.writeEndDocument();
  if (cleaned > 0)
    TraceLog(QStringLiteral("ExportTables: %1 values held characters that XML cannot carry; they were left out")
                 .arg(cleaned), 1);
  if (QString why; w.hasError() || !FinishSaveFile(out, &why)) {
    result.error = why.isEmpty() ? out.errorString() : why;
    return result;
  }
  result.written = true;
  result.complete = true;
  return result;
}

DumpWriteResult ExportTables(const QString& file) {
  const LongJob job(QStringLiteral("ExportTables"));
  if (!CurrentDatabase) {
    prompts().message(QStringLiteral("No open database!"), MsgButtons::OK, MsgIcon::Exclamation);
    return {};
  }
  ResetProgressAborted();
  mainWindow().EnableExport(true);
  progress().Show(tr_(QStringLiteral("Exporting Table")), ShowProgressDetails);
  DumpWriteResult r;
  try {
    r = WriteDatabaseDump(*CurrentDatabase, file);
  } catch (const DbError& e) {
    r.error = e.message();
  }
  // Asked while the job still runs: the stop request ends with the last job.
  if (r.stopped) r.stoppedToClose = LongJobsStopRequested();
  if (!r.written && !r.stopped) {
    TraceLog(QStringLiteral("ExportTables: ") + r.error, 1);
    prompts().message(tr_(QStringLiteral("The database export could not be written:")) + QLatin1Char(' ') + r.error,
                      MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Trovalan"));
  }
  return r;
}

// ------------------------------------------------------------------ restore

namespace {

// The tables the restore empties, in this order (those that others reference last).
const char* const kDeleteOrder[] = {
    "AdditionalInfo", "Alias",    "AudioFormats", "Awards",     "BoxSet",  "CastCrew",     "Discs",
    "Episodes",       "Events",   "Features",     "Genres",     "LoanInfo", "Locks",       "MetaInfo",
    "Profile2Episodes", "Profiles", "PurchaseInfo", "Regions",  "Reviews", "SQLQueries",   "SRPInfo",
    "Studios",        "Subtitles", "Tags",        "Translation", "TVCastCrew", "TVSeries", "VideoFormat",
    "Users",          "Currencies", "Retailers"};

struct TargetTable {
  QString name;  // canonical
  std::vector<ColumnInfo> columns;
  QHash<QString, int> exact;   // name as the schema spells it -> column
  QHash<QString, int> byName;  // lower-case name -> column
  std::vector<int> booleans;   // Yes/No columns: an absent one is False
  std::vector<int> key;        // the primary key (or the first unique index): what names a skipped row
  bool keepExisting = false;   // DbInfo: existing names keep their values
  int pathColumn = -1;         // Tags: the path (the key beside the owner), and the name
  int nameColumn = -1;
  QHash<QByteArray, QString> sqlFor;  // column set -> INSERT statement
};

// The columns that name a row of t: its primary key, else its first unique
// index, else every column.
std::vector<int> keyColumns(Database& db, const TargetTable& t) {
  const TableDef def = db.tableDef(t.name);
  auto indexOf = [&](const QString& name) { return t.byName.value(name.toLower(), -1); };
  std::vector<int> key;
  for (const FieldDef& f : def.fields)
    if (f.primaryKey && indexOf(f.name) >= 0) key.push_back(indexOf(f.name));
  if (!key.empty()) return key;
  for (const IndexDef& ix : def.indexes) {
    if (!ix.primary && !ix.unique) continue;
    for (const QString& f : ix.fields)
      if (indexOf(f) >= 0) key.push_back(indexOf(f));
    if (!key.empty()) return key;
  }
  for (int i = 0; i < static_cast<int>(t.columns.size()); ++i) key.push_back(i);
  return key;
}

class RestoreHandler : public DumpHandler {
 public:
  // The progress texts are translated before the restore's transaction starts:
  // a translation lookup may record a new text in the table being restored.
  explicit RestoreHandler(Database& db)
      : db_(db),
        deleting_(tr_(QStringLiteral("Deleting existing data..."))),
        importing_(tr_(QStringLiteral("Importing Table")) + QLatin1Char(' ')),
        tableWord_(tr_(QStringLiteral("Table")) + QLatin1Char(' ')),
        of_(QLatin1Char(' ') + tr_(QStringLiteral("of")) + QStringLiteral(" 32")) {}

  bool databaseStarted() override {
    progress().SetCaption(deleting_);
    progress().AddInfo(deleting_);
    pump();
    tx_.emplace(db_);
    for (const char* t : kDeleteOrder) db_.executeChecked(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    // The plain (not unique) indexes of the emptied tables are built again in
    // one pass after the inserts, which is much faster than keeping them up to
    // date row by row; unique ones stay, so a repeated key is still skipped.
    // Both steps belong to the restore's transaction.
    QStringList emptied;
    for (const char* t : kDeleteOrder) emptied << QStringLiteral("'%1'").arg(QLatin1String(t));
    for (Recordset rs = db_.openRecordset(
             QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                            "AND tbl_name IN (%1)").arg(emptied.join(QStringLiteral(", "))));
         !rs.eof(); rs.moveNext()) {
      const QString sql = rs.text(QStringLiteral("sql"));
      if (sql.startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive))
        plainIndexes_.push_back({rs.text(QStringLiteral("name")), sql});
    }
    for (const auto& ix : plainIndexes_)
      db_.executeChecked(QStringLiteral("DROP INDEX \"%1\"").arg(QString(ix.first).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
    progress().SetMax(32);
    progress().SetValue(0);
    pump();
    return !ProgressAborted;
  }

  bool tableStarted(const QString& name) override {
    progress().SetCaption(importing_ + name + QStringLiteral("..."));
    progress().AddInfo(importing_ + name + QStringLiteral("..."));
    pump();
    return !ProgressAborted;
  }

  bool tableEnded(const QString&) override {
    ++tablesDone_;
    if (tablesDone_ <= 32) progress().SetValue(tablesDone_);
    progress().SetLabel(tableWord_ + QString::number(tablesDone_) + of_);
    pump();
    return !ProgressAborted;
  }

  bool row(const QString& tableName, const std::vector<DumpField>& fields) override {
    if (ProgressAborted) return false;
    TargetTable* t = target(tableName);
    if (!t) return refuse(QStringLiteral("the database has no table \"%1\"").arg(tableName));

    QByteArray set;
    set.reserve(static_cast<int>(fields.size() + t->booleans.size()));
    DbParams params;
    params.reserve(fields.size() + t->booleans.size());
    for (const DumpField& f : fields) {
      int col = t->exact.value(f.name, -1);
      if (col < 0) col = t->byName.value(f.name.toLower(), -1);
      if (col < 0) return refuse(QStringLiteral("the table %1 has no column \"%2\"").arg(t->name, f.name));
      if (set.contains(static_cast<char>(col)))
        return refuse(QStringLiteral("the column %1 of table %2 stands twice in one row").arg(t->name, f.name));
      std::optional<QVariant> v = DumpValueForColumn(f.text, t->columns[col].dao);
      if (!v)
        return refuse(QStringLiteral("\"%1\" is no value for the column %2 of table %3")
                          .arg(TextCutTo(f.text, 80), t->columns[col].name, t->name));
      set.append(static_cast<char>(col));
      params.push_back(std::move(*v));
    }
    for (int b : t->booleans)
      if (!set.contains(static_cast<char>(b))) {
        set.append(static_cast<char>(b));
        params.push_back(QVariant(0));
      }
    if (t->pathColumn >= 0) fillTagPath(*t, set, params);
    QString& sql = t->sqlFor[set];
    if (sql.isEmpty()) {
      QStringList names, marks;
      for (char c : set) {
        names << t->columns[static_cast<unsigned char>(c)].name;
        marks << QStringLiteral("?");
      }
      sql = (t->keepExisting ? QStringLiteral("INSERT OR IGNORE INTO ") : QStringLiteral("INSERT INTO ")) + t->name +
            QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
            marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    try {
      // DbInfo keeps the values it holds by design: a name it has already is no skipped row.
      if (db_.execute(sql, params) == 0 && !t->keepExisting) skip(*t, set, params);
    } catch (const DbError& e) {
      const int primary = e.code() & 0xff;
      // SQLITE_CONSTRAINT (19), SQLITE_MISMATCH (20), SQLITE_TOOBIG (18): this row only.
      if (primary != 19 && primary != 20 && primary != 18) throw;
      QStringList values;
      for (const QVariant& p : params) values << TextCutTo(p.toString(), 80);
      return refuse(e.message(), sql + QStringLiteral(" -- ") + values.join(QStringLiteral(", ")));
    }
    ++inserted_;
    if (++rowCount_ >= 1500) {
      rowCount_ = 0;
      pump();
      if (ProgressAborted) return false;
    }
    return true;
  }

  void commit() {
    {
      // The indexes as they were stored, whatever build stored them.
      const LegacyDoubleQuotes stored(db_);
      for (const auto& ix : plainIndexes_) db_.executeChecked(ix.second);
    }
    tx_->commit();
  }
  // Undoes the emptying and every insert (the set-aside indexes come back with it).
  void rollback() { tx_.reset(); }
  bool started() const { return tx_.has_value(); }
  int inserted() const { return inserted_; }
  int refused() const { return refused_; }
  int skipped() const { return skipped_; }

 private:
  // A title's tags are told apart by their path. A dump of the days when they
  // were told apart by their name may hold a tag without one: it stands at
  // the top, where its path is its name.
  static void fillTagPath(const TargetTable& t, QByteArray& set, DbParams& params) {
    const qsizetype name = set.indexOf(static_cast<char>(t.nameColumn));
    if (name < 0) return;
    const QVariant tagName = params[static_cast<size_t>(name)];
    const qsizetype path = set.indexOf(static_cast<char>(t.pathColumn));
    if (path < 0) {
      set.append(static_cast<char>(t.pathColumn));
      params.push_back(tagName);
    } else if (params[static_cast<size_t>(path)].toString().isEmpty()) {
      params[static_cast<size_t>(path)] = tagName;
    }
  }

  // A row the database did not take (a repeated key, a reference to a missing
  // row), traced with its table and key.
  void skip(const TargetTable& t, const QByteArray& set, const DbParams& params) {
    ++skipped_;
    QStringList key;
    for (int k : t.key) {
      const qsizetype at = set.indexOf(static_cast<char>(k));
      key << t.columns[k].name + QStringLiteral(" = \"") +
                 (at < 0 ? QString() : TextCutTo(params[static_cast<size_t>(at)].toString(), 80)) + QLatin1Char('"');
    }
    TraceLog(QStringLiteral("ImportTables: a row of table %1 (%2) was skipped: its key is used already or it names a "
                            "missing record")
                 .arg(t.name, key.join(QStringLiteral(", "))),
             1);
  }

  bool refuse(const QString& why, const QString& statement = QString()) {
    ++refused_;
    TraceLog(QStringLiteral("XMLImportTable_endElement: ") + why, 1);
    if (!statement.isEmpty()) TraceLog(statement, 1);
    return !ProgressAborted;
  }

  TargetTable* target(const QString& dumpName) {
    if (last_ && lastName_ == dumpName) return last_;
    lastName_ = dumpName;
    const QString canonical = SchemaTableName(dumpName);
    if (canonical.isEmpty() || !db_.hasTable(canonical)) return last_ = nullptr;
    auto it = tables_.find(canonical);
    if (it == tables_.end()) {
      TargetTable t;
      t.name = canonical;
      t.columns = columnsOf(db_, canonical);
      for (int i = 0; i < static_cast<int>(t.columns.size()); ++i) {
        t.exact.insert(t.columns[i].name, i);
        t.byName.insert(t.columns[i].name.toLower(), i);
        if (t.columns[i].dao == DaoType::dbBoolean) t.booleans.push_back(i);
      }
      t.keepExisting = canonical.compare(QLatin1String("DbInfo"), Qt::CaseInsensitive) == 0;
      if (canonical.compare(QLatin1String("Tags"), Qt::CaseInsensitive) == 0) {
        t.pathColumn = t.byName.value(QStringLiteral("fullyqualifiedname"), -1);
        t.nameColumn = t.byName.value(QStringLiteral("tagname"), -1);
        if (t.nameColumn < 0) t.pathColumn = -1;
      }
      t.key = keyColumns(db_, t);
      it = tables_.insert(canonical, std::move(t));
    }
    return last_ = &it.value();
  }

  Database& db_;
  const QString deleting_, importing_, tableWord_, of_;
  std::optional<Transaction> tx_;
  std::vector<std::pair<QString, QString>> plainIndexes_;  // name, CREATE INDEX statement
  QHash<QString, TargetTable> tables_;
  TargetTable* last_ = nullptr;
  QString lastName_;
  int tablesDone_ = 0;
  int rowCount_ = 0;
  int inserted_ = 0;
  int refused_ = 0;
  int skipped_ = 0;
};

// What keeps a dump read to its end, or cut off, from being whole.
struct DumpGaps {
  bool cutOff = false;
  QString cutInTable;      // the table the text ended in ("" between tables)
  QString lastTable;       // the table read last
  QStringList missing;     // tables of the schema without a "Table" element
  bool markMissing = false;     // a dump of this program's format without its end mark
  bool markDisagrees = false;   // the end mark counts other tables or rows than the dump holds
  bool whole() const { return !cutOff && missing.isEmpty() && !markMissing && !markDisagrees; }
};

// A dump is whole when its root is closed and it holds a "Table" element for
// every table of the schema (every writer, this one and those before it,
// writes every table, an empty one as an element without rows); a dump of
// this program's format must besides end with its end mark, which counts
// what it holds.
DumpGaps dumpGaps(const DumpReader& reader) {
  DumpGaps g;
  g.cutOff = reader.cutOff();
  g.cutInTable = reader.cutInTable();
  if (!reader.tablesRead().isEmpty()) g.lastTable = reader.tablesRead().last();
  g.missing = DumpMissingTables(reader.tablesRead());
  if (g.cutOff) return g;
  const auto& mark = reader.endMark();
  g.markMissing = reader.format() >= kDumpFormat && !mark;
  g.markDisagrees = mark && (mark->tables != reader.tablesRead().size() || mark->rows != reader.rowsRead());
  return g;
}

QString dumpGapsText(const DumpGaps& g, const DumpReader& reader) {
  QStringList lines;
  const auto quoted = [](const QString& name) { return QStringLiteral(" \"") + name + QStringLiteral("\"."); };
  if (g.cutOff && !g.cutInTable.isEmpty())
    lines << tr_(QStringLiteral("The dump is cut off inside the table")) + quoted(g.cutInTable);
  else if (g.cutOff && !g.lastTable.isEmpty())
    lines << tr_(QStringLiteral("The dump is cut off after the table")) + quoted(g.lastTable);
  else if (g.cutOff)
    lines << tr_(QStringLiteral("The dump is cut off before its first table."));
  else
    lines << tr_(QStringLiteral("The dump is incomplete."));
  if (!g.missing.isEmpty())
    lines << tr_(QStringLiteral("It lacks these tables:")) + QLatin1Char(' ') + g.missing.join(QStringLiteral(", "));
  if (g.markMissing) lines << tr_(QStringLiteral("It lacks the end mark that a whole dump ends with."));
  if (g.markDisagrees)
    lines << tr_(QStringLiteral("Its end mark counts %1 tables and %2 rows, but it holds %3 tables and %4 rows."))
                 .arg(reader.endMark()->tables)
                 .arg(reader.endMark()->rows)
                 .arg(reader.tablesRead().size())
                 .arg(reader.rowsRead());
  return lines.join(QStringLiteral("\r\n"));
}

}  // namespace

RestoreResult RestoreDatabaseDump(Database& db, const QString& xmlFile) {
  RestoreResult result;
  InstallSchemaTypes();
  // The dump's text as the parser reads it, pre-scanned: a start tag with
  // more attributes than kMaxXmlAttributes (the parser's time grows with their
  // square) and a document type that declares anything (entities would put
  // their text into the restored rows, attribute defaults their values) are
  // refused in any encoding. The document type stands before the root, so
  // such a dump is refused before anything is deleted.
  XmlInput in;
  // (An encoding that cannot be read is said as any other fault of the text, below.)
  if (!in.openFile(xmlFile) && in.errorLine() == 0) {
    result.status = RestoreResult::Failed;
    result.message = NotRegularFileReason(xmlFile).value_or(tr_(QStringLiteral("The file could not be read:")) +
                                                            QLatin1Char(' ') + in.errorString());
    return result;
  }
  // A larger page cache for the bulk inserts (the credit indexes take rows in
  // name order, not in file order); the connection's own size comes back after.
  struct CacheSize {
    Database& db;
    QVariant old;
    explicit CacheSize(Database& d) : db(d), old(d.scalar(QStringLiteral("PRAGMA cache_size"))) {
      db.execute(QStringLiteral("PRAGMA cache_size = -65536"));
    }
    ~CacheSize() {
      try {
        db.execute(QStringLiteral("PRAGMA cache_size = %1").arg(old.toLongLong()));
      } catch (...) {
      }
    }
  } cache(db);
  RestoreHandler handler(db);
  DumpReader reader;
  DumpReader::Result r;
  try {
    r = reader.read(in, handler);
    if (r == DumpReader::Result::Completed) {
      if (!handler.started()) {
        result.status = RestoreResult::NotADump;
        result.message = tr_(QStringLiteral("The file is no database dump."));
        return result;
      }
      // A dump that is not whole restores nothing: the old data stay.
      if (const DumpGaps gaps = dumpGaps(reader); !gaps.whole()) {
        handler.rollback();
        result.status = RestoreResult::Incomplete;
        result.message = dumpGapsText(gaps, reader);
        return result;
      }
      handler.commit();
      result.status = RestoreResult::Restored;
      result.rowsInserted = handler.inserted();
      result.rowsRefused = handler.refused();
      result.rowsSkipped = handler.skipped();
      return result;
    }
  } catch (const DbError& e) {
    // Leaving this scope rolls the transaction back.
    result.status = RestoreResult::Failed;
    result.message = RefusedWriteText(e, db);
    TraceLog(QStringLiteral("ImportTables: ") + e.message(), 1);
    return result;
  }
  handler.rollback();
  switch (r) {
    case DumpReader::Result::NotADump:
      result.status = RestoreResult::NotADump;
      result.message = tr_(QStringLiteral("The file is no database dump: its root element is")) +
                       QStringLiteral(" \"") + reader.errorText() + QStringLiteral("\", not \"TRVDatabase\".");
      break;
    case DumpReader::Result::Malformed:
      TraceLog(QStringLiteral("ImportTables: ") + reader.errorText() +
                   QStringLiteral(" (line %1)").arg(reader.errorLine()), 1);
      if (reader.cutOff()) {
        result.status = RestoreResult::Incomplete;
        result.message = dumpGapsText(dumpGaps(reader), reader);
        break;
      }
      result.status = RestoreResult::Malformed;
      result.message = reader.errorMessage();
      break;
    default:
      result.status = RestoreResult::Cancelled;
      result.message = tr_(QStringLiteral("The restore was cancelled."));
      break;
  }
  return result;
}

void ImportTables(const QString& file) {
  const LongJob job(QStringLiteral("ImportTables"));
  if (!CheckWritableDatabase()) return;
  ResetProgressAborted();
  mainWindow().SetEnabled(false);
  progress().Show(tr_(QStringLiteral("Importing Table")), ShowProgressDetails);

  RestoreResult r;
  QString xmlPath = file;
  QString unpackFolder;
  if (QFileInfo(file).suffix().toLower() == QLatin1String("7z")) {
    progress().SetCaption(tr_(QStringLiteral("Extracting Compressed XML File...")));
    progress().AddInfo(tr_(QStringLiteral("Extracting Compressed XML File...")));
    pump();
    if (!TempDataFolder.isEmpty()) MakeFolder(TempDataFolder);
    unpackFolder = Extract7zToNewFolder(file, TempDataFolder);
    // The dump named after the archive, else the archive's one XML file.
    xmlPath = unpackFolder.isEmpty() ? QString()
                                     : UnpackedArchiveMember(unpackFolder, QFileInfo(file).completeBaseName() + ".xml",
                                                             &r.message, QStringLiteral("\r\n"));
    if (unpackFolder.isEmpty())
      r.message = tr_(QStringLiteral("The archive could not be unpacked:")) + QLatin1Char(' ') + file +
                  (Last7zRefusal().isEmpty() ? QString() : QStringLiteral("\r\n") + Last7zRefusal());
  }
  if (xmlPath.isEmpty()) {
    r.status = RestoreResult::Failed;
  } else {
    r = RestoreDatabaseDump(*CurrentDatabase, xmlPath);
  }
  if (!unpackFolder.isEmpty()) RemoveFolderTree(unpackFolder);

  if (r.status == RestoreResult::Restored) {
    if (r.rowsRefused > 0)
      progress().AddInfo(QString::number(r.rowsRefused) + QLatin1Char(' ') +
                         tr_(QStringLiteral("rows of the dump could not be restored (see the trace log).")));
    if (r.rowsSkipped > 0)
      progress().AddInfo(QString::number(r.rowsSkipped) + QLatin1Char(' ') +
                         tr_(QStringLiteral("rows repeated a key or named a missing record and were skipped (see the trace log).")));
    progress().UnloadForm();
  } else {
    TraceLog(QStringLiteral("ImportTables: ") + r.message, 1);
    progress().Close();
  }
  mainWindow().SetEnabled(true);

  const QString kept = tr_(QStringLiteral("The existing data were kept."));
  switch (r.status) {
    case RestoreResult::Restored:
      if (r.rowsRefused > 0)
        prompts().message(QString::number(r.rowsRefused) + QLatin1Char(' ') +
                              tr_(QStringLiteral("rows of the dump could not be restored (see the trace log).")),
                          MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Trovalan"));
      break;
    case RestoreResult::Malformed:
      prompts().message(r.message + QStringLiteral("\r\n\r\n") + kept, MsgButtons::OK, MsgIcon::None,
                        QStringLiteral("Trovalan"));
      break;
    default:
      prompts().message(r.message + QStringLiteral("\r\n") + kept, MsgButtons::OK, MsgIcon::Exclamation,
                        QStringLiteral("Trovalan"));
      break;
  }

  if (mainWindow().IsTVMode()) {
    mainWindow().UpdateSeriesNames();
  } else {
    mainWindow().ReloadColTypeTabs();
    mainWindow().GetMovieNames();
  }
}

// ------------------------------------------------------------------ File menu

void ExportTablesToChosenFile(const QString& file) {
  if (!CurrentDatabase) {
    prompts().message(QStringLiteral("No open database!"), MsgButtons::OK, MsgIcon::Exclamation);
    return;
  }
  if (file.isEmpty()) return;
  // Packing is part of the job: what ends the program or opens another
  // collection stops it as it stops the writing, and waits for its end.
  const LongJob job(QStringLiteral("ExportTables"));
  QWidget* owner = mainWindow().widget();
  // Packed or not, the export makes no folder.
  if (!QFileInfo(QFileInfo(file).absolutePath()).isDir()) {
    prompts().message(tr_(QStringLiteral("The database export could not be written:")) + QLatin1Char(' ') + file +
                          QStringLiteral("\r\n") + tr_(QStringLiteral("The folder does not exist.")),
                      MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Trovalan"), std::nullopt, owner);
    return;
  }
  // Nor is a file of the open collection ever the target.
  if (const auto held = OpenCollectionFileReason(file)) {
    prompts().message(tr_(QStringLiteral("The database export could not be written:")) + QLatin1Char(' ') + file +
                          QStringLiteral("\r\n") + *held,
                      MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Trovalan"), std::nullopt, owner);
    return;
  }
  const bool packed = QFileInfo(file).suffix().toLower() == QLatin1String("7z");
  QString xmlPath = file;
  // A packed dump is written into a folder of its own first, so no file of
  // another run is packed by mistake.
  std::optional<TemporaryFolder> tempFolder;
  if (packed) {
    MakeFolder(TempDataFolder);
    tempFolder.emplace(QDir(TempDataFolder).absoluteFilePath(QStringLiteral("dump-XXXXXX")));
    if (!tempFolder->isValid()) {
      prompts().message(tempFolder->errorString(), MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Trovalan"),
                        std::nullopt, owner);
      return;
    }
    xmlPath = tempFolder->path() + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".xml");
  }
  const bool existed = QFileInfo::exists(file);
  const DumpWriteResult r = ExportTables(xmlPath);
  bool packedOk = true, packStopped = false;
  // Only a whole dump is packed: a stopped one was never written.
  if (packed && r.complete) {
    progress().SetCaption(tr_(QStringLiteral("Compressing XML File...")));
    progress().AddInfo(tr_(QStringLiteral("Compressing XML File...")));
    progress().Pump();
    packedOk = Archive7z(xmlPath, file, &packStopped);
    DeleteFile(xmlPath);
  }
  // Asked while the job still runs: the stop request ends with the last job.
  const bool stoppedToClose = r.stopped ? r.stoppedToClose : packStopped && LongJobsStopRequested();
  mainWindow().EnableExport(false);
  if (r.complete && packedOk) {
    progress().UnloadForm();
  } else if (r.stopped || packStopped) {
    const QString stopped = tr_(QStringLiteral("The database export was stopped; no dump was written."));
    const QString kept = (existed ? tr_(QStringLiteral("The file keeps what it held before:"))
                                  : tr_(QStringLiteral("No file was made:"))) +
                         QLatin1Char(' ') + file;
    const QString where = r.stopped ? QStringLiteral("in table %1 of %2").arg(r.tablesStarted).arg(r.tablesTotal)
                                    : QStringLiteral("while packing");
    TraceLog(QStringLiteral("ExportTables: stopped %1%2; %3 was left as it was")
                 .arg(where,
                      stoppedToClose ? QStringLiteral(" (the program ends or another database opens)") : QString(),
                      file),
             1);
    if (stoppedToClose) {
      // The program ends or another collection opens as soon as the export
      // has ended: no message may hold that up. The progress window keeps
      // the word (the end of the program closes it).
      progress().SetCaption(tr_(QStringLiteral("The database export was stopped")));
      progress().SetLabel(tr_(QStringLiteral("Stopped: no dump was written.")));
      progress().AddInfo(stopped + QLatin1Char(' ') + kept);
      progress().ItemFailed();
    } else {
      progress().Close();
      prompts().message(stopped + QStringLiteral("\r\n") + kept, MsgButtons::OK, MsgIcon::Exclamation,
                        QStringLiteral("Trovalan"), std::nullopt, owner);
    }
  } else {
    progress().Close();
    if (!packedOk)
      prompts().message(tr_(QStringLiteral("The export file could not be packed:")) + QLatin1Char(' ') + file,
                        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Trovalan"), std::nullopt, owner);
  }
}

void ImportTablesFromChosenFile(const QString& file) {
  if (file.isEmpty() || !CheckWritableDatabase()) return;
  QWidget* owner = mainWindow().widget();
  if (const auto special = NotRegularFileReason(file)) {
    prompts().message(*special, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Trovalan"), std::nullopt, owner);
    return;
  }
  if (!QFileInfo(file).isFile()) {
    prompts().message(tr_(QStringLiteral("Entered file does not exist")), MsgButtons::OK, MsgIcon::Information,
                      tr_(QStringLiteral("Wrong Path")), std::nullopt, owner);
    return;
  }
  ImportTables(file);
}
