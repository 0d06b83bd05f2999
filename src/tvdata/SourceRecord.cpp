#include "tvdata/SourceRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/XMLBasic.h"
#include "database/EpisodeOrder.h"
#include "database/RecordOps.h"
#include "import/ProfileImport.h"
#include "platform/Collation.h"
#include "platform/Db.h"

namespace {

const QString kLeftEpisodesInfo = QStringLiteral("LeftEpisodeRecords");

QJsonArray toArray(const QStringList& list) {
  QJsonArray a;
  for (const QString& s : list) a.append(s);
  return a;
}

QStringList fromArray(const QJsonValue& v) {
  QStringList list;
  for (const QJsonValue& e : v.toArray()) list << e.toString();
  return list;
}

// The MetaInfo value of the ID under name (invalid where there is none), and
// its writing in the caller's transaction (an empty value: none).
QVariant metaValue(Database& db, const QString& id, const QString& name) {
  return db.scalar(QStringLiteral("SELECT InfoValue FROM MetaInfo WHERE ProfileID = ? AND InfoName = ?"), {id, name});
}
void setMetaValue(Database& db, const QString& id, const QString& name, const QString& value) {
  db.executeChecked(QStringLiteral("DELETE FROM MetaInfo WHERE ProfileID = ? AND InfoName = ?"), {id, name});
  if (!value.isEmpty())
    db.executeChecked(QStringLiteral("INSERT INTO MetaInfo (ProfileID, InfoName, InfoValue) VALUES (?, ?, ?)"),
                      {id, name, value});
}

QString childText(const XmlNode* e, const char* name) {
  const XmlNode* c = ChildElement(e, QLatin1String(name));
  return c ? c->textContent() : QString();
}

}  // namespace

bool SourceRecord::holdsId(const QString& id) const {
  const QString key = NoCaseKey(id);
  for (const QString& mine : ids)
    if (NoCaseKey(mine) == key) return true;
  return false;
}

void SourceRecord::addId(const QString& id) {
  if (!id.isEmpty() && !holdsId(id)) ids << id;
}

