#include "tvdata/TVSeriesFile.h"
#include "tvdata/EpisodeMatching.h"
#include "tvdata/SourceRecord.h"
#include "database/EpisodeOrder.h"
#include "platform/Collation.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSaveFile>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/LongJob.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/ValueHelpers.h"
#include "core/Translate.h"
#include "core/XMLBasic.h"
#include "database/AuditHooks.h"
#include "database/ChildRows.h"
#include "database/DatabaseFiles.h"
#include "database/FieldText.h"
#include "database/RecordOps.h"
#include "database/Schema.h"
#include "database/TitleRules.h"
#include "exchange/ExchangeSupport.h"
#include "export/ExportRun.h"
#include "import/CastCrewImport.h"
#include "import/ProfileImport.h"
#include "platform/Db.h"
#include "platform/SafeFile.h"

namespace {

// ---------------------------------------------------------------------------
// Writer: one "Series" element tree at a time.

class SeriesBuilder {
 public:
  SeriesBuilder(Database& db, bool allInfo) : db_(db), allInfo_(allInfo) {}

  std::unique_ptr<XmlNode> build(const Recordset& s) {
    auto series = XmlNode::element(QStringLiteral("Series"));
    XmlNode* p = series.get();
    const QString id = s.text(QStringLiteral("SeriesID"));
    XMLAddValueNode(p, QStringLiteral("LanguageID"), LocalLanguage, 2, DaoType::dbText, false);
    for (const char* f : {"SeriesID", "Title", "SortTitle", "OriginalTitle", "OriginalSortTitle"})
      XMLAddFieldNode(p, QLatin1String(f), s.value(QLatin1String(f)), DaoType::dbText, 2, false);
    XmlNode* seasons = XMLAddNode(p, QStringLiteral("Seasons"), 2);
    // Ordered, so the same collection gives the same file on every run.
    Recordset rs = db_.openRecordset(
        QStringLiteral("SELECT DISTINCT Season FROM Episodes WHERE SeriesID = ? ORDER BY ") +
            EpisodeNumberOrderSql(QStringLiteral("Season")),
        {id});
    for (; !rs.eof(); rs.moveNext()) {
      const QVariant season = rs.value(0);
      progress().AddSubInfo(season.toString());
      XmlNode* sn = XMLAddNode(seasons, QStringLiteral("Season"), 3);
      XMLAddFieldNode(sn, QStringLiteral("SeasonName"), season, DaoType::dbText, 4, false);
      XmlNode* eps = XMLAddNode(sn, QStringLiteral("Episodes"), 4);
      Recordset ep = db_.openRecordset(QStringLiteral("SELECT * FROM Episodes WHERE SeriesID = ? AND Season IS ? ORDER BY ") +
                                           EpisodeNumberOrderSql(QStringLiteral("EpisodeNo")) + QStringLiteral(", EpisodeID"),
                                       {id, season});
      for (; !ep.eof(); ep.moveNext()) episode(eps, ep);
      if (eps->hasChildNodes()) XMLIndent(eps, 4);
      XMLIndent(sn, 3);
    }
    if (seasons->hasChildNodes()) XMLIndent(seasons, 2);
    XMLIndent(p, 1);
    return series;
  }

 private:
  static void field(XmlNode* p, const char* element, const Recordset& rs, const char* column, int level,
                    int type, bool skipEmpty) {
    XMLAddFieldNode(p, QLatin1String(element), rs.value(QLatin1String(column)), type, level, skipEmpty);
  }
  static void text(XmlNode* p, const char* element, const Recordset& rs, const char* column, int level,
                   bool skipEmpty) {
    field(p, element, rs, column, level, DaoType::dbText, skipEmpty);
  }

  // container with one entry per row of sql (bound to the episode), written
  // only when there are rows.
  template <class Row>
  void section(XmlNode* episode, const char* container, const QString& sql, const QString& id, Row row) {
    Recordset rs = db_.openRecordset(sql, {id});
    if (rs.eof()) return;
    XmlNode* c = XMLAddNode(episode, QLatin1String(container), 6);
    for (; !rs.eof(); rs.moveNext()) row(c, rs);
    XMLIndent(c, 6);
  }
  // One element per row holding the leaves that fill adds.
  template <class Leaves>
  static XmlNode* entry(XmlNode* container, const char* element, Leaves leaves) {
    XmlNode* e = XMLAddNode(container, QLatin1String(element), 7);
    leaves(e);
    XMLIndent(e, 7);
    return e;
  }

  void episode(XmlNode* eps, const Recordset& ep) {
    XmlNode* e = XMLAddNode(eps, QStringLiteral("Episode"), 5);
    const QString id = ep.text(QStringLiteral("EpisodeID"));
    text(e, "EpisodeID", ep, "EpisodeID", 6, false);
    // The ID a file gave the episode where this collection keeps it under
    // another, so that the collection a file of it goes to finds it by that
    // ID too.
    const QString source = GetMetaInfo(id, kSourceEpisodeIdInfo);
    if (!source.isEmpty()) XMLAddValueNode(e, QStringLiteral("SourceEpisodeID"), source, 6, DaoType::dbText, false);
    // What the file or pool said of the episode, so that a round trip or a
    // collection the file goes to compares what the source said (a record
    // of another series, or of none, is not the episode's: the import reads
    // it as none too).
    if (const std::optional<SourceRecord> record = ReadSourceRecord(db_, id);
        record && NoCaseKey(record->series) == NoCaseKey(ep.text(QStringLiteral("SeriesID"))))
      AddSourceRecordNode(e, *record, 6);
    text(e, "EpisodeNumber", ep, "EpisodeNo", 6, false);
    text(e, "Title", ep, "EpisodeTitle", 6, true);
    text(e, "OriginalTitle", ep, "EpisodeOriginalTitle", 6, true);
    field(e, "RunningTime", ep, "Runtime", 6, DaoType::dbLong, true);
    field(e, "Airdate", ep, "Airdate", 6, DaoType::dbDate, true);
    if (allInfo_) personal(e, ep, id);
    cast(e, id);
    crew(e, id);
    XMLIndent(e, 5);
  }

