/*
 * Parses the dump in one pass that keeps a single row in memory: character data gathers in the
 * open field, a closed field joins the row, and a closed row goes to the handler. Any handler call
 * that returns false ends the pass at once. What the pass learns stays in the reader's members
 * until the next read resets them. The value conversions in the second half share no state with
 * the reader; they work on one text at a time, chosen by the column's type.
 */
#include "core/DumpReader.h"

#include <QDate>
#include <limits>

#include "core/Globals.h"
#include "core/XmlInput.h"
#include "platform/Db.h"

QString DumpReader::errorMessage() const {
  return errorText_ + QStringLiteral("\r\nLine: ") + QString::number(errorLine_);
}

DumpReader::Result DumpReader::read(XmlInput& input, DumpHandler& handler) {
  errorText_.clear();
  errorLine_ = 0;
  tables_.clear();
  rows_ = 0;
  format_ = 0;
  endMark_.reset();
  cutOff_ = false;
  cutInTable_.clear();
  const QXmlStreamReader& xml = input.parser();
  bool rootSeen = false;
  bool inField = false;
  QString table;
  std::vector<DumpField> fields;
  DumpField field;

  // Takes the line from the parser's present position, so it must be called before the next token
  // is read.
  auto fail = [&](const QString& message) {
    errorText_ = message;
    errorLine_ = xml.lineNumber();
    return Result::Malformed;
  };

  while (!input.atEnd()) {
    const QXmlStreamReader::TokenType token = input.readNext();
    switch (token) {
      case QXmlStreamReader::StartElement: {
        const QStringView name = xml.qualifiedName();
        if (!rootSeen) {
          if (name != u"TRVDatabase") {
            errorText_ = name.toString();
            errorLine_ = xml.lineNumber();
            return Result::NotADump;
          }
          rootSeen = true;
          // A "Format" that is no number also gives 0, the same as a missing one.
          format_ = xml.attributes().value(QLatin1String("Format")).toInt();
          if (!handler.databaseStarted()) return Result::Stopped;
        } else if (name == u"Field") {
          const QXmlStreamAttributes attrs = xml.attributes();
          if (!attrs.hasAttribute(QLatin1String("Name")) || !attrs.hasAttribute(QLatin1String("Type")))
            return fail(QStringLiteral("A \"Field\" element lacks its \"Name\" or \"Type\" attribute."));
          bool ok = false;
          const int type = attrs.value(QLatin1String("Type")).toInt(&ok);
          // The type must fit 16 bits: "10" passes, while "40000" or "abc" ends the read as
          // Malformed.
          if (!ok || type < std::numeric_limits<qint16>::min() || type > std::numeric_limits<qint16>::max())
            return fail(QStringLiteral("A \"Field\" element has the type \"%1\", which is not a type number.")
                            .arg(attrs.value(QLatin1String("Type"))));
          field.name = attrs.value(QLatin1String("Name")).toString();
          field.type = type;
          field.text.clear();
          inField = true;
        } else if (name == u"Table") {
          const QXmlStreamAttributes attrs = xml.attributes();
          if (!attrs.hasAttribute(QLatin1String("Name")))
            return fail(QStringLiteral("A \"Table\" element lacks its \"Name\" attribute."));
          table = attrs.value(QLatin1String("Name")).toString();
          tables_ << table;
          if (!handler.tableStarted(table)) return Result::Stopped;
        } else if (name == u"TableRow") {
          // Drops fields that stood outside any row, which would otherwise join this one.
          fields.clear();
        } else if (name == kDumpEndElement) {
          const QXmlStreamAttributes attrs = xml.attributes();
          auto count = [&](QLatin1String attribute) {
            bool ok = false;
            const qint64 n = attrs.value(attribute).toLongLong(&ok);
            // A missing or negative count becomes -1 too, so it can never equal a real count.
            return ok && n >= 0 ? n : qint64(-1);
          };
          endMark_ = EndMark{count(QLatin1String("Tables")), count(QLatin1String("Rows"))};
        }
        break;
      }
      case QXmlStreamReader::Characters:
        // The parser may deliver one text in several pieces, so each is appended rather than
        // assigned.
        if (inField) field.text += xml.text();
        break;
      case QXmlStreamReader::EndElement: {
        const QStringView name = xml.qualifiedName();
        if (name == u"Field") {
          if (inField) fields.push_back(std::move(field));
          // The moved-from field is replaced by a new one, which brings back the default type and
          // an empty name.
          field = DumpField();
          inField = false;
        } else if (name == u"TableRow") {
          // Counted before the handler sees the row, and also when the row has no fields and is
          // not handed over, so that the number can be compared with the end mark's "Rows".
          if (rootSeen) ++rows_;
          if (!fields.empty() && !handler.row(table, fields)) return Result::Stopped;
          fields.clear();
        } else if (name == u"Table") {
          const QString ended = table;
          // Cleared before the handler is called, so a row or a cut after this point is not put
          // down to the table that has ended; the handler gets the copy.
          table.clear();
          if (!handler.tableEnded(ended)) return Result::Stopped;
        }
        break;
      }
      default:
        break;
    }
  }
  // Rows read before the error have already gone to the handler, so undoing them is up to the
  // caller.
  if (input.hasError()) {
    errorText_ = input.errorString();
    errorLine_ = input.errorLine();
    if (rootSeen && input.endedEarly()) {
      cutOff_ = true;
      // No end tag has cleared the name, so it is still that of the open table.
      cutInTable_ = table;
    }
    return Result::Malformed;
  }
  if (!rootSeen) return fail(QStringLiteral("The file holds no XML element."));
  return Result::Completed;
}