QString SourceRecord::toText() const {
  QJsonObject o;
  o.insert(QStringLiteral("series"), series);
  o.insert(QStringLiteral("ids"), toArray(ids));
  o.insert(QStringLiteral("season"), season);
  o.insert(QStringLiteral("number"), number);
  if (title) o.insert(QStringLiteral("title"), *title);
  if (original) o.insert(QStringLiteral("original"), *original);
  if (cast) o.insert(QStringLiteral("cast"), toArray(*cast));
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<SourceRecord> SourceRecord::fromText(const QString& text) {
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
  if (!doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  if (!o.value(QStringLiteral("series")).isString()) return std::nullopt;
  SourceRecord r;
  r.series = o.value(QStringLiteral("series")).toString();
  r.ids = fromArray(o.value(QStringLiteral("ids")));
  r.season = o.value(QStringLiteral("season")).toString();
  r.number = o.value(QStringLiteral("number")).toString();
  if (o.contains(QStringLiteral("title"))) r.title = o.value(QStringLiteral("title")).toString();
  if (o.contains(QStringLiteral("original"))) r.original = o.value(QStringLiteral("original")).toString();
  if (o.contains(QStringLiteral("cast"))) r.cast = fromArray(o.value(QStringLiteral("cast")));
  return r;
}

std::optional<SourceRecord> ReadSourceRecord(Database& db, const QString& episodeId) {
  const QVariant v = metaValue(db, episodeId, kSourceRecordInfo);
  if (!v.isValid()) return std::nullopt;
  return SourceRecord::fromText(v.toString());
}

bool HasSourceRecord(Database& db, const QString& episodeId) {
  return metaValue(db, episodeId, kSourceRecordInfo).isValid();
}

void WriteSourceRecord(Database& db, const QString& episodeId, const SourceRecord& record) {
  setMetaValue(db, episodeId, kSourceRecordInfo, record.toText());
}

QStringList LeftEpisodeIds(Database& db, const QString& seriesKey) {
  const QVariant v = metaValue(db, seriesKey, kLeftEpisodesInfo);
  return v.isValid() ? fromArray(QJsonDocument::fromJson(v.toString().toUtf8()).array()) : QStringList();
}

void SetLeftEpisodeIds(Database& db, const QString& seriesKey, const QStringList& ids) {
  setMetaValue(db, seriesKey, kLeftEpisodesInfo,
               ids.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(toArray(ids)).toJson(QJsonDocument::Compact)));
}

void KeepRecordsOfRemovedEpisodes(Database& db) {
  // Per series, in stored order, the episodes whose records stay.
  QHash<QString, QStringList> left;
  QStringList order, gone;
  for (Recordset rs = db.openRecordset(QStringLiteral("SELECT e.EpisodeID, e.SeriesID FROM Episodes e JOIN MetaInfo m "
                                                      "ON m.ProfileID = e.EpisodeID AND m.InfoName = ? ORDER BY e.rowid"),
                                       {kSourceRecordInfo});
       !rs.eof(); rs.moveNext()) {
    const QString id = rs.text(0), series = rs.text(1);
    if (!UserRowsNameEpisodeID(db, id)) {
      gone << id;
      continue;
    }
    if (!left.contains(series)) order << series;
    left[series] << id;
  }
  for (const QString& id : gone) setMetaValue(db, id, kSourceRecordInfo, QString());
  for (const QString& series : order) {
    QStringList ids = LeftEpisodeIds(db, series);
    for (const QString& id : left.value(series))
      if (!ids.contains(id, Qt::CaseInsensitive)) ids << id;
    SetLeftEpisodeIds(db, series, ids);
  }
}

void AddSourceRecordNode(XmlNode* episode, const SourceRecord& record, int level) {
  XmlNode* r = XMLAddNode(episode, QStringLiteral("SourceRecord"), level);
  for (const QString& id : record.ids) XMLAddValueNode(r, QStringLiteral("SourceID"), id, level + 1, DaoType::dbText, false);
  XMLAddValueNode(r, QStringLiteral("SourceSeason"), record.season, level + 1, DaoType::dbText, false);
  XMLAddValueNode(r, QStringLiteral("SourceNumber"), record.number, level + 1, DaoType::dbText, false);
  if (record.title) XMLAddValueNode(r, QStringLiteral("SourceTitle"), *record.title, level + 1, DaoType::dbText, false);
  if (record.original)
    XMLAddValueNode(r, QStringLiteral("SourceOriginalTitle"), *record.original, level + 1, DaoType::dbText, false);
  if (record.cast) {
    XmlNode* c = XMLAddNode(r, QStringLiteral("SourceCast"), level + 1);
    for (const QString& name : *record.cast)
      XMLAddValueNode(c, QStringLiteral("SourceName"), name, level + 2, DaoType::dbText, false);
    if (c->hasChildNodes()) XMLIndent(c, level + 1);
  }
  XMLIndent(r, level);
}

std::optional<SourceRecord> SourceRecordOfNode(const XmlNode* episode, const QString& seriesKey) {
  const XmlNode* r = ChildElement(episode, QStringLiteral("SourceRecord"));
  if (!r) return std::nullopt;
  SourceRecord record;
  record.series = seriesKey;
  for (const XmlNode* id : r->childElements(QStringLiteral("SourceID"))) record.addId(id->textContent());
  record.season = childText(r, "SourceSeason");
  record.number = childText(r, "SourceNumber");
  if (const XmlNode* t = ChildElement(r, QStringLiteral("SourceTitle"))) record.title = t->textContent();
  if (const XmlNode* t = ChildElement(r, QStringLiteral("SourceOriginalTitle"))) record.original = t->textContent();
  if (const XmlNode* c = ChildElement(r, QStringLiteral("SourceCast"))) {
    QStringList names;
    for (const XmlNode* n : c->childElements(QStringLiteral("SourceName"))) names << n->textContent();
    record.cast = names;
  }
  return record;
}