  void personal(XmlNode* e, const Recordset& ep, const QString& id) {
    field(e, "Overview", ep, "Overview", 6, DaoType::dbMemo, true);
    text(e, "Rating", ep, "Rating", 6, true);
    text(e, "RatingSystem", ep, "RatingSystem", 6, true);
    text(e, "RatingDetails", ep, "RatingDetails", 6, true);
    field(e, "Notes", ep, "Notes", 6, DaoType::dbMemo, true);
    section(e, "Locks", QStringLiteral("SELECT LockName FROM Locks WHERE ProfileID = ? ORDER BY LockName"), id,
            [](XmlNode* c, const Recordset& rs) { text(c, "LockName", rs, "LockName", 7, false); });
    section(e, "VideoFormat", QStringLiteral("SELECT * FROM VideoFormat WHERE ProfileID = ? LIMIT 1"), id,
            [](XmlNode* c, const Recordset& rs) {
              text(c, "AspectRatio", rs, "AspectRatio", 7, true);
              text(c, "VideoStandard", rs, "VideoStandard", 7, true);
              field(c, "LetterBox", rs, "LetterBox", 7, DaoType::dbBoolean, false);
              field(c, "PanAndScan", rs, "PanAndScan", 7, DaoType::dbBoolean, false);
              field(c, "FullFrame", rs, "FullFrame", 7, DaoType::dbBoolean, false);
              field(c, "Anamorphic", rs, "F16X9", 7, DaoType::dbBoolean, false);
            });
    section(e, "Features", ChildRowsSql(ChildList::Features, QStringLiteral("Feature")), id,
            [](XmlNode* c, const Recordset& rs) { text(c, "Feature", rs, "Feature", 7, false); });
    section(e, "Studios", ChildRowsSql(ChildList::Studios, QStringLiteral("Studio, Type")), id,
            [](XmlNode* c, const Recordset& rs) {
              entry(c, "Studio", [&](XmlNode* s) {
                text(s, "Name", rs, "Studio", 8, false);
                text(s, "Type", rs, "Type", 8, true);
              });
            });
    section(e, "Genres", ChildRowsSql(ChildList::Genres, QStringLiteral("Genre")), id,
            [](XmlNode* c, const Recordset& rs) { text(c, "Genre", rs, "Genre", 7, false); });
    section(e, "Subtitles", ChildRowsSql(ChildList::Subtitles, QStringLiteral("Subtitle")), id,
            [](XmlNode* c, const Recordset& rs) { text(c, "Subtitle", rs, "Subtitle", 7, false); });
    section(e, "AudioFormats", ChildRowsSql(ChildList::Audio), id,
            [](XmlNode* c, const Recordset& rs) {
              entry(c, "AudioFormat", [&](XmlNode* a) {
                field(a, "TrackNumber", rs, "OrderPos", 8, DaoType::dbLong, false);
                text(a, "Language", rs, "Language", 8, true);
                text(a, "Compression", rs, "Compression", 8, true);
                text(a, "Channels", rs, "Channels", 8, true);
              });
            });
    section(e, "Review", QStringLiteral("SELECT * FROM Reviews WHERE ProfileID = ? LIMIT 1"), id,
            [](XmlNode* c, const Recordset& rs) {
              for (const char* m : {"Film", "Video", "Audio", "Extras"})
                field(c, m, rs, m, 7, DaoType::dbLong, false);
            });
    section(e, "Tags", ChildRowsSql(ChildList::Tags, QStringLiteral("TagName, FullyQualifiedName")), id,
            [](XmlNode* c, const Recordset& rs) {
              entry(c, "Tag", [&](XmlNode* t) {
                text(t, "TagName", rs, "TagName", 8, false);
                text(t, "FullyQualifiedName", rs, "FullyQualifiedName", 8, false);
              });
            });
    section(e, "Events", ChildRowsSql(ChildList::Events), id,
            [](XmlNode* c, const Recordset& rs) {
              entry(c, "Event", [&](XmlNode* v) {
                text(v, "User", rs, "UserID", 8, false);
                text(v, "EventType", rs, "EventType", 8, false);
                field(v, "TimeStamp", rs, "EventTimeStamp", 8, DaoType::dbDate, false);
                text(v, "Comment", rs, "Comment", 8, true);
              });
            });
    section(e, "AdditionalInfos",
            QStringLiteral("SELECT InfoName, InfoValue, InfoType FROM AdditionalInfo WHERE ProfileID = ? ORDER BY InfoName"), id,
            [](XmlNode* c, const Recordset& rs) {
              entry(c, "Info", [&](XmlNode* i) {
                text(i, "InfoName", rs, "InfoName", 8, false);
                field(i, "InfoValue", rs, "InfoValue", 8, DaoType::dbMemo, false);
                text(i, "InfoType", rs, "InfoType", 8, true);
              });
            });
  }

  void credits(XmlNode* e, const QString& id, bool isCast) {
    XmlNode* list = XMLAddNode(e, isCast ? QStringLiteral("Cast") : QStringLiteral("Crew"), 6);
    Recordset rs = OpenChildRows(db_, isCast ? ChildList::EpisodeCast : ChildList::EpisodeCrew, id);
    QString group;  // the caption of the cast group the rows stand in
    for (; !rs.eof(); rs.moveNext()) {
      entry(list, isCast ? "CastMember" : "CrewMember", [&](XmlNode* m) {
        text(m, "Name", rs, "Name", 8, false);
        const QString role = rs.text(QStringLiteral("Role"));
        if (!isCast) {
          XMLAddValueNode(m, QStringLiteral("Role"), role, 8, DaoType::dbText, false);
        } else if (role == QLatin1String("[DivGroup]")) {
          group = rs.text(QStringLiteral("Name"));
          XMLAddValueNode(m, QStringLiteral("Role"), role, 8, DaoType::dbText, true);
        } else if (role.startsWith(QLatin1String("[Div"))) {
          group.clear();
          XMLAddValueNode(m, QStringLiteral("Role"), role, 8, DaoType::dbText, true);
        } else if (role != group) {
          XMLAddValueNode(m, QStringLiteral("Role"), role, 8, DaoType::dbText, true);
        }
        field(m, "BirthYear", rs, "BirthYear", 8, DaoType::dbLong, true);
        if (isCast) field(m, "IsVoice", rs, "IsVoice", 8, DaoType::dbBoolean, true);
        field(m, "IsUncredited", rs, "IsUncredited", 8, DaoType::dbBoolean, true);
        if (isCast) field(m, "IsCreditOnly", rs, "IsCreditOnly", 8, DaoType::dbBoolean, true);
        field(m, "IsRegular", rs, "IsRegular", 8, DaoType::dbBoolean, true);
      });
    }
    if (list->hasChildNodes()) XMLIndent(list, 6);
  }
  void cast(XmlNode* e, const QString& id) { credits(e, id, true); }
  void crew(XmlNode* e, const QString& id) { credits(e, id, false); }

  Database& db_;
  bool allInfo_;
};

bool writeText(QSaveFile& f, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return f.write(bytes) == bytes.size();
}

void showProgress(int done, int total) {
  progress().SetValue(done);
  progress().SetLabel(Translate(QStringLiteral("Series")) + QLatin1Char(' ') + QString::number(done) +
                      QLatin1Char('/') + QString::number(total));
}

// ---------------------------------------------------------------------------
// Import

// A text the element carries: nullopt when the child is missing; "" when it
// is present but empty.
std::optional<QString> childValue(const XmlNode* e, const QString& name) {
  const XmlNode* c = ChildElement(e, name);
  if (!c) return std::nullopt;
  return c->textContent();
}

// The child of a "LocalTitle"-like element named after the user's language.
std::optional<QString> localValue(const XmlNode* e, const QString& container) {
  return childValue(ChildElement(e, container), LocalLanguage);
}

struct MissingElement {
  QString name;
};

// The progress window's Stop, seen during a series: the series stays as it was.
struct ImportStopped {};

const XmlNode& required(const XmlNode* e, const QString& name) {
  const XmlNode* c = ChildElement(e, name);
  if (!c) throw MissingElement{name};
  return *c;
}

// A whole number from a file, or def (traced) when the text is not one.
qint64 seriesFileNumber(const QString& text, qint64 def, const QString& what) {
  if (text.trimmed().isEmpty()) return def;
  bool ok = false;
  const qint64 n = text.trimmed().toLongLong(&ok);
  if (ok) return n;
  TraceLog(QStringLiteral("ImportTVSeries: ") + what + QStringLiteral(" is no whole number: ") + text,
           TraceLevel::Error);
  return def;
}

QString dbDate(const QString& text, const QString& what) {
  const QString d = XmlDateToDb(text);
  if (!text.trimmed().isEmpty() && d == toDbDate(noDate()) && !text.trimmed().startsWith(QLatin1String("1899-12-30")))
    TraceLog(QStringLiteral("ImportTVSeries: ") + what + QStringLiteral(" is no date: ") + text, TraceLevel::Error);
  return d;
}

QString crLf(const QString& memo) {
  QString t = memo;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\n'), kCrLf);
  return t;
}

// The work of the import is counted in units (WorkTicker): an ID read,
// folded or looked up, a cast name read, a credit written or read is one;
// an episode read or compared besides its IDs and names is kEpisodeUnits,
// one written besides them kWrittenEpisodeUnits (its row, locks, record and
// sections). Stop is looked at every WorkTicker::kUnitsBetweenPumps units
// (a series of a hundred and fifty plain episodes is whole before the
// first look).
constexpr size_t kEpisodeUnits = 4;
constexpr size_t kWrittenEpisodeUnits = 12;

class SeriesImport {
 public:
  SeriesImport(Database& db, const XmlNode& series, bool localised)
      : db_(db), s_(series), localised_(localised) {}

