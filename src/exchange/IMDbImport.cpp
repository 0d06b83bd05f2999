#include "exchange/IMDbImport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <optional>
#include <stdexcept>
#include <vector>
#include <zlib.h>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Limits.h"
#include "core/LongJob.h"
#include "core/MainWindowHooks.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/UniFunctions.h"
#include "database/CrossLinks.h"
#include "database/DatabaseFiles.h"
#include "database/RecordOps.h"
#include "exchange/ExchangeSupport.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

namespace {

struct ListKind {
  const char* file;
  const char* info;
  bool titleLines;  // an entry starts at every line that is not indented
};
constexpr ListKind kKinds[] = {
    {"trivia.list", "IMDbTrivia", false},
    {"goofs.list", "IMDbGoofs", false},
    {"plot.list", "IMDbPlot", false},
    {"mpaa-ratings-reasons.list", "IMDbRatingReasons", false},
    {"aka-titles.list", "IMDbTitles", true},
    {"alternate-versions.list", "IMDbCuts", false},
    {"crazy-credits.list", "IMDbCrazyCredits", false},
    {"movie-links.list", "IMDbMovieLinks", true},
    {"quotes.list", "IMDbQuotes", false},
    {"soundtracks.list", "IMDbSoundtracks", false},
    {"taglines.list", "IMDbTaglines", false},
    {"aka-names.list", "IMDbAKANames", true},
};
const QString kAkaNames = QStringLiteral("IMDbAKANames");

bool titleLines(const QString& listType) {
  for (const ListKind& k : kKinds)
    if (listType == QLatin1String(k.info)) return k.titleLines;
  return false;
}

// IsIMDbEntryLine on the line's bytes (the tested characters are ASCII).
bool entryBytes(const QByteArray& line, bool titleKind) {
  if (titleKind) return !line.isEmpty() && line.front() != ' ';
  return line.startsWith('#') || line.startsWith('"') || line.startsWith("MV:");
}

// Mid(text, from, 4) after the last " (" (from: its index), "" past the end.
QString yearAfter(const QString& line, qsizetype open) { return line.mid(open + 2, 4); }
}  // namespace

QString IMDbListInfoName(const QString& firstLine) {
  QString info;
  for (const ListKind& k : kKinds)
    if (firstLine.contains(QLatin1String(k.file))) info = QLatin1String(k.info);
  return info;
}

bool IsIMDbEntryLine(const QString& line, const QString& listType) {
  if (titleLines(listType)) return !line.isEmpty() && line.front() != u' ';
  return line.startsWith(u'#') || line.startsWith(u'"') || line.startsWith(QLatin1String("MV:"));
}

QString IMDbExtractTitle(const QString& entryLine, const QString& listType) {
  QString line = entryLine;
  for (const char* gone : {" (TV)", " (V)", " (VG)", " (mini)"}) line.remove(QLatin1String(gone));
  line.replace(QLatin1String("(\?\?\?\?)"), QLatin1String("(0000)"));
  // IMDb tells apart titles of one year as "(1999/I)", "(????/II)": an unknown
  // year of that form is year 0 too, not a year that is no number.
  line.replace(QLatin1String("(\?\?\?\?/"), QLatin1String("(0000/"));
  if (const qsizetype brace = line.indexOf(u'{'); brace >= 0) line.truncate(brace);
  const qsizetype open = line.lastIndexOf(QLatin1String(" ("));
  QString title, year;
  if (listType == QLatin1String("IMDbMovieLinks") || listType == QLatin1String("IMDbTitles")) {
    if (open < 0) throw std::invalid_argument("the line holds no \" (\" before a year");
    title = line.left(open);
    year = yearAfter(line, open);
  } else if (open < 0) {
    const qsizetype blank = line.indexOf(u' ');
    title = blank < 0 ? line : line.mid(blank + 1);
  } else {
    const qsizetype first = line.indexOf(u' ');
    const qsizetype last = line.lastIndexOf(u' ');
    if (last <= first) throw std::invalid_argument("the line holds no title between its first and last blank");
    title = line.mid(first + 1, last - first - 1);
    year = yearAfter(line, open);
  }
  if (year.isEmpty()) year = QStringLiteral("0");
  if (const qsizetype comma = title.lastIndexOf(QLatin1String(", ")); comma >= 0 && title.size() - comma - 2 <= 4)
    title = title.mid(comma + 2) + u' ' + title.left(title.lastIndexOf(u','));
  title.remove(u'"');
  return title + u'|' + year;
}

