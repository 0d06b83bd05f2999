#include "exchange/AliasFiles.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/UniFunctions.h"
#include "core/ValueHelpers.h"
#include "core/XMLBasic.h"
#include "database/CrossLinks.h"
#include "database/DatabaseFiles.h"
#include "exchange/ExchangeSupport.h"
#include "platform/Collation.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

namespace {

QString aliasXml() {
  Database& db = *CurrentDatabase;
  auto root = XmlNode::element(QStringLiteral("Aliases"));
  for (Recordset common = db.openRecordset(
           QStringLiteral("SELECT DISTINCT CommonName, BirthYear FROM Alias ORDER BY CommonName, BirthYear"));
       !common.eof(); common.moveNext()) {
    const QString name = common.text(QStringLiteral("CommonName"));
    const qlonglong year = common.integer(QStringLiteral("BirthYear"));
    XmlNode* c = XMLAddNode(root.get(), QStringLiteral("Common"), 1);
    c->setAttribute(QStringLiteral("Name"), name);
    if (year != 0) c->setAttribute(QStringLiteral("BirthYear"), QString::number(year));
    for (Recordset alias = db.openRecordset(
             QStringLiteral("SELECT AliasName, Comment FROM Alias WHERE CommonName = ? AND BirthYear = ?"), {name, year});
         !alias.eof(); alias.moveNext()) {
      XmlNode* a = XMLAddNode(c, QStringLiteral("Alias"), 2);
      a->setAttribute(QStringLiteral("Name"), alias.text(QStringLiteral("AliasName")));
      const QString comment = alias.text(QStringLiteral("Comment"));
      if (!comment.isEmpty()) a->setAttribute(QStringLiteral("Comment"), comment);
    }
    XMLIndent(c, 1);
  }
  if (root->hasChildNodes()) XMLIndent(root.get(), 0);
  return SideFileXmlText(*root, {VersionBanner(QStringLiteral("Alias")), ExportedBanner()});
}

// The text form: "alias;common name;comment;birth year" lines. Nothing is
// escaped: a name holding ";" and any value holding a line break cannot be
// written and is listed in left instead (the XML form keeps it); a comment
// may hold ";", since the reader takes everything between the common name
// and the birth year as the comment.
QString aliasText(SkippedEntries& left) {
  QString out;
  for (Recordset rs = CurrentDatabase->openRecordset(QStringLiteral("SELECT * FROM Alias")); !rs.eof(); rs.moveNext()) {
    const QString alias = rs.text(QStringLiteral("AliasName"));
    const QString common = rs.text(QStringLiteral("CommonName"));
    const QString comment = rs.text(QStringLiteral("Comment"));
    const std::pair<const char*, QString> problems[] = {{"AliasName", TextSideFieldProblem(alias, u';')},
                                                        {"CommonName", TextSideFieldProblem(common, u';')},
                                                        {"Comment", TextSideFieldProblem(comment)}};
    const auto problem =
        std::find_if(std::begin(problems), std::end(problems), [](const auto& p) { return !p.second.isEmpty(); });
    if (problem != std::end(problems)) {
      left.add(ShortenedText(alias, 80) + QStringLiteral(" -> ") + ShortenedText(common, 80),
               QString::fromLatin1(problem->first) + u' ' + problem->second);
      continue;
    }
    out += alias + u';' + common + u';' + comment + u';' + QString::number(rs.integer(QStringLiteral("BirthYear"))) +
           kCrLf;
  }
  return out;
}

// A birth year as the Alias table keeps it: a whole number from 0 to 32767.
std::optional<int> birthYear(const QString& text) {
  bool ok = false;
  const int y = text.trimmed().toInt(&ok);
  if (!ok || y < 0 || y > 32767) return std::nullopt;
  return y;
}

// A link that cannot be offered, reported as AddAliasLink reports a refusal.
void refuse(const QString& alias, const QString& common, const QString& year, bool showMessages) {
  TraceLog(QStringLiteral("Invalid Link Entry: BirthYear ") + year + QStringLiteral(" of ") + alias +
               QStringLiteral(" -> ") + common + QStringLiteral(" is not a whole number from 0 to 32767; not imported"),
           TraceLevel::Info);
  if (showMessages)
    prompts().message(tr_("Invalid Link Entry!") + kCrLf + alias + QStringLiteral(" -> ") + common + kCrLf +
                          tr_("The birth year is not a whole number from 0 to 32767:") + u' ' + year + kCrLf +
                          tr_("not imported!"),
                      MsgButtons::OK, MsgIcon::Exclamation, tr_("Invalid Link Entry"));
}

// Offers one link of the file to AddAliasLink; where says where it stands (a
// line of a text file, an element of an XML file).
void offer(const QString& where, const QString& common, const QString& alias, const QString& yearText,
           const QString& comment, bool showMessages, SkippedEntries& skipped) {
  if (skipped.tooLong(where, {{"AliasName", &alias}, {"CommonName", &common}, {"Comment", &comment}})) return;
  // Names compare without case in the table: a link of a name to itself in another letter case says nothing
  // (older imports stored such links; they come back here without a complaint).
  if (compareNoCase(alias, common) == 0) {
    TraceLog(QStringLiteral("ImportAliasFromFile: ") + where + QStringLiteral(": ") + alias + QStringLiteral(" -> ") +
                 common + QStringLiteral(" differ only in letter case; nothing to link"),
             TraceLevel::Info);
    return;
  }
  const std::optional<int> year = birthYear(yearText);
  if (!year) refuse(alias, common, yearText, showMessages);
  else AddAliasLink(common, alias, *year, !showMessages, comment);
}

// Commits what the import linked so far; the refusal's text when the
// collection would not take the commit (nothing of the file is kept then).
std::optional<QString> commitKept(Transaction& t) {
  try {
    t.commit();
  } catch (const DbError& e) {
    return RefusedWriteText(e);
  }
  return std::nullopt;
}

}  // namespace

