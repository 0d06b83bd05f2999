/*
 * Turns locale settings, stored flags, product codes and number texts into the forms the program
 * works with. The Init functions fill the globals DecimalSeparator, LongDateFormat and Localities;
 * FormatLongDate and the number tests read the first two, so their results depend on that set-up.
 * Flag conversions all go through ToBoolean, which in turn uses IsNumericText for texts that are
 * not a word it knows. The remaining helpers work on their arguments alone, and most give an input
 * they can't handle back unchanged.
 */
#include "core/ValueHelpers.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

#include "core/Globals.h"

void InitDecimalSeparator() { DecimalSeparator = QLocale::system().decimalPoint(); }

QString LongDatePictureWithoutWeekday(const QString& picture) {
  // Only the first ", " counts, and both its characters are skipped: "dddd, MMMM d, yyyy" becomes
  // "MMMM d, yyyy".
  const qsizetype comma = picture.indexOf(QLatin1String(", "));
  return comma < 0 ? picture : picture.mid(comma + 2);
}

void InitLongDateFormat() {
  LongDateFormat = LongDatePictureWithoutWeekday(QLocale::system().dateFormat(QLocale::LongFormat));
}

QString FormatLongDate(const QDate& date) { return QLocale::system().toString(date, LongDateFormat); }

void InitLocalities() {
  // The position in this list is the locality number less one, from 1 "New Zealand" to 51 "Peru".
  // Inserting or reordering names would shift the numbers of those after them.
  static const char* const names[51] = {
      "New Zealand", "Australia", "Canada", "United Kingdom", "Germany", "China", "Former Soviet Union",
      "France", "Netherlands", "Spain", "Sweden", "Norway", "Italy", "Denmark", "Portugal", "Finland",
      "Japan", "South Korea", "Canada (Quebec)", "South Africa", "Hong Kong", "Switzerland", "Brazil",
      "Israel", "Mexico", "Iceland", "Indonesia", "Taiwan", "Poland", "Belgium", "Turkey", "Argentina",
      "Slovakia", "Hungary", "Singapore", "Czech Republic", "Malaysia", "Thailand", "India", "Austria",
      "Greece", "Vietnam", "Philippines", "Ireland", "Estonia", "Romania", "Iran", "Russia", "Chile",
      "Columbia", "Peru"};
  Localities.clear();
  for (int i = 0; i < 51; ++i) Localities.insert(i + 1, QString::fromLatin1(names[i]));
}

bool IsNumericText(const QString& text) {
  // Accepts "5.", ".5" and "1e3" but not a lone ".".
  static const QRegularExpression dot(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
  QString t = text;
  // With "," as separator both "1,5" and "1.5" pass, while "1,234.5" becomes "1.234.5" and fails:
  // grouping marks are not supported.
  if (DecimalSeparator != QLatin1String(".") && !DecimalSeparator.isEmpty())
    t.replace(DecimalSeparator, QStringLiteral("."));
  return !t.isEmpty() && dot.match(t).hasMatch();
}

bool ToBoolean(const QVariant& value, bool* ok) {
  // Success is assumed here and withdrawn only at the end, so each early return leaves ok true.
  if (ok) *ok = true;
  switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return value.toLongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble() != 0.0;
    default: break;
  }
  // Null values and types without a text form skip this block and end as failures, as does an
  // empty text, which matches none of the tests.
  if (value.canConvert<QString>() && !value.isNull()) {
    const QString t = value.toString().trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0)
      return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0)
      return false;
    if (IsNumericText(t)) {
      QString n = t;
      if (DecimalSeparator != QLatin1String(".")) n.replace(DecimalSeparator, QStringLiteral("."));
      return n.toDouble() != 0.0;
    }
  }
  if (ok) *ok = false;
  return false;
}

// An unreadable value gives 0 just like a false one, because ok is not asked for.
int BoolToInt(const QVariant& value) { return ToBoolean(value) ? 1 : 0; }

QString BoolToX(const QString& text) { return ToBoolean(text) ? QStringLiteral("X") : QString(); }

bool IsX(const QString& text) { return text.toLower() == QLatin1String("x"); }

QString XToBoolText(const QString& text) { return IsX(text) ? QStringLiteral("True") : QStringLiteral("False"); }

namespace {
// Compares with '0' to '9' rather than using isDigit(), which would also accept the digits of
// other scripts. The empty text gives false.
bool allDigits(const QString& t) {
  return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
}  // namespace

QString FormatUPC(const QString& text) {
  QString digits = text;
  // Existing hyphens go first, so a code already grouped, even differently, is regrouped:
  // 012345678905 gives 0-12345-67890-5. On a mismatch the original text is returned, hyphens
  // included.
  digits.remove(QLatin1Char('-'));
  if (!allDigits(digits)) return text;
  if (digits.size() == 12)
    return digits.left(1) + u'-' + digits.mid(1, 5) + u'-' + digits.mid(6, 5) + u'-' + digits.mid(11, 1);
  if (digits.size() == 13) return digits.left(1) + u'-' + digits.mid(1, 6) + u'-' + digits.mid(7, 6);
  return text;
}

bool IsValidUPC(const QString& text) {
  QString code = text;
  code.remove(QLatin1Char('-'));
  code.remove(QLatin1Char(' '));
  // The order matters: text that is no number passes as valid here, before the digit test rejects
  // numbers such as "1.5" or "-12".
  if (!IsNumericText(code)) return true;
  if (!allDigits(code)) return false;
  const qsizetype n = code.size();
  int odd = 0, even = 0;
  // pos counts from 1 and runs from the right, starting beside the check digit, so the weights fit
  // codes of any length. For 012345678905 odd is 20 and even is 25; 3 * 20 + 25 = 85, and 10 - 5
  // gives the check digit 5.
  for (qsizetype pos = n - 1; pos >= 1; pos -= 2) odd += code.at(pos - 1).digitValue();
  for (qsizetype pos = n - 2; pos >= 1; pos -= 2) even += code.at(pos - 1).digitValue();
  int check = 10 - (3 * odd + even) % 10;
  // A sum that is a multiple of 10 gives 10, which stands for check digit 0.
  if (check == 10) check = 0;
  return check == code.at(n - 1).digitValue();
}

QString NormalizeNumber(const QString& text) {
  static const QRegularExpression whole(QStringLiteral("^\\s*([+-]?)(\\d+)\\s*$"));
  const QRegularExpressionMatch m = whole.match(text);
  if (!m.hasMatch()) return text;
  QString digits = m.captured(2);
  // The last digit is always kept, so "000" becomes "0". Working on the text instead of a number
  // type means long codes cannot overflow.
  qsizetype first = 0;
  while (first < digits.size() - 1 && digits.at(first) == u'0') ++first;
  digits = digits.mid(first);
  // A plus sign is dropped, and "-0" loses its minus.
  if (m.captured(1) == QLatin1String("-") && digits != QLatin1String("0")) return u'-' + digits;
  return digits;
}

QStringList SortArray(const QStringList& list) {
  QStringList sorted = list;
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a < b; });
  return sorted;
}

bool ArrayContains(const QStringList& list, const QString& text) { return list.contains(text, Qt::CaseSensitive); }

void AppendToArray(QStringList& list, const QString& text) { list.append(text); }

QString ShortenedText(const QString& text, int maxChars) {
  if (text.size() <= maxChars) return text;
  // One place is kept for the "…": "abcdef" with maxChars 4 gives "abc…".
  qsizetype n = std::max(0, maxChars - 1);
  // If the cut falls inside a surrogate pair, its first half is dropped too, making the result one
  // unit shorter.
  if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n) + QChar(0x2026);
}
