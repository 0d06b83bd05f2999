/*
 * Moves IMDb links, translations, saved queries and additional infos between the open database and
 * side files. An export reads its rows, builds the whole text in memory and writes the file in one
 * call at the end, so a database error comes before any file is written. An import first asks
 * whether the database may be written, reads the file completely, and only then opens one
 * transaction that is committed after the last entry. The small helpers in front pick the packed
 * member, check the XML root and unify line ends. Entries that do not fit are mostly gathered in a
 * SkippedEntries list and reported together.
 */
#include "exchange/SideFiles.h"

#include <QFileInfo>
#include <QSet>

#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/UniFunctions.h"
#include "core/ValueHelpers.h"
#include "core/XMLBasic.h"
#include "database/AuditHooks.h"
#include "database/DatabaseFiles.h"
#include "database/FieldText.h"
#include "database/RecordOps.h"
#include "exchange/ExchangeSupport.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

namespace {

void enter(const char* procedure, const QString& file) {
  TraceLog(QString::fromLatin1(procedure) + u'(' + file + u')', TraceLevel::Enter);
}

bool isPacked(const QString& file) { return LowerSuffix(file) == QLatin1String("7z"); }

// The file to read: the file itself, or the member of a packed one. "" with
// the failure reported.
QString fileToRead(const QString& file, const QString& memberSuffix, std::optional<UnpackedSideFile>& unpacked,
                    QString* reason) {
  // A plain file needs no unpacking: its own path comes back and the caller's optional stays
  // empty.
  if (!isPacked(file)) return file;
  // Built in the caller's optional and not as a local here, so the unpacked member's object
  // outlives this call and lasts while the caller reads the returned path.
  unpacked.emplace(file, memberSuffix);
  // An empty path is the only sign of failure a caller gets; the reason is filled in just for that
  // case.
  if (unpacked->member().isEmpty()) *reason = unpacked->reason();
  return unpacked->member();
}

// An XML side file with the expected root, or the refusal message shown (or
// handed to the caller).
std::optional<XmlDocument> loadWithRoot(const char* procedure, const QString& file, const QString& root,
                                        const QString& heading, QString* error) {
  // Declared ahead of the loading so that it lives until the document has been read; the document
  // itself is moved out at the end and does not depend on it.
  std::optional<UnpackedSideFile> unpacked;
  QString reason;
  const QString path = fileToRead(file, QStringLiteral(".xml"), unpacked, &reason);
  LoadedXml loaded;
  // A packed file without a usable member ends up in the same root check as a file with the wrong
  // root, so one refusal below covers both, with the reason carried along in loaded.
  if (path.isEmpty()) loaded.reason = reason;
  else loaded = LoadSideFileXml(path);
  if (!SideFileHasRoot(loaded, root)) {
    ExchangeFail(QString::fromLatin1(procedure), SideFileRefusalText(heading, loaded), error, tr_("Invalid file"));
    return std::nullopt;
  }
  // The explicit move is needed because a member of a local object is not moved by a plain return.
  return std::move(loaded.doc);
}

// CR LF line ends, as the program keeps them (an XML reader hands LF).
QString withCrLf(QString text) {
  // Pairs are reduced to LF first; replacing LF directly would turn an existing CR LF into CR CR
  // LF. "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc". A CR standing alone is left as it
  // is.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\n', kCrLf);
  return text;
}

bool writeXml(const char* procedure, const QString& file, const QString& text, QString* error) {
  QString reason;
  if (WriteSideFile(file, StringToUTF8(text), QStringLiteral(".xml"), &reason)) return true;
  // Hands back what ExchangeFail returns, so the exports can end with this call as their own
  // result.
  return ExchangeFail(QString::fromLatin1(procedure), reason, error);
}

}  // namespace

// ---------------------------------------------------------------------------
// IMDb links

