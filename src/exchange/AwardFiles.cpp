/*
 * Moves the rows of the Awards table to and from files, either as an XML tree (award and year,
 * category, film) or as lines of ten fields divided by "|". An export reads the rows sorted,
 * builds the whole content in memory and hands it to WriteSideFile. For an import,
 * ImportAwardFileByString unpacks an archive and picks the XML or the text reader by extension.
 * Both readers store through insertAward, which puts common names from the Alias table in place of
 * known aliases. Outer transactions span the file and inner ones a line or an element, so a
 * failing entry can be undone without losing those before it.
 */
#include "exchange/AwardFiles.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <utility>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/UniFunctions.h"
#include "core/ValueHelpers.h"
#include "core/XMLBasic.h"
#include "database/AwardTree.h"
#include "database/DatabaseFiles.h"
#include "database/FieldText.h"
#include "exchange/ExchangeSupport.h"
#include "platform/Collation.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

namespace {

// The import reads fields by fixed position and knows this line by "Award" in the sixth field, so
// a change of the column order must also be made in awardText, awardValueTooLong and
// ImportAwardFile.
const QString kHeader =
    QStringLiteral("Original Title|English Title|Sort Title|Year|Country|Award|Category|Winner?|Nominee(s)|MovieYear");
constexpr int kNomineeLength = 255;


// A whole number in text, or nullopt.
std::optional<int> wholeNumber(const QString& text) {
  // Blanks around the number are accepted, so " 1994 " gives 1994; an empty text, "1994a" or a
  // number beyond the range of int gives nullopt.
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

// Reads one award, or every award when the name is empty. Both orders keep the rows of an award,
// year and category together, which awardXml relies on for its grouping.
std::vector<AwardRow> readRows(const QString& award) {
  Recordset rs = award.isEmpty()
                     ? CurrentDatabase->openRecordset(
                           QStringLiteral("SELECT * FROM Awards ORDER BY Award, Year, Category, MovieTitle, Nominee"))
                     : CurrentDatabase->openRecordset(
                           QStringLiteral("SELECT * FROM Awards WHERE Award = ? ORDER BY Year, Category, MovieTitle, Nominee"),
                           {award});
  return ReadAwardRows(rs);
}

// Builds the tree in one pass: an element opens when the award, year or category differs from the
// row before, so rows that belong together must follow each other. Oscar 1994 Best Film, Oscar
// 1994 Best Song and Oscar 1995 Best Film give two "Award" elements, the first with two
// categories.
QString awardXml(const std::vector<AwardRow>& rows) {
  auto root = XmlNode::element(QStringLiteral("Awards"));
  XmlNode* awardNode = nullptr;
  XmlNode* categoryNode = nullptr;
  QString lastAward, lastYear, lastCategory;
  bool first = true;
  for (const AwardRow& r : rows) {
    // The award's name as stored, blanks included: it is the name the import
    // replaces, so " Oscar" and "Oscar" (two awards to the database) stay
    // two. Names that differ in case only may take several elements of one
    // year; the import replaces an award and year once for all of them.
    const QString& name = r.award;
    const QString year = QString::number(r.year);
    const QString category = r.category.trimmed();
    const bool newAward = first || name != lastAward || year != lastYear;
    if (newAward) {
      // An element is indented when its last child is in place, so the open category and award are
      // finished here, before the next award starts.
      if (categoryNode) XMLIndent(categoryNode, 2);
      if (awardNode) XMLIndent(awardNode, 1);
      awardNode = XMLAddNode(root.get(), QStringLiteral("Award"), 1);
      awardNode->setAttribute(QStringLiteral("Name"), name);
      awardNode->setAttribute(QStringLiteral("Year"), year);
      // The old category has been finished above; without this reset the next block would indent
      // it a second time.
      categoryNode = nullptr;
    }
    // A new award needs a category of its own even when the category's name is the same as in the
    // row before.
    if (newAward || category != lastCategory) {
      if (categoryNode) XMLIndent(categoryNode, 2);
      categoryNode = XMLAddNode(awardNode, QStringLiteral("Category"), 2);
      categoryNode->setAttribute(QStringLiteral("Name"), category);
    }
    XmlNode* movie = XMLAddNode(categoryNode, QStringLiteral("Movie"), 3);
    const QString title = r.movieTitle.trimmed();
    // A row without a specific film holds a placeholder title in the table; the file gets an empty
    // name instead, which insertAward turns back into the placeholder.
    movie->setAttribute(QStringLiteral("Name"), title == kNoSpecificFilmTitle ? QString() : title);
    bool numeric = false;
    const int movieYear = r.movieYear.isNull() ? 0 : r.movieYear.toString().toInt(&numeric);
    // The film's year is written only when it says more than the award's year: for an award of
    // 1995 a film of 1994 gets Year="1994", while a film of 1995, an empty value or 0 gets no
    // attribute.
    if (numeric && movieYear != 0 && movieYear != r.year)
      movie->setAttribute(QStringLiteral("Year"), QString::number(movieYear));
    if (r.won) movie->setAttribute(QStringLiteral("Won"), QStringLiteral("True"));
    movie->setText(r.nominee.trimmed());
    lastAward = name;
    lastYear = year;
    lastCategory = category;
    first = false;
  }
  // The loop finishes an element only when the next one starts, so the last category and award are
  // still open here. With no rows both pointers are null and the root stays without children.
  if (categoryNode && categoryNode->hasChildNodes()) XMLIndent(categoryNode, 2);
  if (awardNode && awardNode->hasChildNodes()) XMLIndent(awardNode, 1);
  if (root->hasChildNodes()) XMLIndent(root.get(), 0);
  return SideFileXmlText(*root, {VersionBanner(QStringLiteral("Award"))});
}

// The text form: ten "|"-divided fields under the header line. Nothing is
// escaped: a row with "|" or a line break in a value cannot be written and is
// listed in left instead (the XML form keeps it).
QString awardText(const std::vector<AwardRow>& rows, SkippedEntries& left) {
  // The header is written even when there are no rows; the import then reports such a file as
  // holding no entries.
  QString out = kHeader + kCrLf;
  for (const AwardRow& r : rows) {
    // The empty strings hold the places of the columns that have no value here (English title,
    // sort title, country). Dropping one would shift the later fields away from the positions the
    // import reads.
    const QStringList fields = {r.movieTitle.trimmed(),
                                QString(),
                                QString(),
                                QString::number(r.year),
                                QString(),
                                r.award,  // as stored: the import replaces this name
                                r.category.trimmed(),
                                r.won ? QStringLiteral("X") : QString(),
                                r.nominee.trimmed(),
                                r.movieYear.isNull() ? QString() : r.movieYear.toString()};
    QString why;
    for (const QString& f : fields)
      if (why = TextSideFieldProblem(f, u'|'); !why.isEmpty()) break;
    // One unwritable value leaves out the whole row, and the loop above stops at the first one, so
    // the list gives a single reason for each row.
    if (!why.isEmpty()) {
      left.add(ShortenedText(r.award.trimmed(), 60) + u' ' + QString::number(r.year) + QStringLiteral(", ") +
                   ShortenedText(r.category.trimmed(), 60) + QStringLiteral(", ") +
                   ShortenedText(r.movieTitle.trimmed(), 60),
               tr_("a value") + u' ' + why);
      continue;
    }
    out += fields.join(u'|') + kCrLf;
  }
  return out;
}

// Why a text line's award, category or title cannot be stored: longer than
// its column ("" when all fit; a nominee is cut to fit, as ever).
QString awardValueTooLong(const QStringList& f) {
  // The numbers are positions in the split line. The caller must have checked that the line has at
  // least 9 fields, as f[6] is read here without a test.
  const std::pair<const char*, int> columns[] = {{"Award", 5}, {"Category", 6}, {"MovieTitle", 0}};
  for (const auto& [name, field] : columns)
    if (TextTooLong(f[field], kSideFileTextLength))
      return QString::fromLatin1(name) + u' ' + tr_("is longer than") + u' ' + QString::number(kSideFileTextLength) +
             u' ' + tr_("characters") + QStringLiteral(" (") + QString::number(TextLength(f[field])) + u')';
  return QString();
}

// Stores one row for both import forms. An empty title becomes the placeholder for "no specific
// film", and an unset movieYear means that the film's year is not known. The nominees are cut to
// 255 characters only after the alias names are replaced, because a common name can be longer than
// its alias. A DbError is left to the caller, whose transaction decides what is undone.
void insertAward(const QString& award, int year, const QString& category, const QString& title, bool won,
                 const QString& nominee, const QVariant& movieYear) {
  CurrentDatabase->executeChecked(
      QStringLiteral("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)"),
      {award, year, category, title.isEmpty() ? kNoSpecificFilmTitle : title, won ? 1 : 0,
       TextCutTo(SetCommonNameForNominees(nominee), kNomineeLength), movieYear});
}

}  // namespace

// Blanks become underscores before CleanFileName treats the rest, so "Golden Globe" is handed on
// as "Golden_Globe".
QString ProposedAwardFileName(const QString& award) {
  QString name = award;
  name.replace(u' ', u'_');
  return CleanFileName(name);
}

// Writes one award, or all of them when the name is empty, in the form given by the file's
// extension. With an empty file name the user is asked for one.
bool ExportAward(const QString& award, const QString& fileIn, QString* error) {
  TraceLog(QStringLiteral("ExportAward(") + award + QStringLiteral(", ") + fileIn + u')', TraceLevel::Enter);
  if (!ExchangeDatabaseOpen(error)) return false;
  QString file = fileIn;
  QString* sink = error;
  if (file.isEmpty()) {
    file = ChooseExportFile(tr_("Please enter the name for the Award Export file for export"),
                            award.isEmpty() ? QString() : ProposedAwardFileName(award),
                            {{tr_("Compressed Award Export File") + QStringLiteral(" (7z)"), QStringLiteral("*.7z")},
                             {tr_("Award Export File") + QStringLiteral(" (xml)"), QStringLiteral("*.xml")},
                             {tr_("Award Export File") + QStringLiteral(" (txt)"), QStringLiteral("*.txt")},
                             {tr_("Award Export File") + QStringLiteral(" (csv)"), QStringLiteral("*.csv")}},
                            QStringLiteral("7z"));
    // A cancelled dialog returns false and leaves *error untouched, which lets ExportAllAwards
    // tell it from a failure with a reason.
    if (file.isEmpty()) return false;
    sink = nullptr;  // the user chose the file: failures are shown
  }
  const QString suffix = LowerSuffix(file);
  const bool xml = suffix == QLatin1String("xml") || suffix == QLatin1String("7z");
  // Importing a text file clears the rows of a single award name, so a text file is held to one
  // award; the XML form names the award in each element and can carry them all.
  if (award.isEmpty() && !xml)
    return ExchangeFail(QStringLiteral("ExportAward"),
                        tr_("All awards can be exported only to an XML or a 7z file:") + u' ' + file, sink);
  try {
    // Rows are read and the text is built before the file is written, so a database error up to
    // here leaves an existing file as it was.
    const std::vector<AwardRow> rows = readRows(award);
    SkippedEntries left("ExportAward", tr_("These award rows cannot be written to a text file and are left out (an "
                                           "XML file keeps them):"));
    // Only the text form can add to left; the XML form has a place for every value.
    const QByteArray bytes = xml ? StringToUTF8(awardXml(rows)) : StringToUTF8(awardText(rows, left));
    left.report();  // said before the rest is written
    QString reason;
    if (!WriteSideFile(file, bytes, QStringLiteral(".xml"), &reason))
      return ExchangeFail(QStringLiteral("ExportAward"), reason, sink);
  } catch (const DbError& e) {
    return ExchangeFail(QStringLiteral("ExportAward"), e.message(), sink);
  }
  return true;
}

bool ExportAllAwards(QString* error) {
  TraceLog(QStringLiteral("ExportAllAwards()"), TraceLevel::Enter);
  if (!ExchangeDatabaseOpen(error)) return false;
  // The names are collected first, so the recordset is closed before the first dialog opens and
  // before ExportAward runs queries of its own.
  QStringList names;
  try {
    for (Recordset rs = CurrentDatabase->openRecordset(QStringLiteral("SELECT DISTINCT Award FROM Awards ORDER BY Award"));
         !rs.eof(); rs.moveNext())
      names << rs.text(QStringLiteral("Award"));
  } catch (const DbError& e) {
    return ExchangeFail(QStringLiteral("ExportAllAwards"), e.message(), error);
  }
  bool ok = true;
  for (const QString& name : names) {
    QString reason;
    // A cancelled dialog skips that award; a failure has been shown.
    if (!ExportAward(name, QString(), &reason) && !reason.isEmpty()) ok = false;
  }
  return ok;
}

// ---------------------------------------------------------------------------
// Import

QString SetCommonNameForNominees(const QString& nominees) {
  // Looks up each nominee in the Alias table and replaces the known ones within the full text.
  // With "Al" stored as an alias of "Albert", "Song: Al (music)" is searched for "Al" and comes
  // back as "Song: Albert (music)". Names without an alias stay as they are.
  TraceLog(QStringLiteral("SetCommonNameForNominees(") + nominees + u')', TraceLevel::Enter);
  if (nominees.isEmpty()) return QString();
  QString copy = nominees;
  // The search starts at the second character, so a colon in first place does not count as the end
  // of a prefix. Only the copy used for finding names loses the prefix.
  const int colon = copy.indexOf(u':', 1);
  if (colon > 0) copy = copy.mid(colon + 1);
  if (copy.startsWith(u' ')) copy.remove(0, 1);

  // Replacements are made in the full text, not in the shortened copy, so the prefix and the notes
  // in brackets are kept. A name is replaced wherever it stands as a whole word, the prefix
  // included.
  QString result = nominees;
  for (QString name : SplitNominees(copy)) {
    const int paren = name.indexOf(u'(', 2);
    // Cuts the note in brackets together with the one character before it, which is expected to be
    // a blank: in "Al (music)" the bracket is at 3, and left(2) gives "Al".
    if (paren >= 2) name = name.left(paren - 1);
    if (name.isEmpty()) continue;
    const QVariant common = CurrentDatabase->scalar(
        QStringLiteral("SELECT CommonName FROM Alias WHERE AliasName = ? LIMIT 1"), {name});
    if (!common.isValid() || common.isNull()) continue;
    // Whole names only: "Al" leaves "Alan" alone.
    const QRegularExpression whole(QStringLiteral("(?<![\\w])") + QRegularExpression::escape(name) +
                                   QStringLiteral("(?![\\w])"),
                                   QRegularExpression::UseUnicodePropertiesOption);
    result.replace(whole, common.toString());
  }
  TraceLog(QStringLiteral("SetCommonNameForNominees(): ") + result, TraceLevel::Exit);
  return result;
}

// Reads the text form line by line. A bad line is shown to the user, who may go on or stop; either
// way the good lines read so far are committed and the result is true. False means that the file
// gave no entries or that the database refused the writes.
bool ImportAwardFile(const QString& file, QString* error) {
  TraceLog(QStringLiteral("ImportAwardFile(") + file + u')', TraceLevel::Enter);
  if (!ExchangeDatabaseWritable(error)) return false;
  QString reason;
  const std::optional<QStringList> lines = ReadSideFileLines(file, &reason);
  if (!lines)
    return ExchangeFail(QStringLiteral("ImportAwardFile"), tr_("Award file has caused an error") + kCrLf + reason,
                        error, tr_("Error occurred"));
  // A file without one data line (empty, or the header alone) is said so, not passed over in silence.
  const bool anyEntry = std::any_of(lines->begin(), lines->end(), [](const QString& line) {
    if (!line.contains(u'|')) return false;
    const QStringList f = line.split(u'|');
    // Any divided line that is not the header counts, even one with too few fields, so that the
    // loop below can report it with its line number.
    return !(f.size() >= 6 && f[5] == QLatin1String("Award"));
  });
  if (!anyEntry)
    return ExchangeFail(QStringLiteral("ImportAwardFile"),
                        tr_("The award file holds no entries; nothing was imported:") + u' ' + file, error,
                        tr_("Error occurred"));
  Database& db = *CurrentDatabase;
  Transaction t(db);
  // Stays true until a line has been stored, as the old rows of the award are deleted together
  // with the first successful insert.
  bool firstDataLine = true;
  int counter = 0;
  for (const QString& line : *lines) {
    // Counted before any line is passed over, so the number in a message is the line's place in
    // the file.
    ++counter;
    if (line.isEmpty() || !line.contains(u'|')) continue;
    const QStringList f = line.split(u'|');
    if (f.size() >= 6 && f[5] == QLatin1String("Award")) continue;
    QString failure;
    try {
      // The number of fields is tested before f[3] is read. Nine are enough, because the tenth,
      // the film's year, is optional.
      const std::optional<int> year = f.size() >= 9 ? wholeNumber(f[3]) : std::nullopt;
      if (f.size() < 9)
        failure = tr_("The line has fewer than 9 fields divided by \"|\":") + u' ' + QString::number(f.size());
      else if (!year)
        failure = tr_("The year is not a whole number:") + u' ' + ShortenedText(f[3], 80);
      else if (const QString tooLong = awardValueTooLong(f); !tooLong.isEmpty())
        failure = tooLong;
      else {
        // Holds the delete and the insert of this line together. If the first insert fails, the
        // old rows come back and the next good line does the delete again, so a file whose lines
        // all fail leaves the stored award alone.
        Transaction line(db);
        if (firstDataLine) {
          db.executeChecked(QStringLiteral("DELETE FROM Awards WHERE Award = ?"), {f[5]});
        }
        QVariant movieYear;
        // A film year that is missing or not a whole number does not refuse the line; the value
        // just stays unset.
        if (f.size() >= 10)
          if (const auto y = wholeNumber(f[9])) movieYear = *y;
        insertAward(f[5], *year, f[6], f[0], f[7].toUpper() == QLatin1String("X"), f[8], movieYear);
        line.commit();
        // Set after the commit only: set earlier, a failed first line would bring the old rows
        // back and later lines would be added to them.
        firstDataLine = false;
      }
    } catch (const DbError& e) {
      // A collection that takes no more writes ends the import with one
      // message; leaving here rolls the file's transaction back.
      if (CollectionRefusedWrite(e)) return ExchangeFail(QStringLiteral("ImportAwardFile"), RefusedWriteText(e), error);
      failure = e.message();
    }
    if (failure.isEmpty()) continue;
    TraceLog(QStringLiteral("ImportAwardFile: line ") + QString::number(counter) + QStringLiteral(": ") + failure,
             TraceLevel::Error);
    const MsgResult answer =
        prompts().message(tr_("Award file has an error at line") + u' ' + QString::number(counter) + u'!' + kCrLf +
                              failure,
                          MsgButtons::OKCancel, MsgIcon::Exclamation, tr_("Error occurred"));
    // Leaves the loop, not the method, so the lines stored before the stop are still committed
    // below.
    if (answer == MsgResult::Cancel) break;
  }
  try {
    t.commit();
  } catch (const DbError& e) {
    return ExchangeFail(QStringLiteral("ImportAwardFile"), RefusedWriteText(e), error);
  }
  return true;
}

namespace {

// What a "Movie" element stores, read before anything is deleted.
struct XmlMovie {
  // The category is repeated in each entry, which turns the nested elements into one flat list
  // that can be inserted in a single loop.
  QString category, title, nominee;
  bool won = false;
  QVariant movieYear;
};

// The "Award" elements of an award file, each in a transaction of its own
// inside the caller's; "" when all were read (or the user stopped the import),
// else why the element at hand failed (the elements before it stay).
QString importAwardElements(const XmlNode& awardData, Database& db) {
  QString previous;
  bool first = true;
  // The awards and years this import has replaced, as the database compares
  // names (case folded, blanks kept): each is replaced once, at its first
  // element, so later elements of it add to what the earlier ones wrote.
  QSet<std::pair<QString, int>> replaced;
  for (const XmlNode* award : awardData.childElements(QStringLiteral("Award"))) {
    const QString name = award->attribute(QStringLiteral("Name"));
    const QString yearText = award->attribute(QStringLiteral("Year"));
    const std::optional<int> year = wholeNumber(yearText);
    // Only a missing "Name" attribute is refused, not an empty value; the year must be a whole
    // number.
    if (!award->hasAttribute(QStringLiteral("Name")) || !year)
      return tr_("Invalid award file!") + kCrLf + tr_("An \"Award\" element needs a name and a year:") + u' ' + name +
             u' ' + yearText;
    // The whole element is read and checked before its transaction starts, so one with a nameless
    // category or film is refused while its stored rows are still untouched.
    std::vector<XmlMovie> movies;
    for (const XmlNode* category : award->childElements(QStringLiteral("Category"))) {
      if (!category->hasAttribute(QStringLiteral("Name")))
        return tr_("Invalid award file!") + kCrLf + tr_("A \"Category\" element has no name in") + u' ' + name + u' ' +
               yearText;
      for (const XmlNode* movie : category->childElements(QStringLiteral("Movie"))) {
        if (!movie->hasAttribute(QStringLiteral("Name")))
          return tr_("Invalid award file!") + kCrLf + tr_("A \"Movie\" element has no name in") + u' ' + name + u' ' +
                 yearText;
        XmlMovie m;
        m.category = category->attribute(QStringLiteral("Name"));
        m.title = movie->attribute(QStringLiteral("Name"));
        m.won = XMLValueToBool(movie->attribute(QStringLiteral("Won")));
        m.nominee = movie->textContent();
        // Without the attribute the film's year stays unset; the award's year is not filled in for
        // it.
        if (const auto y = wholeNumber(movie->attribute(QStringLiteral("Year")))) m.movieYear = *y;
        movies.push_back(std::move(m));
      }
    }
    // The name is listed again only when it changes, so the years of one award gather under a
    // single entry.
    if (first || name != previous) progress().AddInfo(name);
    progress().SetCaption(tr_("Importing Award") + u' ' + name + QStringLiteral("..."));
    progress().AddSubInfo(yearText);
    try {
      Transaction t(db);
      // An "oscar" element of 1995 after an "Oscar" element of 1995 gives the same key, so its
      // rows are added. An "Oscar" element of 1996 gives a new key and clears that year first.
      std::pair<QString, int> key{NoCaseKey(name), *year};
      const bool firstOfItsYear = !replaced.contains(key);
      if (firstOfItsYear)
        db.executeChecked(QStringLiteral("DELETE FROM Awards WHERE Award = ? AND Year = ?"), {name, *year});
      // An element without films inserts nothing, but the delete above has run, so importing it
      // empties that award and year.
      for (const XmlMovie& m : movies) insertAward(name, *year, m.category, m.title, m.won, m.nominee, m.movieYear);
      t.commit();
      if (firstOfItsYear) replaced.insert(std::move(key));
    } catch (const DbError& e) {
      // Passed on so that the caller's transaction is rolled back as well. Other errors are
      // returned as text, after which the caller commits the elements before this one.
      if (CollectionRefusedWrite(e)) throw;
      return e.message();
    }
    previous = name;
    first = false;
    progress().Pump();
    // Looked at after the element has been committed, so a stop never leaves half an award; the
    // empty result then makes the caller keep what was imported.
    if (ProgressAborted) break;
  }
  return QString();
}

}  // namespace

bool ImportAwardXMLFile(const XmlNode& awardData, QString* error) {
  TraceLog(QStringLiteral("ImportAwardXMLFile(AwardData)"), TraceLevel::Enter);
  if (!ExchangeDatabaseWritable(error)) return false;
  Database& db = *CurrentDatabase;
  progress().Pump();
  // One commit for the file (a file of many elements would otherwise wait
  // for the disk once per element); what was read before a failure stays.
  QString failure;
  // The transaction lives inside the try block, so on an exception it is gone, with its changes
  // rolled back, before the message is built and shown.
  try {
    Transaction all(db);
    failure = importAwardElements(awardData, db);
    // Runs even when failure holds a text: the elements before the bad one are kept although the
    // import returns false.
    all.commit();
  } catch (const DbError& e) {
    failure = RefusedWriteText(e);
  }
  if (!failure.isEmpty()) return ExchangeFail(QStringLiteral("ImportAwardXMLFile"), failure, error);
  return true;
}

bool ImportAwardFileByString(const QString& fileIn, QString* error) {
  TraceLog(QStringLiteral("ImportAwardFileByString(") + fileIn + u')', TraceLevel::Enter);
  if (!ExchangeDatabaseWritable(error)) return false;
  if (!QFileInfo::exists(fileIn)) {
    return ExchangeFail(QStringLiteral("ImportAwardFileByString"),
                        tr_("File") + u' ' + fileIn + u' ' + tr_("does not exist!"), error, tr_("Invalid Filepath"));
  }
  QString file = fileIn;
  QString suffix = LowerSuffix(file);
  // Declared outside the block below because file is set to the unpacked member's path, which is
  // read further down.
  std::optional<UnpackedSideFile> unpacked;
  if (suffix == QLatin1String("7z")) {
    unpacked.emplace(fileIn, QStringLiteral(".xml"));
    if (unpacked->member().isEmpty()) {
      // An archive without a usable XML member is reported through an empty LoadedXml that carries
      // only the reason, so the message has the same form as for an unreadable XML file.
      LoadedXml none;
      none.reason = unpacked->reason();
      return ExchangeFail(QStringLiteral("ImportAwardFileByString"),
                          SideFileRefusalText(tr_("Invalid award file!"), none), error, fileIn);
    }
    file = unpacked->member();
    // Sends the unpacked member to the XML reader whatever its own name looks like.
    suffix = QStringLiteral("xml");
  }
  // A ".tmp" file is read as XML too; every other extension, or none, goes to the text reader.
  if (suffix != QLatin1String("xml") && suffix != QLatin1String("tmp")) return ImportAwardFile(file, error);
  LoadedXml loaded = LoadSideFileXml(file);
  // The root is checked before anything is written, so an XML file of another kind changes
  // nothing. The message is titled with fileIn, the name the caller gave, not with the path of the
  // unpacked member.
  if (!SideFileHasRoot(loaded, QStringLiteral("Awards")))
    return ExchangeFail(QStringLiteral("ImportAwardFileByString"), SideFileRefusalText(tr_("Invalid award file!"), loaded),
                        error, fileIn);
  return ImportAwardXMLFile(*loaded.doc->root, error);
}