  // Throws MissingElement or DbError.
  void run() {
    QString key = required(&s_, QStringLiteral("SeriesID")).textContent();
    if (!key.startsWith(QLatin1String("Key_"))) key.prepend(QStringLiteral("Key_"));
    key_ = key;
    foldedKey_ = storedIdKey(key_);
    const std::optional<QString> language = childValue(&s_, QStringLiteral("LanguageID"));
    languageMatches_ = language && (*language == LocalLanguage || *language == AlternateLocalLanguage);
    const QString original = required(&s_, QStringLiteral("OriginalTitle")).textContent();
    progress().AddInfo(original, QString());
    const QString originalSort = childValue(&s_, QStringLiteral("OriginalSortTitle")).value_or(original);

    std::optional<QString> title, sortTitle;
    if (localised_) {
      title = localValue(&s_, QStringLiteral("LocalTitle"));
      sortTitle = localValue(&s_, QStringLiteral("LocalSortTitle"));
      if (!sortTitle) sortTitle = originalSort;
    } else {
      if (languageMatches_) title = childValue(&s_, QStringLiteral("Title"));
      const std::optional<QString> sort = childValue(&s_, QStringLiteral("SortTitle"));
      if (!sort) sortTitle = originalSort;
      else if (languageMatches_) sortTitle = sort;
    }

    LockList seriesLocks;
    seriesLocks.load(db_, key_);
    if (seriesLocks.isLocked(QStringLiteral("Entire"))) return;
    Recordset stored = db_.openRecordset(QStringLiteral("SELECT Title, SortTitle FROM TVSeries WHERE SeriesID = ?"),
                                         {key_});
    if (stored.eof()) {
      db_.executeChecked(QStringLiteral("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title, SortTitle, "
                                        "OriginalSortTitle) VALUES (?, ?, ?, ?, ?)"),
                         {key_, original, title.value_or(QString()), sortTitle.value_or(QString()), originalSort});
    } else if (!seriesLocks.isLocked(QStringLiteral("Title"))) {
      // A title the file has not in the user's language keeps the stored one.
      db_.executeChecked(QStringLiteral("UPDATE TVSeries SET OriginalTitle = ?, Title = ?, SortTitle = ?, "
                                        "OriginalSortTitle = ? WHERE SeriesID = ?"),
                         {original, title ? QVariant(*title) : stored.value(0),
                          sortTitle ? QVariant(*sortTitle) : stored.value(1), originalSort, key_});
    }
    const XmlNode& seasons = required(&s_, QStringLiteral("Seasons"));
    scanEpisodes(seasons);
    size_t index = 0;
    for (const XmlNode* season : seasons.childElements(QStringLiteral("Season"))) {
      progress().AddSubInfo(childValue(season, QStringLiteral("SeasonName")).value_or(QString()));
      const XmlNode& episodes = required(season, QStringLiteral("Episodes"));
      for (const XmlNode* ep : episodes.childElements(QStringLiteral("Episode"))) {
        tick_(kWrittenEpisodeUnits + idUnits(carried_[index]));
        episode(*ep, index++);
      }
    }
    sayValuesCut();
    // The records left by "Delete all TV data" that an episode took back are
    // its own again.
    if (!leftIds_.isEmpty()) {
      QStringList still;
      for (const QString& id : leftIds_) {
        tick_(kEpisodeUnits);
        if (!episodeHas(id)) still << id;
      }
      if (still != leftIds_) SetLeftEpisodeIds(db_, key_, still);
    }
  }

  const QStringList& changed() const { return changed_; }

 private:
  struct Column {
    const char* column;
    const char* lock;
    std::optional<QVariant> value;
  };

  // A long series answers Stop now and then, as tick_ counts its work.
  static void stopIfAsked() {
    progress().Pump();
    if (ProgressAborted) throw ImportStopped{};
  }

  // The IDs the file's episode gives and its record holds, as units of work.
  static size_t idUnits(const std::optional<SourceRecord>& carried) {
    return 2 + (carried ? size_t(carried->ids.size()) : 0);
  }

  // The title the episode element itself gives in the user's language;
  // nullopt when it gives none.
  std::optional<QString> givenTitleOf(const XmlNode& ep) const {
    if (ChildElement(&ep, QStringLiteral("LocalTitle"))) return localValue(&ep, QStringLiteral("LocalTitle"));
    if (languageMatches_) return childValue(&ep, QStringLiteral("Title"));
    return std::nullopt;
  }
  // The title the episode takes: the one it gives, else, under en-US where
  // it has no title element, its original title; nullopt when it gives none
  // (the stored one stays).
  std::optional<QString> episodeTitleOf(size_t index) const {
    const EpisodeTitles& t = titles_[index];
    if (t.titleElement) return t.given;
    if (LocalLanguage == QLatin1String("en-US")) return t.original.value_or(QString());
    return std::nullopt;
  }

  // What the file gives of one episode, fitted to the columns that keep it
  // as it is read, before anything compares it: a text longer than its
  // column holds is cut to it (a title, a season, a number); an ID longer
  // than an episode's ID can be names nothing stored, and is read as none.
  // Each value cut and each ID read as none counts once for the episode.
  class EpisodeFit {
   public:
    explicit EpisodeFit(QString owner) : owner_(std::move(owner)) {}
    QString text(const char* column, const QString& value) {
      const QString kept = FitToColumn(QStringLiteral("Episodes"), QLatin1String(column), value, owner_);
      if (kept.size() != value.size()) cut_.insert(value);
      return kept;
    }
    std::optional<QString> text(const char* column, const std::optional<QString>& value) {
      if (!value) return std::nullopt;
      return text(column, *value);
    }
    QString id(const QString& value) {
      static const int size = TextColumnSize(QStringLiteral("Episodes"), QStringLiteral("EpisodeID"));
      if (!TextTooLong(value, size)) return value;
      TraceLog(QStringLiteral("ImportTVSeries: an ID of ") + owner_ + QStringLiteral(" longer than an ID can hold (") +
                   QString::number(TextLength(value)) + QStringLiteral(") read as none: ") + ShortenedText(value),
               TraceLevel::Error);
      dropped_.insert(storedIdKey(value));
      return QString();
    }
    size_t valuesCut() const { return size_t(cut_.size()); }
    size_t idsDropped() const { return size_t(dropped_.size()); }

   private:
    QString owner_;
    QSet<QString> cut_, dropped_;
  };
  // The record a collection's own file carries, fitted as the episode's own
  // values are (its cast names as the cast reader stores them).
  static void fitCarried(SourceRecord& record, EpisodeFit& fit) {
    SourceIds ids;
    for (qsizetype i = 0; i < record.ids.size(); ++i) ids.add(fit.id(record.ids.list()[i]), record.ids.keys()[i]);
    record.ids = ids;
    record.season = fit.text("Season", record.season);
    record.number = fit.text("EpisodeNo", record.number);
    record.title = fit.text("EpisodeTitle", record.title);
    record.original = fit.text("EpisodeOriginalTitle", record.original);
    if (record.cast)
      for (QString& name : *record.cast) name = TextCutTo(name, castNameSize());
  }
  static int castNameSize() {
    static const int size = TextColumnSize(QStringLiteral("TVCastCrew"), QStringLiteral("Name"));
    return size;
  }
  // A text written where the file's episode (or its section) says it, cut
  // to its column and counted as such.
  QString written(const char* table, const char* column, const QString& value, const QString& id) {
    return FitToColumn(QLatin1String(table), QLatin1String(column), value, id, &writtenCut_);
  }
  // Said once per series: the values the file gives longer than their
  // columns hold (cut), the IDs no episode ID can be (read as none).
  void sayValuesCut() {
    if (const size_t cut = valuesCut_ + size_t(writtenCut_); cut > 0)
      progress().AddSubInfo(Translate(QStringLiteral("Values longer than their fields were cut to fit:")) +
                            QLatin1Char(' ') + QString::number(cut));
    if (idsDropped_ > 0)
      progress().AddSubInfo(Translate(QStringLiteral("Episode IDs longer than an ID can hold, read as none:")) +
                            QLatin1Char(' ') + QString::number(idsDropped_));
  }