bool ExportIMDbLinks(const QString& file, QString* error) {
  enter("ExportIMDbLinks", file);
  // Reading is enough for an export, so it asks only for an open database, while the imports ask
  // for a writable one.
  if (!ExchangeDatabaseOpen(error)) return false;
  // "ID|value" lines; nothing is escaped: an ID or value holding "|" or a
  // line break cannot be written and is listed instead.
  QString text;
  SkippedEntries left("ExportIMDbLinks", tr_("These IMDb links cannot be written to the file and are left out:"));
  try {
    // The binary collation fixes the order of the lines, so two exports of the same rows list the
    // IDs in the same sequence.
    for (Recordset rs = CurrentDatabase->openRecordset(QStringLiteral(
             "SELECT ProfileID, InfoValue FROM AdditionalInfo WHERE InfoName = 'IMDb' ORDER BY ProfileID COLLATE BINARY"));
         !rs.eof(); rs.moveNext()) {
      const QVariant value = rs.value(QStringLiteral("InfoValue"));
      // Null and exactly "n/a" stand for no link; such rows are passed over without being listed
      // as left out.
      if (value.isNull() || value.toString() == QLatin1String("n/a")) continue;
      // The import cuts a line at every "|": an ID "A|B" would come back as ID "A" with the value
      // "B", and of a value "x|y" only "x" would return. The ID is tested first, so a row with two
      // bad fields is listed once.
      const QString id = rs.text(QStringLiteral("ProfileID"));
      if (const QString why = TextSideFieldProblem(id, u'|'); !why.isEmpty())
        left.add(ShortenedText(id, 80), QStringLiteral("ProfileID ") + why);
      else if (const QString whyValue = TextSideFieldProblem(value.toString(), u'|'); !whyValue.isEmpty())
        left.add(ShortenedText(id, 80), QStringLiteral("InfoValue ") + whyValue);
      else
        text += id + u'|' + value.toString() + kCrLf;
    }
  } catch (const DbError& e) {
    // Leaves before the file is touched; the lines collected so far are dropped with the text.
    return ExchangeFail(QStringLiteral("ExportIMDbLinks"), e.message(), error);
  }
  left.report();  // said before the rest is written
  QString reason;
  // Also reached when no row qualified, in which case the text handed over is empty.
  if (WriteSideFile(file, StringToUTF8(text), QStringLiteral(".txt"), &reason)) return true;
  return ExchangeFail(QStringLiteral("ExportIMDbLinks"), reason, error);
}

