/*
 * Turns database values into QDateTime and writes them as text. DateFromValue is the common entry
 * for values: it gives an invalid QDateTime for anything it cannot read, and the formatters turn
 * that into "". GeneralDateText uses the locale's short date, while FormatDatePattern cuts a
 * pattern into tokens and then writes them one by one. The day 1899-12-30 stands for "no date", so
 * a value on it carries only a time.
 */
#include "core/DateText.h"

#include <QLocale>
#include <vector>

#include "platform/Db.h"

namespace {

QString shortDatePicture() {
  QString f = QLocale().dateFormat(QLocale::ShortFormat);
  // Widens a two-digit year, "dd.MM.yy" to "dd.MM.yyyy". The test is needed because replace would
  // turn an existing "yyyy" into eight letters.
  if (!f.contains(QLatin1String("yyyy"))) f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return f;
}

bool isNoDay(const QDate& d) { return d == QDate(1899, 12, 30); }

}  // namespace

QDateTime DateFromValue(const QVariant& value) {
  if (value.isNull()) return {};
  switch (value.typeId()) {
    case QMetaType::QDateTime: return value.toDateTime();
    case QMetaType::QDate: return QDateTime(value.toDate(), QTime(0, 0));
    default: break;
  }
  const QString t = value.toString().trimmed();
  if (t.isEmpty()) return {};
  QDateTime dt = fromDbDate(t);
  if (!dt.isValid()) {
    // Fallback for text that fromDbDate does not accept: the first ten characters are tried as an
    // ISO date, and whatever follows is dropped, so the time becomes midnight.
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
  }
  return dt;
}

bool IsNoDate(const QVariant& value) {
  const QDateTime dt = DateFromValue(value);
  // True for null, empty and unreadable values as well as for the "no date" day.
  return !dt.isValid() || isNoDay(dt.date());
}

QString GeneralDateText(const QDateTime& dt) {
  if (!dt.isValid()) return QString();
  const QString time = dt.time().toString(QStringLiteral("HH:mm:ss"));
  if (isNoDay(dt.date())) return time;
  QString text = QLocale().toString(dt.date(), shortDatePicture());
  // Midnight counts as "no time given" and is left out: 6 May 2004 00:00 gives the date alone,
  // 14:05 adds " 14:05:00".
  if (dt.time() != QTime(0, 0)) text += QLatin1Char(' ') + time;
  return text;
}

QString GeneralDateText(const QVariant& value) { return GeneralDateText(DateFromValue(value)); }