QString ExtractName(const QString& entry) {
  QString name = entry;
  if (name.contains(QLatin1String("(aka "))) {
    name.remove(QLatin1String("(aka "));
    name.chop(1);
  }
  const QStringList parts = name.split(QStringLiteral(", "));
  name = parts.size() == 2 ? parts[1] + u' ' + parts[0] : parts[0];
  for (const char* gone : {" (I)", " (II)", " (III)", " (IV)", " (V)", " (VI)", " (VII)", " (VIII)", " (IX)", " (X)",
                           " in Englishcredits"})
    name.remove(QLatin1String(gone));
  return name;
}

QString IMDbMatchKey(const QString& title) {
  QString key;
  key.reserve(title.size());
  for (const char32_t cp : title.toUcs4()) {
    if (cp < 0x80) {
      key.append(QChar(char16_t(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp)));
      continue;
    }
    const char32_t folded = QChar::toCaseFolded(cp);
    if (QChar::requiresSurrogates(folded)) {
      key.append(QChar(QChar::highSurrogate(folded)));
      key.append(QChar(QChar::lowSurrogate(folded)));
    } else {
      key.append(QChar(char16_t(folded)));
    }
  }
  return key;
}

// ---- the list reader ----

struct IMDbListReader::Impl {
  QFile file;
  bool gz = false;
  bool zOpen = false;
  bool zMemberEnded = false;
  z_stream zs{};
  QByteArray in;          // packed bytes read, not yet unpacked
  QByteArray buf;         // text bytes not yet handed out from pos on
  qsizetype pos = 0;
  bool atEnd = false;
  QString error;
  qint64 unpacked = 0;
  qint64 maxUnpacked = 0;

  ~Impl() {
    if (zOpen) inflateEnd(&zs);
  }
  bool fail(const QString& message) {
    error = message;
    atEnd = true;
    return false;
  }
  void compact() {
    if (pos == 0) return;
    buf.remove(0, pos);
    pos = 0;
  }
  // Appends more text bytes to buf; false at the end or on an error.
  bool fill() {
    constexpr qint64 kChunk = 1 << 20;
    compact();
    if (!gz) {
      const qsizetype old = buf.size();
      buf.resize(old + kChunk);
      const qint64 got = file.read(buf.data() + old, kChunk);
      buf.resize(old + std::max<qint64>(got, 0));
      if (got < 0) return fail(file.errorString());
      return got > 0;
    }
    for (;;) {
      if (zs.avail_in == 0) {
        in.resize(256 * 1024);
        const qint64 got = file.read(in.data(), in.size());
        if (got < 0) return fail(file.errorString());
        if (got == 0) {
          if (!zMemberEnded) return fail(QStringLiteral("The packed file ends early."));
          return false;
        }
        zs.next_in = reinterpret_cast<Bytef*>(in.data());
        zs.avail_in = static_cast<uInt>(got);
      }
      if (zMemberEnded) {
        // Another gzip member follows the one that ended.
        if (inflateReset(&zs) != Z_OK) return fail(QStringLiteral("The packed file cannot be read."));
        zMemberEnded = false;
      }
      const qsizetype old = buf.size();
      buf.resize(old + kChunk);
      zs.next_out = reinterpret_cast<Bytef*>(buf.data() + old);
      zs.avail_out = static_cast<uInt>(kChunk);
      const int rc = inflate(&zs, Z_NO_FLUSH);
      const qint64 produced = kChunk - zs.avail_out;
      buf.resize(old + produced);
      unpacked += produced;
      if (unpacked > maxUnpacked)
        return fail(Translate(QStringLiteral("The packed file unpacks to more than")) + u' ' +
                    SizeLimitText(maxUnpacked) + u'.');
      if (rc == Z_STREAM_END) zMemberEnded = true;
      else if (rc != Z_OK && rc != Z_BUF_ERROR)
        return fail(QStringLiteral("The packed file cannot be read: ") +
                    QString::fromLatin1(zs.msg ? zs.msg : "not gzip data"));
      if (produced > 0) return true;
    }
  }
};

