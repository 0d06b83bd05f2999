/*
 * Edits, deletes, locks and annotates single records of the collection, and supplies the fixed
 * lists of features and lock captions. Profiles and episodes share child tables whose ProfileID
 * column holds either kind of ID, so the same statements serve both. Changes that take several
 * statements run in a Transaction with commit() after the last one, so an exception on the way
 * skips it. Lock names link the parts: the editor stores them, and the import of notes leaves a
 * locked target alone.
 */
#include "database/RecordOps.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/XMLBasic.h"
#include "database/AuditHooks.h"
#include "database/FieldText.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

namespace {

QString tr_(const QString& s) { return Translate(s); }

QStringList comboChoices(const QString& listSource) {
  const QString s = listSource.trimmed();
  // A text that begins with "SELECT " is run as a query, and its first column gives the choices;
  // other texts are split, so "A|B" gives two. Because a "|" marks a list, a query passed here
  // cannot use the SQL operator "||".
  if (s.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive) && !s.contains(QLatin1Char('|'))) {
    QStringList out;
    for (Recordset rs = CurrentDb().openReadOnly(s); !rs.eof(); rs.moveNext()) {
      const QVariant v = rs.value(0);
      out << (v.isNull() ? QString() : v.toString());
    }
    return out;
  }
  return listSource.split(QLatin1Char('|'));
}

// Carries text that the column cannot hold out of the try block. Being separate from DbError, it
// shows the user the same message but writes no trace.
class InvalidInput : public std::runtime_error {
 public:
  InvalidInput() : std::runtime_error("invalid input") {}
};

}  // namespace

// Returns the text to show afterwards: the typed one after a stored change, the old one when the
// prompt is cancelled, the answer is unchanged or the update fails, and "" without a CurrentID or
// a known field. The row changed is that of id; CurrentID is only tested for being empty. lockName
// is also a result: an empty one comes back as the field name.
QString UpdateProfileValue(const QString& fieldName, const QString& id, bool isEpisode, QWidget* owner,
                           const QString& listSource, QString& lockName) {
  if (lockName.isEmpty()) lockName = fieldName;
  if (CurrentID.isEmpty()) return QString();

  const QString table = isEpisode ? QStringLiteral("Episodes") : QStringLiteral("Profiles");
  const QString keyColumn = isEpisode ? QStringLiteral("EpisodeID") : QStringLiteral("ProfileID");
  // A placeholder cannot stand for a column name, so the SQL below takes the schema's spelling
  // instead of the caller's text.
  const QString column = SchemaColumnName(table, fieldName);
  if (column.isEmpty()) {
    // Field names come from the program's own panes; an unknown one never reaches SQL.
    TraceLog(QStringLiteral("UpdateProfileValue: unknown field %1 of %2").arg(fieldName, table), 1);
    return QString();
  }
  const auto type = ColumnType(table, column);
  // A column whose type is not known counts as text, which accepts any input.
  const int dao = type ? type->daoType : DaoType::dbText;

  QString current;
  {
    // The inner block ends the recordset before the prompt waits for the user.
    Recordset rs = CurrentDb().openRecordset(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, keyColumn), {id});
    if (!rs.eof()) current = rs.text(column);
  }

  const QString caption = tr_(fieldName);
  const QString prompt = tr_(QStringLiteral("Enter new value for")) + QLatin1Char(' ') + caption;
  std::optional<QString> answer =
      listSource.isEmpty() ? prompts().inputText(prompt, caption, current, false, owner)
                           : prompts().inputCombo(prompt, caption, comboChoices(listSource), current, owner);
  // Cancelling and confirming the old value both end here, without an update, a lock or an audit
  // entry.
  if (!answer || *answer == current) return current;
  const QString typed = *answer;

  try {
    const std::optional<QVariant> stored = StoredValueFromText(dao, typed);
    // Thrown before the transaction begins, so refused input has touched nothing.
    if (!stored) throw InvalidInput();
    const QVariant value = *stored;

    Transaction tx(CurrentDb());
    const int changed = CurrentDb().executeChecked(
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, column, keyColumn), {value, id});
    if (changed == 0) return current;  // the record is gone: nothing to store
    // The edit time and the emptied MD5 belong to the same transaction as the value, so that a
    // profile does not change without them. Episodes get neither here.
    if (!isEpisode) {
      CurrentDb().executeChecked(
          QStringLiteral("UPDATE Profiles SET LastEdited = ?, MD5 = '' WHERE ProfileID = ?"),
          {toDbDate(QDateTime::currentDateTime()), id});
    }
    // The lock follows a successful update only; an existing lock stays as it is.
    if (AutoLock)
      CurrentDb().execute(QStringLiteral("INSERT INTO Locks (ProfileID, LockName) VALUES (?, ?)"), {id, lockName});
    tx.commit();
  } catch (const InvalidInput&) {
    prompts().message(tr_(QStringLiteral("The data you have entered is invalid for")) + QLatin1Char(' ') + caption,
                      MsgButtons::OK, MsgIcon::Exclamation, tr_(QStringLiteral("Invalid Input!")), std::nullopt, owner);
    return current;
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("UpdateProfileValue: ") + e.message(), 1);
    prompts().message(tr_(QStringLiteral("The data you have entered is invalid for")) + QLatin1Char(' ') + caption,
                      MsgButtons::OK, MsgIcon::Exclamation, tr_(QStringLiteral("Invalid Input!")), std::nullopt, owner);
    return current;
  }

  // Placed after the try block, so only a committed change is audited.
  if (isEpisode) AuditEpisodeProfiles(id, QStringLiteral("Update Episode Value ") + fieldName);
  else AuditProfile(id, QStringLiteral("Update Value ") + fieldName);
  // This is the text as typed, not as stored: a date entered in the locale's short form comes back
  // in that form.
  return typed;
}