namespace {

std::optional<QVariant> parseBool(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0") ||
      t.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0)
    return QVariant(0);
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1") ||
      t == QLatin1String("-1") || t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0)
    return QVariant(1);
  return std::nullopt;
}

// Reads base 10 only: "010" is 10, while "0x10" and "12.0" are refused. For a Byte column "255"
// passes and "256" gives nullopt.
std::optional<QVariant> parseWhole(const QString& text, qlonglong min, qlonglong max) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return QVariant(qlonglong(0));
  bool ok = false;
  const qlonglong v = t.toLongLong(&ok, 10);
  if (!ok || v < min || v > max) return std::nullopt;
  return QVariant(v);
}

std::optional<QVariant> parseDouble(const QString& text) {
  QString t = text.trimmed();
  if (t.isEmpty()) return QVariant(0.0);
  bool ok = false;
  // The form with a point is tried first, so "12.5" reads the same under every locale setting.
  double v = t.toDouble(&ok);
  // A number in a locale's plain form ("12,5") carries a comma as its only separator.
  if (!ok && !t.contains(QLatin1Char('.'))) {
    // With "," as the separator "12,5" becomes "12.5". With "." a lone comma is taken as the
    // decimal sign, but "1,234,567" has two and is refused.
    if (DecimalSeparator != QLatin1String(".")) t.replace(DecimalSeparator, QLatin1String("."));
    else if (t.count(QLatin1Char(',')) == 1) t.replace(QLatin1Char(','), QLatin1Char('.'));
    v = t.toDouble(&ok);
  }
  if (!ok) return std::nullopt;
  return QVariant(v);
}

std::optional<QVariant> parseDate(const QString& text) {
  QString t = text.trimmed();
  if (t.isEmpty()) return QVariant(QStringLiteral("1899-12-30 00:00:00"));
  // "2004-05-06T07:08:09.000Z" becomes "2004-05-06 07:08:09": the cut at 19 characters drops the
  // fraction and the "Z" without shifting the hour. Text without a "T" is not cut, so a fraction
  // there fails the length check below.
  if (t.contains(QLatin1Char('T'))) t = t.replace(QLatin1Char('T'), QLatin1Char(' ')).left(19);
  if (t.size() == 10) t += QLatin1String(" 00:00:00");
  // Date and time are checked apart, so that no time-zone rule moves a stored time.
  if (t.size() != 19 || t.at(10) != QLatin1Char(' ')) return std::nullopt;
  const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
  const QTime tm = QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss"));
  if (!d.isValid() || !tm.isValid()) return std::nullopt;
  return QVariant(t);
}

}  // namespace

std::optional<QVariant> DumpValueForColumn(const QString& text, int columnDaoType) {
  switch (columnDaoType) {
    case DaoType::dbBoolean: return parseBool(text);
    case DaoType::dbByte: return parseWhole(text, 0, 255);
    case DaoType::dbInteger:
    case DaoType::dbLong:
      return parseWhole(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case DaoType::dbDouble:
    case DaoType::dbSingle:
    case DaoType::dbCurrency: return parseDouble(text);
    case DaoType::dbDate: return parseDate(text);
    case DaoType::dbText:
    case DaoType::dbMemo: {
      if (!text.contains(QLatin1Char('\n'))) return QVariant(text);
      QString t;
      t.reserve(text.size() + 8);
      for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Looks at the source text, so a line end that is already CR LF gets no second CR: "a\nb"
        // becomes "a\r\nb" and "a\r\nb" stays as it is. The test for i == 0 keeps at(i - 1) inside
        // the text.
        if (c == QLatin1Char('\n') && (i == 0 || text.at(i - 1) != QLatin1Char('\r'))) t += QLatin1Char('\r');
        t += c;
      }
      return QVariant(t);
    }
    default: return QVariant(text);
  }
}
