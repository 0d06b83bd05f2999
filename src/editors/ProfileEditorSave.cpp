#include "editors/ProfileEditorSave.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <tuple>

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/AuditHooks.h"
#include "database/EpisodeOrder.h"
#include "database/FieldText.h"
#include "editors/RecordChecks.h"

namespace {

ProfileSaveResult refuse(const QString& message, const QString& title = tr_("Error updating")) {
  ProfileSaveResult r;
  r.message = message;
  r.title = title;
  return r;
}

// A purchase date as the editor shows it (the short date with a four-digit
// year) or as the user may type it; "" when it is no date.
QString storedPurchaseDate(const QString& typed) { return EditorDateFromText(typed).value_or(QString()); }

// An empty text as Null: the currency and place columns reference other tables.
QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

void writeRow(Database& db, const EditedRow& row, const QString& originalId) {
  QStringList columns, marks, sets;
  DbParams params;
  for (int i = 0; i < row.count(); ++i) {
    // Column names come from the table's definition, never from outside text.
    columns << QLatin1Char('"') + row.field(i).name + QLatin1Char('"');
    marks << QStringLiteral("?");
    sets << QLatin1Char('"') + row.field(i).name + QStringLiteral("\" = ?");
    params.push_back(row.value(i));
  }
  if (row.isNew()) {
    db.executeChecked(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(row.table(), columns.join(','), marks.join(',')), params);
    return;
  }
  params.push_back(originalId);
  if (db.executeChecked(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(row.table(), sets.join(','), row.keyColumn()),
                        params) != 1)
    throw DbError(Translate(QStringLiteral("The record is no longer in the database.")));
}

// Makes the record's rows of a list table hold entries (each the values of
// columns), in that order: the table's row order is the list's order. Rows of
// entries no longer listed are deleted; the rows before the first entry whose
// place changed stay as they are, those from there on are written again in
// the new order. So an entry added at the end, or one removed, leaves every
// other row untouched. An entry listed twice is stored once.
void storeListInOrder(Database& db, const char* table, const QStringList& columns, const QString& id,
                      const std::vector<QStringList>& entries) {
  struct Stored {
    qlonglong rowid;
    QStringList values;
  };
  std::vector<Stored> stored;
  const QString list = columns.join(QStringLiteral(", "));
  for (Recordset rs = db.openRecordset(
           QStringLiteral("SELECT rowid, %1 FROM %2 WHERE ProfileID = ? ORDER BY rowid").arg(list, QLatin1String(table)),
           {id});
       !rs.eof(); rs.moveNext()) {
    Stored row{rs.value(0).toLongLong(), {}};
    for (int i = 1; i < rs.fieldCount(); ++i) row.values << (rs.value(i).isNull() ? QString() : rs.value(i).toString());
    stored.push_back(std::move(row));
  }
  const auto deleteRow = [&](const Stored& row) {
    db.executeChecked(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(QLatin1String(table)), {row.rowid});
  };
  std::vector<Stored> kept;
  for (Stored& row : stored) {
    if (std::find(entries.begin(), entries.end(), row.values) == entries.end()) deleteRow(row);
    else kept.push_back(std::move(row));
  }
  size_t same = 0;
  while (same < kept.size() && same < entries.size() && kept[same].values == entries[same]) ++same;
  for (size_t i = same; i < kept.size(); ++i) deleteRow(kept[i]);
  QStringList marks;
  for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
  const QString insert = QStringLiteral("INSERT INTO %1 (ProfileID, %2) VALUES (?, %3)")
                             .arg(QLatin1String(table), list, marks.join(QStringLiteral(", ")));
  for (size_t i = same; i < entries.size(); ++i) {
    DbParams params{id};
    for (const QString& value : entries[i]) params.push_back(value);
    // A second entry with the same key is not stored again.
    db.execute(insert, params);
  }
}

void storeSimpleList(Database& db, const char* table, const char* column, const QString& id, const QStringList& shown) {
  std::vector<QStringList> entries;
  for (const QString& text : shown) entries.push_back({ReverseTranslate(text)});
  storeListInOrder(db, table, {QLatin1String(column)}, id, entries);
}
}  // namespace