// ------------------------------------------------------------------ deletion

void DeleteEpisode(const QString& episodeId) {
  Database& db = CurrentDb();
  // One transaction covers all tables, so a failure in a later one does not leave the episode half
  // deleted.
  Transaction tx(db);
  // Table and column names are pasted into the SQL, so pass only literals; the ID itself is bound.
  auto del = [&](const char* table, const char* column) {
    db.executeChecked(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column)),
                      {episodeId});
  };
  // The shared child tables hold the episode's ID in ProfileID. Only TVCastCrew, Episodes and
  // Profile2Episodes name the column EpisodeID.
  del("Genres", "ProfileID");
  del("TVCastCrew", "EpisodeID");
  del("VideoFormat", "ProfileID");
  del("AudioFormats", "ProfileID");
  del("Subtitles", "ProfileID");
  del("Tags", "ProfileID");
  del("AdditionalInfo", "ProfileID");
  del("MetaInfo", "ProfileID");
  del("Locks", "ProfileID");
  del("Features", "ProfileID");
  del("Studios", "ProfileID");
  del("Episodes", "EpisodeID");
  del("Events", "ProfileID");
  // The audit finds the disc profiles through the links, which go next.
  AuditEpisodeProfiles(episodeId, QStringLiteral("Delete Episode"));
  del("Profile2Episodes", "EpisodeID");
  del("Reviews", "ProfileID");
  tx.commit();
}

// Removes the rows, then the cover files, then informs the audit. The rows are committed first
// because a deleted file cannot be brought back by a rollback, and so that no transaction stays
// open while the user is asked.
void DeleteProfile(const QString& profileId, bool askForImages) {
  Database& db = CurrentDb();
  {
    Transaction tx(db);
    auto del = [&](const char* table, const char* column = "ProfileID") {
      db.executeChecked(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column)),
                        {profileId});
    };
    for (const char* t : {"Genres", "CastCrew", "VideoFormat", "AudioFormats", "Subtitles", "Tags", "AdditionalInfo",
                          "MetaInfo", "Locks", "Features", "Studios", "Discs", "Regions", "Profiles", "Events",
                          "LoanInfo"})
      del(t);
    del("BoxSet", "BoxSetID");  // its children become plain profiles
    del("BoxSet", "ChildID");   // it leaves its own box set
    // Only the links to episodes go; the rows in Episodes stay.
    for (const char* t : {"Profile2Episodes", "PurchaseInfo", "SRPInfo", "Reviews"}) del(t);
    tx.commit();
  }

  // The covers as the cover display names them: "Key_123" has "123f.jpg" and
  // "123b.jpg" (also in other letter case); an ID that leaves no file name
  // touches no file.
  const std::optional<QString> base = CoverBaseName(profileId);
  if (base && !CoverFolder.isEmpty()) {
    const QString frontPath = FindFileNoCase(CoverFolder, *base + QStringLiteral("f.jpg"));
    const QString backPath = FindFileNoCase(CoverFolder, *base + QStringLiteral("b.jpg"));
    // The user is asked once for both covers, and only if at least one of them exists.
    if (!frontPath.isEmpty() || !backPath.isEmpty()) {
      // Without askForImages the covers are deleted without a question.
      bool yes = true;
      if (askForImages)
        yes = prompts().message(tr_(QStringLiteral("Delete images from cover path?")), MsgButtons::YesNo,
                                MsgIcon::Question, tr_(QStringLiteral("Delete images?"))) == MsgResult::Yes;
      if (yes) {
        if (!frontPath.isEmpty()) DeleteFile(frontPath);
        if (!backPath.isEmpty()) DeleteFile(backPath);
      }
    }
  }
  // Reached whatever became of the covers: a "No" keeps the files, but the profile is gone all the
  // same.
  DeleteProfileAudit(profileId);
}