  void episode(const XmlNode& ep, size_t index) {
    // The file's own values are written (what it carries of its source is compared).
    const FileEpisode& file = given_[index];
    const QString& number = file.number;
    const QString& season = file.season;
    const std::optional<QString> stored = storedEpisode(index);
    const QString id = stored ? *stored : newEpisodeID(index);
    keepRecord(index, id);
    const std::optional<QString>& original = titles_[index].original;
    const std::optional<QString> title = episodeTitleOf(index);
    const XmlNode* details = localised_ ? &required(&ep, QStringLiteral("ActorInformation")) : &ep;
    auto detail = [&](const char* name) { return childValue(details, QLatin1String(name)); };
    auto number_ = [&](const char* name, const char* what) -> std::optional<QVariant> {
      const auto t = detail(name);
      if (!t) return std::nullopt;
      return seriesFileNumber(*t, 0, QString::fromLatin1(what) + QStringLiteral(" of ") + id);
    };
    auto memo = [&](const char* name) -> std::optional<QVariant> {
      const auto t = detail(name);
      if (!t) return std::nullopt;
      return crLf(*t);
    };
    auto plain = [](const std::optional<QString>& t) -> std::optional<QVariant> {
      if (!t) return std::nullopt;
      return *t;
    };
    auto fitted = [&](const char* name) -> std::optional<QVariant> {
      const auto t = detail(name);
      if (!t) return std::nullopt;
      return written("Episodes", name, *t, id);
    };
    std::optional<QVariant> airdate;
    if (const auto t = detail("Airdate")) airdate = dbDate(*t, QStringLiteral("Airdate of ") + id);

    const std::vector<Column> columns = {
        {"EpisodeTitle", "Title", plain(title)},
        {"EpisodeOriginalTitle", "OriginalTitle", plain(original)},
        {"EpisodeNo", "EpisodeNumber", number},
        {"Season", "SeasonName", season},
        {"Airdate", "AirDate", airdate},
        {"Runtime", "RunningTime", number_("RunningTime", "RunningTime")},
        {"Overview", "Overview", memo("Overview")},
        {"Notes", "Notes", memo("Notes")},
        {"Rating", "Rating", fitted("Rating")},
        {"RatingSystem", "Rating", fitted("RatingSystem")},
        {"RatingDetails", "Rating", fitted("RatingDetails")},
    };

    LockList locks;
    locks.load(db_, id);
    // "Entire" shields an episode that exists and every section of a new
    // one; it never keeps an episode from being created (after "Delete all
    // TV data" the locks stay, and the episode must come back).
    const bool entire = locks.isLocked(QStringLiteral("Entire"));
    bool changed = false;
    // A record left by "Delete all TV data" brings its episode back under its ID.
    const bool exists = stored.has_value() && !stored_[size_t(matched_[index])].left;
    if (exists && entire) return;
    if (exists) {
      QStringList sets;
      DbParams params;
      for (const Column& c : columns) {
        if (!c.value || locks.isLocked(QLatin1String(c.lock))) continue;
        sets << QLatin1String(c.column) + QStringLiteral(" = ?");
        params.push_back(*c.value);
      }
      if (!sets.isEmpty()) {
        params.push_back(id);
        db_.executeChecked(QStringLiteral("UPDATE Episodes SET ") + sets.join(QStringLiteral(", ")) +
                               QStringLiteral(" WHERE EpisodeID = ?"),
                           params);
      }
      changed = true;
    } else {
      // A new episode takes every value, whatever locks its key has.
      const QVariant defaults[] = {QString(), QString(), QString(), QString(), toDbDate(noDate()), 0,
                                   QString(), QString(), QString(), QString(), QString()};
      QStringList names;
      DbParams params;
      for (size_t i = 0; i < columns.size(); ++i) {
        names << QLatin1String(columns[i].column);
        params.push_back(columns[i].value.value_or(defaults[i]));
      }
      names << QStringLiteral("EpisodeID") << QStringLiteral("SeriesID");
      params.push_back(id);
      params.push_back(key_);
      db_.executeChecked(QStringLiteral("INSERT INTO Episodes (") + names.join(QStringLiteral(", ")) +
                             QStringLiteral(") VALUES (") + QStringLiteral("?, ").repeated(names.size() - 1) +
                             QStringLiteral("?)"),
                         params);
      keepSource(index, id);
      if (entire) return;
    }

    bool ownFormat = !localised_;
    const XmlNode* info = localised_ ? details : nullptr;
    if (!locks.isLocked(QStringLiteral("Cast"))) {
      const XmlNode* list = localised_ ? ChildElement(info, QStringLiteral("Actors"))
                                       : ChildElement(&ep, QStringLiteral("Cast"));
      ImportCastList(list, id, true, ownFormat, true, &writtenCut_, creditWritten_);
      if (!localised_) restoreGroupRoles(list, id);
      changed = true;
    }
    if (!locks.isLocked(QStringLiteral("Crew"))) {
      const XmlNode* credit = ChildElement(&ep, QStringLiteral("CreditInformation"));
      const XmlNode* crewNode = ChildElement(&ep, QStringLiteral("Crew"));
      if (credit || crewNode) {
        const XmlNode* list = localised_ ? ChildElement(credit ? credit : crewNode, QStringLiteral("Credits"))
                                         : crewNode;
        ImportCrewList(list, id, true, ownFormat, true, &writtenCut_, creditWritten_);
        changed = true;
      }
    }
    if (!localised_) sections(ep, id, locks);
    if (changed) changed_ << id;
  }