IMDbListReader::IMDbListReader() : d_(std::make_unique<Impl>()) {}
IMDbListReader::~IMDbListReader() = default;

bool IMDbListReader::open(const QString& path, qint64 maxUnpackedBytes) {
  if (const auto special = NotRegularFileReason(path)) return d_->fail(*special);
  if (!OpenRegularFile(d_->file, path))
    return d_->fail(Translate(QStringLiteral("The file could not be read:")) + u' ' + path);
  d_->maxUnpacked = maxUnpackedBytes;
  d_->gz = path.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive);
  if (d_->gz) {
    // 15 + 32: a zlib or gzip header, found by itself.
    if (inflateInit2(&d_->zs, 15 + 32) != Z_OK) return d_->fail(QStringLiteral("zlib could not be started."));
    d_->zOpen = true;
  }
  return true;
}

bool IMDbListReader::readLine(QByteArray& line) {
  Impl& d = *d_;
  for (;;) {
    if (!d.error.isEmpty()) return false;
    const qsizetype lf = d.buf.indexOf('\n', d.pos);
    if (lf >= 0 || (d.atEnd && d.pos < d.buf.size())) {
      const qsizetype end = lf >= 0 ? lf : d.buf.size();
      line = d.buf.mid(d.pos, end - d.pos);
      d.pos = lf >= 0 ? lf + 1 : end;
      if (line.endsWith('\r')) line.chop(1);
      return true;
    }
    if (d.atEnd) return false;
    if (!d.fill()) d.atEnd = true;
  }
}

QString IMDbListReader::error() const { return d_->error; }

qint64 IMDbListReader::position() const {
  const qint64 read = d_->file.pos();
  return d_->gz ? read - d_->zs.avail_in : read - (d_->buf.size() - d_->pos);
}

qint64 IMDbListReader::size() const { return d_->file.size(); }

// ---- the import ----

namespace {

struct Stopped {};

class IMDbImporter {
 public:
  IMDbImporter(Database& db, const QString& infoName) : db_(db), info_(infoName), titles_(titleLines(infoName)) {}

  IMDbListReader reader;
  QByteArray bytes;  // the current line
  bool has = false;
  qint64 lineNo = 0;

  void next() {
    has = reader.readLine(bytes);
    if (has) ++lineNo;
    else if (!reader.error().isEmpty()) throw std::runtime_error(reader.error().toStdString());
  }
  QString text() const { return AnsiBytesToString(bytes); }
  int matchedProfiles() const { return static_cast<int>(matched_.size()); }

  void run() {
    loadProfiles();
    db_.begin();
    // The header ends at the line after the first line that begins with "=".
    next();
    while (has && !bytes.startsWith('=')) next();
    if (!has) throw std::runtime_error("The file ends in its header.");
    next();
    while (has) {
      tick();
      if (!entryBytes(bytes, titles_)) {
        next();
        continue;
      }
      if (info_ == kAkaNames) nameEntry();
      else entry();
    }
    finishBatch(false);
    tick(true);
  }

  // Commits what was written (a stop, an error, the end); rolls back only
  // what the database itself refuses to commit.
  void finishBatch(bool goOn) {
    if (db_.transactionDepth() > 0 && !db_.transactionEnded()) {
      db_.commit();
    } else if (db_.transactionEnded()) {
      db_.rollback();
    }
    writes_ = 0;
    if (goOn) db_.begin();
  }
  void end() {
    try {
      if (db_.transactionDepth() > 0 || db_.transactionEnded()) finishBatch(false);
    } catch (const DbError& e) {
      TraceLog(QStringLiteral("ImportIMDbData: ") + e.message(), TraceLevel::Error);
      try {
        db_.rollback();
      } catch (...) {
      }
    }
  }