// ---------------------------------------------------------------------- locks

void ToggleLock(bool& checked, const QString& lockName) {
  // Flipped first, because the new state chooses between INSERT and DELETE. The caller's variable
  // changes with it. The lock belongs to CurrentID, so the record shown must be the one meant.
  checked = !checked;
  if (checked)
    CurrentDb().execute(QStringLiteral("INSERT INTO Locks (ProfileID, LockName) VALUES (?, ?)"),
                             {CurrentID, lockName});
  else
    CurrentDb().execute(QStringLiteral("DELETE FROM Locks WHERE ProfileID = ? AND LockName = ?"),
                             {CurrentID, lockName});
  if (!CurrentIDIsEpisode) AuditProfile(CurrentID, QStringLiteral("Edit Lock"));
}

bool HasLock(const QString& id, const QString& lockName) {
  // The pointer is used without a test, so call this only while a database is open.
  return CurrentDatabase
      ->scalar(QStringLiteral("SELECT COUNT(*) FROM Locks WHERE ProfileID = ? AND LockName = ?"), {id, lockName}, 0)
      .toLongLong() > 0;
}

// ---------------------------------------------------------------------- infos

void SetAdditionalInfo(const QString& profileId, const QString& infoName, const QString& infoValue,
                       const QString& infoType) {
  // Deleting before inserting leaves one row for the name, however many there were. The
  // transaction keeps the old value from being lost if the insert raises an error.
  Transaction tx(CurrentDb());
  CurrentDb().execute(QStringLiteral("DELETE FROM AdditionalInfo WHERE ProfileID = ? AND InfoName = ?"),
                           {profileId, infoName});
  // An empty value ends as a missing row, which GetAdditionalInfo answers with its default. A null
  // infoType, as ImportListNode passes it, is written as an empty text that is not null.
  if (!infoValue.isEmpty())
    CurrentDb().execute(
        QStringLiteral("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES (?, ?, ?, ?)"),
        {profileId, infoName, infoValue, infoType.isNull() ? QStringLiteral("") : infoType});
  tx.commit();
}

void SetMetaInfo(const QString& profileId, const QString& infoName, const QString& infoValue) {
  // The same replacement as in SetAdditionalInfo, for a table written without a type.
  Transaction tx(CurrentDb());
  CurrentDb().execute(QStringLiteral("DELETE FROM MetaInfo WHERE ProfileID = ? AND InfoName = ?"),
                           {profileId, infoName});
  if (!infoValue.isEmpty())
    CurrentDb().execute(QStringLiteral("INSERT INTO MetaInfo (ProfileID, InfoName, InfoValue) VALUES (?, ?, ?)"),
                             {profileId, infoName, infoValue});
  tx.commit();
}

// An empty stored value counts as no value, so def is returned for it as for a missing row. Only
// the first row found is looked at. The table name goes into the SQL as it is and must come from
// the two callers below.
static QString getInfo(const char* table, const QString& profileId, const QString& infoName, const QString& def) {
  Recordset rs = CurrentDb().openRecordset(
      QStringLiteral("SELECT InfoValue FROM %1 WHERE ProfileID = ? AND InfoName = ?").arg(QLatin1String(table)),
      {profileId, infoName});
  if (!rs.eof()) {
    const QString v = rs.text(QStringLiteral("InfoValue"));
    if (!v.isEmpty()) return v;
  }
  return def;
}

QString GetAdditionalInfo(const QString& profileId, const QString& infoName, const QString& def) {
  return getInfo("AdditionalInfo", profileId, infoName, def);
}

QString GetMetaInfo(const QString& profileId, const QString& infoName, const QString& def) {
  return getInfo("MetaInfo", profileId, infoName, def);
}

// ----------------------------------------------------------------- notes tags