  // Reads what the matching needs before any episode is written: every
  // episode of the element with its season, number, IDs, titles and cast,
  // and the series' stored episodes in the order they were stored, with
  // their titles, cast and locks, each read once for the whole series.
  // Throws MissingElement as the import would at that episode. Then decides
  // which stored episode each episode of the element is (EpisodeMatching.h).
  void scanEpisodes(const XmlNode& seasons) {
    bool tooLarge = false;
    for (const XmlNode* season : seasons.childElements(QStringLiteral("Season"))) {
      const QString seasonName = childValue(season, QStringLiteral("SeasonName")).value_or(QString());
      const XmlNode& episodes = required(season, QStringLiteral("Episodes"));
      for (const XmlNode* ep : episodes.childElements(QStringLiteral("Episode"))) {
        EpisodeFit fit(key_ + QStringLiteral(", episode ") + QString::number(files_.size() + 1) +
                       QStringLiteral(" of the file"));
        FileEpisode f;
        f.id = fit.id(childValue(ep, QStringLiteral("EpisodeID")).value_or(QString()));
        f.sourceId = fit.id(childValue(ep, QStringLiteral("SourceEpisodeID")).value_or(QString()));
        f.season = fit.text("Season", childValue(ep, QStringLiteral("Season")).value_or(seasonName));
        f.number = fit.text("EpisodeNo", required(ep, QStringLiteral("EpisodeNumber")).textContent());
        EpisodeTitles& titles = titles_.emplace_back();
        titles.titleElement =
            ChildElement(ep, QStringLiteral("LocalTitle")) || ChildElement(ep, QStringLiteral("Title"));
        titles.given = fit.text("EpisodeTitle", givenTitleOf(*ep));
        titles.original = fit.text("EpisodeOriginalTitle", childValue(ep, QStringLiteral("OriginalTitle")));
        f.parts = fileParts(*ep, files_.size());
        KeyIds(f);
        // The collection's own file says what its source said of the
        // episode: that is compared, and the IDs its source gave are the
        // episode's (an ID that collection built names nothing here).
        std::optional<SourceRecord> carried;
        if (!localised_) carried = SourceRecordOfNode(ep, key_, &tooLarge);
        tooLarge_ += tooLarge;
        if (carried) fitCarried(*carried, fit);
        valuesCut_ += fit.valuesCut();
        idsDropped_ += fit.idsDropped();
        tick_(kEpisodeUnits + idUnits(carried) + (f.parts.cast ? size_t(f.parts.cast->size()) : 0));
        given_.push_back(f);
        if (carried) compareAsCarried(f, *carried);

        files_.push_back(std::move(f));
        carried_.push_back(std::move(carried));
        nodes_.push_back(ep);
      }
    }
    ClearSharedEpisodeIds(files_, &tick_);
    ClearSharedEpisodeIds(given_, &tick_);
    for (const std::vector<FileEpisode>* list : {&files_, &given_})
      for (const FileEpisode& f : *list) {
        const QStringList keys = GivenIdKeys(f);
        tick_(size_t(keys.size()));
        for (const QString& key : keys) givenIds_.insert(key);
      }
    for (size_t i = 0; i < given_.size(); ++i)
      if (!given_[i].id.isEmpty()) givenIdAt_.insert(given_[i].idKey, i);

    QHash<QString, size_t>& index = storedIndex_;
    const QString rowsSql = QStringLiteral(
        "SELECT e.EpisodeID, e.Season, e.EpisodeNo, e.EpisodeTitle, e.EpisodeOriginalTitle, m.InfoValue, "
        "r.InfoValue AS Record FROM Episodes e LEFT JOIN MetaInfo m ON m.ProfileID = e.EpisodeID AND m.InfoName = ? "
        "LEFT JOIN MetaInfo r ON r.ProfileID = e.EpisodeID AND r.InfoName = ? WHERE e.SeriesID = ? ORDER BY e.rowid");
    for (Recordset rs = db_.openRecordset(rowsSql, {kSourceEpisodeIdInfo, kSourceRecordInfo, key_}); !rs.eof();
         rs.moveNext()) {
      StoredEpisode row;
      row.id = rs.text(QStringLiteral("EpisodeID"));
      row.keptId = rs.text(QStringLiteral("InfoValue"));
      KeyIds(row);
      records_.push_back(SourceRecord::fromText(rs.text(QStringLiteral("Record")), &tooLarge));
      tooLarge_ += tooLarge;
      tick_(kEpisodeUnits + 2 + (records_.back() ? size_t(records_.back()->ids.size()) : 0));
      row.season = rs.text(QStringLiteral("Season"));
      row.number = rs.text(QStringLiteral("EpisodeNo"));
      row.parts.title = rs.text(QStringLiteral("EpisodeTitle")).toCaseFolded();
      row.parts.original = rs.text(QStringLiteral("EpisodeOriginalTitle")).toCaseFolded();
      row.parts.cast = QStringList();
      index.insert(row.idKey, stored_.size());
      if (!row.keptId.isEmpty()) {
        keptIds_.insert(row.keptIdKey);
        madeFor_.insert(row.keptIdKey);
      }
      stored_.push_back(std::move(row));
    }
    if (!stored_.empty()) {
      // The cast of every stored episode of the series, each in its stored order.
      const QString castSql =
          QStringLiteral("SELECT EpisodeID, Name FROM TVCastCrew WHERE IsCast = 1 AND EpisodeID IN (SELECT EpisodeID "
                         "FROM Episodes WHERE SeriesID = ?) ORDER BY EpisodeID, ") +
          ChildRowsOrder(QStringLiteral("TVCastCrew"));
      // (The rows come episode by episode: each episode's ID is folded once.)
      QString episode;
      auto at = index.constEnd();
      bool first = true;
      for (Recordset rs = db_.openRecordset(castSql, {key_}); !rs.eof(); rs.moveNext()) {
        tick_();
        const QString name = rs.text(QStringLiteral("Name")).trimmed().toCaseFolded();
        if (QString id = rs.text(QStringLiteral("EpisodeID")); first || id != episode) {
          first = false;
          at = index.constFind(storedIdKey(id));
          episode = std::move(id);
        }
        if (!name.isEmpty() && at != index.cend()) stored_[*at].parts.cast->push_back(name);
      }
      for (Recordset rs = db_.openRecordset(QStringLiteral("SELECT ProfileID, LockName FROM Locks WHERE ProfileID IN "
                                                           "(SELECT EpisodeID FROM Episodes WHERE SeriesID = ?)"),
                                            {key_});
           !rs.eof(); rs.moveNext()) {
        const auto at = index.constFind(storedIdKey(rs.text(QStringLiteral("ProfileID"))));
        if (at == index.cend()) continue;
        StoredEpisode& row = stored_[*at];
        const QString lock = LockList::canonical(rs.text(QStringLiteral("LockName")));
        // "Entire" keeps every value the user's.
        const bool entire = lock == LockList::canonical(QStringLiteral("Entire"));
        auto is = [&](const char* name) { return entire || lock == LockList::canonical(QLatin1String(name)); };
        row.titleLocked = row.titleLocked || is("Title");
        row.originalLocked = row.originalLocked || is("OriginalTitle");
        row.castLocked = row.castLocked || is("Cast");
        row.seasonLocked = row.seasonLocked || is("SeasonName");
        row.numberLocked = row.numberLocked || is("EpisodeNumber");
      }
    }
    // The records "Delete all TV data" left for this series, where no
    // episode has the ID again: rows to find by what their source said.
    leftIds_ = LeftEpisodeIds(db_, key_);
    for (size_t i = 0; i < size_t(leftIds_.size()); ++i) {
      tick_(kEpisodeUnits);
      const QString& id = leftIds_[qsizetype(i)];
      if (index.contains(storedIdKey(id)) || episodeHas(id)) continue;
      std::optional<SourceRecord> record = ReadSourceRecord(db_, id, &tooLarge);
      tooLarge_ += tooLarge;
      if (!record || storedIdKey(record->series) != foldedKey_) continue;
      tick_(size_t(record->ids.size()));
      StoredEpisode row;
      row.id = id;
      row.left = true;
      KeyIds(row);
      index.insert(row.idKey, stored_.size());
      stored_.push_back(std::move(row));
      records_.push_back(std::move(record));
    }
    // Said once per series: each such record is none, the series imports.
    if (tooLarge_ > 0) {
      TraceLog(QStringLiteral("ImportTVSeries: ") + key_ + QStringLiteral(": ") + QString::number(tooLarge_) +
                   QStringLiteral(" records beyond the bounds of a record read as none"),
               TraceLevel::Info);
      progress().AddSubInfo(Translate(QStringLiteral("Episode records larger than any source gives, read as none:")) +
                            QLatin1Char(' ') + QString::number(tooLarge_));
    }
    // A row with a record is what its source said of it: the user's values
    // and locks never enter the comparison.
    for (size_t r = 0; r < stored_.size(); ++r) {
      tick_(kEpisodeUnits + (records_[r] ? size_t(records_[r]->ids.size()) : 0));
      if (records_[r] && storedIdKey(records_[r]->series) == foldedKey_) compareAsRecorded(stored_[r], *records_[r]);
      else records_[r].reset();
    }
    for (size_t r = 0; r < stored_.size(); ++r) {
      tick_(1 + size_t(stored_[r].sourceIds.size()) + (records_[r] ? size_t(records_[r]->ids.size()) : 0));
      for (const QString& key : std::as_const(stored_[r].sourceIdKeys)) keptIds_.insert(key);
      if (records_[r])
        for (const QString& key : records_[r]->ids.keys()) {
          const auto at = recordedBy_.find(key);
          if (at == recordedBy_.end()) recordedBy_.insert(key, qsizetype(r));
          else if (*at != qsizetype(r)) *at = -2;
        }
    }
    matched_ = MatchEpisodes(key_, stored_, files_, stopIfAsked);
  }

  // Cast names as the matching compares them: trimmed and case folded,
  // empty names left out.
  static QStringList foldedNames(const QStringList& names) {
    QStringList list;
    for (const QString& n : names)
      if (const QString f = n.trimmed().toCaseFolded(); !f.isEmpty()) list << f;
    return list;
  }

  // A stored row compared as its record says: the source's IDs, season,
  // number and the parts it gave; a part no revision gave says nothing (what
  // the row holds there is the user's), and no lock is set.
  void compareAsRecorded(StoredEpisode& row, const SourceRecord& record) const {
    row.recorded = true;
    row.idBuiltHere = !record.ids.holdsKey(row.idKey);
    for (qsizetype i = 0; i < record.ids.size(); ++i)
      if (record.ids.keys()[i] != row.idKey) {
        row.sourceIds << record.ids.list()[i];
        row.sourceIdKeys << record.ids.keys()[i];
      }
    row.season = record.season;
    row.number = record.number;
    row.parts.title = record.title ? record.title->toCaseFolded() : QString();
    row.parts.original = record.original ? record.original->toCaseFolded() : QString();
    row.parts.cast = record.cast ? foldedNames(*record.cast) : QStringList();
    row.titleLocked = row.originalLocked = row.castLocked = row.seasonLocked = row.numberLocked = false;
  }

  // An episode of the collection's own file compared as the record it
  // carries: the IDs that collection's source gave it (its own ID where that
  // collection built it is none), and the season, number and parts its
  // source gave.
  static void compareAsCarried(FileEpisode& f, const SourceRecord& carried) {
    // Its "EpisodeID" and "SourceEpisodeID" where the source gave them,
    // then every other ID the record holds (a record holds few).
    SourceIds ids;
    for (const auto& [id, key] : {std::pair{&f.id, &f.idKey}, std::pair{&f.sourceId, &f.sourceIdKey}})
      if (carried.ids.holdsKey(*key)) ids.add(*id, *key);
    for (qsizetype i = 0; i < carried.ids.size(); ++i) ids.add(carried.ids.list()[i], carried.ids.keys()[i]);
    f.id = ids.list().value(0);
    f.idKey = ids.keys().value(0);
    f.sourceId = ids.list().value(1);
    f.sourceIdKey = ids.keys().value(1);
    f.moreIds = ids.list().mid(2);
    f.moreIdKeys = ids.keys().mid(2);
    f.season = carried.season;
    f.number = carried.number;
    if (carried.title) f.parts.title = carried.title->toCaseFolded();
    if (carried.original) f.parts.original = carried.original->toCaseFolded();
    if (carried.cast) f.parts.cast = foldedNames(*carried.cast);
  }