bool ImportIMDbLinks(const QString& file, QString* error) {
  enter("ImportIMDbLinks", file);
  if (!ExchangeDatabaseWritable(error)) return false;
  // Asked before the file is read, as the answer steers the loop below: Yes keeps only IDs known
  // to the database, No takes every line that has a "|".
  const MsgResult answer =
      prompts().message(tr_("Only import database relevant IMDb links? ('No' will import all links)"),
                        MsgButtons::YesNoCancel, MsgIcon::Question, tr_("Import IMDb Links"), std::nullopt,
                        mainWindow().widget());
  if (answer == MsgResult::Cancel) return false;
  if (!QFileInfo::exists(file)) return false;
  std::optional<UnpackedSideFile> unpacked;
  QString reason;
  const QString path = fileToRead(file, QStringLiteral(".txt"), unpacked, &reason);
  if (path.isEmpty()) return ExchangeFail(QStringLiteral("ImportIMDbLinks"), reason, error);
  // All lines are in memory before the transaction starts, so a read error cannot interrupt a
  // half-done import.
  const std::optional<QStringList> lines = ReadSideFileLines(path, &reason);
  if (!lines) return ExchangeFail(QStringLiteral("ImportIMDbLinks"), reason, error);
  Database& db = *CurrentDatabase;
  try {
    Transaction t(db);
    for (const QString& line : *lines) {
      if (!line.contains(u'|')) continue;
      // The test above guarantees at least one "|", so the split has at least two parts and f[0]
      // and f[1] exist. For "ID|a|b" the value taken is "a".
      const QStringList f = line.split(u'|');
      const QString& id = f[0];
      // An ID may belong to a profile or to an episode, so both tables are asked in one query; no
      // row in either gives an invalid result and the line is skipped.
      if (answer == MsgResult::Yes &&
          !db.scalar(QStringLiteral("SELECT ProfileID FROM Profiles WHERE ProfileID = ? "
                                    "UNION SELECT EpisodeID FROM Episodes WHERE EpisodeID = ?"),
                     {id, id})
               .isValid())
        continue;
      SetAdditionalInfo(id, QStringLiteral("IMDb"), f[1], QString());
    }
    // Reached only when every line went through; a refused write jumps to the handler below
    // without a commit.
    t.commit();
  } catch (const DbError& e) {
    return ExchangeFail(QStringLiteral("ImportIMDbLinks"), RefusedWriteText(e), error);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Translations

bool ExportStringsToFile(const QString& file, QString* error) {
  enter("ExportStringsToFile", file);
  if (!ExchangeDatabaseOpen(error)) return false;
  // Collected first because both file forms, XML and text, are built from the same rows.
  std::vector<std::pair<QString, QString>> rows;
  try {
    for (Recordset rs = CurrentDatabase->openRecordset(QStringLiteral("SELECT * FROM Translation")); !rs.eof();
         rs.moveNext()) {
      const QString original = rs.text(QStringLiteral("OriginalString"));
      const QString user = rs.text(QStringLiteral("UserString"));
      // A row without a translation, or with one equal to its original, says nothing new and is
      // left out. Since the import empties the table first, such originals have no row after the
      // file is read back.
      if (!user.isEmpty() && user != original) rows.emplace_back(original, user);
    }
  } catch (const DbError& e) {
    return ExchangeFail(QStringLiteral("ExportStringsToFile"), e.message(), error);
  }
  const QString suffix = LowerSuffix(file);
  // A packed file always holds the XML form; the import makes the same choice by suffix, so both
  // tests must stay alike.
  if (suffix == QLatin1String("xml") || suffix == QLatin1String("7z")) {
    auto root = XmlNode::element(QStringLiteral("Strings"));
    for (const auto& [original, user] : rows) {
      XmlNode* s = XMLAddNode(root.get(), QStringLiteral("String"), 1);
      s->setAttribute(QStringLiteral("Original"), original);
      s->setText(user);
    }
    if (root->hasChildNodes()) XMLIndent(root.get(), 0);
    return writeXml("ExportStringsToFile", file,
                    SideFileXmlText(*root, {VersionBanner(QStringLiteral("Language File")), ExportedBanner()}), error);
  }
  // "original|translation" lines; nothing is escaped. The translation is the
  // rest of its line when read, so it may hold "|"; an original holding "|"
  // and a line break in either cannot be written and are listed instead.
  QString text;
  SkippedEntries left("ExportStringsToFile", tr_("These translations cannot be written to a text file and are left "
                                                 "out (an XML file keeps them):"));
  // Both kinds of refusal are listed under the original, shortened to 80, since that is what
  // identifies the entry to the user.
  for (const auto& [original, user] : rows) {
    if (const QString why = TextSideFieldProblem(original, u'|'); !why.isEmpty())
      left.add(ShortenedText(original, 80), QStringLiteral("OriginalString ") + why);
    else if (const QString whyUser = TextSideFieldProblem(user); !whyUser.isEmpty())
      left.add(ShortenedText(original, 80), QStringLiteral("UserString ") + whyUser);
    else
      text += original + u'|' + user + kCrLf;
  }
  left.report();  // said before the rest is written
  QString reason;
  if (WriteSideFile(file, StringToUTF8(text), QStringLiteral(".txt"), &reason)) return true;
  return ExchangeFail(QStringLiteral("ExportStringsToFile"), reason, error);
}

bool ImportStringsFromFile(const QString& file, QString* error) {
  enter("ImportStringsFromFile", file);
  if (!ExchangeDatabaseWritable(error)) return false;
  if (!QFileInfo::exists(file)) return MissingSideFile(QStringLiteral("ImportStringsFromFile"), file, error);
  // The file's entries in file order; a refused entry whose original fits its
  // column keeps the stored translation of that original (keep).
  struct Entry {
    QString original, user;
    // The file's translation was refused: user starts out empty and is filled from the table
    // before the table is cleared.
    bool keep = false;
    bool drop = false;  // refused, and nothing stored for its original
  };
  std::vector<Entry> rows;
  bool anyAccepted = false;
  SkippedEntries skipped("ImportStringsFromFile");
  // Sorts one entry of the file, from either form, into rows. The row argument is only the label
  // for the list of skipped entries, and userWhat names the second field the way that file form
  // calls it.
  auto add = [&](const QString& row, const QString& original, const QString& user, const char* userWhat) {
    if (skipped.tooLong(row, {{"Original", &original}, {userWhat, &user}})) {
      // An original that is too long itself cannot have a stored row, so there is nothing to keep
      // and the entry is forgotten. If only the translation is too long, its original is
      // remembered with keep set.
      if (!TextTooLong(original, kSideFileTextLength)) rows.push_back({original, QString(), true});
      return;
    }
    rows.push_back({original, user, false});
    // Set only for accepted entries. A file with nothing but refused ones therefore counts as
    // holding no translation, even if rows has entries to keep.
    anyAccepted = true;
  };
  const QString suffix = LowerSuffix(file);
  if (suffix == QLatin1String("xml") || suffix == QLatin1String("7z")) {
    const std::optional<XmlDocument> doc =
        loadWithRoot("ImportStringsFromFile", file, QStringLiteral("Strings"), tr_("Invalid Language XML file!"), error);
    if (!doc) return false;
    // Counts the String elements from 1, refused ones included, so the label gives the element's
    // place in the file.
    int n = 0;
    for (const XmlNode* s : doc->root->childElements(QStringLiteral("String"))) {
      ++n;
      add(tr_("String") + u' ' + QString::number(n), XMLGetAttribute(s, QStringLiteral("Original")), s->textContent(),
          "String");
    }
  } else {
    QString reason;
    // Read straight from the given path, without fileToRead: a packed file has already taken the
    // XML branch.
    const std::optional<QStringList> lines = ReadSideFileLines(file, &reason);
    if (!lines) return ExchangeFail(QStringLiteral("ImportStringsFromFile"), reason, error);
    for (qsizetype n = 0; n < lines->size(); ++n) {
      const QString& line = (*lines)[n];
      // The first "|" divides the line: "a|b|c" gives the original "a" and the translation "b|c".
      // Lines without one are passed over but still counted, so the label n + 1 stays the line's
      // own number.
      const qsizetype bar = line.indexOf(u'|');
      if (bar < 0) continue;
      // The translation is the rest of the line, "|" and all.
      add(tr_("Line") + u' ' + QString::number(n + 1), line.left(bar), line.mid(bar + 1), "Translation");
    }
  }
  // A file without one usable entry (empty, binary, of another form) keeps the table as it is.
  if (!anyAccepted) {
    // Reported here as well, because the refused entries may be the very reason why nothing was
    // accepted.
    skipped.report();
    return ExchangeFail(QStringLiteral("ImportStringsFromFile"),
                        tr_("The file holds no translation; the translations stay as they were:") + u' ' + file, error);
  }
  Database& db = *CurrentDatabase;
  try {
    Transaction t(db);
    // What is stored for the original of a refused entry stays: it goes back in at the entry's place.
    for (Entry& e : rows) {
      // This lookup has to run before the DELETE below, which removes the rows it reads.
      if (!e.keep) continue;
      Recordset rs = db.openRecordset(
          QStringLiteral("SELECT OriginalString, UserString FROM Translation WHERE OriginalString = ?"), {e.original});
      if (rs.eof()) {
        // Without this mark the entry would go in with an empty translation and, coming first,
        // would block a later usable entry for the same original.
        e.drop = true;
        continue;
      }
      // The original is taken over too, because the comparison ignores case: the row goes back in
      // the spelling it was stored with.
      e.original = rs.text(QStringLiteral("OriginalString"));
      e.user = rs.text(QStringLiteral("UserString"));
    }
    // The file replaces the whole table: translations it does not mention are gone after the
    // commit. The check for an accepted entry above keeps an unusable file from getting this far.
    db.executeChecked(QStringLiteral("DELETE FROM Translation"));
    // A second row of one original is refused by the key and skipped: the first entry of an original wins.
    for (const Entry& e : rows) {
      if (e.drop) continue;
      // With "A|x" followed by "A|y", x is stored and y is refused. A kept entry follows the same
      // rule: standing first, its old translation wins over a later one from the file.
      db.execute(QStringLiteral("INSERT INTO Translation (OriginalString, UserString) VALUES (?, ?)"),
                 {e.original, e.user});
    }
    t.commit();
  } catch (const DbError& e) {
    return ExchangeFail(QStringLiteral("ImportStringsFromFile"), RefusedWriteText(e), error);
  }
  // Comes after the commit, so the list is shown only for an import that has been stored.
  skipped.report();
  return true;
}

// ---------------------------------------------------------------------------
// Saved queries

bool ExportSQLToFile(const QString& file, QString* error) {
  enter("ExportSQLToFile", file);
  if (!ExchangeDatabaseOpen(error)) return false;
  auto root = XmlNode::element(QStringLiteral("SQLQueries"));
  try {
    for (Recordset rs = CurrentDatabase->openRecordset(QStringLiteral("SELECT * FROM SQLQueries")); !rs.eof();
         rs.moveNext()) {
      XmlNode* q = XMLAddNode(root.get(), QStringLiteral("SQLQuery"), 0);
      XMLAddNode(q, QStringLiteral("SQLName"), 1)
          ->setText(FormatXMLValue(rs.value(QStringLiteral("Name")), DaoType::dbText));
      XMLAddNode(q, QStringLiteral("SQLStatement"), 1)
          ->setText(FormatXMLValue(rs.value(QStringLiteral("SQLStatement")), DaoType::dbMemo));
      // Each query is indented once its two children are in place, and the root after the loop,
      // when all queries hang below it.
      XMLIndent(q, 0);
    }
  } catch (const DbError& e) {
    return ExchangeFail(QStringLiteral("ExportSQLToFile"), e.message(), error);
  }
  XMLIndent(root.get(), 0);
  return writeXml("ExportSQLToFile", file, SideFileXmlText(*root, {}, false), error);
}

bool ImportSQLFromFile(const QString& file, QString* error) {
  enter("ImportSQLFromFile", file);
  if (!ExchangeDatabaseWritable(error)) return false;
  if (!QFileInfo::exists(file)) return MissingSideFile(QStringLiteral("ImportSQLFromFile"), file, error);
  const std::optional<XmlDocument> doc =
      loadWithRoot("ImportSQLFromFile", file, QStringLiteral("SQLQueries"), tr_("Invalid SQL file!"), error);
  if (!doc) return false;
  Database& db = *CurrentDatabase;
  SkippedEntries skipped("ImportSQLFromFile");
  int n = 0;
  try {
    Transaction t(db);
    for (const XmlNode* q : doc->root->childElements(QStringLiteral("SQLQuery"))) {
      // Incomplete queries are counted too, so the number in the skipped list is the query's place
      // in the file.
      ++n;
      const XmlNode* name = q->firstChild(QStringLiteral("SQLName"));
      const XmlNode* statement = q->firstChild(QStringLiteral("SQLStatement"));
      // Tests for the elements, not for their text: an empty SQLStatement passes and is stored as
      // an empty statement. A query lacking either element is only traced and does not appear in
      // the skipped list.
      if (!name || !statement) {
        TraceLog(QStringLiteral("ImportSQLFromFile: a SQLQuery without SQLName or SQLStatement is skipped"),
                 TraceLevel::Error);
        continue;
      }
      QString sql = statement->textContent();
      // The same two steps as withCrLf, in the same order, so that an existing CR LF is not
      // doubled.
      sql.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      sql.replace(u'\n', kCrLf);
      const QString queryName = name->textContent();
      // Only the name is measured; the statement goes in whatever its length.
      if (skipped.tooLong(tr_("Query") + u' ' + QString::number(n), {{"SQLName", &queryName}})) continue;
      // Replaces a query of the same name and leaves all others alone, unlike the translations,
      // where the whole table is exchanged. If the file holds one name twice, the second deletes
      // the first and the last one stays.
      db.executeChecked(QStringLiteral("DELETE FROM SQLQueries WHERE Name = ?"), {queryName});
      db.execute(QStringLiteral("INSERT INTO SQLQueries (Name, SQLStatement) VALUES (?, ?)"), {queryName, sql});
    }
    t.commit();
  } catch (const DbError& e) {
    return ExchangeFail(QStringLiteral("ImportSQLFromFile"), RefusedWriteText(e), error);
  }
  skipped.report();
  return true;
}

// ---------------------------------------------------------------------------
// Additional infos

bool ExportAdditionalInfos(const QString& file, const QString& infoName, QString* error) {
  enter("ExportAdditionalInfos", file);
  if (!ExchangeDatabaseOpen(error)) return false;
  auto root = XmlNode::element(QStringLiteral("AdditionalInfos"));
  try {
    QStringList names;
    // An empty infoName means all names found in the table.
    if (infoName.isEmpty()) {
      for (Recordset rs = CurrentDatabase->openRecordset(
               QStringLiteral("SELECT DISTINCT InfoName FROM AdditionalInfo ORDER BY InfoName"));
           !rs.eof(); rs.moveNext())
        names << rs.text(QStringLiteral("InfoName"));
    } else {
      // Not looked up first: a name without rows gives an AdditionalInfo element that holds no
      // Info.
      names << infoName;
    }
    for (const QString& name : names) {
      XmlNode* info = XMLAddNode(root.get(), QStringLiteral("AdditionalInfo"), 1);
      info->setAttribute(QStringLiteral("Name"), name);
      for (Recordset rs = CurrentDatabase->openRecordset(
               QStringLiteral("SELECT * FROM AdditionalInfo WHERE InfoName = ? ORDER BY ProfileID COLLATE BINARY"), {name});
           !rs.eof(); rs.moveNext()) {
        XmlNode* i = XMLAddNode(info, QStringLiteral("Info"), 2);
        i->setAttribute(QStringLiteral("ID"), rs.text(QStringLiteral("ProfileID")));
        const QString type = rs.text(QStringLiteral("InfoType"));
        // Left out when there is no type. The import then falls back to the group's Type, which
        // this export never writes, so the entry comes back with an empty type.
        if (!type.isEmpty()) i->setAttribute(QStringLiteral("Type"), type);
        i->setText(rs.text(QStringLiteral("InfoValue")));
      }
      XMLIndent(info, 1);
    }
  } catch (const DbError& e) {
    return ExchangeFail(QStringLiteral("ExportAdditionalInfos"), e.message(), error);
  }
  XMLIndent(root.get(), 0);
  return writeXml("ExportAdditionalInfos", file,
                  SideFileXmlText(*root, {VersionBanner(QStringLiteral("Additional Info"))}), error);
}

bool ImportAdditionalInfos(const QString& file, QString* error) {
  enter("ImportAdditionalInfos", file);
  if (!ExchangeDatabaseWritable(error)) return false;
  const std::optional<XmlDocument> doc = loadWithRoot("ImportAdditionalInfos", file, QStringLiteral("AdditionalInfos"),
                                                      tr_("Invalid XML file!"), error);
  if (!doc) return false;
  const QString setting = GetINIString(QStringLiteral("Settings"), QStringLiteral("ImportAllAdditionalInfos"),
                                       QStringLiteral("False"), SettingsFile);
  // When false, the default, an Info is taken only if its ID is a known profile or episode; when
  // true, unknown IDs are stored as well.
  const bool importAll = XMLValueToBool(setting);
  Database& db = *CurrentDatabase;
  // Loaded once so that the loop needs no query per ID, and used again after the commit to decide
  // whose audit files are written. The import does not change either table, so the sets stay
  // right.
  QSet<QString> profiles, episodes;
  QStringList processed;  // in the order met, each once
  QSet<QString> seen;
  SkippedEntries skipped("ImportAdditionalInfos");
  try {
    for (Recordset rs = db.openRecordset(QStringLiteral("SELECT ProfileID FROM Profiles")); !rs.eof(); rs.moveNext())
      profiles.insert(rs.text(QStringLiteral("ProfileID")));
    for (Recordset rs = db.openRecordset(QStringLiteral("SELECT EpisodeID FROM Episodes")); !rs.eof(); rs.moveNext())
      episodes.insert(rs.text(QStringLiteral("EpisodeID")));
    Transaction t(db);
    for (const XmlNode* info : doc->root->childElements(QStringLiteral("AdditionalInfo"))) {
      if (!info->hasAttribute(QStringLiteral("Name"))) {
        TraceLog(QStringLiteral("ImportAdditionalInfos: an AdditionalInfo without Name is skipped"), TraceLevel::Error);
        continue;
      }
      const QString name = info->attribute(QStringLiteral("Name"));
      // Serves as the default for each Info of the group that has no Type of its own.
      const QString groupType = info->attribute(QStringLiteral("Type"));
      // The name is part of every row of the group, so one that is too long drops the group as a
      // whole, with a single entry in the skipped list.
      if (skipped.tooLong(QStringLiteral("AdditionalInfo \"") + TextCutTo(name, 40) + u'"', {{"Name", &name}})) continue;
      for (const XmlNode* i : info->childElements(QStringLiteral("Info"))) {
        if (!i->hasAttribute(QStringLiteral("ID"))) {
          TraceLog(QStringLiteral("ImportAdditionalInfos: an Info without ID is skipped (") + name + u')',
                   TraceLevel::Error);
          continue;
        }
        const QString id = i->attribute(QStringLiteral("ID"));
        if (!importAll && !profiles.contains(id) && !episodes.contains(id)) continue;
        // The presence of the attribute decides, not its text: with a group Type "A", an Info
        // without Type gets "A", one with Type "B" gets "B", and one with an empty Type gets an
        // empty type.
        const QString type = i->hasAttribute(QStringLiteral("Type")) ? i->attribute(QStringLiteral("Type")) : groupType;
        if (skipped.tooLong(QStringLiteral("AdditionalInfo \"") + name + QStringLiteral("\", Info ID \"") + TextCutTo(id, 40) + u'"',
                            {{"ID", &id}, {"Type", &type}}))
          continue;
        // Noted ahead of the lock and the comparison below, so an ID counts as processed even if
        // its entry is then left unchanged.
        if (!seen.contains(id)) {
          seen.insert(id);
          processed << id;
        }
        // One lock of the three names is enough to protect the entry; it is then skipped without a
        // message.
        const bool locked =
            db.scalar(QStringLiteral("SELECT 1 FROM Locks WHERE ProfileID = ? AND (LockName = 'Entire' OR "
                                     "LockName = 'AdditionalInfo' OR LockName = 'AdditionalInfos') LIMIT 1"),
                      {id})
                .isValid();
        if (locked) continue;
        // Brought to CR LF before the comparison, since the reader hands LF; otherwise a stored
        // text of several lines would look changed on every import.
        const QString value = withCrLf(i->textContent());
        // A row that holds this value and type already stays as it is (a file written from this collection
        // changes nothing, not even a type stored as Null where the file has none).
        {
          // The inner block closes this recordset before the row it stands on is deleted below.
          Recordset stored = db.openRecordset(
              QStringLiteral("SELECT InfoValue, InfoType FROM AdditionalInfo WHERE ProfileID = ? AND InfoName = ?"),
              {id, name});
          if (!stored.eof() && stored.text(QStringLiteral("InfoValue")) == value &&
              stored.text(QStringLiteral("InfoType")) == type)
            continue;
        }
        // Replaces the row of this ID and name only. If the file holds the pair twice with
        // different values, the later Info wins.
        db.executeChecked(QStringLiteral("DELETE FROM AdditionalInfo WHERE ProfileID = ? AND InfoName = ?"), {id, name});
        db.execute(QStringLiteral("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES (?, ?, ?, ?)"),
                   {id, name, value, type});
      }
    }
    t.commit();
  } catch (const DbError& e) {
    return ExchangeFail(QStringLiteral("ImportAdditionalInfos"), RefusedWriteText(e), error);
  }
  // Audit files only for IDs that are profiles, or the disc profiles holding an episode.
  QStringList audited;
  // Keeps a profile from being written twice: if the file names profile P and also an episode on
  // P, the episode leads to P again and the second call returns at once.
  QSet<QString> auditedSet;
  auto audit = [&](const QString& profileId) {
    if (auditedSet.contains(profileId)) return;
    auditedSet.insert(profileId);
    audited << profileId;
    WriteProfileAuditFile(profileId);
  };
  // Runs after the commit, so an error here cannot undo the import: it is traced, the remaining
  // audit files are left out and the result is still true.
  try {
    for (const QString& id : processed) {
      if (profiles.contains(id)) audit(id);
      // A separate test and not an "else", so an ID found in both sets is handled both ways.
      if (episodes.contains(id))
        for (Recordset rs = db.openRecordset(QStringLiteral("SELECT ProfileID FROM Profile2Episodes WHERE EpisodeID = ?"), {id});
             !rs.eof(); rs.moveNext())
          audit(rs.text(QStringLiteral("ProfileID")));
    }
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("ImportAdditionalInfos: ") + e.message(), TraceLevel::Error);
  }
  // Called once for all the audit files together, also when an error has cut the loop short.
  CommitDatabaseAudit(QStringLiteral("Import Additional Infos"));
  skipped.report();
  return true;
}
