/*
 * Turns a skin page into finished HTML. One pattern finds the tags, ReadSkinPage works out their
 * places from the whole page, each distinct tag text is computed through the dispatch table, and
 * WriteSkinPage writes the values into their places. It looks values up by index, so the tag list
 * and the value list must keep the same order and length. Page layouts are shared between threads
 * behind a mutex, while attribute patterns are kept per thread. The remaining functions help tag
 * routines read attributes and columns and report failures.
 */
#include "skins/SkinParser.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QUrl>
#include <deque>

#include "core/DateText.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "skins/SkinDispatch.h"
#include "skins/SkinPeople.h"
#include "skins/SkinValuePlaces.h"

namespace {

bool generateEpisodeHTML = false;

// The run passes over inner quotes until one is followed by the tag's end. In a tag with
// Name="TITLE" ShowDesc="YES" the quote after TITLE is followed by another attribute, so the match
// goes on to the quote after YES.
const QRegularExpression& tagPattern() {
  // "<", TRV or DP, one blank, Name=", the shortest run up to a double quote on
  // the same line, optional white space (line breaks too), an optional "/" and ">".
  static const QRegularExpression re(QStringLiteral("<(TRV|DP) Name=\"[^\\n]*?\"\\s*/?>"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// The ID is percent-encoded because it stands inside a quoted script string within a quoted
// attribute: an apostrophe becomes %27 and ends neither. The translated label goes through
// HtmlText for the same reason, as VALUE is in single quotes. The skin's own tags stay as they are
// and are found later in the wrapped page.
QString backFrame(const QString& page, const QString& backId) {
  const QString crlf = QStringLiteral("\r\n");
  const QString id = QString::fromLatin1(QUrl::toPercentEncoding(backId));
  return QStringLiteral("<HTML><BODY>") + crlf + QStringLiteral("<frameset rows='20,*' border='0'>") + crlf +
         QStringLiteral("<frame><INPUT TYPE='button' onClick=\"self.location.href='blank.html?profileid=") + id +
         QStringLiteral("'\" VALUE=' < ") + HtmlText(Translate(QStringLiteral("Back"))) +
         QStringLiteral(" '><BR></frame>") + crlf + QStringLiteral("<frame>") + page +
         QStringLiteral("</frame> </frameset>");
}

}  // namespace

std::shared_ptr<const SkinPagePlaces> SkinPlacesOfPage(const QString& page) {
  // The last few pages' places: a site export renders every page of a
  // medium through one skin, on several threads.
  static QMutex mutex;
  // Searched in order by the whole page text. A page wrapped by backFrame contains the Back ID, so
  // it takes a separate entry for each ID.
  static std::vector<std::pair<QString, std::shared_ptr<const SkinPagePlaces>>> kept;
  {
    QMutexLocker lock(&mutex);
    for (const auto& [text, places] : kept)
      if (text == page) return places;
  }
  // Built without the lock, so a slow read does not hold up other threads. Two threads that miss
  // the same page both build it and both add it; the lookup then returns the first of the equal
  // entries.
  auto places = std::make_shared<SkinPagePlaces>();
  auto it = tagPattern().globalMatch(page);
  while (it.hasNext()) {
    const auto m = it.next();
    places->tags.emplace_back(m.capturedStart(0), m.capturedLength(0));
  }
  SkinPageLayout layout = ReadSkinPage(page, places->tags);
  places->places = std::move(layout.places);
  places->text = std::move(layout.text);
  QMutexLocker lock(&mutex);
  // Drops the entry added first, even if it was used recently. Callers hold a shared pointer, so a
  // layout dropped here lives on until the last page using it is written.
  if (kept.size() >= 8) kept.erase(kept.begin());
  kept.emplace_back(page, places);
  return places;
}

void SetGenerateEpisodeHTML(bool on) { generateEpisodeHTML = on; }
bool GenerateEpisodeHTML() { return generateEpisodeHTML; }

QStringList GetSkinTags(const QString& text) {
  QStringList tags;
  auto it = tagPattern().globalMatch(text);
  while (it.hasNext()) tags << it.next().captured(0);
  return tags;
}

// The pattern needs at least one character between the quotes, so an empty value falls back to
// def. The first match in the tag wins.
QString GetTagAttribute(const QString& tagText, const QString& attrName, const QString& def) {
  QString result = def;
  // A page asks for the same few dozen attribute names again and again. Each
  // thread keeps its own (export pages render on several).
  thread_local QHash<QString, QRegularExpression> patterns;
  auto it = patterns.constFind(attrName);
  if (it == patterns.constEnd()) {
    QRegularExpression re(QStringLiteral("\\b") + QRegularExpression::escape(attrName) + QStringLiteral("=\"([^\"]+)\""),
                          QRegularExpression::CaseInsensitiveOption);
    re.optimize();
    // Bounds the memory when skins use many different names. The iterator is set again by the
    // insert below, so clearing leaves none in use.
    if (patterns.size() > 500) patterns.clear();
    it = patterns.insert(attrName, re);
  }
  const auto m = it->match(tagText);
  if (m.hasMatch()) result = m.captured(1);
  // These conversions apply to def as well, which is why callers may pass "NO" as the default of a
  // Boolean attribute.
  if (result.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) return QStringLiteral("true");
  if (result.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0) return QStringLiteral("false");
  if (result.compare(QLatin1String("break"), Qt::CaseInsensitive) == 0) return QStringLiteral("<br/>");
  return result;
}

bool SkinTextToBool(const QString& text) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  if (IsNumericText(t)) {
    QString n = t;
    if (DecimalSeparator != QLatin1String(".")) n.replace(DecimalSeparator, QStringLiteral("."));
    bool ok = false;
    const double v = n.toDouble(&ok);
    if (ok) return v != 0;
  }
  throw SkinTagError(QStringLiteral("Type mismatch"));
}

bool GetTagBool(const QString& tagText, const QString& attrName, const QString& def) {
  return SkinTextToBool(GetTagAttribute(tagText, attrName, def));
}

// The default is read as UTF-8 and may hold characters beyond Latin-1, unlike the name.
QString SkinAttr(const QString& tagText, const char* attrName, const char* def) {
  return GetTagAttribute(tagText, QString::fromLatin1(attrName), QString::fromUtf8(def));
}

bool SkinFlag(const QString& tagText, const char* attrName, const char* def) {
  return GetTagBool(tagText, QString::fromLatin1(attrName), QString::fromLatin1(def));
}

bool FlagColumn(const Recordset& rs, const QString& column) {
  const QVariant v = rs.value(column);
  return !v.isNull() && ToBoolean(v);
}

Recordset SkinRows(const QString& sql, const DbParams& params) { return CurrentDb().openRecordset(sql, params); }

QString TranslateIfSet(const QString& tagText, const QString& text) {
  return GetTagBool(tagText, QStringLiteral("Translate"), QStringLiteral("NO")) ? Translate(text) : text;
}

QString GetSkinTagValue(const QString& tagName, const QString& tagText, Recordset& record, bool isEpisode,
                        bool exportMode, const SkinExportOptions& options) {
  const QString id = record.text(isEpisode ? QStringLiteral("EpisodeID") : QStringLiteral("ProfileID"));
  const SkinTagRow* row = FindSkinTagRow(tagName);
  if (!row) return QString();
  if (row->profileOnly && isEpisode) return QString();
  // The context holds references to the caller's record and options and ends with this call, so a
  // routine must not keep it.
  const SkinContext ctx{record, isEpisode, exportMode, options, id};
  return row->routine(tagText, ctx);
}

QString ParseSkin(const QString& skinText, Recordset& record, bool isEpisode, const QString& backId,
                  bool exportMode, const SkinExportOptions& options) {
  TraceLog(QStringLiteral("ParseSkin"), TraceLevel::Enter);
  // People met by several tags of the page are looked up once.
  const SkinPersonScope people;
  const QString page = backId.isEmpty() ? skinText : backFrame(skinText, backId);
  // Each distinct tag text is computed once, at its first place, from left
  // to right; values are never searched for tags themselves. The page is then
  // written from the skin's tree, each value in its node, written for its place.
  QHash<QString, const SkinValue*> values;
  std::deque<SkinValue> computed;  // keeps its elements in place as it grows
  const std::shared_ptr<const SkinPagePlaces> places = SkinPlacesOfPage(page);
  std::vector<const SkinValue*> ofTags;
  ofTags.reserve(places->tags.size());
  for (const auto& [start, length] : places->tags) {
    const QString tag = page.mid(start, length);
    // The key is the exact tag text, so two spellings of one tag that differ only in case are
    // computed separately.
    const SkinValue* found = values.value(tag);
    if (!found) {
      const QString name = GetTagAttribute(tag, QStringLiteral("NAME"), QString()).toUpper();
      SkinValue value;
      value.text = GetSkinTagValue(name, tag, record, isEpisode, exportMode, options);
      // A value marked as script is written as code where it stands outside any string in a
      // script; other values there become a quoted string.
      value.script = name == QLatin1String("HEADER_VARS") || name == QLatin1String("TRV_HEADER_VARS");
      // The program's own paths may supply an address's scheme or host. Any other value that does
      // so gets "./" put before the address by the page writer.
      value.own = name == QLatin1String("PROGRAM_LOCATION") || name == QLatin1String("COVER_PATH") ||
                  name == QLatin1String("HEADSHOT_PATH");
      computed.push_back(std::move(value));
      found = &computed.back();
      values.insert(tag, found);
    }
    // Repeated tags add their shared value again, because the list needs one entry for each place
    // in the page.
    ofTags.push_back(found);
  }
  return WriteSkinPage(places->text, ofTags);
}

// ---- helpers ----

QString HtmlText(const QString& text) {
  // One pass over the characters, so the ampersand that begins a written reference is not escaped
  // a second time.
  QString out;
  out.reserve(text.size() + text.size() / 8);
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'&': out += QLatin1String("&amp;"); break;
      case u'<': out += QLatin1String("&lt;"); break;
      case u'>': out += QLatin1String("&gt;"); break;
      case u'"': out += QLatin1String("&quot;"); break;
      case u'\'': out += QLatin1String("&#39;"); break;
      case u'\\': out += QLatin1String("&#92;"); break;
      default: out += c;
    }
  }
  return out;
}