  // What the episode's file says of it, as its record keeps it: the carried
  // record, else the IDs, place and parts the file gives.
  SourceRecord statementOf(size_t index) const {
    const FileEpisode& f = files_[index];
    if (carried_[index]) {
      // But an ID the file gives more than one episode names none of them.
      SourceRecord r = *carried_[index];
      r.series = key_;
      r.ids = SourceIds();
      const QStringList compared = GivenIdKeys(f);
      const QSet<QString> kept(compared.begin(), compared.end());
      const SourceIds& ids = carried_[index]->ids;
      for (qsizetype i = 0; i < ids.size(); ++i)
        if (kept.contains(ids.keys()[i])) r.ids.add(ids.list()[i], ids.keys()[i]);
      return r;
    }
    const XmlNode& ep = *nodes_[index];
    SourceRecord r;
    r.series = key_;
    r.ids.add(f.id, f.idKey);
    r.ids.add(f.sourceId, f.sourceIdKey);
    r.season = f.season;
    r.number = f.number;
    // The title the file gives, not one the import fills in.
    r.title = titles_[index].given;
    r.original = titles_[index].original;
    if (f.parts.cast) {
      const XmlNode* cast = localised_ ? ChildElement(ChildElement(&ep, QStringLiteral("ActorInformation")),
                                                      QStringLiteral("Actors"))
                                       : ChildElement(&ep, QStringLiteral("Cast"));
      r.cast = castNamesOf(cast, false);
    }
    return r;
  }

  // The row's record after this import: every ID its source ever gave it
  // (also a legacy kept one), and the place and parts this file gives, each
  // part it does not give as the record had it.
  void keepRecord(size_t index, const QString& id) {
    const SourceRecord said = statementOf(index);
    SourceRecord record;
    const SourceRecord* before = nullptr;
    if (matched_[index] >= 0) {
      const size_t r = size_t(matched_[index]);
      // A row from before records were kept: the ID a file gave it is one its source gave.
      if (records_[r]) {
        before = &*records_[r];
        record = *before;
      } else {
        record.ids.add(stored_[r].keptId, stored_[r].keptIdKey);
      }
    }
    record.series = key_;
    // An ID that another row's record holds is that row's: the file's
    // collection may have built it for this episode, or titles and a place
    // found this row beside the row of that ID, but it names the other here,
    // and two records that hold it would name neither in this collection's
    // own file (a new row keeps the ID it was made for).
    // A new row from a collection's own file keeps, in the record's order,
    // also the IDs its record carries that the file gives another episode
    // too (they name neither, there as here), where no stored row has or
    // holds them: so that collection's records come whole into one without
    // the series.
    const bool fromOwnFile = matched_[index] < 0 && carried_[index];
    const SourceIds& ids = fromOwnFile ? carried_[index]->ids : said.ids;
    for (qsizetype i = 0; i < ids.size(); ++i) {
      const QString& key = ids.keys()[i];
      const qsizetype holder = recordedBy_.value(key, -1);
      if (fromOwnFile ? !said.ids.holdsKey(key) && (holder != -1 || storedIndex_.contains(key))
                      : matched_[index] >= 0 && holder != -1 && holder != matched_[index])
        continue;
      record.ids.add(ids.list()[i], key);
    }
    record.season = said.season;
    record.number = said.number;
    if (said.title) record.title = said.title;
    if (said.original) record.original = said.original;
    if (said.cast) record.cast = said.cast;
    // The same file again writes nothing.
    if (!before || !record.sameAs(*before)) WriteSourceRecord(db_, id, record);
  }

  // The key under which the database tells episode IDs apart: every letter
  // folded as its collation folds it ("É" = "é").
  static QString storedIdKey(const QString& id) { return NoCaseKey(id); }

  // The titles and cast names an episode element gives, as the matching
  // compares them; a part it does not give stays unknown.
  EpisodeParts fileParts(const XmlNode& ep, size_t index) const {
    EpisodeParts p;
    if (const std::optional<QString> t = episodeTitleOf(index)) p.title = t->toCaseFolded();
    if (const std::optional<QString>& t = titles_[index].original) p.original = t->toCaseFolded();
    const XmlNode* cast =
        localised_ ? ChildElement(ChildElement(&ep, QStringLiteral("ActorInformation")), QStringLiteral("Actors"))
                   : ChildElement(&ep, QStringLiteral("Cast"));
    if (cast) p.cast = castNamesOf(cast, true);
    return p;
  }
  // The names of a cast element, trimmed, empty ones left out, each cut to
  // what the cast's column holds; folded as the matching compares them, or
  // as given.
  static QStringList castNamesOf(const XmlNode* list, bool folded) {
    QStringList names;
    for (const XmlNode* m : list->childElements()) {
      QString name;
      if (const XmlNode* n = ChildElement(m, QStringLiteral("Name"))) {
        name = n->textContent();
      } else {
        QStringList parts;
        for (const char* part : {"FirstName", "MiddleName", "LastName"}) {
          const XmlNode* c = ChildElement(m, QLatin1String(part));
          const QString t = c ? c->textContent() : m->attribute(QLatin1String(part));
          if (!t.trimmed().isEmpty()) parts << t.trimmed();
        }
        name = parts.isEmpty() ? m->attribute(QStringLiteral("Caption")) : parts.join(u' ');
      }
      name = TextCutTo(name.trimmed(), castNameSize());
      if (folded) name = name.toCaseFolded();
      if (!name.isEmpty()) names << name;
    }
    return names;
  }

  // The stored episode that the file's episode is; nullopt: a new episode.
  std::optional<QString> storedEpisode(size_t index) const {
    if (matched_[index] < 0) return std::nullopt;
    return stored_[size_t(matched_[index])].id;
  }

  // A new row keeps the ID the file's collection keeps for the episode
  // ("SourceEpisodeID"), unless a stored row has that ID and is not the
  // file's episode of that ID (the two collections built it for two
  // episodes); else the file's own ID where the row is not stored under it.
  // By that ID the next file finds the row, after the row that has it as
  // its own ID, should that one be the episode. Any kept by an episode of
  // the ID that is gone goes. No ID another row keeps: two rows that keep
  // one ID are found by neither, and this collection's own file, which
  // would give it twice, would name neither.
  void keepSource(size_t index, const QString& id) {
    const FileEpisode& file = given_[index];
    QString source = file.sourceId, sourceKey = file.sourceIdKey;
    if (!source.isEmpty()) {
      const auto owner = storedIndex_.constFind(sourceKey);
      if ((owner != storedIndex_.cend() && !sameEpisodeInFile(*owner, sourceKey)) || madeFor_.contains(sourceKey))
        source.clear();
    }
    if (source.isEmpty() && !file.id.isEmpty() && file.idKey != storedIdKey(id) && !madeFor_.contains(file.idKey)) {
      source = file.id;
      sourceKey = file.idKey;
    }
    SetMetaInfo(id, kSourceEpisodeIdInfo, source);
    if (!source.isEmpty()) {
      keptIds_.insert(sourceKey);
      madeFor_.insert(sourceKey);
    }
  }

  // Whether the episode of the file that gives the ID (its key) as its ID is
  // the stored row at index row.
  bool sameEpisodeInFile(size_t row, const QString& key) const {
    const auto at = givenIdAt_.constFind(key);
    return at != givenIdAt_.cend() && matched_[*at] == qsizetype(row);
  }

  bool episodeHas(const QString& id) {
    return db_.scalar(QStringLiteral("SELECT 1 FROM Episodes WHERE EpisodeID = ?"), {id}).isValid();
  }

  // Whether a profile has the ID (any letter case): an episode under a
  // profile's ID would share its personal data, locks and credits.
  bool profileHas(const QString& id) {
    return db_.scalar(QStringLiteral("SELECT 1 FROM Profiles WHERE ProfileID = ?"), {id}).isValid();
  }

  // Whether a row of the user's still names the ID: a disc, a lock, a kept
  // ID, a tag, an event ... that "Delete all TV data" left, or another
  // record's. An episode under that ID would take them.
  bool userRowsName(const QString& id) { return UserRowsNameEpisodeID(db_, id); }
  bool hasRecord(const QString& id) { return HasSourceRecord(db_, id); }