namespace {

// For AmPm, count is the length of the form (5, 4 or 3) and tells FormatDatePattern which of the
// three was written.
struct Token {
  enum Kind { Literal, Day, Month, Year, Hour, Minute, Second, WeekDay, Week, AmPm } kind;
  int count = 0;   // run length of the letter
  QString text;    // literal text, or the AM/PM form as written
};

bool startsWithCI(const QString& s, int pos, const char* what) {
  const QString w = QString::fromLatin1(what);
  return s.mid(pos, w.size()).compare(w, Qt::CaseInsensitive) == 0;
}

std::vector<Token> tokenize(const QString& p) {
  std::vector<Token> out;
  // Neighbouring literals are joined into one token.
  auto literal = [&](const QString& t) {
    if (!out.empty() && out.back().kind == Token::Literal) out.back().text += t;
    else out.push_back({Token::Literal, 0, t});
  };
  int i = 0;
  while (i < p.size()) {
    const QChar c = p.at(i);
    if (c == QLatin1Char('"')) {
      const int end = p.indexOf(QLatin1Char('"'), i + 1);
      // A quote that is not closed runs to the end of the pattern.
      const int stop = end < 0 ? p.size() : end;
      literal(p.mid(i + 1, stop - i - 1));
      i = stop + 1;
      continue;
    }
    if (c == QLatin1Char('\\')) {
      // A backslash makes the next character literal; as the last character it adds nothing.
      if (i + 1 < p.size()) literal(p.mid(i + 1, 1));
      i += 2;
      continue;
    }
    // These forms are tested before the single letters, otherwise the M in "AM/PM" would be read
    // as a month.
    if (startsWithCI(p, i, "AM/PM")) { out.push_back({Token::AmPm, 5, p.mid(i, 5)}); i += 5; continue; }
    if (startsWithCI(p, i, "AMPM")) { out.push_back({Token::AmPm, 4, p.mid(i, 4)}); i += 4; continue; }
    if (startsWithCI(p, i, "A/P")) { out.push_back({Token::AmPm, 3, p.mid(i, 3)}); i += 3; continue; }
    const QChar l = c.toLower();
    Token::Kind kind;
    switch (l.unicode()) {
      case 'd': kind = Token::Day; break;
      case 'm': kind = Token::Month; break;
      case 'y': kind = Token::Year; break;
      case 'h': kind = Token::Hour; break;
      case 'n': kind = Token::Minute; break;
      case 's': kind = Token::Second; break;
      case 'w': kind = Token::WeekDay; break;
      default: literal(QString(c)); ++i; continue;
    }
    int j = i;
    while (j < p.size() && p.at(j).toLower() == l) ++j;
    int n = j - i;
    // A single w is the day of the week, two or more the week of the year.
    if (kind == Token::WeekDay && n >= 2) kind = Token::Week;
    out.push_back({kind, n, QString()});
    i = j;
  }
  // m and mm right after h or hh (literals between allowed) are minutes.
  Token::Kind lastField = Token::Literal;
  // "h:mm" gives hour and minute, "mm/dd" keeps its month. lastField takes the changed kind, so in
  // "h:m:m" only the first m becomes a minute.
  for (Token& t : out) {
    if (t.kind == Token::Literal) continue;
    if (t.kind == Token::Month && t.count <= 2 && lastField == Token::Hour) t.kind = Token::Minute;
    lastField = t.kind;
  }
  return out;
}

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

QString FormatDatePattern(const QDateTime& dt, const QString& pattern) {
  if (!dt.isValid()) return QString();
  const QLocale loc;
  const QDate d = dt.date();
  const QTime t = dt.time();
  const std::vector<Token> tokens = tokenize(pattern);
  bool twelve = false;
  // Looked up in advance, because the AM/PM mark usually follows the hour whose form it changes.
  for (const Token& tk : tokens) twelve = twelve || tk.kind == Token::AmPm;
  // Qt counts Monday 1 to Sunday 7: Sunday gives 7 % 7 + 1 = 1, Saturday 6 % 7 + 1 = 7.
  const int dow = d.dayOfWeek() % 7 + 1;  // Sunday 1 .. Saturday 7
  QString out;
  for (const Token& tk : tokens) {
    switch (tk.kind) {
      case Token::Literal: out += tk.text; break;
      case Token::Day:
        if (tk.count == 1) out += QString::number(d.day());
        else if (tk.count == 2) out += twoDigits(d.day());
        else if (tk.count == 3) out += loc.dayName(d.dayOfWeek(), QLocale::ShortFormat);
        else if (tk.count == 4) out += loc.dayName(d.dayOfWeek(), QLocale::LongFormat);
        else if (tk.count == 5) out += loc.toString(d, shortDatePicture());
        else out += loc.toString(d, QLocale::LongFormat);
        break;
      case Token::Month:
        if (tk.count == 1) out += QString::number(d.month());
        else if (tk.count == 2) out += twoDigits(d.month());
        else if (tk.count == 3) out += loc.monthName(d.month(), QLocale::ShortFormat);
        else out += loc.monthName(d.month(), QLocale::LongFormat);
        break;
      case Token::Year:
        // A single y is the day of the year; yy and yyy give two digits, 2004 as "04".
        if (tk.count == 1) out += QString::number(d.dayOfYear());
        else if (tk.count <= 3) out += twoDigits(d.year() % 100);
        else out += QString::number(d.year());
        break;
      case Token::Hour: {
        int h = t.hour();
        // 0 becomes 12, 12 stays 12 and 13 becomes 1.
        if (twelve) { h %= 12; if (h == 0) h = 12; }
        out += tk.count == 1 ? QString::number(h) : twoDigits(h);
        break;
      }
      case Token::Minute: out += tk.count == 1 ? QString::number(t.minute()) : twoDigits(t.minute()); break;
      case Token::Second: out += tk.count == 1 ? QString::number(t.second()) : twoDigits(t.second()); break;
      case Token::WeekDay: out += QString::number(dow); break;
      case Token::Week: {
        // Weeks start on Sunday and week 1 holds 1 January. In 2024 that day is a Monday, so jan1
        // is 1: 6 January gives (5 + 1) / 7 + 1 = 1, Sunday the 7th (6 + 1) / 7 + 1 = 2.
        const int jan1 = QDate(d.year(), 1, 1).dayOfWeek() % 7;  // Sunday 0
        out += QString::number((d.dayOfYear() - 1 + jan1) / 7 + 1);
        break;
      }
      case Token::AmPm: {
        const bool pm = t.hour() >= 12;
        const QString& w = tk.text;
        // The letters are taken from the pattern, which keeps their case: "a/p" gives "p" at
        // 14:00. Only the AMPM form uses the locale's words.
        if (tk.count == 3) {  // A/P
          out += pm ? w.at(2) : w.at(0);
        } else if (tk.count == 5) {  // AM/PM as written
          out += pm ? w.mid(3, 2) : w.left(2);
        } else {
          out += pm ? loc.pmText() : loc.amText();
        }
        break;
      }
    }
  }
  return out;
}