 private:
  void loadProfiles() {
    Recordset rs = db_.openRecordset(QStringLiteral("SELECT ProfileID, Title, OriginalTitle, ProdYear FROM Profiles"));
    for (; !rs.eof(); rs.moveNext()) {
      const QVariant year = rs.value(3);
      if (year.isNull()) continue;
      const QString original = rs.text(QStringLiteral("OriginalTitle"));
      const QString title = original.isEmpty() ? rs.text(QStringLiteral("Title")) : original;
      profiles_[IMDbMatchKey(title)].push_back({year.toLongLong(), rs.text(QStringLiteral("ProfileID"))});
    }
  }

  void entry() {
    const QString titleYear = IMDbExtractTitle(text(), info_);
    const qsizetype bar = titleYear.lastIndexOf(u'|');
    bool ok = false;
    const qint64 year = titleYear.mid(bar + 1).trimmed().toLongLong(&ok);
    if (!ok) throw std::invalid_argument("The year \"" + titleYear.mid(bar + 1).toStdString() + "\" is no number.");
    std::vector<QString> matches;
    const auto found = profiles_.constFind(IMDbMatchKey(titleYear.left(bar)));
    if (found != profiles_.cend())
      for (const auto& [profileYear, id] : *found)
        if (profileYear >= year - 1 && profileYear <= year + 1) matches.push_back(id);
    next();
    if (matches.empty()) return;
    QString collected;
    while (has && !bytes.startsWith("----") && !entryBytes(bytes, titles_)) {
      QString body = text();
      body.remove(QLatin1String("PL: "));
      body.remove(QLatin1String("RE: "));
      collected += QStringLiteral("\r\n") + body;
      next();
      tick();
    }
    for (const QString& id : matches) store(id, collected);
  }

  void store(const QString& id, const QString& collected) {
    QString value = collected;
    if (matched_.contains(id)) {
      // A later entry comes first, then what this import stored before (a
      // locked profile may have stored nothing).
      value += db_.scalar(QStringLiteral("SELECT InfoValue FROM AdditionalInfo WHERE ProfileID = ? AND InfoName = ?"),
                          {id, info_}, QString())
                   .toString();
    } else {
      matched_.insert(id);
    }
    if (HasLock(id, QStringLiteral("IMDbData"))) return;
    // The old text goes only together with the new one coming in.
    Transaction one(db_);
    db_.executeChecked(QStringLiteral("DELETE FROM AdditionalInfo WHERE InfoName = ? AND ProfileID = ?"), {info_, id});
    db_.executeChecked(QStringLiteral("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) VALUES (?, ?, ?)"),
                       {id, info_, value});
    one.commit();
    if (++writes_ >= kBatch) finishBatch(true);
  }

  void nameEntry() {
    const QString name = ExtractName(text());
    next();
    while (has && !bytes.isEmpty() && !entryBytes(bytes, titles_)) {
      const QString other = ExtractName(text().trimmed());
      next();
      AddAliasLink(name, other, 0, true, QStringLiteral("IMDB"));
      if (++writes_ >= kBatch) finishBatch(true);
      tick();
    }
  }

  // About every 100 ms (and at the end): the share read, pending window
  // events, the stop.
  void tick(bool now = false) {
    if (!now && timer_.isValid() && timer_.elapsed() < 100) return;
    timer_.start();
    const qint64 size = reader.size();
    const qint64 done = reader.position();
    const int permille = size > 0 ? static_cast<int>(std::min<qint64>(1000, done * 1000 / size)) : 0;
    progress().SetValue(permille);
    const int percent = size > 0 ? static_cast<int>((done * 100 + size / 2) / size) : 0;
    progress().SetLabel(tr_("Percentage") + u' ' + (percent > 0 ? QString::number(percent) : QString()) + u'%');
    progress().Pump();
    if (ProgressAborted && !now) throw Stopped{};
  }