void ImportListNode(const QStringList& locks, const QString& profileId, const QString& text, const QString& tag,
                    const QString& target) {
  // tag is looked up in the text, into names the place where the value is stored; without a target
  // they are the same.
  const QString into = target.isEmpty() ? tag : target;
  const QString value = XMLGetTagValue(text, tag, 1, QString(), false);
  // A missing or empty tag changes nothing, so an import cannot clear a stored value.
  if (value.isEmpty()) return;
  const bool isGenres = into.compare(QLatin1String("Genres"), Qt::CaseInsensitive) == 0;
  const bool isStudios = into.compare(QLatin1String("Studios"), Qt::CaseInsensitive) == 0;
  if (!isGenres && !isStudios) {
    // Targets other than Genres and Studios share the one lock "AdditionalInfo", while those two
    // are locked under their own names.
    if (!locks.contains(QStringLiteral("AdditionalInfo"), Qt::CaseInsensitive))
      SetAdditionalInfo(profileId, into, value, QString());
    return;
  }
  if (locks.contains(into, Qt::CaseInsensitive)) return;
  Transaction tx(CurrentDb());
  // "Drama, Crime,Action" gives three rows: "Drama", "Crime" and "Action". One leading blank is
  // dropped from a piece, and further ones stay. The pieces are added to the rows the profile
  // already has; nothing is deleted first.
  for (QString piece : value.split(QLatin1Char(','))) {
    if (piece.startsWith(QLatin1Char(' '))) piece.remove(0, 1);
    if (isGenres)
      CurrentDb().execute(QStringLiteral("INSERT INTO Genres (ProfileID, Genre) VALUES (?, ?)"), {profileId, piece});
    else
      CurrentDb().execute(QStringLiteral("INSERT INTO Studios (ProfileID, Studio, Type) VALUES (?, ?, '')"),
                               {profileId, piece});
  }
  tx.commit();
}

void ImportNotesTags(const QStringList& locks, const QString& profileId, const QString& notes) {
  // The left text is the tag in the notes, the right one the target: the content of RATING is
  // stored as the additional info "IMDbRating". Only the targets Studios and Genres lead to tables
  // of their own, where the value is split at commas.
  static const char* const pairs[][2] = {
      {"COUNTRY", "ProductionCountry"}, {"TAGLINE", "TagLine"}, {"STORAGE", "Storage"}, {"COMMENTS", "Comments"},
      {"STUDIOS", "Studios"},           {"GENRES", "Genres"},   {"URL", "URL"},         {"IMDB", "IMDb"},
      {"RATING", "IMDbRating"},         {"VOTES", "IMDbVotes"}, {"TRIVIA", "Trivia"},   {"GOOFS", "Goofs"},
      {"REVIEWS", "Reviews"}};
  if (notes.isEmpty()) return;
  // Each pair is imported by itself, with no transaction around the whole run, so tags handled
  // before a failure are not undone with it.
  for (const auto& p : pairs) ImportListNode(locks, profileId, notes, QLatin1String(p[0]), QLatin1String(p[1]));
}

// ------------------------------------------------------------------- features

const std::vector<ProfilerFeature>& ProfilerFeatures() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // The numbers 0 to 19 each occur once and do not follow the order of the rows.
  static const std::vector<ProfilerFeature> flags = {
      {"FeatureSceneAccess", "Scene Access", "DP_FeatureSceneAccess", 12, true},
      {"FeatureCommentary", "Commentary", "DP_FeatureCommentary", 2, true},
      {"FeatureTrailer", "Trailers", "DP_FeatureTrailers", 15, true},
      {"FeaturePhotoGallery", "Photo Gallery", "DP_FeatureGallery", 6, true},
      {"FeatureDeletedScenes", "Deleted Scenes", "DP_FeatureDeletedScenes", 3, true},
      {"FeatureMakingOf", "Featurettes", "DP_FeatureFeaturette", 5, true},
      {"FeatureProductionNotes", "Production Notes", "DP_FeatureProductionNotes", 11, true},
      {"FeatureGame", "Interactive Game", "DP_FeatureInteractiveGame", 7, true},
      {"FeatureDVDROMContent", "DVD-ROM Content", "DP_FeatureDVDROMContent", 4, true},
      {"FeatureMultiAngle", "Multi Angle", "DP_FeatureMultiAngle", 9, true},
      {"FeatureMusicVideos", "Music Videos", "DP_FeatureMusicVideos", 10, true},
      {"FeatureInterviews", "Interviews", "DP_FeatureInterviews", 8, false},
      {"FeatureStoryboardComparisons", "Storyboard Comparisons", "DP_FeatureStoryboardComparisons", 13, false},
      {"FeatureOuttakes", "Outtakes", "DP_FeatureBloopers", 0, false},
      {"FeatureClosedCaptioned", "Closed Captioned", "DP_FeatureClosedCaptioned", 1, true},
      {"FeatureTHXCertified", "THX certified", "DP_FeatureTHXCertified", 14, true},
      {"FeaturePIP", "Picture-in-picture", "DP_FeaturePIP", 17, false},
      {"FeatureBDLive", "BD-Live", "DP_FeatureBDLive", 18, false},
      {"FeatureBonusTrailers", "Bonus Trailers", "DP_FeatureBonusTrailers", 16, false},
      {"FeatureDigitalCopy", "Digital Copy", "DP_FeatureDigitalCopy", 19, false},
  };
  return flags;
}