QString NumberText(double value) {
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0.3, and 12.50 gives 12.5.
  // From 1e15 upwards the text takes an exponent.
  QString t = QString::number(value, 'g', 15);
  if (DecimalSeparator != QLatin1String(".")) t.replace(QLatin1Char('.'), DecimalSeparator);
  return t;
}

QString ColumnText(const Recordset& record, const QString& column) {
  const QVariant v = record.value(column);
  if (v.isNull()) return QString();
  const int i = record.fieldIndex(column);
  // The declared column type decides before the value's type, so a date held as a double is still
  // written as a date.
  if (record.fieldType(i) == DaoType::dbDate) return GeneralDateText(v);
  if (v.typeId() == QMetaType::Double) return NumberText(v.toDouble());
  return v.toString();
}

// Only the pair is replaced; a lone CR or LF stays as it is.
QString LineBreaksAsHtml(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("<br/>")); }

QString CutDivider(const QString& list, const QString& divider) {
  if (list.isEmpty()) return list;
  // The end is not compared with the divider, so the list must have been built with a divider
  // after its last item: "A, B, " with ", " gives "A, B". A list shorter than the divider becomes
  // empty.
  return list.left(std::max<qsizetype>(0, list.size() - divider.size()));
}

QString FailureDescription(const std::exception& e) {
  if (auto* s = dynamic_cast<const SkinTagError*>(&e)) return s->message();
  if (auto* d = dynamic_cast<const DbError*>(&e)) return d->message();
  if (auto* f = dynamic_cast<const FileError*>(&e)) return f->message();
  // Other exceptions carry only bytes, which are read as UTF-8.
  return QString::fromUtf8(e.what());
}

void ReportTagFailure(const QString& title, const QString& logName, const QString& description, bool exportMode) {
  TraceLog(logName + QStringLiteral(": ") + description, TraceLevel::Error);
  // Returns before the message box, so a failing tag does not make an export wait for an answer.
  if (exportMode) {
    progress().AddSubInfo(title + QStringLiteral(": ") + description);
    return;
  }
  prompts().message(description, MsgButtons::OK, MsgIcon::Exclamation, title, std::nullopt, mainWindow().widget());
}

Recordset OpenSkinRecord(const QString& id, bool isEpisode) {
  // The aliases let one tag routine read the same column names from either table.
  if (isEpisode)
    return CurrentDb().openRecordset(
        QStringLiteral("SELECT *, EpisodeTitle AS Title, EpisodeOriginalTitle AS OriginalTitle, Airdate AS Released "
                       "FROM Episodes WHERE EpisodeID = ?"),
        {id});
  return CurrentDb().openRecordset(QStringLiteral("SELECT * FROM Profiles WHERE ProfileID = ?"), {id});
}
