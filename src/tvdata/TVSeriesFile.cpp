#include "tvdata/TVSeriesFile.h"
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
#include "core/Translate.h"
#include "core/XMLBasic.h"
#include "database/AuditHooks.h"
#include "database/ChildRows.h"
#include "database/DatabaseFiles.h"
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

class SeriesImport {
 public:
  SeriesImport(Database& db, const XmlNode& series, bool localised)
      : db_(db), s_(series), localised_(localised) {}

  // Throws MissingElement or DbError.
  void run() {
    QString key = required(&s_, QStringLiteral("SeriesID")).textContent();
    if (!key.startsWith(QLatin1String("Key_"))) key.prepend(QStringLiteral("Key_"));
    key_ = key;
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
      for (const XmlNode* ep : episodes.childElements(QStringLiteral("Episode"))) episode(*ep, index++);
    }
  }

  const QStringList& changed() const { return changed_; }

 private:
  struct Column {
    const char* column;
    const char* lock;
    std::optional<QVariant> value;
  };

  // An episode of the element as the matching sees it.
  struct FileEpisode {
    QString season, number;
    // The file's own ID of the episode, as the writer puts it there; empty
    // when another episode of the file carries it too.
    QString carried;
    const XmlNode* node;
    // The ID another file gave the episode where the file's collection keeps
    // it under another ("SourceEpisodeID"); empty when another episode of
    // the file gives it too.
    QString source;
  };
  // A stored episode of the series; order: its place in the order stored;
  // source: the ID a file gave it where the collection keeps it under
  // another (the row was made for the file's episode of that ID).
  struct StoredRow {
    QString id, season, number;
    qsizetype order = 0;
    QString source;
  };

  // The title the episode element gives in the user's language; nullopt
  // when it gives none (the stored one stays).
  std::optional<QString> episodeTitleOf(const XmlNode& ep) const {
    if (ChildElement(&ep, QStringLiteral("LocalTitle"))) return localValue(&ep, QStringLiteral("LocalTitle"));
    if (ChildElement(&ep, QStringLiteral("Title"))) {
      if (languageMatches_) return childValue(&ep, QStringLiteral("Title"));
      return std::nullopt;
    }
    if (LocalLanguage == QLatin1String("en-US"))
      return childValue(&ep, QStringLiteral("OriginalTitle")).value_or(QString());
    return std::nullopt;
  }

  void episode(const XmlNode& ep, size_t index) {
    const FileEpisode& file = files_[index];
    const QString& number = file.number;
    const QString& season = file.season;
    const std::optional<QString> stored = storedEpisode(index);
    const QString id = stored ? *stored : newEpisodeID(file.carried, season, number);
    const std::optional<QString> original = childValue(&ep, QStringLiteral("OriginalTitle"));
    const std::optional<QString> title = episodeTitleOf(ep);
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
        {"Rating", "Rating", plain(detail("Rating"))},
        {"RatingSystem", "Rating", plain(detail("RatingSystem"))},
        {"RatingDetails", "Rating", plain(detail("RatingDetails"))},
    };

    LockList locks;
    locks.load(db_, id);
    // "Entire" shields an episode that exists and every section of a new
    // one; it never keeps an episode from being created (after "Delete all
    // TV data" the locks stay, and the episode must come back).
    const bool entire = locks.isLocked(QStringLiteral("Entire"));
    bool changed = false;
    const bool exists = stored.has_value();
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
      keepSource(file, id);
      if (entire) return;
    }

    bool ownFormat = !localised_;
    const XmlNode* info = localised_ ? details : nullptr;
    if (!locks.isLocked(QStringLiteral("Cast"))) {
      const XmlNode* list = localised_ ? ChildElement(info, QStringLiteral("Actors"))
                                       : ChildElement(&ep, QStringLiteral("Cast"));
      ImportCastList(list, id, true, ownFormat);
      if (!localised_) restoreGroupRoles(list, id);
      changed = true;
    }
    if (!locks.isLocked(QStringLiteral("Crew"))) {
      const XmlNode* credit = ChildElement(&ep, QStringLiteral("CreditInformation"));
      const XmlNode* crewNode = ChildElement(&ep, QStringLiteral("Crew"));
      if (credit || crewNode) {
        const XmlNode* list = localised_ ? ChildElement(credit ? credit : crewNode, QStringLiteral("Credits"))
                                         : crewNode;
        ImportCrewList(list, id, true, ownFormat);
        changed = true;
      }
    }
    if (!localised_) sections(ep, id, locks);
    if (changed) changed_ << id;
  }

  // Reads what the matching needs before any episode is written: every
  // episode of the element with its season, number and ID, and the series'
  // stored episodes in the order they were stored, once, so that a long
  // series is not searched for each of them. Throws MissingElement as the
  // import would at that episode. An ID that several episodes of the element
  // carry tells none of them apart: each is taken as an episode without an
  // ID, for the matching and for the ID of a new row.
  void scanEpisodes(const XmlNode& seasons) {
    QHash<QString, int> carriers, sources;
    for (const XmlNode* season : seasons.childElements(QStringLiteral("Season"))) {
      const QString seasonName = childValue(season, QStringLiteral("SeasonName")).value_or(QString());
      const XmlNode& episodes = required(season, QStringLiteral("Episodes"));
      for (const XmlNode* ep : episodes.childElements(QStringLiteral("Episode"))) {
        files_.push_back({childValue(ep, QStringLiteral("Season")).value_or(seasonName),
                          required(ep, QStringLiteral("EpisodeNumber")).textContent(),
                          childValue(ep, QStringLiteral("EpisodeID")).value_or(QString()), ep,
                          childValue(ep, QStringLiteral("SourceEpisodeID")).value_or(QString())});
        if (!files_.back().carried.isEmpty()) ++carriers[storedIdKey(files_.back().carried)];
        if (!files_.back().source.isEmpty()) ++sources[storedIdKey(files_.back().source)];
      }
    }
    for (FileEpisode& f : files_) {
      if (!f.source.isEmpty() && sources.value(storedIdKey(f.source)) > 1) f.source.clear();
      if (f.carried.isEmpty()) continue;
      const QString key = storedIdKey(f.carried);
      if (carriers.value(key) > 1) f.carried.clear();
      else carried_.insert(key);
    }
    qsizetype order = 0;
    for (Recordset rs = db_.openRecordset(QStringLiteral("SELECT e.EpisodeID, e.Season, e.EpisodeNo, m.InfoValue FROM "
                                                         "Episodes e LEFT JOIN MetaInfo m ON m.ProfileID = e.EpisodeID "
                                                         "AND m.InfoName = ? WHERE e.SeriesID = ? ORDER BY e.rowid"),
                                          {kSourceEpisodeIdInfo, key_});
         !rs.eof(); rs.moveNext()) {
      StoredRow row{rs.text(QStringLiteral("EpisodeID")), rs.text(QStringLiteral("Season")),
                    rs.text(QStringLiteral("EpisodeNo")), order++, rs.text(QStringLiteral("InfoValue"))};
      numbered_[numberKey(row.season, row.number)] << row.id;
      const QString key = storedIdKey(row.id);
      stored_.insert(key, std::move(row));
    }
    // Of rows made for one ID (a file of another collection that had made
    // one too), the first stored is its episode.
    for (auto row = stored_.cbegin(); row != stored_.cend(); ++row) {
      if (row->source.isEmpty()) continue;
      const StoredRow*& first = bySource_[storedIdKey(row->source)];
      if (!first || row->order < first->order) first = &*row;
    }
    reserveNamedEpisodes();
    matchByNumber();
  }

  // Season and number as the matching compares them.
  using NumberKey = std::pair<QString, QString>;
  static NumberKey numberKey(const QString& season, const QString& number) {
    return {season.toCaseFolded(), number.toCaseFolded()};
  }
  QString joinedID(const FileEpisode& file) const { return key_ + file.season + file.number; }

  // The key under which the database tells episode IDs apart: every letter
  // folded as its collation folds it ("É" = "é").
  static QString storedIdKey(const QString& id) { return NoCaseKey(id); }

  // Whether a stored episode can be the file's episode that names it by ID:
  // it is when its season and number are the file's, or when the user (or the
  // file) renumbered it; a stored episode whose own season and number join to
  // the same text as the file's (season 11 episode 1 beside season 1
  // episode 11) is another episode that met the same ID.
  static bool nameable(const StoredRow& row, const FileEpisode& file) {
    if (row.season.toCaseFolded() == file.season.toCaseFolded() &&
        row.number.toCaseFolded() == file.number.toCaseFolded())
      return true;
    return (row.season + row.number).toCaseFolded() != (file.season + file.number).toCaseFolded();
  }

  // Whether id has the form of an ID a collection builds for an episode of
  // this series: the series key followed by a season and a number, whatever
  // they are, and by "_2", "_3" ... where that was taken. Each collection
  // builds it for the episodes in the order they arrived there, and the
  // season and number it was built from need not be the episode's any more
  // (the user renumbers), so such an ID may stand for another episode here.
  bool builtForm(const QString& id) const { return storedIdKey(id).startsWith(storedIdKey(key_)); }

  // Whether the stored row's titles and cast, as stored, are the file
  // episode's, as far as the file gives them; a file episode that gives
  // none of them agrees with no row. A lock keeps the file from writing a
  // part; it never makes a stored part that differs agree.
  bool alike(const StoredRow& row, const FileEpisode& file) {
    const Likeness mine = fileLikeness(*file.node);
    const int compared = shapeOf(mine);
    return compared && likenessText(storedLikeness(row.id), compared) == likenessText(mine, compared);
  }

  // Whether a part of the file episode's titles or cast picks out the stored
  // row among all of the series: the row has that text, as stored, and no
  // other stored row of the series has it, nor does another episode of the
  // file. A text several share tells none apart, however many of them are
  // found otherwise.
  bool pickedOut(const StoredRow& row, size_t index) {
    if (!partsCounted_) countParts();
    const Likeness& stored = storedLikenesses_[storedIdKey(row.id)];
    const Likeness& mine = fileLikenesses_[index];
    for (int k = 0; k < 3; ++k) {
      const std::optional<QString>& t = partOf(mine, k);
      if (t && !t->isEmpty() && partOf(stored, k) == t && storedParts_[k].value(*t) == 1 &&
          fileParts_[k].value(*t) == 1)
        return true;
    }
    return false;
  }
  // How many stored rows of the series and how many episodes of the file
  // hold each text of each part: read once, when an ID first needs it.
  void countParts() {
    partsCounted_ = true;
    for (auto row = stored_.cbegin(); row != stored_.cend(); ++row) {
      const Likeness& l = storedLikenesses_[row.key()] = storedLikeness(row->id);
      for (int k = 0; k < 3; ++k)
        if (const std::optional<QString>& t = partOf(l, k); t && !t->isEmpty()) ++storedParts_[k][*t];
    }
    fileLikenesses_.reserve(files_.size());
    for (const FileEpisode& f : files_) {
      fileLikenesses_.push_back(fileLikeness(*f.node));
      for (int k = 0; k < 3; ++k)
        if (const std::optional<QString>& t = partOf(fileLikenesses_.back(), k); t && !t->isEmpty())
          ++fileParts_[k][*t];
    }
  }

  // The stored episode each episode of the file names by the ID it carries;
  // each stored episode is named by one episode of the file, the first in
  // file order. An ID of the built form (as another collection built it,
  // from whatever season and number) names the stored one only when the
  // stored one's titles and cast, as stored, are the file's, or when its
  // titles or cast pick that one out among all of the series (the file
  // renumbered the episode, then retitled it or changed its cast); only an
  // ID that no collection builds (one of the online data or of a file's own
  // source) names its episode by itself. The other episodes (without an ID,
  // or with one that names none) of one season and number share their
  // joined ID, also when the file holds one of them only (the stored one
  // under it may be its twin): the one stored under it is kept for them,
  // and matchByNumber tells which of them it is, if any. A joined ID names
  // the first of a number or the first special of a season, which need not
  // be the file's episode, so it never names one by itself.
  void reserveNamedEpisodes() {
    named_.assign(files_.size(), QString());
    auto claim = [this](const QString& row, size_t i) {
      const auto at = claims_.find(row);
      if (at == claims_.end()) claims_.insert(row, i);
      else if (*at != i) *at = kSeveral;
    };
    for (size_t i = 0; i < files_.size(); ++i)
      for (const QString& id : {files_[i].carried, files_[i].source}) {
        if (id.isEmpty()) continue;
        if (const auto row = stored_.constFind(storedIdKey(id)); row != stored_.cend()) claim(row.key(), i);
        if (const StoredRow* made = bySource_.value(storedIdKey(id))) claim(storedIdKey(made->id), i);
      }
    auto reserve = [this](size_t i, const QString& id, auto&& accept) -> const StoredRow* {
      const auto row = stored_.constFind(storedIdKey(id));
      if (row == stored_.cend() || reserved_.contains(row.key()) || !nameable(*row, files_[i]) || !accept(*row))
        return nullptr;
      reserved_.insert(row.key());
      return &*row;
    };
    for (size_t i = 0; i < files_.size(); ++i) {
      const FileEpisode& f = files_[i];
      if (f.carried.isEmpty()) continue;
      auto named = [&](const StoredRow& row) { return !builtForm(f.carried) || alike(row, f) || pickedOut(row, i); };
      if (const StoredRow* row = reserve(i, f.carried, named)) {
        named_[i] = row->id;
        namedRows_.insert(storedIdKey(row->id));
      }
    }
    // A row the collection made for an ID a file gave (the ID then named
    // another stored episode, or was taken) is that ID's episode: the file's
    // episode that gives it as its source or carries it finds the row, unless
    // another episode of the file named the row by the row's own ID.
    for (size_t i = 0; i < files_.size(); ++i) {
      if (!named_[i].isEmpty()) continue;
      for (const QString& id : {files_[i].source, files_[i].carried}) {
        const StoredRow* row = id.isEmpty() ? nullptr : bySource_.value(storedIdKey(id));
        if (!row || reserved_.contains(storedIdKey(row->id))) continue;
        reserved_.insert(storedIdKey(row->id));
        named_[i] = row->id;
        namedRows_.insert(storedIdKey(row->id));
        break;
      }
    }
    QSet<NumberKey> sharedTried;
    for (size_t i = 0; i < files_.size(); ++i) {
      const FileEpisode& f = files_[i];
      if (!named_[i].isEmpty()) continue;
      const NumberKey key = numberKey(f.season, f.number);
      if (sharedTried.contains(key)) continue;
      sharedTried.insert(key);
      if (const StoredRow* row = reserve(i, joinedID(f), [](const StoredRow&) { return true; }))
        shared_.insert(key, row);
    }
  }

  // What tells episodes of one season and number apart: the titles and the
  // cast names, each only when the file gives it.
  struct Likeness {
    std::optional<QString> title, original, cast;
  };
  static QString castNamesOf(const XmlNode* list) {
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
      names << name.trimmed();
    }
    return names.join(u'\n').toCaseFolded();
  }
  Likeness fileLikeness(const XmlNode& ep) const {
    Likeness l;
    if (const std::optional<QString> t = episodeTitleOf(ep)) l.title = t->toCaseFolded();
    if (const std::optional<QString> t = childValue(&ep, QStringLiteral("OriginalTitle")))
      l.original = t->toCaseFolded();
    const XmlNode* cast =
        localised_ ? ChildElement(ChildElement(&ep, QStringLiteral("ActorInformation")), QStringLiteral("Actors"))
                   : ChildElement(&ep, QStringLiteral("Cast"));
    if (cast) l.cast = castNamesOf(cast);
    return l;
  }
  Likeness storedLikeness(const QString& id) {
    Likeness l;
    const Recordset rs = db_.openRecordset(
        QStringLiteral("SELECT EpisodeTitle, EpisodeOriginalTitle FROM Episodes WHERE EpisodeID = ?"), {id});
    if (!rs.eof()) {
      l.title = rs.text(QStringLiteral("EpisodeTitle")).toCaseFolded();
      l.original = rs.text(QStringLiteral("EpisodeOriginalTitle")).toCaseFolded();
    }
    QStringList names = ChildValues(db_, ChildList::EpisodeCast, id, QStringLiteral("Name"));
    for (QString& name : names) name = name.trimmed();
    l.cast = names.join(u'\n').toCaseFolded();
    return l;
  }
  // Part k of a likeness: 0 the title, 1 the original title, 2 the cast.
  static const std::optional<QString>& partOf(const Likeness& l, int k) {
    return k == 0 ? l.title : k == 1 ? l.original : l.cast;
  }
  // The parts of a stored episode's likeness that a file episode of that
  // shape (which parts it gives) is compared on, as one text.
  static int shapeOf(const Likeness& l) { return (l.title ? 1 : 0) | (l.original ? 2 : 0) | (l.cast ? 4 : 0); }
  static QString likenessText(const Likeness& l, int shape) {
    QString text;
    if (shape & 1) text += *l.title;
    text += u'\x1f';
    if (shape & 2) text += *l.original;
    text += u'\x1f';
    if (shape & 4) text += *l.cast;
    return text;
  }

  // Every episode of the file that names no stored episode (it carries no
  // ID, or one the collection does not know, or one that several of its
  // episodes carry, or one of the built form that names a row its titles
  // and cast do not pick out) is matched by season and number among the
  // stored ones that no episode of the file names: the rows stored under the
  // number and the one under its joined ID, wherever that one stands now (no
  // row is taken twice). Where a row stands under one number and under
  // another's joined ID, neither takes it from the other unless it is
  // matched there: an ID that names a row the titles and cast do not pick
  // out takes nothing from a match. In this order, over all numbers:
  // 1. a row whose titles and cast, as stored, are the episode's, as far as
  //    the file gives them; among rows alike, the first stored;
  // 2. for those left, a row that shares its title, original title or cast
  //    with the episode where no other row of the number and no other
  //    episode of the file's number has that text, whether or not that one
  //    found its own (a text several share tells none apart, also once all
  //    but one of them are taken); of those, the one that shares the most
  //    parts with the episode, when no other row shares as many with the
  //    episode and no other episode as many with the row; an episode whose
  //    own ID of the built form names another stored row takes a row so only
  //    where the text picks it out among all of the series;
  // 3. the lone episode of a real number and the lone row stored under that
  //    number are the same episode, whatever their titles (the pool retitles
  //    "Episode 5") and whatever row the joined ID of the number names,
  //    unless the episode's own ID of the built form names another stored
  //    row (two renumbered episodes back under their old numbers, or
  //    swapped and retitled at once, with one cast for all): the ID and the
  //    number tell of two episodes and neither is guessed;
  // 4. the lone episode of a real number under which no row is stored and
  //    the row under its joined ID, where the user moved that one.
  // A lock keeps the file from writing a part; it never makes a stored part
  // that differs agree. Nothing else is guessed, not the one row left to
  // the one episode left: an episode still left arrives as a new one and a
  // row still left stays as it is, so no note, disc, lock or credit goes to
  // another episode, and an episode the file leaves out and brings back
  // later finds its own row again.
  void matchByNumber() {
    matched_.assign(files_.size(), QString());
    // Every episode of the file per season and number, in file order.
    QHash<NumberKey, std::vector<size_t>> groups;
    std::vector<NumberKey> order;
    for (size_t i = 0; i < files_.size(); ++i) {
      const NumberKey key = numberKey(files_[i].season, files_[i].number);
      std::vector<size_t>& group = groups[key];
      if (group.empty()) order.push_back(key);
      group.push_back(i);
    }
    for (const NumberKey& key : order) {
      const std::vector<size_t>& group = groups[key];
      if (std::none_of(group.begin(), group.end(), [this](size_t i) { return unmatched(i); })) continue;
      // Every stored row of the number and the one under the joined ID, in
      // stored order; one that an episode of the file names, or that is
      // matched already, is taken but still has its texts.
      const StoredRow* joined = shared_.value(key);
      std::vector<const StoredRow*> rows;
      if (joined) rows.push_back(joined);
      for (const QString& id : numbered_.value(key)) {
        const auto row = stored_.constFind(storedIdKey(id));
        if (row != stored_.cend() && &*row != joined) rows.push_back(&*row);
      }
      if (rows.empty()) continue;
      std::sort(rows.begin(), rows.end(), [](const StoredRow* a, const StoredRow* b) { return a->order < b->order; });
      std::vector<bool> taken(rows.size());
      for (size_t r = 0; r < rows.size(); ++r) taken[r] = isTaken(*rows[r]);
      std::vector<Likeness> stored, mine;
      stored.reserve(rows.size());
      for (const StoredRow* row : rows) stored.push_back(storedLikeness(row->id));
      mine.reserve(group.size());
      for (size_t i : group) mine.push_back(fileLikeness(*files_[i].node));
      matchAlike(group, rows, stored, mine, taken);
      matchByParts(group, rows, stored, mine, taken);
      for (size_t i : group)
        if (!matched_[i].isEmpty()) matchedRows_.insert(storedIdKey(matched_[i]));
    }
    // Steps 3 and 4: the lone episode of a number and the lone row.
    for (const bool underJoined : {false, true}) {
      for (const NumberKey& key : order) {
        const std::vector<size_t>& group = groups[key];
        if (key.second.trimmed().isEmpty() || group.size() != 1 || !unmatched(group.front())) continue;
        const QStringList ids = numbered_.value(key);
        const StoredRow* row = nullptr;
        if (!underJoined && ids.size() == 1) {
          const auto found = stored_.constFind(storedIdKey(ids.front()));
          if (found != stored_.cend() && !namesAnother(group.front(), *found)) row = &*found;
        } else if (underJoined && ids.isEmpty()) {
          row = shared_.value(key);
        }
        if (!row || isTaken(*row) || claimedByAnother(group.front(), *row)) continue;
        matched_[group.front()] = row->id;
        matchedRows_.insert(storedIdKey(row->id));
      }
    }
  }

  // Whether the file episode's ID, of the built form, names a stored row of
  // the series other than row: the ID and the number then tell of two
  // episodes, and where neither the titles nor the cast decide, taking the
  // number's row would hand one episode's notes and discs to the other.
  bool namesAnother(size_t index, const StoredRow& row) const {
    const FileEpisode& f = files_[index];
    if (f.carried.isEmpty() || !builtForm(f.carried)) return false;
    const auto named = stored_.constFind(storedIdKey(f.carried));
    return named != stored_.cend() && &*named != &row && nameable(*named, f);
  }

  // Whether another episode of the file than the one at index gives the
  // row's own ID or one the row was made for: that one may not have named
  // it (its titles and cast did not decide), but the row is not this one's
  // by its number alone.
  bool claimedByAnother(size_t index, const StoredRow& row) const {
    const auto claim = claims_.constFind(storedIdKey(row.id));
    return claim != claims_.cend() && *claim != index;
  }

  // Whether a stored row is no longer free for matchByNumber: an episode of
  // the file names it, or it was matched to one.
  bool isTaken(const StoredRow& row) const {
    const QString key = storedIdKey(row.id);
    return namedRows_.contains(key) || matchedRows_.contains(key);
  }

  // Whether the file's episode is still to be matched: it names no stored
  // episode and matchByNumber has given it none.
  bool unmatched(size_t index) const { return named_[index].isEmpty() && matched_[index].isEmpty(); }

  // Step 1 of matchByNumber: rows and episodes of one season and number.
  // Each way of comparing (the parts an episode gives) keeps its own table
  // of the rows by their text, so that a long season of unnumbered episodes
  // is not compared pair by pair.
  void matchAlike(const std::vector<size_t>& group, const std::vector<const StoredRow*>& rows,
                  const std::vector<Likeness>& stored, const std::vector<Likeness>& mine, std::vector<bool>& taken) {
    // Per shape: the rows by their text, each list in stored order with the
    // first that may still be free.
    QHash<int, QHash<QString, std::pair<std::vector<size_t>, size_t>>> tables;
    for (size_t g = 0; g < group.size(); ++g) {
      if (!unmatched(group[g])) continue;
      const int shape = shapeOf(mine[g]);
      if (!shape) continue;
      if (!tables.contains(shape)) {
        auto& table = tables[shape];
        for (size_t r = 0; r < rows.size(); ++r) table[likenessText(stored[r], shape)].first.push_back(r);
      }
      auto found = tables[shape].find(likenessText(mine[g], shape));
      if (found == tables[shape].end()) continue;
      auto& [list, next] = found.value();
      while (next < list.size() && taken[list[next]]) ++next;
      if (next == list.size()) continue;
      taken[list[next]] = true;
      matched_[group[g]] = rows[list[next]]->id;
    }
  }

  // Step 2 of matchByNumber. A text that several rows of the number, or
  // several episodes of the file's number, share tells none of them apart
  // and counts for none, whether or not the others are taken; each episode
  // and each row then has at most one other to compare with per part.
  void matchByParts(const std::vector<size_t>& group, const std::vector<const StoredRow*>& rows,
                    const std::vector<Likeness>& stored, const std::vector<Likeness>& mine, std::vector<bool>& taken) {
    std::vector<size_t> left;
    for (size_t g = 0; g < group.size(); ++g)
      if (unmatched(group[g])) left.push_back(g);
    if (left.empty()) return;
    // Per part and text: the one row and the one episode with it; kNone
    // when there is none, kSeveral when there are more.
    constexpr std::ptrdiff_t kNone = -1, kSeveral = -2;
    struct Holders {
      std::ptrdiff_t row = kNone, episode = kNone;
    };
    auto hold = [](std::ptrdiff_t& holder, size_t index) {
      holder = holder == kNone ? std::ptrdiff_t(index) : kSeveral;
    };
    QHash<QString, Holders> holders[3];
    for (size_t r = 0; r < rows.size(); ++r)
      for (int k = 0; k < 3; ++k)
        if (const std::optional<QString>& t = partOf(stored[r], k); t && !t->isEmpty()) hold(holders[k][*t].row, r);
    for (size_t g = 0; g < group.size(); ++g)
      for (int k = 0; k < 3; ++k)
        if (const std::optional<QString>& t = partOf(mine[g], k); t && !t->isEmpty())
          if (const auto h = holders[k].find(*t); h != holders[k].end()) hold(h->episode, g);
    // The pairs of an episode left and a row left that share a text no other
    // has, with the number of parts they share so.
    struct Pair {
      size_t g, r;
      int alike;
    };
    std::vector<Pair> pairs;
    std::vector<int> rowBest(rows.size(), 0), rowBestCount(rows.size(), 0);
    for (size_t g : left) {
      const size_t first = pairs.size();
      for (int k = 0; k < 3; ++k) {
        const std::optional<QString>& t = partOf(mine[g], k);
        if (!t || t->isEmpty()) continue;
        const auto h = holders[k].constFind(*t);
        if (h == holders[k].cend() || h->row < 0 || h->episode != std::ptrdiff_t(g) || taken[size_t(h->row)])
          continue;
        const size_t r = size_t(h->row);
        // A text only the number's rows tell apart does not outweigh an ID
        // that names another row of the series, nor another episode's ID
        // that names this one.
        if ((namesAnother(group[g], *rows[r]) || claimedByAnother(group[g], *rows[r])) &&
            !pickedOut(*rows[r], group[g]))
          continue;
        const auto same =
            std::find_if(pairs.begin() + std::ptrdiff_t(first), pairs.end(), [&](const Pair& p) { return p.r == r; });
        if (same == pairs.end()) {
          pairs.push_back({g, r, 1});
        } else {
          ++same->alike;
        }
      }
      for (size_t p = first; p < pairs.size(); ++p) {
        int& best = rowBest[pairs[p].r];
        if (pairs[p].alike > best) {
          best = pairs[p].alike;
          rowBestCount[pairs[p].r] = 1;
        } else if (pairs[p].alike == best) {
          ++rowBestCount[pairs[p].r];
        }
      }
    }
    // Each episode takes the row it shares the most with, when that is no
    // tie on either side. Two such pairs never meet in a row or an episode.
    for (size_t p = 0; p < pairs.size();) {
      size_t end = p;
      const Pair* best = nullptr;
      bool tie = false;
      for (; end < pairs.size() && pairs[end].g == pairs[p].g; ++end) {
        if (!best || pairs[end].alike > best->alike) {
          best = &pairs[end];
          tie = false;
        } else if (pairs[end].alike == best->alike) {
          tie = true;
        }
      }
      p = end;
      if (tie || rowBest[best->r] != best->alike || rowBestCount[best->r] != 1) continue;
      taken[best->r] = true;
      matched_[group[best->g]] = rows[best->r]->id;
    }
  }

  // The stored episode that the file's episode stands for: the one it names
  // by its ID, whatever the stored season and number (their locks keep them,
  // else the file's come back to it); failing that, the one matchByNumber
  // gave it. nullopt: a new episode.
  std::optional<QString> storedEpisode(size_t index) const {
    if (!named_[index].isEmpty()) return named_[index];
    if (!matched_[index].isEmpty()) return matched_[index];
    return std::nullopt;
  }

  // A new row keeps the ID another file gave the episode where the file
  // gives one, else the file's own ID where the row is not stored under it:
  // by that ID the next file finds the row. Any kept by an episode of the ID
  // that is gone goes.
  void keepSource(const FileEpisode& file, const QString& id) {
    QString source = file.source;
    if (source.isEmpty() && !file.carried.isEmpty() && storedIdKey(file.carried) != storedIdKey(id))
      source = file.carried;
    SetMetaInfo(id, kSourceEpisodeIdInfo, source);
  }

  // Whether a profile has the ID (any letter case): an episode under a
  // profile's ID would share its personal data, locks and credits.
  bool profileHas(const QString& id) {
    return db_.scalar(QStringLiteral("SELECT 1 FROM Profiles WHERE ProfileID = ?"), {id}).isValid();
  }

  // The ID of a new episode: the one the file carries when no episode or
  // profile has it; else the joined ID, or it with "_2", "_3" ..., the first
  // that is free and that no other episode of the file carries.
  QString newEpisodeID(const QString& carried, const QString& season, const QString& number) {
    static const int idLength = ColumnType(QStringLiteral("Episodes"), QStringLiteral("EpisodeID"))->size;
    if (!carried.trimmed().isEmpty() && carried.size() <= idLength &&
        !db_.scalar(QStringLiteral("SELECT 1 FROM Episodes WHERE EpisodeID = ?"), {carried}).isValid() &&
        !profileHas(carried))
      return carried;
    return FreeEpisodeID(db_, key_, season, number, &suffixes_[storedIdKey(key_ + season + number)],
                         [this](const QString& id) { return carried_.contains(storedIdKey(id)) || profileHas(id); });
  }

  // The writer leaves out a member's role that repeats the caption of its
  // group; the cast reader keeps a missing role empty, so it is given back here.
  void restoreGroupRoles(const XmlNode* cast, const QString& id) {
    if (!cast) return;
    QString group;
    int position = 0;
    for (const XmlNode* m : cast->childElements()) {
      const XmlNode* role = ChildElement(m, QStringLiteral("Role"));
      bool named = false;
      for (const char* n : {"Name", "FirstName", "MiddleName", "LastName"})
        named = named || ChildElement(m, QLatin1String(n));
      if (!named && !role) continue;  // the reader writes no row for it
      ++position;
      const QString r = role ? role->textContent() : QString();
      if (r == QLatin1String("[DivGroup]")) group = ChildText(m, QStringLiteral("Name"));
      else if (r.startsWith(QLatin1String("[Div"))) group.clear();
      else if (!role && !group.isEmpty())
        db_.execute(QStringLiteral("UPDATE TVCastCrew SET Role = ? WHERE EpisodeID = ? AND IsCast = 1 AND "
                                   "Position = ? AND Role = ''"),
                    {group, id, position});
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
    if (const XmlNode* events = section("Events", "Events", "Events")) {
      for (const XmlNode* ev : events->childElements(QStringLiteral("Event"))) {
        const QString user = child(ev, "User");
        // An unseen user arrives active; a known one stays as stored.
        db_.execute(QStringLiteral("INSERT OR IGNORE INTO Users (UserID, IsActive) VALUES (?, 1)"), {user});
        db_.execute(QStringLiteral("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp, "
                                   "Comment) VALUES (?, ?, ?, ?, ?, ?)"),
                    {NewEventID(db_), id, user, child(ev, "EventType"),
                     dbDate(child(ev, "TimeStamp"), QStringLiteral("Event of ") + id), child(ev, "Comment")});
      }
    }
    if (const XmlNode* infos = section("AdditionalInfos", "AdditionalInfo", "AdditionalInfo")) {
      for (const XmlNode* i : infos->childElements(QStringLiteral("Info")))
        db_.execute(QStringLiteral("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) "
                                   "VALUES (?, ?, ?, ?)"),
                    {id, child(i, "InfoName"), child(i, "InfoValue"), child(i, "InfoType")});
    }
    if (const XmlNode* r = section("Review", "Reviews", "Reviews")) {
      DbParams marks{id};
      for (const char* m : {"Film", "Video", "Audio", "Extras"})
        marks.push_back(seriesFileNumber(child(r, m), 0, QLatin1String(m) + QStringLiteral(" mark of ") + id));
      db_.execute(QStringLiteral("INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES (?, ?, ?, ?, ?)"),
                  marks);
    }
    if (const XmlNode* v = section("VideoFormat", "VideoFormats", "VideoFormat")) {
      DbParams p{id, child(v, "AspectRatio"), child(v, "VideoStandard")};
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
                     child(f, "Language"), child(f, "Compression"), child(f, "Channels")});
      }
    }
    auto list = [&](const char* element, const char* entryName, const char* table, const char* column) {
      if (const XmlNode* l = section(element, element, table))
        for (const XmlNode* e : l->childElements(QLatin1String(entryName)))
          db_.execute(QStringLiteral("INSERT INTO ") + QLatin1String(table) + QStringLiteral(" (ProfileID, ") +
                          QLatin1String(column) + QStringLiteral(") VALUES (?, ?)"),
                      {id, e->textContent()});
    };
    list("Features", "Feature", "Features", "Feature");
    if (const XmlNode* t = section("Tags", "Tags", "Tags")) {
      for (const XmlNode* e : t->childElements(QStringLiteral("Tag")))
        db_.execute(QStringLiteral("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES (?, ?, ?)"),
                    {id, child(e, "TagName"), child(e, "FullyQualifiedName")});
    }
    if (const XmlNode* s = section("Studios", "Studios", "Studios")) {
      for (const XmlNode* e : s->childElements(QStringLiteral("Studio")))
        db_.execute(QStringLiteral("INSERT INTO Studios (ProfileID, Studio, Type) VALUES (?, ?, ?)"),
                    {id, child(e, "Name"), child(e, "Type")});
    }
    list("Genres", "Genre", "Genres", "Genre");
    list("Subtitles", "Subtitle", "Subtitles", "Subtitle");
  }

  Database& db_;
  const XmlNode& s_;
  bool localised_;
  QString key_;
  bool languageMatches_ = false;
  QStringList changed_;
  // Stored episodes of one season and number, by ID.
  QHash<NumberKey, QStringList> numbered_;
  // The element's episodes in file order; the stored episodes of the series
  // by storedIdKey; the keys of those an episode of the file names by its ID,
  // and per episode of the file the ID of the one it names (empty: none) or
  // else the one it was matched to by season and number. The one under the
  // joined ID that the episodes naming none share, per season and number.
  std::vector<FileEpisode> files_;
  QHash<QString, StoredRow> stored_;
  QSet<QString> reserved_;
  std::vector<QString> named_;
  std::vector<QString> matched_;
  QHash<NumberKey, const StoredRow*> shared_;
  // The stored row made for each ID a file gave, by storedIdKey of that ID.
  QHash<QString, const StoredRow*> bySource_;
  // Per storedIdKey of a stored row, the episode of the file that gives the
  // row's ID or one it was made for; kSeveral where several do.
  static constexpr size_t kSeveral = size_t(-1);
  QHash<QString, size_t> claims_;
  // The storedIdKey of each stored row an episode of the file names, and of
  // each matchByNumber gave one.
  QSet<QString> namedRows_, matchedRows_;
  // For pickedOut: the likeness of every stored row by storedIdKey and of
  // every episode of the file, and per part how many of each hold a text.
  bool partsCounted_ = false;
  QHash<QString, Likeness> storedLikenesses_;
  std::vector<Likeness> fileLikenesses_;
  QHash<QString, int> storedParts_[3], fileParts_[3];
  // The storedIdKey of every ID the element's episodes carry.
  QSet<QString> carried_;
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