bool ExportAliasToFile(const QString& file, QString* error) {
  TraceLog(QStringLiteral("ExportAliasToFile(") + file + u')', TraceLevel::Enter);
  if (!ExchangeDatabaseOpen(error)) return false;
  const QString suffix = LowerSuffix(file);
  const bool xml = suffix == QLatin1String("xml") || suffix == QLatin1String("7z");
  try {
    SkippedEntries left("ExportAliasToFile", tr_("These aliases cannot be written to a text file and are left out "
                                                 "(an XML file keeps them):"));
    const QString text = xml ? aliasXml() : aliasText(left);
    left.report();  // said before the rest is written
    QString reason;
    if (!WriteSideFile(file, StringToUTF8(text), QStringLiteral(".xml"), &reason))
      return ExchangeFail(QStringLiteral("ExportAliasToFile"), reason, error);
  } catch (const DbError& e) {
    return ExchangeFail(QStringLiteral("ExportAliasToFile"), e.message(), error);
  }
  return true;
}

bool ImportAliasFromFile(const QString& fileIn, bool showMessages, QString* error) {
  TraceLog(QStringLiteral("ImportAliasFromFile(") + fileIn + QStringLiteral(", ") +
               (showMessages ? QStringLiteral("True") : QStringLiteral("False")) + u')',
           TraceLevel::Enter);
  if (!ExchangeDatabaseWritable(error)) return false;
  if (!QFileInfo::exists(fileIn)) return MissingSideFile(QStringLiteral("ImportAliasFromFile"), fileIn, error);
  QString file = fileIn;
  std::optional<UnpackedSideFile> unpacked;
  if (LowerSuffix(file) == QLatin1String("7z")) {
    unpacked.emplace(fileIn, QStringLiteral(".xml"));
    if (unpacked->member().isEmpty()) {
      LoadedXml none;
      none.reason = unpacked->reason();
      return ExchangeFail(QStringLiteral("ImportAliasFromFile"), SideFileRefusalText(tr_("Invalid Alias XML file!"), none),
                          error, tr_("Invalid file"));
    }
    file = unpacked->member();
  }

  Database& db = *CurrentDatabase;
  SkippedEntries skipped("ImportAliasFromFile");
  // One transaction for speed; what was linked before a failure is kept.
  Transaction t(db);
  try {
    if (LowerSuffix(file) != QLatin1String("xml")) {
      QString reason;
      const std::optional<QStringList> lines = ReadSideFileLines(file, &reason);
      if (!lines) {
        t.commit();
        return ExchangeFail(QStringLiteral("ImportAliasFromFile"), reason, error, tr_("Invalid file"));
      }
      int entries = 0;
      for (qsizetype n = 0; n < lines->size(); ++n) {
        const QStringList f = (*lines)[n].split(u';');
        if (f.size() < 2 || f[0].isEmpty() || f[1].isEmpty()) continue;
        ++entries;
        // alias;common name[;comment[;birth year]]. A line of more fields whose last one is a birth year
        // holds a comment with ";" (nothing is escaped): it comes back whole from the fields between.
        QString comment = f.value(2);
        QString year = f.size() >= 4 ? f[3] : QStringLiteral("0");
        if (f.size() > 4 && birthYear(f.last())) {
          comment = f.mid(2, f.size() - 3).join(u';');
          year = f.last();
        }
        offer(tr_("Line") + u' ' + QString::number(n + 1), f[1], f[0], year, comment, showMessages, skipped);
      }
      // An empty file (or one without a single "alias;common name" line) is said so, not passed over in silence.
      if (entries == 0) {
        t.commit();
        const QString none = tr_("The alias file holds no entries; nothing was imported:") + u' ' + fileIn;
        // Without messages (the online update) it is traced only.
        if (!error && !showMessages) {
          TraceLog(QStringLiteral("ImportAliasFromFile: ") + none, TraceLevel::Error);
          return false;
        }
        return ExchangeFail(QStringLiteral("ImportAliasFromFile"), none, error, tr_("Import Alias File"));
      }
    } else {
      LoadedXml loaded = LoadSideFileXml(file);
      if (!SideFileHasRoot(loaded, QStringLiteral("Aliases"))) {
        t.commit();
        return ExchangeFail(QStringLiteral("ImportAliasFromFile"),
                            SideFileRefusalText(tr_("Invalid Alias XML file!"), loaded), error, tr_("Invalid file"));
      }
      int n = 0;
      for (const XmlNode* common : loaded.doc->root->childElements(QStringLiteral("Common"))) {
        const QString name = common->attribute(QStringLiteral("Name"));
        const QString year = common->attribute(QStringLiteral("BirthYear"), QStringLiteral("0"));
        for (const XmlNode* alias : common->childElements(QStringLiteral("Alias")))
          offer(tr_("Alias") + u' ' + QString::number(++n), name, alias->attribute(QStringLiteral("Name")), year,
                alias->attribute(QStringLiteral("Comment")), showMessages, skipped);
      }
    }
  } catch (const DbError& e) {
    // A collection that takes no more writes keeps nothing of the file
    // (leaving here rolls it back); another failure keeps what came before.
    if (CollectionRefusedWrite(e)) return ExchangeFail(QStringLiteral("ImportAliasFromFile"), RefusedWriteText(e), error);
    return ExchangeFail(QStringLiteral("ImportAliasFromFile"), commitKept(t).value_or(e.message()), error);
  }
  if (const std::optional<QString> refused = commitKept(t))
    return ExchangeFail(QStringLiteral("ImportAliasFromFile"), *refused, error);
  // Left-out entries are listed once at the end (traced one by one either way).
  if (showMessages) skipped.report();
  return true;
}