  // The ID of a new episode: the one the file gives it when no episode or
  // profile has it and, for an ID of the form a collection builds, no row
  // of the user's names it (it may have been built here for another
  // episode); else the ID built from its season and number, or that with
  // "_2", "_3" ..., the first that is free, that no episode of the file
  // gives, no row keeps and no row of the user's names. So after "Delete
  // all TV data" the discs and locks left under an ID come back to the
  // episode of the online data's own ID, and to the episode the file gives
  // no ID at their season and number (a numbered one: specials share theirs).
  QString newEpisodeID(size_t index) {
    const FileEpisode& file = given_[index];
    const QString& carried = file.id;
    const bool builtForm = file.idKey.startsWith(foldedKey_);
    // A record that "Delete all TV data" left under the ID is another
    // episode's (this one did not find it), of this series or another.
    // (An ID longer than the column holds was read as none.)
    if (!carried.trimmed().isEmpty() && !storedIndex_.contains(file.idKey) &&
        !episodeHas(carried) && !profileHas(carried) &&
        !((builtForm || hasRecord(carried)) && userRowsName(carried)))
      return carried;
    const QString base = BuiltEpisodeID(key_, file.season, file.number);
    // A special's joined ID names the first special, not the episode.
    const bool byPosition = file.id.isEmpty() && file.sourceId.isEmpty() && !file.number.trimmed().isEmpty();
    return FreeEpisodeID(db_, key_, file.season, file.number, &suffixes_[storedIdKey(base)],
                         [&](const QString& id) {
                           const QString key = storedIdKey(id);
                           if (givenIds_.contains(key) || keptIds_.contains(key) || storedIndex_.contains(key) ||
                               profileHas(id))
                             return true;
                           if (byPosition && key == storedIdKey(base) && !hasRecord(id)) return false;
                           return userRowsName(id);
                         });
  }
  // The writer leaves out a member's role that repeats the caption of its
  // group; the cast reader keeps a missing role empty, so it is given back here.
  // The episode's cast rows without a role are read once, and each written by
  // its row number (by position each would read the episode's whole cast).
  void restoreGroupRoles(const XmlNode* cast, const QString& id) {
    if (!cast) return;
    QString group;
    int position = 0;
    std::optional<QMultiHash<int, qint64>> unroled;  // rows by position
    for (const XmlNode* m : cast->childElements()) {
      tick_();
      const XmlNode* role = ChildElement(m, QStringLiteral("Role"));
      bool named = false;
      for (const char* n : {"Name", "FirstName", "MiddleName", "LastName"})
        named = named || ChildElement(m, QLatin1String(n));
      if (!named && !role) continue;  // the reader writes no row for it
      ++position;
      const QString r = role ? role->textContent() : QString();
      if (r == QLatin1String("[DivGroup]")) group = ChildText(m, QStringLiteral("Name"));
      else if (r.startsWith(QLatin1String("[Div"))) group.clear();
      else if (!role && !group.isEmpty()) {
        if (!unroled) {
          unroled.emplace();
          for (Recordset rs = db_.openRecordset(QStringLiteral("SELECT rowid, Position FROM TVCastCrew WHERE "
                                                               "EpisodeID = ? AND IsCast = 1 AND Role = ''"),
                                                {id});
               !rs.eof(); rs.moveNext())
            unroled->insert(rs.value(1).toInt(), rs.value(0).toLongLong());
        }
        for (const qint64 row : unroled->values(position))
          db_.execute(QStringLiteral("UPDATE TVCastCrew SET Role = ? WHERE rowid = ?"), {group, row});
      }
    }
  }