  static constexpr int kBatch = 500;
  Database& db_;
  QString info_;
  bool titles_;
  QHash<QString, std::vector<std::pair<qint64, QString>>> profiles_;
  QSet<QString> matched_;
  int writes_ = 0;
  QElapsedTimer timer_;
};

}  // namespace

namespace {
// An error of the import: the progress window closed, the main window
// enabled, three trace lines and the message with the line number (and why).
void reportImportError(const QString& info, qint64 lineNo, const QString& lineText, const QString& why) {
  progress().Close();
  mainWindow().SetEnabled(true);
  TraceLog(QStringLiteral("ImportIMDbData: ") + info + QStringLiteral(", in line number ") + QString::number(lineNo),
           TraceLevel::Error);
  TraceLog(lineText, TraceLevel::Error);
  TraceLog(why, TraceLevel::Error);
  prompts().message(tr_("An error occured in line") + u' ' + QString::number(lineNo) + QStringLiteral("\r\n") + why,
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("ImportIMDbData"), std::nullopt,
                    mainWindow().widget());
}
}  // namespace

bool ImportIMDbData(const QString& file) {
  const LongJob job(QStringLiteral("ImportIMDbData"));
  TraceLog(QStringLiteral("ImportIMDbData(") + file + u')', TraceLevel::Enter);
  if (!ExchangeDatabaseWritable()) return false;
  QWidget* owner = mainWindow().widget();

  // The kind of list, from line 1.
  QString info;
  {
    IMDbListReader first;
    QByteArray line;
    if (!first.open(file, kMaxArchiveMemberBytes)) {
      TraceLog(QStringLiteral("ImportIMDbData: ") + first.error(), TraceLevel::Error);
      prompts().message(first.error(), MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("ImportIMDbData"),
                        std::nullopt, owner);
      return false;
    }
    const bool read = first.readLine(line);
    if (!first.error().isEmpty()) {
      reportImportError(QString(), 1, QString(), first.error());
      return false;
    }
    if (read) info = IMDbListInfoName(AnsiBytesToString(line));
  }
  if (info.isEmpty()) {
    prompts().message(tr_("Data cannot be imported!"), MsgButtons::OK, MsgIcon::None, tr_("Invalid data"),
                      std::nullopt, owner);
    return false;
  }

  IMDbImporter importer(*CurrentDatabase, info);
  if (!importer.reader.open(file, kMaxArchiveMemberBytes)) {
    reportImportError(info, 0, QString(), importer.reader.error());
    return false;
  }
  mainWindow().SetEnabled(false);
  ResetProgressAborted();
  const QString caption = tr_("Importing IMDb Data") + QStringLiteral(" '") + info + QStringLiteral("'...");
  progress().Show(caption, ShowProgressDetails);
  progress().SetCaption(caption);
  progress().SetMax(1000);  // per mille of the file read
  progress().SetValue(0);
  progress().Pump();
  ResetProgressAborted();
  try {
    importer.run();
  } catch (const Stopped&) {
    // The user closed the progress window: what was stored stays, no message.
    importer.end();
    mainWindow().SetEnabled(true);
    TraceLog(QStringLiteral("ImportIMDbData: stopped in line %1").arg(importer.lineNo), TraceLevel::Enter);
    return false;
  } catch (const std::exception& e) {
    importer.end();
    // A write the collection refused is said with its cause and the collection.
    const auto* refused = dynamic_cast<const DbError*>(&e);
    reportImportError(info, importer.lineNo, importer.has ? importer.text() : QString(),
                      refused ? RefusedWriteText(*refused) : QString::fromUtf8(e.what()));
    return false;
  }
  progress().UnloadForm();
  mainWindow().SetEnabled(true);
  QString done = tr_("Import of") + u' ' + info + u' ' + tr_("finished.");
  if (info != kAkaNames)
    done += QStringLiteral("\r\n") + tr_("Found data for") + u' ' + QString::number(importer.matchedProfiles()) + u' ' +
            tr_("profiles");
  prompts().message(done, MsgButtons::OK, MsgIcon::None, tr_("Done"), std::nullopt, owner);
  return true;
}