QString GetOtherFeatures(const QStringList& features, bool profiler3Flags) {
  QStringList other;
  for (const QString& f : features) {
    bool standard = false;
    // Without profiler3Flags only the rows marked in2x count as standard, so a feature known only
    // to the other rows is listed among the rest. The names must match exactly, including case.
    for (const ProfilerFeature& flag : ProfilerFeatures())
      if ((profiler3Flags || flag.in2x) && f == QLatin1String(flag.stored)) standard = true;
    if (!standard) other << f;
  }
  return other.join(QStringLiteral(", "));
}

QString GetOtherFeatures(Recordset& features, bool profiler3Flags) {
  QStringList list;
  // Reading starts at the current row and leaves the recordset at its end, so a caller that needs
  // the rows again has to open it anew or move back.
  for (; !features.eof(); features.moveNext()) list << features.text(QStringLiteral("Feature"));
  return GetOtherFeatures(list, profiler3Flags);
}

// ---------------------------------------------------------------- lock lists

const QStringList& ProfileLockCaptions() {
  // These are the captions of the profile list in EditorLockCaptions, in the same order but
  // without "Country Of Origin".
  static const QStringList captions = {
      "Title", "Original Title", "Overview", "Cast", "Crew", "Audio Tracks", "Subtitles", "Running Time",
      "Video Formats", "Rating", "Notes", "Studios", "Genres", "Features", "Events", "IMDb Link", "Entire", "Reviews",
      "Tags", "IMDb Data", "Additional Info", "Discs", "BoxSet", "SRP Info", "Purchase Info", "Easter Eggs",
      "Loan Info", "Medium", "Data Source", "Collection Number", "Description", "Collection Type", "UPC",
      "Production Year", "Release Date", "Original Sort Title", "Sort Title", "Case Type", "Wish List Priority",
      "Locality", "Regions", "Covers"};
  return captions;
}

const QStringList& EditorLockCaptions(bool isEpisode) {
  static const QStringList common = {
      "Title", "Original Title", "Overview", "Cast", "Crew", "Audio Tracks", "Subtitles", "Running Time",
      "Video Formats", "Rating", "Notes", "Studios", "Genres", "Features", "Events", "IMDb Link", "Entire", "Reviews",
      "Tags", "IMDb Data", "Additional Info"};
  // Statics of a function are set up in the order they are written, so common has to stay above
  // the two lists built from it. A caption added to common appears for both kinds of record.
  static const QStringList episode = common + QStringList{"Air Date", "Season Name", "Episode Number"};
  static const QStringList profile =
      common + QStringList{"Discs", "BoxSet", "SRP Info", "Purchase Info", "Easter Eggs", "Loan Info", "Medium",
                           "Data Source", "Collection Number", "Description", "Collection Type", "UPC",
                           "Production Year", "Release Date", "Original Sort Title", "Sort Title", "Case Type",
                           "Wish List Priority", "Locality", "Regions", "Covers", "Country Of Origin"};
  return isEpisode ? episode : profile;
}

// "Wish List Priority" becomes "WishListPriority". Only blanks are removed and case is kept. The
// caption has to be passed as listed above: a translated one would give a different lock name.
QString LockNameFromCaption(const QString& caption) {
  QString s = caption;
  s.remove(QLatin1Char(' '));
  return s;
}

qint64 NewEventID(Database& db) {
  // Draws from 0 to 2147483647, the values from zero up that fit a signed 32-bit column, until no
  // event has the number. The ID is checked but not reserved, so store the event before asking for
  // another one.
  qint64 id = 0;
  do {
    id = QRandomGenerator::global()->bounded(qint64(1) << 31);
  } while (db.scalar(QStringLiteral("SELECT 1 FROM Events WHERE EventID = ?"), {id}).isValid());
  return id;
}