ProfileSaveResult SaveProfileEditor(EditedRow& row, bool isEpisode, const QString& originalId,
                                    const ProfileEditorValues& v, const ProfileEditorLoaded* loaded) {
  Database& db = *CurrentDatabase;
  // What was edited: a new record and a save without what the editor showed
  // write everything.
  const ProfileEditorValues* was = loaded && !row.isNew() ? &loaded->values : nullptr;
  const auto differs = [&](auto part) { return !was || !(part(v) == part(*was)); };
  using Values = ProfileEditorValues;
  const bool audioEdited = differs([](const Values& x) { return x.audio; });
  const bool subtitlesEdited = differs([](const Values& x) { return x.subtitles; });
  const bool genresEdited = differs([](const Values& x) { return x.genres; });
  const bool featuresEdited = differs([](const Values& x) { return x.features; });
  const bool studiosEdited = differs([](const Values& x) { return x.studios; });
  const bool videoEdited = differs([](const Values& x) {
    return std::make_tuple(x.aspectRatio, x.letterBox, x.panScan, x.fullFrame, x.anamorphic, x.standard, x.hdDetail);
  });
  const bool locksEdited = differs([](const Values& x) { return std::make_tuple(x.offeredLocks, x.checkedLocks); });
  const bool regionsEdited = !isEpisode && differs([](const Values& x) { return x.regions; });
  const bool srpEdited = !isEpisode && differs([](const Values& x) { return std::make_tuple(x.srpValue, x.srpCurrency); });
  const bool purchaseEdited = !isEpisode && differs([](const Values& x) {
    return std::make_tuple(x.price, x.priceCurrency, x.purchaseDate, x.purchasePlace);
  });
  const bool rowEdited = !was || row.values() != loaded->row;
  const bool anyEdited = rowEdited || audioEdited || subtitlesEdited || genresEdited || featuresEdited ||
                         studiosEdited || videoEdited || locksEdited || regionsEdited || srpEdited || purchaseEdited;

  EditedRow editedRow = row;
  QString id;
  ProfileSaveResult result;
  if (isEpisode) {
    if (editedRow.isNew() || editedRow.value(QStringLiteral("EpisodeID")).isNull()) {
      const QString number = editedRow.value(QStringLiteral("EpisodeNo")).toString();
      if (number.isEmpty()) return refuse(tr_("A unique episode number for this season is needed!"), QString());
      const QString seriesId = editedRow.value(QStringLiteral("SeriesID")).toString();
      const QString season = editedRow.value(QStringLiteral("Season")).toString();
      // The number is the season's own; the ID only has to be free (another
      // season's number can spell the same series + season + number), also
      // of the rows a deleted episode left under it.
      if (EpisodeNumberTaken(db, seriesId, season, number))
        return refuse(tr_("Episode number already exists!") + u' ' + number);
      editedRow.setValue(QStringLiteral("EpisodeID"), FreeHandMadeEpisodeID(db, seriesId, season, number));
    }
    id = editedRow.value(QStringLiteral("EpisodeID")).toString();
    result.seriesId = editedRow.value(QStringLiteral("SeriesID")).toString();
    result.season = editedRow.value(QStringLiteral("Season")).toString();
  } else {
    id = editedRow.value(QStringLiteral("ProfileID")).toString();
    // A collection type is its name without the blanks around it ("Owned "
    // would be a tab of its own beside "Owned").
    const QVariant type = editedRow.value(QStringLiteral("ColType"));
    if (rowEdited && type.typeId() == QMetaType::QString && type.toString() != type.toString().trimmed())
      editedRow.setValue(QStringLiteral("ColType"), type.toString().trimmed());
    if (anyEdited) {
      editedRow.setValue(QStringLiteral("LastEdited"), toDbDate(QDateTime::currentDateTime()));
      editedRow.setValue(QStringLiteral("MD5"), QString());
    }
  }
  if (!anyEdited) {
    // Nothing was edited: nothing is written, the stored rows stay as they are.
    result.ok = true;
    result.id = id;
    return result;
  }

  // What the columns cannot take is named before anything is written.
  const bool hasVideo = !v.aspectRatio.isEmpty() || v.letterBox || v.panScan || v.fullFrame || v.anamorphic ||
                        v.standard == ProfileEditorValues::Standard::PAL ||
                        v.standard == ProfileEditorValues::Standard::NTSC ||
                        (v.standard == ProfileEditorValues::Standard::HD && !v.hdDetail.isEmpty());
  if (videoEdited && hasVideo && TextTooLong(v.aspectRatio, 4))
    return refuse(tr_("The aspect ratio may have 4 characters at most:") + u' ' + v.aspectRatio);
  QVariant srp, price, date = QStringLiteral("1899-12-30 00:00:00");
  if (srpEdited && !v.srpValue.isEmpty()) {
    const std::optional<QVariant> n = StoredValueFromText(DaoType::dbCurrency, v.srpValue);
    if (!n) return refuse(tr_("The suggested retail price is not a number:") + u' ' + v.srpValue);
    srp = *n;
  }
  if (purchaseEdited && !v.price.isEmpty()) {
    const std::optional<QVariant> n = StoredValueFromText(DaoType::dbCurrency, v.price);
    if (!n) return refuse(tr_("The price is not a number:") + u' ' + v.price);
    price = *n;
    if (!v.purchaseDate.trimmed().isEmpty()) {
      const QString stored = storedPurchaseDate(v.purchaseDate);
      if (stored.isEmpty())
        return refuse(tr_("The purchase date is not a date:") + u' ' + v.purchaseDate + QStringLiteral(" (") +
                      tr_("expected:") + u' ' + EditorDateExpected() + u')');
      date = stored;
    }
  }

  // A currency or retailer must be one the collection has; the message names
  // the field and the value.
  if (!isEpisode) {
    const struct {
      bool written;
      const char* table;
      const char* field;
      const QString& value;
    } references[] = {{!srp.isNull(), "SRPInfo", "CurrencyID", v.srpCurrency},
                      {!price.isNull(), "PurchaseInfo", "CurrencyID", v.priceCurrency},
                      {!price.isNull(), "PurchaseInfo", "PurchasePlace", v.purchasePlace}};
    for (const auto& r : references) {
      if (!r.written) continue;
      const QString why = CheckFieldValue(db, QLatin1String(r.table), QLatin1String(r.field), textOrNull(r.value));
      if (!why.isEmpty()) return refuse(why);
    }
  }

  try {
    Transaction tx(db);
    writeRow(db, editedRow, originalId);
    if (audioEdited) {
      for (int n = 0; n < 16; ++n) {
        const EditorAudioRow& a = v.audio[size_t(n)];
        // A track that was not edited keeps its stored row as it is.
        if (was && a == was->audio[size_t(n)]) continue;
        db.executeChecked(QStringLiteral("DELETE FROM AudioFormats WHERE ProfileID = ? AND OrderPos = ?"), {id, n + 1});
        // A track the list shows is kept, also one without a language (an
        // imported "DTS 6.1"); only an empty row is no track. An empty cell
        // stays without a value.
        if (a.empty()) continue;
        const auto cell = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(ReverseTranslate(text)); };
        db.execute(QStringLiteral("INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {id, n + 1, cell(a.content), cell(a.encoding), cell(a.channels)});
      }
    }
    if (subtitlesEdited) storeSimpleList(db, "Subtitles", "Subtitle", id, v.subtitles);
    if (studiosEdited) {
      std::vector<QStringList> entries;
      for (const EditorStudioRow& s : v.studios)
        if (!s.studio.isEmpty()) entries.push_back({s.studio, ReverseTranslate(s.type)});
      storeListInOrder(db, "Studios", {QStringLiteral("Studio"), QStringLiteral("Type")}, id, entries);
    }
    if (genresEdited) storeSimpleList(db, "Genres", "Genre", id, v.genres);
    if (featuresEdited) storeSimpleList(db, "Features", "Feature", id, v.features);
    if (videoEdited) {
      db.executeChecked(QStringLiteral("DELETE FROM VideoFormat WHERE ProfileID = ?"), {id});
      if (hasVideo) {
        QString standard;
        if (v.standard == ProfileEditorValues::Standard::HD) standard = v.hdDetail;
        else if (v.standard == ProfileEditorValues::Standard::PAL) standard = QStringLiteral("PAL");
        else if (v.standard == ProfileEditorValues::Standard::NTSC) standard = QStringLiteral("NTSC");
        db.executeChecked(QStringLiteral("INSERT INTO VideoFormat (ProfileID, AspectRatio, LetterBox, PanAndScan, "
                                         "FullFrame, F16X9, VideoStandard) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          {id, v.aspectRatio, v.letterBox, v.panScan, v.fullFrame, v.anamorphic, standard});
      }
    }
    if (locksEdited) {
      // Only the locks the editor lists: others (set by other windows) stay.
      QStringList offered;
      for (const QString& name : v.offeredLocks) offered << LockKey(name);
      QStringList stored;
      for (Recordset rs = db.openRecordset(QStringLiteral("SELECT LockName FROM Locks WHERE ProfileID = ?"), {id});
           !rs.eof(); rs.moveNext())
        stored << rs.text(QStringLiteral("LockName"));
      for (const QString& name : stored)
        if (offered.contains(LockKey(name)))
          db.executeChecked(QStringLiteral("DELETE FROM Locks WHERE ProfileID = ? AND LockName = ?"), {id, name});
      for (const QString& caption : v.checkedLocks) {
        QString name = ReverseTranslate(caption);
        name.remove(QLatin1Char(' '));
        db.execute(QStringLiteral("INSERT INTO Locks (ProfileID, LockName) VALUES (?, ?)"), {id, name});
      }
    }
    if (regionsEdited) {
      db.executeChecked(QStringLiteral("DELETE FROM Regions WHERE ProfileID = ? AND Region BETWEEN 0 AND 8"), {id});
      for (int r = 0; r < 9; ++r)
        if (v.regions[size_t(r)])
          db.execute(QStringLiteral("INSERT INTO Regions (ProfileID, Region) VALUES (?, ?)"), {id, r});
    }
    if (srpEdited) {
      db.executeChecked(QStringLiteral("DELETE FROM SRPInfo WHERE ProfileID = ?"), {id});
      if (!srp.isNull())
        db.executeChecked(QStringLiteral("INSERT INTO SRPInfo (ProfileID, SRPValue, CurrencyID) VALUES (?, ?, ?)"),
                          {id, srp, textOrNull(v.srpCurrency)});
    }
    if (purchaseEdited) {
      db.executeChecked(QStringLiteral("DELETE FROM PurchaseInfo WHERE ProfileID = ?"), {id});
      if (!price.isNull())
        db.executeChecked(QStringLiteral("INSERT INTO PurchaseInfo (ProfileID, Price, PurchaseDate, CurrencyID, "
                                         "PurchasePlace) VALUES (?, ?, ?, ?, ?)"),
                          {id, price, date, textOrNull(v.priceCurrency), textOrNull(v.purchasePlace)});
    }
    tx.commit();
  } catch (const DbError& e) {
    return refuse(RefusalMessage(e, QStringLiteral("cbOK_Click(): ")));
  }
  row = EditedRow::Open(db, editedRow.table(), id);
  result.ok = true;
  result.id = id;
  return result;
}

void ShowSavedRecord(const ProfileSaveResult& saved, bool isEpisode) {
  if (!saved.ok) return;
  MainWindowHooks& w = mainWindow();
  if (isEpisode) {
    w.UpdateEpisodes(saved.seriesId, saved.season);
    w.SelectEpisodeByKey(saved.id);
    AuditEpisodeProfiles(saved.id, QStringLiteral("Edit Episode"));
    return;
  }
  w.ReloadColTypeTabs();
  w.GetMovieNames();
  w.ShowMovie(saved.id, true);
  AuditProfile(saved.id, QStringLiteral("Add/modify"));
}
