/*
 * Converts a SourceRecord to and from two forms: compact JSON in MetaInfo and a "SourceRecord"
 * element in a series file. Both readers are strict: anything unexpected makes the whole record
 * nullopt instead of a partial one, and an ID or size bound that is passed is told through
 * tooLarge. A second MetaInfo value under the series' key lists the episodes whose records outlive
 * them; KeepRecordsOfRemovedEpisodes extends that list and RemoveLeftRecordsOfSeries clears it.
 * The functions that write open no transaction of their own.
 */
#include "tvdata/SourceRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/Trace.h"
#include "core/XMLBasic.h"
#include "database/EpisodeOrder.h"
#include "database/RecordOps.h"
#include "platform/Collation.h"
#include "platform/Db.h"

namespace {

const QString kLeftEpisodesInfo = QStringLiteral("LeftEpisodeRecords");

QJsonArray toArray(const QStringList& list) {
  QJsonArray a;
  for (const QString& s : list) a.append(s);
  return a;
}

// The strings of a JSON array; nullopt where it is no array or holds anything else.
std::optional<QStringList> stringsOf(const QJsonValue& v) {
  if (!v.isArray()) return std::nullopt;
  QStringList list;
  const QJsonArray a = v.toArray();
  list.reserve(a.size());
  for (const QJsonValue& e : a) {
    // One entry of another type refuses the whole array; skipping it would pass off a shortened
    // list as the stored one.
    if (!e.isString()) return std::nullopt;
    list << e.toString();
  }
  return list;
}

// The MetaInfo value of the ID under name (invalid where there is none), and
// its writing in the caller's transaction (an empty value: none).
QVariant metaValue(Database& db, const QString& id, const QString& name) {
  return db.scalar(QStringLiteral("SELECT InfoValue FROM MetaInfo WHERE ProfileID = ? AND InfoName = ?"), {id, name});
}
void setMetaValue(Database& db, const QString& id, const QString& name, const QString& value) {
  // Delete and insert together replace the value, so the ID holds one row per name at most, and an
  // empty value amounts to a removal.
  db.executeChecked(QStringLiteral("DELETE FROM MetaInfo WHERE ProfileID = ? AND InfoName = ?"), {id, name});
  if (!value.isEmpty())
    db.executeChecked(QStringLiteral("INSERT INTO MetaInfo (ProfileID, InfoName, InfoValue) VALUES (?, ?, ?)"),
                      {id, name, value});
}

// The text of an element that holds text alone; nullopt where it holds an element.
std::optional<QString> valueOf(const XmlNode* e) {
  // An element without children gives "", which is a value and not the nullopt of a refused
  // element.
  QString text;
  for (const auto& c : e->children()) {
    if (c->isElement()) return std::nullopt;
    text += c->value();
  }
  return text;
}

// Whether a text node between a record's elements is blanks only (the indentation).
bool blank(const XmlNode* n) { return n->isText() && n->value().trimmed().isEmpty(); }

}  // namespace

bool SourceIds::holds(const QString& id) const { return keys_.contains(NoCaseKey(id)); }

// The empty and full cases are tested here as well, which saves folding an ID that would be
// refused anyway.
void SourceIds::add(const QString& id) {
  if (id.isEmpty() || list_.size() >= kMaxSourceRecordIds) return;
  add(id, NoCaseKey(id));
}

// list_, keyList_ and keys_ grow together only here, so keys() matches list() index by index.
// After "Ep1", adding "EP1" changes nothing: the first spelling stays.
void SourceIds::add(const QString& id, const QString& key) {
  if (id.isEmpty() || list_.size() >= kMaxSourceRecordIds || keys_.contains(key)) return;
  keys_.insert(key);
  list_ << id;
  keyList_ << key;
}