  // The personal sections of the collection form, each replaced when the
  // episode carries it and its lock is not set.
  void sections(const XmlNode& ep, const QString& id, const LockList& locks) {
    auto section = [&](const char* element, const char* lock, const char* table) -> const XmlNode* {
      const XmlNode* e = ChildElement(&ep, QLatin1String(element));
      if (!e || locks.isLocked(QLatin1String(lock))) return nullptr;
      db_.execute(QStringLiteral("DELETE FROM ") + QLatin1String(table) + QStringLiteral(" WHERE ProfileID = ?"),
                  {id});
      return e;
    };
    auto child = [](const XmlNode* e, const char* name) { return ChildText(e, QLatin1String(name)); };
    // A text of the section, cut to its column.
    auto text = [&](const XmlNode* e, const char* name, const char* table, const char* column) {
      return written(table, column, child(e, name), id);
    };
    if (const XmlNode* events = section("Events", "Events", "Events")) {
      for (const XmlNode* ev : events->childElements(QStringLiteral("Event"))) {
        const QString user = text(ev, "User", "Users", "UserID");
        // An unseen user arrives active; a known one stays as stored.
        db_.execute(QStringLiteral("INSERT OR IGNORE INTO Users (UserID, IsActive) VALUES (?, 1)"), {user});
        db_.execute(QStringLiteral("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp, "
                                   "Comment) VALUES (?, ?, ?, ?, ?, ?)"),
                    {NewEventID(db_), id, user, text(ev, "EventType", "Events", "EventType"),
                     dbDate(child(ev, "TimeStamp"), QStringLiteral("Event of ") + id),
                     text(ev, "Comment", "Events", "Comment")});
      }
    }
    if (const XmlNode* infos = section("AdditionalInfos", "AdditionalInfo", "AdditionalInfo")) {
      for (const XmlNode* i : infos->childElements(QStringLiteral("Info")))
        db_.execute(QStringLiteral("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) "
                                   "VALUES (?, ?, ?, ?)"),
                    {id, text(i, "InfoName", "AdditionalInfo", "InfoName"), child(i, "InfoValue"),
                     text(i, "InfoType", "AdditionalInfo", "InfoType")});
    }
    if (const XmlNode* r = section("Review", "Reviews", "Reviews")) {
      DbParams marks{id};
      for (const char* m : {"Film", "Video", "Audio", "Extras"})
        marks.push_back(seriesFileNumber(child(r, m), 0, QLatin1String(m) + QStringLiteral(" mark of ") + id));
      db_.execute(QStringLiteral("INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES (?, ?, ?, ?, ?)"),
                  marks);
    }
    if (const XmlNode* v = section("VideoFormat", "VideoFormats", "VideoFormat")) {
      DbParams p{id, text(v, "AspectRatio", "VideoFormat", "AspectRatio"),
                 text(v, "VideoStandard", "VideoFormat", "VideoStandard")};
      for (const char* f : {"LetterBox", "PanAndScan", "FullFrame", "Anamorphic"})
        p.push_back(FlagFromText(child(v, f)) ? 1 : 0);
      db_.execute(QStringLiteral("INSERT INTO VideoFormat (ProfileID, AspectRatio, VideoStandard, LetterBox, "
                                 "PanAndScan, FullFrame, F16X9) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  p);
    }
    if (const XmlNode* a = section("AudioFormats", "AudioFormats", "AudioFormats")) {
      int track = 0;
      for (const XmlNode* f : a->childElements(QStringLiteral("AudioFormat"))) {
        ++track;  // a track without a number keeps its place in the list
        db_.execute(QStringLiteral("INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {id, seriesFileNumber(child(f, "TrackNumber"), track, QStringLiteral("TrackNumber of ") + id),
                     text(f, "Language", "AudioFormats", "Language"),
                     text(f, "Compression", "AudioFormats", "Compression"),
                     text(f, "Channels", "AudioFormats", "Channels")});
      }
    }
    auto list = [&](const char* element, const char* entryName, const char* table, const char* column) {
      if (const XmlNode* l = section(element, element, table))
        for (const XmlNode* e : l->childElements(QLatin1String(entryName)))
          db_.execute(QStringLiteral("INSERT INTO ") + QLatin1String(table) + QStringLiteral(" (ProfileID, ") +
                          QLatin1String(column) + QStringLiteral(") VALUES (?, ?)"),
                      {id, written(table, column, e->textContent(), id)});
    };
    list("Features", "Feature", "Features", "Feature");
    if (const XmlNode* t = section("Tags", "Tags", "Tags")) {
      for (const XmlNode* e : t->childElements(QStringLiteral("Tag")))
        db_.execute(QStringLiteral("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES (?, ?, ?)"),
                    {id, text(e, "TagName", "Tags", "TagName"),
                     text(e, "FullyQualifiedName", "Tags", "FullyQualifiedName")});
    }
    if (const XmlNode* s = section("Studios", "Studios", "Studios")) {
      for (const XmlNode* e : s->childElements(QStringLiteral("Studio")))
        db_.execute(QStringLiteral("INSERT INTO Studios (ProfileID, Studio, Type) VALUES (?, ?, ?)"),
                    {id, text(e, "Name", "Studios", "Studio"), text(e, "Type", "Studios", "Type")});
    }
    list("Genres", "Genre", "Genres", "Genre");
    list("Subtitles", "Subtitle", "Subtitles", "Subtitle");
  }

  Database& db_;
  const XmlNode& s_;
  bool localised_;
  QString key_, foldedKey_;  // the series' key, and its storedIdKey
  bool languageMatches_ = false;
  // The work done, counted to look at Stop (kUnitsBetweenPumps), and the
  // count of the credits the cast and crew readers write.
  WorkTicker tick_{stopIfAsked};
  std::function<void()> creditWritten_ = [this] { tick_(); };
  QStringList changed_;
  // The element's episodes in file order, with their elements; the stored
  // episodes of the series in stored order; per episode of the element the
  // index of the stored one it is (-1: a new one).
  std::vector<FileEpisode> files_;
  std::vector<const XmlNode*> nodes_;
  // Per episode of the element, the titles it gives, fitted to their columns.
  struct EpisodeTitles {
    bool titleElement = false;             // a "LocalTitle" or "Title" element
    std::optional<QString> given, original;  // givenTitleOf, "OriginalTitle"
  };
  std::vector<EpisodeTitles> titles_;
  // Per episode of the element, the record its file carries, and the IDs it
  // gives as the file gives them (for a new row's ID and the ID it keeps).
  std::vector<std::optional<SourceRecord>> carried_;
  std::vector<FileEpisode> given_;
  QHash<QString, size_t> givenIdAt_;  // by storedIdKey of its "EpisodeID", the episode of given_ giving it
  std::vector<StoredEpisode> stored_;
  // Per stored row (also those left by "Delete all TV data"), its record;
  // the IDs of the series' left records.
  std::vector<std::optional<SourceRecord>> records_;
  QStringList leftIds_;
  size_t tooLarge_ = 0;  // records read as none for their size
  // The file's values cut to their columns as it was read, and as they were
  // written (sections, cast and crew); its IDs read as none for their size.
  size_t valuesCut_ = 0, idsDropped_ = 0;
  int writtenCut_ = 0;
  QHash<QString, size_t> storedIndex_;  // by storedIdKey of the row's ID
  std::vector<qsizetype> matched_;
  // The storedIdKey of every ID the element's episodes give, and of every ID
  // a row of the series keeps (also those kept by rows this import made).
  QSet<QString> givenIds_, keptIds_;
  // The storedIdKey of every ID a row of the series keeps as the one it was
  // made for ("SourceEpisodeID"), also those rows this import made keep.
  QSet<QString> madeFor_;
  // Per ID a row's record holds, that row (-2: several).
  QHash<QString, qsizetype> recordedBy_;
  // Per joined ID, the first "_<n>" not yet known to be taken.
  QHash<QString, int> suffixes_;
};

}  // namespace

bool ExportTVSeries(const QString& file, bool includeAllInfo, const QStringList& seriesIds, QString* reason) {
  const LongJob job(QStringLiteral("ExportTVSeries"));
  static const QString op = QStringLiteral("ExportTVSeries");
  TraceLog(op + QStringLiteral("(") + file + QStringLiteral(")"), TraceLevel::Enter);
  if (!ExchangeDatabaseOpen()) {
    if (reason) *reason = QStringLiteral("No open database!");
    return false;
  }
  if (seriesIds.isEmpty()) return true;
  Database& db = *CurrentDatabase;

  // A file of the open collection is never the target: said before the run.
  if (const auto held = OpenCollectionFileReason(file))
    return ExchangeFail(op, Translate(QStringLiteral("The file cannot be written:")) + QLatin1Char(' ') + file + kCrLf +
                                *held,
                        reason);
  const bool packed = LowerSuffix(file) == QLatin1String("7z");
  QString xmlPath = file;
  if (packed) {
    QString temp = TempDataFolder.isEmpty() ? QDir::tempPath() : TempDataFolder;
    if (!temp.endsWith(QLatin1Char('/'))) temp += QLatin1Char('/');
    MakeFolder(temp);
    xmlPath = temp + QFileInfo(file).completeBaseName() + QStringLiteral(".xml");
  }

  const int total = int(seriesIds.size());
  const bool existed = SomethingAt(file);
  ExportRun run(Translate(QStringLiteral("Export TV Series Data")));
  run.setTotal(total);
  showProgress(0, total);
  progress().Pump();

  QSaveFile out;
  if (QString why; !OpenSaveFile(out, xmlPath, &why))
    return ExchangeFail(op, Translate(QStringLiteral("The file cannot be written:")) + QLatin1Char(' ') + xmlPath +
                                kCrLf + why,
                        reason);
  bool written = writeText(out, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + kCrLf +
                                    VersionBanner(QStringLiteral("TVSeries")) + kCrLf + ExportedBanner() + kCrLf +
                                    QStringLiteral("<TRVTVCollection>"));
  int done = 0;
  bool stopped = false;
  SeriesBuilder builder(db, includeAllInfo);
  try {
    for (const QString& id : seriesIds) {
      Recordset s = db.openRecordset(QStringLiteral("SELECT * FROM TVSeries WHERE SeriesID = ?"), {id});
      if (s.eof()) {
        TraceLog(op + QStringLiteral(": no series ") + id, TraceLevel::Error);
      } else {
        progress().AddInfo(GetProfileTitle(s, true, false), QString());
        const std::unique_ptr<XmlNode> series = builder.build(s);
        written = written && writeText(out, kCrLf + QStringLiteral("  ") + XMLSerialize(*series) + kCrLf);
      }
      ++done;
      showProgress(done, total);
      progress().Pump();
      if (ProgressAborted && done < total) {
        stopped = true;
        break;
      }
    }
  } catch (const DbError& e) {
    out.cancelWriting();
    return ExchangeFail(op, e.message(), reason);
  }
  // A stopped run is no export: the file at the name stays as it was, and
  // nothing is packed (or, stopped while packing, the pack takes no name).
  const auto reportStop = [&] {
    if (reason) {
      ExportMessageCapture capture(*reason);
      ReportStoppedExport(run, op, file, existed);
    } else {
      ReportStoppedExport(run, op, file, existed);
    }
    return false;
  };
  if (stopped) {
    out.cancelWriting();
    return reportStop();
  }
  written = written && writeText(out, QStringLiteral("</TRVTVCollection>") + kCrLf);
  progress().AddInfo(Translate(QStringLiteral("Saving XML File...")), QString());
  if (QString why; !written || !FinishSaveFile(out, &why))
    return ExchangeFail(op, Translate(QStringLiteral("The file cannot be written:")) + QLatin1Char(' ') + xmlPath +
                                kCrLf + (why.isEmpty() ? out.errorString() : why),
                        reason);
  if (packed) {
    progress().AddInfo(Translate(QStringLiteral("Compressing XML File...")), QString());
    bool packStopped = false;
    const bool packedWhole = Archive7z(xmlPath, file, &packStopped);
    if (packStopped) {
      DeleteFile(xmlPath);
      return reportStop();
    }
    if (!packedWhole)
      return ExchangeFail(op,
                          Translate(QStringLiteral("The archive could not be made; the XML file was kept:")) +
                              QLatin1Char(' ') + xmlPath,
                          reason);
    DeleteFile(xmlPath);
  }
  run.finish();
  return true;
}

bool ImportTVSeries(const XmlNode& series, bool localised, QString* reason) {
  static const QString op = QStringLiteral("ImportTVSeries");
  if (!CurrentDatabase) {
    if (reason) *reason = QStringLiteral("No open database!");
    return false;
  }
  Database& db = *CurrentDatabase;
  SeriesImport import(db, series, localised);
  try {
    Transaction t(db);
    import.run();
    t.commit();
  } catch (const ImportStopped&) {
    TraceLog(op + QStringLiteral(": stopped; the series stays as it was"), TraceLevel::Info);
    if (reason) *reason = Translate(QStringLiteral("Stopped"));
    return false;
  } catch (const MissingElement& m) {
    return ExchangeFail(op, Translate(QStringLiteral("Missing element:")) + QLatin1Char(' ') + m.name, reason);
  } catch (const DbError& e) {
    // A collection that takes no more writes ends the whole run, not this series alone.
    if (CollectionRefusedWrite(e)) throw DbError(RefusedWriteText(e), e.code(), e.sql());
    return ExchangeFail(op, e.message(), reason);
  }
  if (SVNAuditEnabled)
    for (const QString& id : import.changed()) AuditEpisodeProfiles(id, QStringLiteral("Update Episode"));
  return true;
}