QString SourceRecord::toText() const {
  QJsonObject o;
  o.insert(QStringLiteral("series"), series);
  o.insert(QStringLiteral("ids"), toArray(ids.list()));
  o.insert(QStringLiteral("season"), season);
  o.insert(QStringLiteral("number"), number);
  // A part that is unknown is left out, while an empty one is written as "", so fromText can tell
  // the two apart again.
  if (title) o.insert(QStringLiteral("title"), *title);
  if (original) o.insert(QStringLiteral("original"), *original);
  if (cast) o.insert(QStringLiteral("cast"), toArray(*cast));
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<SourceRecord> SourceRecord::fromText(const QString& text, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  // The length is tested before parsing, so an oversized text costs no JSON work.
  if (text.size() > kMaxSourceRecordText) {
    if (tooLarge) *tooLarge = true;
    return std::nullopt;
  }
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
  if (!doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  static const QSet<QString> known = {QStringLiteral("series"), QStringLiteral("ids"),   QStringLiteral("season"),
                                      QStringLiteral("number"), QStringLiteral("title"), QStringLiteral("original"),
                                      QStringLiteral("cast")};
  // A single unknown field refuses the record, so a new field written by toText must be added to
  // known as well, or its own output would no longer be read.
  for (auto it = o.begin(); it != o.end(); ++it)
    if (!known.contains(it.key())) return std::nullopt;
  const QJsonValue series = o.value(QStringLiteral("series")), season = o.value(QStringLiteral("season")),
                   number = o.value(QStringLiteral("number")), ids = o.value(QStringLiteral("ids"));
  if (!series.isString() || !season.isString() || !number.isString()) return std::nullopt;
  // This counts the array's entries, repeated and empty ones included. Without it addId would
  // silently stop at the 64th ID and a cut record would pass as a whole one.
  if (ids.isArray() && ids.toArray().size() > kMaxSourceRecordIds) {
    if (tooLarge) *tooLarge = true;
    return std::nullopt;
  }
  const std::optional<QStringList> idList = stringsOf(ids);
  if (!idList) return std::nullopt;
  SourceRecord r;
  r.series = series.toString();
  // addId drops empty and repeated IDs, so the record may hold fewer than the array did.
  for (const QString& id : *idList) r.addId(id);
  r.season = season.toString();
  r.number = number.toString();
  for (auto [name, part] : {std::pair{"title", &r.title}, std::pair{"original", &r.original}}) {
    const QJsonValue v = o.value(QLatin1String(name));
    // Only a missing field counts as undefined. A JSON null is present but no string, so it
    // refuses the record at the next test.
    if (v.isUndefined()) continue;
    if (!v.isString()) return std::nullopt;
    *part = v.toString();
  }
  if (const QJsonValue v = o.value(QStringLiteral("cast")); !v.isUndefined()) {
    r.cast = stringsOf(v);
    if (!r.cast) return std::nullopt;
  }
  return r;
}

std::optional<SourceRecord> ReadSourceRecord(Database& db, const QString& episodeId, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  const QVariant v = metaValue(db, episodeId, kSourceRecordInfo);
  if (!v.isValid()) return std::nullopt;
  return SourceRecord::fromText(v.toString(), tooLarge);
}

bool HasSourceRecord(Database& db, const QString& episodeId) {
  // Tells only that a row exists: it is true even where ReadSourceRecord finds the text to be no
  // record.
  return metaValue(db, episodeId, kSourceRecordInfo).isValid();
}

void WriteSourceRecord(Database& db, const QString& episodeId, const SourceRecord& record) {
  const QString text = record.toText();
  if (text.size() > kMaxSourceRecordText)
    TraceLog(QStringLiteral("WriteSourceRecord: the record of ") + episodeId +
                 QStringLiteral(" runs beyond the bounds of a record; the episode keeps none"),
             TraceLevel::Info);
  // The empty text also deletes the record kept so far, so an outdated one does not remain in
  // place of the one that was too long.
  setMetaValue(db, episodeId, kSourceRecordInfo, text.size() > kMaxSourceRecordText ? QString() : text);
}

QStringList LeftEpisodeIds(Database& db, const QString& seriesKey) {
  const QVariant v = metaValue(db, seriesKey, kLeftEpisodesInfo);
  QStringList ids;
  if (!v.isValid()) return ids;
  // A text that is no JSON array gives an empty array here, and so an empty list.
  for (const QJsonValue& e : QJsonDocument::fromJson(v.toString().toUtf8()).array())
    if (e.isString() && !e.toString().isEmpty()) ids << e.toString();
  return ids;
}

void SetLeftEpisodeIds(Database& db, const QString& seriesKey, const QStringList& ids) {
  setMetaValue(db, seriesKey, kLeftEpisodesInfo,
               ids.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(toArray(ids)).toJson(QJsonDocument::Compact)));
}

void KeepRecordsOfRemovedEpisodes(Database& db) {
  // Per series, in stored order, the episodes whose records stay.
  QHash<QString, QStringList> left;
  QStringList order, gone;
  // The join needs the Episodes rows to find each record's series, which is why this must run
  // before they are deleted. Episodes without a record do not appear.
  for (Recordset rs = db.openRecordset(QStringLiteral("SELECT e.EpisodeID, e.SeriesID FROM Episodes e JOIN MetaInfo m "
                                                      "ON m.ProfileID = e.EpisodeID AND m.InfoName = ? ORDER BY e.rowid"),
                                       {kSourceRecordInfo});
       !rs.eof(); rs.moveNext()) {
    const QString id = rs.text(0), series = rs.text(1);
    if (!UserRowsNameEpisodeID(db, id)) {
      // Only collected here and deleted after the loop, because the open recordset is still
      // reading MetaInfo.
      gone << id;
      continue;
    }
    // QHash keeps no order, so order notes each series when it first appears.
    if (!left.contains(series)) order << series;
    left[series] << id;
  }
  for (const QString& id : gone) setMetaValue(db, id, kSourceRecordInfo, QString());
  for (const QString& series : order) {
    // Merges with the list of an earlier delete instead of replacing it, or those records would no
    // longer be listed. With "A", "B" listed and "b", "C" staying, the result is "A", "B", "C".
    QStringList ids = LeftEpisodeIds(db, series);
    QSet<QString> listed;
    listed.reserve(ids.size() + left.value(series).size());
    for (const QString& id : ids) listed.insert(NoCaseKey(id));
    for (const QString& id : left.value(series))
      if (!listed.contains(NoCaseKey(id))) {
        listed.insert(NoCaseKey(id));
        ids << id;
      }
    SetLeftEpisodeIds(db, series, ids);
  }
}

void RemoveLeftRecordsOfSeries(Database& db, const QString& seriesKey) {
  const QString series = NoCaseKey(seriesKey);
  for (const QString& id : LeftEpisodeIds(db, seriesKey)) {
    // The ID belongs to an existing episode again, so its record is that episode's and stays.
    if (db.scalar(QStringLiteral("SELECT 1 FROM Episodes WHERE EpisodeID = ?"), {id}).isValid()) continue;
    // A record that is none (of the wrong shape) still goes where it names this series.
    const QVariant v = metaValue(db, id, kSourceRecordInfo);
    if (!v.isValid()) continue;
    const QJsonValue named = QJsonDocument::fromJson(v.toString().toUtf8()).object().value(QStringLiteral("series"));
    // A listed ID may meanwhile hold the record of another series; that one is left alone.
    if (!named.isString() || NoCaseKey(named.toString()) != series) continue;
    // An ID of the series' own built form that the user's rows still name
    // keeps a record of no series, which says nothing: so no episode takes
    // it, nor what the user keeps under it, for standing at its season and
    // number. (An own ID names its episode alone: it goes to the episode
    // that gives it.)
    const bool builtHere = NoCaseKey(id).startsWith(series);
    // The text of an empty SourceRecord is not empty itself, so setMetaValue stores it. Its
    // "series" is "", so it matches no series key in the test above.
    setMetaValue(db, id, kSourceRecordInfo,
                 builtHere && UserRowsNameEpisodeID(db, id) ? SourceRecord().toText() : QString());
  }
  setMetaValue(db, seriesKey, kLeftEpisodesInfo, QString());
}

void AddSourceRecordNode(XmlNode* episode, const SourceRecord& record, int level) {
  XmlNode* r = XMLAddNode(episode, QStringLiteral("SourceRecord"), level);
  // The series is not written into the element; SourceRecordOfNode takes it from its caller.
  for (const QString& id : record.ids) XMLAddValueNode(r, QStringLiteral("SourceID"), id, level + 1, DaoType::dbText, false);
  XMLAddValueNode(r, QStringLiteral("SourceSeason"), record.season, level + 1, DaoType::dbText, false);
  XMLAddValueNode(r, QStringLiteral("SourceNumber"), record.number, level + 1, DaoType::dbText, false);
  if (record.title) XMLAddValueNode(r, QStringLiteral("SourceTitle"), *record.title, level + 1, DaoType::dbText, false);
  if (record.original)
    XMLAddValueNode(r, QStringLiteral("SourceOriginalTitle"), *record.original, level + 1, DaoType::dbText, false);
  // A cast that is known but empty still writes "SourceCast", which is read back as an empty list
  // and not as unknown.
  if (record.cast) {
    XmlNode* c = XMLAddNode(r, QStringLiteral("SourceCast"), level + 1);
    for (const QString& name : *record.cast)
      XMLAddValueNode(c, QStringLiteral("SourceName"), name, level + 2, DaoType::dbText, false);
    if (c->hasChildNodes()) XMLIndent(c, level + 1);
  }
  XMLIndent(r, level);
}

std::optional<SourceRecord> SourceRecordOfNode(const XmlNode* episode, const QString& seriesKey, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  const XmlNode* r = nullptr;
  // The scan goes on after the first match, since only that reveals a second record.
  for (const auto& c : episode->children())
    if (c->isElement() && c->name() == QLatin1String("SourceRecord")) {
      if (r) return std::nullopt;  // two records: neither is the episode's
      r = c.get();
    }
  if (!r) return std::nullopt;
  SourceRecord record;
  record.series = seriesKey;
  // length adds up over all values of the record, so many short ones meet the same bound as a long
  // one: two values of 600,000 characters each pass 1,048,576 at the second.
  qsizetype ids = 0, length = 0;
  bool season = false, number = false;
  // The value of element e, counted against the bounds; nullopt where it is
  // no plain text or runs beyond them.
  auto value = [&](const XmlNode* e) -> std::optional<QString> {
    std::optional<QString> v = valueOf(e);
    if (v && (length += v->size()) > kMaxSourceRecordText) {
      if (tooLarge) *tooLarge = true;
      return std::nullopt;
    }
    return v;
  };
  // Sets a part given once at most.
  auto once = [&](std::optional<QString>& part, const XmlNode* e) {
    // A part already set refuses its second element, even where the first was empty, since ""
    // counts as given.
    if (part) return false;
    part = value(e);
    return part.has_value();
  };
  for (const auto& child : r->children()) {
    const XmlNode* e = child.get();
    if (!e->isElement()) {
      if (!blank(e)) return std::nullopt;
      continue;
    }
    const QString& name = e->name();
    if (name == QLatin1String("SourceID")) {
      // Counts elements and not distinct IDs, so repeated ones use up the bound too: the 65th
      // "SourceID" ends the reading before its value is looked at.
      if (++ids > kMaxSourceRecordIds) {
        if (tooLarge) *tooLarge = true;
        return std::nullopt;
      }
      const std::optional<QString> id = value(e);
      if (!id) return std::nullopt;
      record.addId(*id);
    } else if (name == QLatin1String("SourceSeason") || name == QLatin1String("SourceNumber")) {
      // season and number are plain strings in which "" is a valid value, so these flags, not the
      // text, tell whether the element was there.
      bool& seen = name == QLatin1String("SourceSeason") ? season : number;
      if (seen) return std::nullopt;
      const std::optional<QString> v = value(e);
      if (!v) return std::nullopt;
      seen = true;
      (name == QLatin1String("SourceSeason") ? record.season : record.number) = *v;
    } else if (name == QLatin1String("SourceTitle")) {
      if (!once(record.title, e)) return std::nullopt;
    } else if (name == QLatin1String("SourceOriginalTitle")) {
      if (!once(record.original, e)) return std::nullopt;
    } else if (name == QLatin1String("SourceCast")) {
      if (record.cast) return std::nullopt;
      QStringList names;
      // The names are gathered apart and moved into the record at the end, so an empty
      // "SourceCast" sets an empty list, and a second such element is noticed even then.
      for (const auto& m : e->children()) {
        if (!m->isElement()) {
          if (!blank(m.get())) return std::nullopt;
          continue;
        }
        if (m->name() != QLatin1String("SourceName")) return std::nullopt;
        const std::optional<QString> n = value(m.get());
        if (!n) return std::nullopt;
        names << *n;
      }
      record.cast = std::move(names);
    } else {
      // An element of any other name refuses the record, so whatever AddSourceRecordNode writes
      // must have its branch here.
      return std::nullopt;
    }
  }
  // Both elements are required, though either may be empty; the IDs, titles and cast may be
  // missing.
  if (!season || !number) return std::nullopt;
  return record;
}
