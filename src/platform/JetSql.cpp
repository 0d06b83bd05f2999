/*
 * Lets SQL written for Jet run on SQLite, in two halves. registerJetFunctions gives a connection
 * the Jet functions that SQLite lacks or treats differently, and translateJetSql rewrites the
 * statement text so that it calls them and uses SQLite's syntax. Both rest on parseJetDate: the
 * functions read date arguments with it, and the tokenizer uses it to tell a date literal from a
 * lone "#". Dates travel as text in kDateFormat, so date literals and function results compare
 * with each other. A connection needs the functions registered before translated statements that
 * call them are prepared.
 */
#include "platform/JetSql.h"

#include <QLocale>
#include <QStringList>
#include <cmath>
#include <sqlite3.h>
#include <vector>

#include "platform/TextChars.h"

// ---------------------------------------------------------------- dates

namespace {
// Reads up to maxDigits digits at pos and leaves pos behind them, also when it fails for want of
// minDigits. The callers ask for at most nine digits, which keeps v within an int.
bool readInt(const QString& s, int& pos, int minDigits, int maxDigits, int& out) {
  int n = 0, v = 0;
  while (pos < s.size() && n < maxDigits && s[pos].isDigit()) {
    v = v * 10 + s[pos].digitValue();
    ++pos;
    ++n;
  }
  out = v;
  return n >= minDigits;
}

void skipSpaces(const QString& s, int& pos) {
  while (pos < s.size() && s[pos].isSpace()) ++pos;
}

// "HH:mm[:ss][.zzz] [AM|PM]" at pos; true when the rest of the text is a time.
bool readTime(const QString& s, int& pos, QTime& t) {
  // After a match, pos stands at the end of the text or at a suffix that was not recognised, so
  // the callers must still compare pos with the size.
  int h = 0, m = 0, sec = 0;
  if (!readInt(s, pos, 1, 2, h)) return false;
  if (pos >= s.size() || s[pos] != ':') return false;
  ++pos;
  if (!readInt(s, pos, 1, 2, m)) return false;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!readInt(s, pos, 1, 2, sec)) return false;
    if (pos < s.size() && s[pos] == '.') {
      ++pos;
      int ms = 0;
      // The fraction is read just to move past it; the resulting time has whole seconds, as
      // kDateFormat does.
      readInt(s, pos, 1, 9, ms);
    }
  }
  skipSpaces(s, pos);
  const QString rest = s.mid(pos).trimmed().toUpper();
  if (rest == "AM" || rest == "A") {
    // Twelve-hour clock: 12:15 AM becomes 0:15 and 3:30 PM becomes 15:30, while 12:15 PM stays as
    // it is.
    if (h == 12) h = 0;
    pos = s.size();
  } else if (rest == "PM" || rest == "P") {
    if (h < 12) h += 12;
    pos = s.size();
  } else if (rest == "Z") {
    pos = s.size();
  }
  t = QTime(h, m, sec);
  return t.isValid();
}

// Short years below 30 fall in 2000 to 2029 and the others in 1930 to 1999. The count of digits
// decides, not the value, so "04" means 2004 but "0004" stays year 4.
int fourDigitYear(int y, int digits) {
  if (digits > 2) return y;
  return y < 30 ? 2000 + y : 1900 + y;
}
}  // namespace

// Chooses the form by what follows the first number: a colon means a time alone, a separator a
// numeric date, a blank an English month name. Text left over at the end makes the whole input no
// date. "5/1/2004 3:30 PM" gives a = 5, b = 1 and c = 2004, hence May 1, and then 15:30.
std::optional<QDateTime> parseJetDate(const QString& input) {
  const QString s = input.trimmed();
  if (s.isEmpty()) return std::nullopt;
  int pos = 0;
  int a = 0, b = 0, c = 0;
  // Day zero of the Jet calendar; a time without a date is placed on it.
  QDate date(1899, 12, 30);
  const int startA = pos;
  if (!readInt(s, pos, 1, 4, a)) {
    // Month names: "May 1, 2004", "1 May 2004".
    const QLocale en(QLocale::English);
    for (const char* f : {"MMMM d, yyyy", "MMM d, yyyy", "MMMM d yyyy", "MMM d yyyy"}) {
      QDate d = en.toDate(s, QString::fromLatin1(f));
      if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    return std::nullopt;
  }
  const int digitsA = pos - startA;
  if (pos < s.size() && s[pos] == ':') {
    // The hour is already consumed as a, so the time is read again from the start.
    pos = 0;
    QTime t;
    if (readTime(s, pos, t) && pos >= s.size()) return QDateTime(date, t);
    return std::nullopt;
  }
  // A bare number such as "5" is no date, which lets Format treat such text as a number.
  if (pos >= s.size()) return std::nullopt;
  const QChar sep = s[pos];
  if (sep == '-' || sep == '/' || sep == '.') {
    ++pos;
    const int startB = pos;
    if (!readInt(s, pos, 1, 2, b)) return std::nullopt;
    (void)startB;
    if (pos >= s.size() || s[pos] != sep) return std::nullopt;
    ++pos;
    const int startC = pos;
    if (!readInt(s, pos, 1, 4, c)) return std::nullopt;
    const int digitsC = pos - startC;
    // Four leading digits mean year first. Otherwise the dot puts the day first and "/" or "-" the
    // month: "1.5.2004" is May 1, "1/5/2004" is January 5.
    if (digitsA == 4) date = QDate(a, b, c);                       // y-m-d
    else if (sep == '.') date = QDate(fourDigitYear(c, digitsC), b, a);  // d.m.y
    else date = QDate(fourDigitYear(c, digitsC), a, b);            // US m/d/y
  } else if (sep.isSpace()) {
    const QLocale en(QLocale::English);
    for (const char* f : {"d MMMM yyyy", "d MMM yyyy"}) {
      QDate d = en.toDate(s, QString::fromLatin1(f));
      if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    return std::nullopt;
  } else {
    return std::nullopt;
  }
  // QDate turns an impossible day such as February 30 into an invalid date, which ends here.
  if (!date.isValid()) return std::nullopt;
  if (pos < s.size() && (s[pos] == 'T' || s[pos] == ' ')) {
    ++pos;
    skipSpaces(s, pos);
  }
  if (pos >= s.size()) return QDateTime(date, QTime(0, 0));
  QTime t;
  if (!readTime(s, pos, t) || pos < s.size()) return std::nullopt;
  return QDateTime(date, t);
}

// ---------------------------------------------------------------- functions

namespace {
// Fixed widths with the year first make plain text comparison agree with date order for four-digit
// years. The fast path in argDate expects exactly this layout.
const char* const kDateFormat = "yyyy-MM-dd HH:mm:ss";

QString argText(sqlite3_value* v) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}
bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

void resultText(sqlite3_context* ctx, const QString& s) {
  const QByteArray b = s.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes before b is destroyed at the end of this
  // function.
  sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
}
void resultError(sqlite3_context* ctx, const char* msg) { sqlite3_result_error(ctx, msg, -1); }

// A value as a Jet date: text in any form parseJetDate reads, or a number
// of days since 1899-12-30.
std::optional<QDateTime> argDate(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
      const double d = sqlite3_value_double(v);
      // The whole part counts days and the fraction is the time of day: 1.5 gives one day and
      // 43200 seconds, that is 1899-12-31 12:00.
      const double days = std::floor(d);
      const qint64 secs = std::llround((d - days) * 86400.0);
      return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(days)), QTime(0, 0)).addSecs(secs);
    }
    case SQLITE_TEXT: {
      // The stored form first, without building a QString.
      const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
      const int n = sqlite3_value_bytes(v);
      // Nineteen bytes with the separators of kDateFormat are read in place, which avoids the
      // general parser for stored dates. Text that does not form a valid date here still goes to
      // parseJetDate.
      if (n == 19 && t[4] == '-' && t[7] == '-' && t[10] == ' ' && t[13] == ':' && t[16] == ':') {
        auto num = [t](int at, int len) {
          int r = 0;
          for (int i = 0; i < len; ++i) {
            const char c = t[at + i];
            if (c < '0' || c > '9') return -1;
            r = r * 10 + (c - '0');
          }
          return r;
        };
        const QDate d(num(0, 4), num(5, 2), num(8, 2));
        const QTime tm(num(11, 2), num(14, 2), num(17, 2));
        if (d.isValid() && tm.isValid()) return QDateTime(d, tm);
      }
      return parseJetDate(argText(v));
    }
    default: return std::nullopt;
  }
}

// A value as a number the way Jet converts text: leading blanks ignored,
// the whole text must be a number.
std::optional<double> argNumber(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: {
      const QString s = argText(v).trimmed();
      bool ok = false;
      const double d = s.toDouble(&ok);
      if (ok) return d;
      const QString l = s.toLower();
      // Text spellings of truth values count as 1 and 0, in line with what translateJetSql writes
      // for the bare words.
      if (l == "true" || l == "yes") return 1.0;
      if (l == "false" || l == "no") return 0.0;
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

// Null and text that is no number count as false, so Switch goes on to its next pair.
bool truthy(sqlite3_value* v) {
  if (isNull(v)) return false;
  auto n = argNumber(v);
  return n && *n != 0.0;
}

// Jet rounds half to even when converting to whole numbers.
double bankersRound(double d) { return std::nearbyint(d); }

// Wraps a function so that a Null first argument gives Null without calling F. The wrapped
// functions rely on this and do not test argv[0] themselves.
template <void (*F)(sqlite3_context*, int, sqlite3_value**)>
void nullIn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc > 0 && isNull(argv[0])) { sqlite3_result_null(ctx); return; }
  F(ctx, argc, argv);
}

// --- dates
void fnDatePart(sqlite3_context* ctx, int which, sqlite3_value* v) {
  if (isNull(v)) { sqlite3_result_null(ctx); return; }
  auto d = argDate(v);
  // A text that is no date (an empty field) gives Null, so one odd row
  // does not stop the whole query.
  if (!d) { sqlite3_result_null(ctx); return; }
  int r = 0;
  switch (which) {
    case 0: r = d->date().year(); break;
    case 1: r = d->date().month(); break;
    case 2: r = d->date().day(); break;
    case 3: r = d->time().hour(); break;
    case 4: r = d->time().minute(); break;
    case 5: r = d->time().second(); break;
    // Qt counts Monday as 1 and Sunday as 7, so the remainder turns Sunday into 0 and leaves
    // Saturday at 6 before 1 is added.
    case 6: r = d->date().dayOfWeek() % 7 + 1; break;  // Sunday = 1
  }
  sqlite3_result_int(ctx, r);
}
void fnYear(sqlite3_context* c, int, sqlite3_value** a) { fnDatePart(c, 0, a[0]); }
void fnMonth(sqlite3_context* c, int, sqlite3_value** a) { fnDatePart(c, 1, a[0]); }
void fnDay(sqlite3_context* c, int, sqlite3_value** a) { fnDatePart(c, 2, a[0]); }
void fnHour(sqlite3_context* c, int, sqlite3_value** a) { fnDatePart(c, 3, a[0]); }
void fnMinute(sqlite3_context* c, int, sqlite3_value** a) { fnDatePart(c, 4, a[0]); }
void fnSecond(sqlite3_context* c, int, sqlite3_value** a) { fnDatePart(c, 5, a[0]); }
void fnWeekday(sqlite3_context* c, int, sqlite3_value** a) { fnDatePart(c, 6, a[0]); }

void fnNow(sqlite3_context* c, int, sqlite3_value**) {
  resultText(c, QDateTime::currentDateTime().toString(kDateFormat));
}
void fnToday(sqlite3_context* c, int, sqlite3_value**) {
  resultText(c, QDateTime(QDate::currentDate(), QTime(0, 0)).toString(kDateFormat));
}

// Unlike the date part functions, this conversion stops the query with an error when a text is no
// date.
void fnCDate(sqlite3_context* c, int, sqlite3_value** a) {
  if (isNull(a[0])) { sqlite3_result_null(c); return; }
  auto d = argDate(a[0]);
  if (!d) { resultError(c, "Type mismatch."); return; }
  resultText(c, d->toString(kDateFormat));
}
void fnDateValue(sqlite3_context* c, int, sqlite3_value** a) {
  if (isNull(a[0])) { sqlite3_result_null(c); return; }
  auto d = argDate(a[0]);
  if (!d) { resultError(c, "Type mismatch."); return; }
  resultText(c, QDateTime(d->date(), QTime(0, 0)).toString(kDateFormat));
}

void fnDateSerial(sqlite3_context* c, int, sqlite3_value** a) {
  for (int i = 0; i < 3; ++i)
    if (isNull(a[i])) { sqlite3_result_null(c); return; }
  int y = static_cast<int>(sqlite3_value_int64(a[0]));
  const int m = static_cast<int>(sqlite3_value_int64(a[1]));
  const int d = static_cast<int>(sqlite3_value_int64(a[2]));
  // Short years use the same pivot as fourDigitYear: 29 gives 2029 and 30 gives 1930.
  if (y >= 0 && y < 100) y += y < 30 ? 2000 : 1900;
  // Months and days out of range roll over, as in Jet.
  QDate base(y, 1, 1);
  // Starting from January 1 lets the additions carry over: month 13 of 2004 with day 1 gives
  // January 1, 2005, and month 3 with day 0 gives February 29, 2004.
  base = base.addMonths(m - 1).addDays(d - 1);
  if (!base.isValid()) { resultError(c, "Invalid procedure call."); return; }
  resultText(c, QDateTime(base, QTime(0, 0)).toString(kDateFormat));
}

enum class Interval { Year, Quarter, Month, Day, Week, Hour, Minute, Second, Bad };
// Minutes are "n", because "m" stands for months; case and surrounding blanks do not matter.
// Unknown text gives Bad, which the callers turn into an error.
Interval interval(const QString& s) {
  const QString l = s.trimmed().toLower();
  if (l == "yyyy") return Interval::Year;
  if (l == "q") return Interval::Quarter;
  if (l == "m") return Interval::Month;
  if (l == "d" || l == "y" || l == "w") return Interval::Day;
  if (l == "ww") return Interval::Week;
  if (l == "h") return Interval::Hour;
  if (l == "n") return Interval::Minute;
  if (l == "s") return Interval::Second;
  return Interval::Bad;
}

void fnDateAdd(sqlite3_context* c, int, sqlite3_value** a) {
  if (isNull(a[0]) || isNull(a[1]) || isNull(a[2])) { sqlite3_result_null(c); return; }
  const Interval iv = interval(argText(a[0]));
  auto d = argDate(a[2]);
  auto n = argNumber(a[1]);
  // A bad interval or count is a mistake in the query and stops it, while a value that is no date
  // gives Null, so one odd row does not.
  if (iv == Interval::Bad || !n) { resultError(c, "Invalid procedure call."); return; }
  if (!d) { sqlite3_result_null(c); return; }
  // Fractions are cut toward zero: 1.9 adds 1 and -1.9 subtracts 1.
  const qint64 k = static_cast<qint64>(std::trunc(*n));
  QDateTime r;
  switch (iv) {
    case Interval::Year: r = d->addYears(static_cast<int>(k)); break;
    case Interval::Quarter: r = d->addMonths(static_cast<int>(k * 3)); break;
    // QDateTime keeps the day within the target month: January 31, 2004 plus one month is February
    // 29, 2004.
    case Interval::Month: r = d->addMonths(static_cast<int>(k)); break;
    case Interval::Day: r = d->addDays(k); break;
    case Interval::Week: r = d->addDays(k * 7); break;
    case Interval::Hour: r = d->addSecs(k * 3600); break;
    case Interval::Minute: r = d->addSecs(k * 60); break;
    case Interval::Second: r = d->addSecs(k); break;
    case Interval::Bad: break;
  }
  resultText(c, r.toString(kDateFormat));
}

void fnDateDiff(sqlite3_context* c, int, sqlite3_value** a) {
  if (isNull(a[0]) || isNull(a[1]) || isNull(a[2])) { sqlite3_result_null(c); return; }
  const Interval iv = interval(argText(a[0]));
  auto d1 = argDate(a[1]);
  auto d2 = argDate(a[2]);
  if (iv == Interval::Bad) { resultError(c, "Invalid procedure call."); return; }
  if (!d1 || !d2) { sqlite3_result_null(c); return; }
  const QDate x = d1->date(), y = d2->date();
  qint64 r = 0;
  // Jet counts the boundaries crossed, not whole periods.
  switch (iv) {
    case Interval::Year: r = y.year() - x.year(); break;
    // Numbers the quarters without a gap across years: December 2003 is 2003 * 4 + 3 = 8015 and
    // January 2004 is 8016, so even neighbouring days can give 1.
    case Interval::Quarter: r = (y.year() * 4 + (y.month() - 1) / 3) - (x.year() * 4 + (x.month() - 1) / 3); break;
    case Interval::Month: r = (y.year() * 12 + y.month()) - (x.year() * 12 + x.month()); break;
    case Interval::Day: r = x.daysTo(y); break;
    case Interval::Week: {
      // Goes back to the Sunday on or before each day, so the difference is a multiple of 7. From
      // Saturday, January 3, 2004 to the next day the Sundays are December 28 and January 4, which
      // gives 1.
      const QDate sx = x.addDays(-(x.dayOfWeek() % 7)), sy = y.addDays(-(y.dayOfWeek() % 7));
      r = sx.daysTo(sy) / 7;
      break;
    }
    case Interval::Hour:
      // Cutting off the minutes counts how often the clock reached a new hour: 10:59 to 11:01
      // gives 1.
      r = (QDateTime(y, QTime(d2->time().hour(), 0)).toSecsSinceEpoch() -
           QDateTime(x, QTime(d1->time().hour(), 0)).toSecsSinceEpoch()) / 3600;
      break;
    case Interval::Minute:
      r = (QDateTime(y, QTime(d2->time().hour(), d2->time().minute())).toSecsSinceEpoch() -
           QDateTime(x, QTime(d1->time().hour(), d1->time().minute())).toSecsSinceEpoch()) / 60;
      break;
    case Interval::Second: r = d1->secsTo(*d2); break;
    case Interval::Bad: break;
  }
  sqlite3_result_int64(c, r);
}

void fnDatePartFn(sqlite3_context* c, int, sqlite3_value** a) {
  if (isNull(a[0]) || isNull(a[1])) { sqlite3_result_null(c); return; }
  const QString iv = argText(a[0]).trimmed().toLower();
  auto d = argDate(a[1]);
  if (!d) { sqlite3_result_null(c); return; }
  int r;
  // For "ww" the week holding January 1 is week 1 and weeks begin on Sunday. In 2004 January 1 is
  // a Thursday, so January 3 gives (3 + 4 - 1) / 7 + 1 = 1 and January 4 gives 7 / 7 + 1 = 2.
  if (iv == "yyyy") r = d->date().year();
  else if (iv == "q") r = (d->date().month() - 1) / 3 + 1;
  else if (iv == "m") r = d->date().month();
  else if (iv == "y") r = d->date().dayOfYear();
  else if (iv == "d") r = d->date().day();
  else if (iv == "w") r = d->date().dayOfWeek() % 7 + 1;
  else if (iv == "ww") r = (d->date().dayOfYear() + (QDate(d->date().year(), 1, 1).dayOfWeek() % 7) - 1) / 7 + 1;
  else if (iv == "h") r = d->time().hour();
  else if (iv == "n") r = d->time().minute();
  else if (iv == "s") r = d->time().second();
  else { resultError(c, "Invalid procedure call."); return; }
  sqlite3_result_int(c, r);
}

// --- choice
void fnSwitch(sqlite3_context* c, int argc, sqlite3_value** a) {
  if (argc % 2 != 0) { resultError(c, "Switch needs pairs of conditions and values."); return; }
  // The first true condition wins. SQLite has already evaluated the arguments by then, so an error
  // in a later value still fails the query.
  for (int i = 0; i + 1 < argc; i += 2) {
    if (truthy(a[i])) { sqlite3_result_value(c, a[i + 1]); return; }
  }
  sqlite3_result_null(c);
}

// Nz with one argument turns Null into empty text, not into 0; a query that needs a number has to
// give the second argument.
void fnNz(sqlite3_context* c, int argc, sqlite3_value** a) {
  if (!isNull(a[0])) sqlite3_result_value(c, a[0]);
  else if (argc > 1) sqlite3_result_value(c, a[1]);
  else sqlite3_result_text(c, "", 0, SQLITE_STATIC);
}

void fnIsNull(sqlite3_context* c, int, sqlite3_value** a) { sqlite3_result_int(c, isNull(a[0]) ? 1 : 0); }

// --- text
// Positions and lengths count characters as the database counts them
// (TextChars.h): a surrogate pair is one character, and no cut halves it.
void fnLen(sqlite3_context* c, int, sqlite3_value** a) { sqlite3_result_int64(c, CharCount(argText(a[0]))); }

void fnMid(sqlite3_context* c, int argc, sqlite3_value** a) {
  if (isNull(a[1]) || (argc > 2 && isNull(a[2]))) { resultError(c, "Invalid use of Null."); return; }
  const qint64 start = sqlite3_value_int64(a[1]);
  if (start < 1) { resultError(c, "Invalid procedure call."); return; }
  const QString s = argText(a[0]);
  qint64 len = -1;
  if (argc > 2) {
    len = sqlite3_value_int64(a[2]);
    if (len < 0) { resultError(c, "Invalid procedure call."); return; }
  }
  // CharsAdvance turns a count of characters into an index of UTF-16 units, which QString works
  // in. Mid("hello", 2, 3) has from = 1 and the end index 4, so mid(1, 3) returns "ell".
  const qsizetype from = CharsAdvance(s, 0, start - 1);
  resultText(c, len < 0 ? s.mid(from) : s.mid(from, CharsAdvance(s, from, len) - from));
}

void fnLeft(sqlite3_context* c, int, sqlite3_value** a) {
  if (isNull(a[1])) { resultError(c, "Invalid use of Null."); return; }
  const qint64 n = sqlite3_value_int64(a[1]);
  if (n < 0) { resultError(c, "Invalid procedure call."); return; }
  resultText(c, FirstChars(argText(a[0]), n));
}

void fnRight(sqlite3_context* c, int, sqlite3_value** a) {
  if (isNull(a[1])) { resultError(c, "Invalid use of Null."); return; }
  const qint64 n = sqlite3_value_int64(a[1]);
  if (n < 0) { resultError(c, "Invalid procedure call."); return; }
  const QString s = argText(a[0]);
  const qsizetype count = CharCount(s);
  // Counts from the left to find the cut: Right("hello", 2) skips 5 - 2 = 3 characters and returns
  // "lo". A count beyond the length returns the whole text.
  resultText(c, n >= count ? s : s.mid(CharsAdvance(s, 0, count - n)));
}

// InStr([start,] text, search[, compare]): 1-based position, 0 when absent.
// Queries compare text without case, as the database does.
void fnInStr(sqlite3_context* c, int argc, sqlite3_value** a) {
  int first = 0;
  qint64 start = 1;
  // With three or four arguments the first is the start, which shifts text and search by one
  // place.
  if (argc >= 3) {
    if (isNull(a[0])) { resultError(c, "Invalid use of Null."); return; }
    start = sqlite3_value_int64(a[0]);
    first = 1;
    if (start < 1) { resultError(c, "Invalid procedure call."); return; }
  }
  if (isNull(a[first]) || isNull(a[first + 1])) { sqlite3_result_null(c); return; }
  Qt::CaseSensitivity cs = Qt::CaseInsensitive;
  if (argc == 4 && !isNull(a[3]) && sqlite3_value_int(a[3]) == 0) cs = Qt::CaseSensitive;
  const QString s = argText(a[first]);
  const QString f = argText(a[first + 1]);
  // Tested before the empty search text, so InStr(4, "abc", "") is 0 whereas InStr(2, "abc", "")
  // is 2.
  if (start > CharCount(s)) { sqlite3_result_int(c, 0); return; }
  if (f.isEmpty()) { sqlite3_result_int64(c, start); return; }
  const qsizetype at = s.indexOf(f, CharsAdvance(s, 0, start - 1), cs);
  // The index counts UTF-16 units, so the characters in front of the match are counted again: "b"
  // in "abc" is found at index 1 and reported as 2.
  sqlite3_result_int64(c, at < 0 ? 0 : CharCount(QStringView(s).left(at)) + 1);
}

void fnUCase(sqlite3_context* c, int, sqlite3_value** a) { resultText(c, argText(a[0]).toUpper()); }
void fnLCase(sqlite3_context* c, int, sqlite3_value** a) { resultText(c, argText(a[0]).toLower()); }

void fnSpace(sqlite3_context* c, int, sqlite3_value** a) {
  const qint64 n = sqlite3_value_int64(a[0]);
  // The upper bound limits what one call can allocate and keeps the cast to int in range.
  if (n < 0 || n > 1000000) { resultError(c, "Invalid procedure call."); return; }
  resultText(c, QString(static_cast<int>(n), ' '));
}
void fnChr(sqlite3_context* c, int, sqlite3_value** a) {
  const qint64 n = sqlite3_value_int64(a[0]);
  if (n < 0 || n > 0xFFFF) { resultError(c, "Invalid procedure call."); return; }
  resultText(c, QString(QChar(static_cast<char16_t>(n))));
}
void fnAsc(sqlite3_context* c, int, sqlite3_value** a) {
  const QString s = argText(a[0]);
  if (s.isEmpty()) { resultError(c, "Invalid procedure call."); return; }
  sqlite3_result_int(c, s[0].unicode());
}

// --- numbers
// Val: the number at the start of a text, blanks anywhere ignored; 0 when none.
void fnVal(sqlite3_context* c, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_INTEGER || sqlite3_value_type(a[0]) == SQLITE_FLOAT) {
    sqlite3_result_value(c, a[0]);
    return;
  }
  QString s = argText(a[0]);
  // The blanks go first, so "1 234 abc" reads as 1234.
  s.remove(' ').remove('\t').remove('\n').remove('\r');
  if (s.startsWith("&H", Qt::CaseInsensitive) || s.startsWith("&O", Qt::CaseInsensitive)) {
    // The first base characters of the digit string are the valid ones, so base 8 stops at an "8".
    // "&H1F" gives 31 and "&O17" gives 15; a prefix without digits gives 0.
    const int base = s[1].toUpper() == 'H' ? 16 : 8;
    int i = 2;
    while (i < s.size() && QString("0123456789abcdef").left(base).contains(s[i].toLower())) ++i;
    bool ok = false;
    const qint64 v = s.mid(2, i - 2).toLongLong(&ok, base);
    sqlite3_result_int64(c, ok ? v : 0);
    return;
  }
  int i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const int digitsStart = i;
  while (i < s.size() && s[i].isDigit()) ++i;
  bool isReal = false;
  if (i < s.size() && s[i] == '.') {
    isReal = true;
    ++i;
    while (i < s.size() && s[i].isDigit()) ++i;
  }
  // Needs at least one digit: "", "-" and "." give 0, while ".5" goes on.
  if (i == digitsStart || (isReal && i == digitsStart + 1)) { sqlite3_result_int(c, 0); return; }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    int j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const int expStart = j;
    while (j < s.size() && s[j].isDigit()) ++j;
    if (j > expStart) {
      s[i] = 'e';
      i = j;
      isReal = true;
    }
  }
  const QString num = s.left(i);
  if (!isReal) {
    bool ok = false;
    const qint64 v = num.toLongLong(&ok);
    // Whole numbers too large for 64 bits fall through and are returned as a double.
    if (ok) { sqlite3_result_int64(c, v); return; }
  }
  sqlite3_result_double(c, num.toDouble());
}

void fnCStr(sqlite3_context* c, int, sqlite3_value** a) {
  switch (sqlite3_value_type(a[0])) {
    case SQLITE_NULL: resultError(c, "Invalid use of Null."); return;
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 becomes "0.3".
    case SQLITE_FLOAT: resultText(c, QString::number(sqlite3_value_double(a[0]), 'g', 15)); return;
    default: resultText(c, argText(a[0]));
  }
}

void fnCLng(sqlite3_context* c, int, sqlite3_value** a) {
  if (isNull(a[0])) { resultError(c, "Invalid use of Null."); return; }
  auto n = argNumber(a[0]);
  if (!n) { resultError(c, "Type mismatch."); return; }
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  const double r = bankersRound(*n);
  // Casting a double beyond the 64-bit range is undefined, and 9.2e18 lies just below that limit
  // of about 9.223e18.
  if (r > 9.2e18 || r < -9.2e18) { resultError(c, "Overflow."); return; }
  sqlite3_result_int64(c, static_cast<qint64>(r));
}
void fnCDbl(sqlite3_context* c, int, sqlite3_value** a) {
  if (isNull(a[0])) { resultError(c, "Invalid use of Null."); return; }
  auto n = argNumber(a[0]);
  if (!n) { resultError(c, "Type mismatch."); return; }
  sqlite3_result_double(c, *n);
}
void fnCBool(sqlite3_context* c, int, sqlite3_value** a) {
  if (isNull(a[0])) { resultError(c, "Invalid use of Null."); return; }
  auto n = argNumber(a[0]);
  if (!n) { resultError(c, "Type mismatch."); return; }
  // A nonzero number becomes exactly 1, so the result equals the 1 that translateJetSql writes for
  // True.
  sqlite3_result_int(c, *n != 0.0 ? 1 : 0);
}
void roundWith(sqlite3_context* c, sqlite3_value* v, double (*f)(double)) {
  // Integers pass through unchanged, since a trip through double could lose digits above 2^53.
  if (sqlite3_value_type(v) == SQLITE_INTEGER) { sqlite3_result_value(c, v); return; }
  auto n = argNumber(v);
  if (!n) { resultError(c, "Type mismatch."); return; }
  const double r = f(*n);
  if (std::fabs(r) < 9.2e18) sqlite3_result_int64(c, static_cast<qint64>(r));
  else sqlite3_result_double(c, r);
}
// Int and Fix differ below zero: Int(-2.5) is -3, Fix(-2.5) is -2.
void fnInt(sqlite3_context* c, int, sqlite3_value** a) { roundWith(c, a[0], [](double d) { return std::floor(d); }); }
void fnFix(sqlite3_context* c, int, sqlite3_value** a) { roundWith(c, a[0], [](double d) { return std::trunc(d); }); }

// --- Format
QString formatDate(const QDateTime& dt, const QString& fmt) {
  const QLocale loc = QLocale::system();
  const QDate d = dt.date();
  const QTime t = dt.time();
  QString out;
  // Remembers that the last field was an hour, so that "mm" means minutes in "hh:mm" but the month
  // in "yyyy-mm". A colon keeps the state; another plain literal character clears it.
  bool lastWasHour = false;
  // Looked up in the whole format beforehand, because the marker may come after the hour it
  // changes.
  bool ampm = fmt.contains("AM/PM", Qt::CaseInsensitive) || fmt.contains("A/P", Qt::CaseInsensitive);
  int i = 0;
  auto run = [&](QChar ch) {
    int n = 0;
    while (i + n < fmt.size() && fmt[i + n].toLower() == ch) ++n;
    return n;
  };
  while (i < fmt.size()) {
    const QChar ch = fmt[i];
    const QChar lc = ch.toLower();
    if (ch == '"') {
      const int close = fmt.indexOf('"', i + 1);
      out += fmt.mid(i + 1, close < 0 ? -1 : close - i - 1);
      i = close < 0 ? fmt.size() : close + 1;
      continue;
    }
    if (ch == '\\' && i + 1 < fmt.size()) { out += fmt[i + 1]; i += 2; continue; }
    // Must come before the field letters, or the M in the marker would print the month.
    if (fmt.mid(i, 5).compare("AM/PM", Qt::CaseInsensitive) == 0) {
      const QString s = t.hour() < 12 ? "AM" : "PM";
      out += fmt[i].isLower() ? s.toLower() : s;
      i += 5;
      continue;
    }
    if (fmt.mid(i, 3).compare("A/P", Qt::CaseInsensitive) == 0) {
      const QString s = t.hour() < 12 ? "A" : "P";
      out += fmt[i].isLower() ? s.toLower() : s;
      i += 3;
      continue;
    }
    int n = 0;
    if (lc == 'y') {
      n = run('y');
      if (n >= 3) out += QString::number(d.year()).rightJustified(4, '0');
      else if (n == 2) out += QString::number(d.year() % 100).rightJustified(2, '0');
      else out += QString::number(d.dayOfYear());
      lastWasHour = false;
    } else if (lc == 'm') {
      n = run('m');
      if (lastWasHour && n <= 2) {
        out += n == 2 ? QString::number(t.minute()).rightJustified(2, '0') : QString::number(t.minute());
      } else if (n >= 4) out += loc.monthName(d.month(), QLocale::LongFormat);
      else if (n == 3) out += loc.monthName(d.month(), QLocale::ShortFormat);
      else if (n == 2) out += QString::number(d.month()).rightJustified(2, '0');
      else out += QString::number(d.month());
      lastWasHour = false;
    } else if (lc == 'd') {
      n = run('d');
      if (n >= 6) out += loc.toString(d, QLocale::LongFormat);
      else if (n == 5) out += loc.toString(d, QLocale::ShortFormat);
      else if (n == 4) out += loc.dayName(d.dayOfWeek(), QLocale::LongFormat);
      else if (n == 3) out += loc.dayName(d.dayOfWeek(), QLocale::ShortFormat);
      else if (n == 2) out += QString::number(d.day()).rightJustified(2, '0');
      else out += QString::number(d.day());
      lastWasHour = false;
    } else if (lc == 'h') {
      n = run('h');
      int h = t.hour();
      // Twelve-hour clock: 0 and 12 both print as 12, and 13 prints as 1.
      if (ampm) { h %= 12; if (h == 0) h = 12; }
      out += n >= 2 ? QString::number(h).rightJustified(2, '0') : QString::number(h);
      lastWasHour = true;
    } else if (lc == 'n') {
      n = run('n');
      out += n >= 2 ? QString::number(t.minute()).rightJustified(2, '0') : QString::number(t.minute());
      lastWasHour = false;
    } else if (lc == 's') {
      n = run('s');
      out += n >= 2 ? QString::number(t.second()).rightJustified(2, '0') : QString::number(t.second());
      lastWasHour = false;
    } else if (lc == 'q') {
      n = 1;
      out += QString::number((d.month() - 1) / 3 + 1);
    } else if (lc == 'w') {
      n = run('w');
      if (n >= 2) out += QString::number(d.weekNumber());
      else out += QString::number(d.dayOfWeek() % 7 + 1);
    } else {
      n = 1;
      out += ch;
      if (ch != ':') lastWasHour = false;
    }
    i += n;
  }
  return out;
}

// Decides whether Format reads a pattern as a date: one field letter outside quotes and not after
// a backslash is enough. The format 0 "days" is thus a number pattern, although d, y and s occur
// in it.
bool looksLikeDateFormat(const QString& fmt) {
  bool inQuote = false;
  for (int i = 0; i < fmt.size(); ++i) {
    const QChar ch = fmt[i];
    if (ch == '"') inQuote = !inQuote;
    else if (!inQuote && QString("ymdhnsqw").contains(ch.toLower())) return true;
    else if (ch == '\\') ++i;
  }
  return false;
}

// Places a separator where the digits still to come are a multiple of three: 1234567 gets one at i
// = 1 with six left and one at i = 4 with three left, giving 1,234,567.
QString groupDigits(const QString& digits, QChar sep) {
  QString out;
  const int n = digits.size();
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return out;
}

// Custom number formats: "0", "#", ".", "," (grouping), "%", literal text
// before and after, sections "positive;negative;zero".
QString formatNumber(double v, const QString& fmtAll) {
  const QStringList sections = fmtAll.split(';');
  QString fmt = sections[0];
  bool negativeSection = false;
  // A section for negatives marks them itself, so no minus sign is added later: -5 with "0;(0)"
  // gives "(5)".
  if (v < 0 && sections.size() > 1 && !sections[1].isEmpty()) { fmt = sections[1]; negativeSection = true; }
  if (v == 0 && sections.size() > 2 && !sections[2].isEmpty()) fmt = sections[2];
  // Split into prefix, number pattern and suffix.
  int first = -1, last = -1;
  for (int i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == '0' || fmt[i] == '#') {
      if (first < 0) first = i;
      last = i;
    }
  }
  auto literal = [](const QString& s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
      if (s[i] == '"') continue;
      if (s[i] == '\\' && i + 1 < s.size()) { out += s[++i]; continue; }
      out += s[i];
    }
    return out;
  };
  if (first < 0) return literal(fmt);
  QString prefix = fmt.left(first), suffix = fmt.mid(last + 1);
  const QString pat = fmt.mid(first, last - first + 1);
  // The sign itself stays in the literal text around the digits: 0.256 with "0.00%" becomes 25.6
  // and prints "25.60%".
  if (fmt.contains('%')) v *= 100;
  const int dot = pat.indexOf('.');
  const QString intPart = dot < 0 ? pat : pat.left(dot);
  const QString fracPart = dot < 0 ? QString() : pat.mid(dot + 1);
  const int minInt = intPart.count('0');
  const int minFrac = fracPart.count('0');
  const int maxFrac = fracPart.count('0') + fracPart.count('#');
  const bool grouping = intPart.contains(',');
  double a = std::fabs(v);
  // Rounds to the longest fraction the pattern allows; the loop below then drops the zeros that no
  // "0" asks for. With "0.0#", 1.5 is first "1.50" and then "1.5", and 1.25 keeps both digits.
  QString text = QString::number(a, 'f', maxFrac);
  QString ip = text, fp;
  if (maxFrac > 0) {
    const int p = text.indexOf('.');
    ip = text.left(p);
    fp = text.mid(p + 1);
    while (fp.size() > minFrac && fp.endsWith('0')) fp.chop(1);
  }
  // Without a "0" left of the dot the lone zero goes: 0.5 prints as ".50" under "#.00".
  if (ip == "0" && minInt == 0) ip.clear();
  while (ip.size() < minInt) ip.prepend('0');
  if (grouping) ip = groupDigits(ip, ',');
  QString num = ip;
  if (!fp.isEmpty()) num += "." + fp;
  // A value that rounds to zero gets no minus: -0.001 with "0.00" prints "0.00".
  bool nonZero = false;
  for (QChar ch : num)
    if (ch >= '1' && ch <= '9') nonZero = true;
  const bool negative = v < 0 && !negativeSection && nonZero;
  return (negative ? "-" : "") + literal(prefix) + num + literal(suffix);
}

void fnFormat(sqlite3_context* c, int argc, sqlite3_value** a) {
  if (isNull(a[0])) { sqlite3_result_null(c); return; }
  const QString fmt = argc > 1 && !isNull(a[1]) ? argText(a[1]) : QString();
  const int type = sqlite3_value_type(a[0]);
  const bool numeric = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
  if (fmt.isEmpty()) {
    if (type == SQLITE_FLOAT) resultText(c, QString::number(sqlite3_value_double(a[0]), 'g', 15));
    else resultText(c, argText(a[0]));
    return;
  }
  const QString named = fmt.toLower();
  const QLocale loc = QLocale::system();
  // For text both readings are prepared, and the date is tried first. Text such as "5" has no date
  // reading and so reaches the number formats.
  std::optional<double> n = argNumber(a[0]);
  std::optional<QDateTime> d;
  if (!numeric) d = argDate(a[0]);
  if (d) {
    // The names are compared before looksLikeDateFormat runs, since "Short Date" contains s, h and
    // d and would otherwise be spelled out as a pattern.
    if (named == "general date") { resultText(c, d->time() == QTime(0, 0) ? loc.toString(d->date(), QLocale::ShortFormat) : loc.toString(*d, QLocale::ShortFormat)); return; }
    if (named == "long date") { resultText(c, loc.toString(d->date(), QLocale::LongFormat)); return; }
    if (named == "medium date") { resultText(c, formatDate(*d, "dd-mmm-yy")); return; }
    if (named == "short date") { resultText(c, loc.toString(d->date(), QLocale::ShortFormat)); return; }
    if (named == "long time") { resultText(c, loc.toString(d->time(), QLocale::LongFormat)); return; }
    if (named == "medium time") { resultText(c, formatDate(*d, "hh:nn AM/PM")); return; }
    if (named == "short time") { resultText(c, formatDate(*d, "hh:nn")); return; }
    if (looksLikeDateFormat(fmt)) { resultText(c, formatDate(*d, fmt)); return; }
  }
  if (n) {
    if (named == "general number") { resultText(c, QString::number(*n, 'g', 15)); return; }
    if (named == "fixed") { resultText(c, formatNumber(*n, "0.00")); return; }
    if (named == "standard") { resultText(c, formatNumber(*n, "#,##0.00")); return; }
    if (named == "percent") { resultText(c, formatNumber(*n, "0.00%")); return; }
    if (named == "currency") { resultText(c, loc.toCurrencyString(*n)); return; }
    if (named == "yes/no") { resultText(c, *n != 0 ? "Yes" : "No"); return; }
    if (named == "true/false") { resultText(c, *n != 0 ? "True" : "False"); return; }
    if (named == "on/off") { resultText(c, *n != 0 ? "On" : "Off"); return; }
    if (numeric || !looksLikeDateFormat(fmt)) { resultText(c, formatNumber(*n, fmt)); return; }
  }
  // Text whose readings do not fit the format comes back unchanged.
  resultText(c, argText(a[0]));
}

// SQLite tells functions apart by name and argument count, so Nz has two rows, and -1 takes a
// varying count. Mark a function deterministic only if equal arguments give equal results within a
// query, because SQLite may then reuse one result.
struct Fn {
  const char* name;
  int args;
  void (*f)(sqlite3_context*, int, sqlite3_value**);
  bool deterministic;
};

// Left, Right and IsNull carry the prefix JET_ because the bare names are words of SQLite's own
// grammar. translateJetSql renames the calls to match, so both places must change together. InStr
// with two arguments replaces SQLite's own instr, which minds case. Functions that handle a Null
// first argument themselves are listed without nullIn.
const Fn kFunctions[] = {
    {"YEAR", 1, fnYear, true},        {"MONTH", 1, fnMonth, true},
    {"DAY", 1, fnDay, true},          {"HOUR", 1, fnHour, true},
    {"MINUTE", 1, fnMinute, true},    {"SECOND", 1, fnSecond, true},
    {"WEEKDAY", 1, fnWeekday, true},  {"DATEPART", 2, fnDatePartFn, true},
    {"DATEADD", 3, fnDateAdd, true},  {"DATEDIFF", 3, fnDateDiff, true},
    {"DATESERIAL", 3, fnDateSerial, true}, {"DATEVALUE", 1, fnDateValue, true},
    {"CDATE", 1, fnCDate, true},      {"NOW", 0, fnNow, false},
    {"DATE", 0, fnToday, false},      {"SWITCH", -1, fnSwitch, true},
    {"NZ", 1, fnNz, true},            {"NZ", 2, fnNz, true},
    {"JET_ISNULL", 1, fnIsNull, true},
    {"LEN", 1, nullIn<fnLen>, true},  {"MID", 2, nullIn<fnMid>, true},
    {"MID", 3, nullIn<fnMid>, true},  {"JET_LEFT", 2, nullIn<fnLeft>, true},
    {"JET_RIGHT", 2, nullIn<fnRight>, true},
    {"INSTR", 2, fnInStr, true},      {"INSTR", 3, fnInStr, true},
    {"INSTR", 4, fnInStr, true},      {"UCASE", 1, nullIn<fnUCase>, true},
    {"LCASE", 1, nullIn<fnLCase>, true}, {"SPACE", 1, nullIn<fnSpace>, true},
    {"CHR", 1, nullIn<fnChr>, true},  {"ASC", 1, nullIn<fnAsc>, true},
    {"VAL", 1, nullIn<fnVal>, true},  {"CSTR", 1, fnCStr, true},
    {"CINT", 1, fnCLng, true},        {"CLNG", 1, fnCLng, true},
    {"CDBL", 1, fnCDbl, true},        {"CBOOL", 1, fnCBool, true},
    {"INT", 1, nullIn<fnInt>, true},  {"FIX", 1, nullIn<fnFix>, true},
    {"FORMAT", 1, fnFormat, true},    {"FORMAT", 2, fnFormat, true},
};
}  // namespace

// SQLite keeps functions per connection, so each connection that runs translated statements needs
// this call. SQLITE_INNOCUOUS lets views and triggers use them even when the connection does not
// trust its schema.
void registerJetFunctions(sqlite3* db) {
  for (const Fn& f : kFunctions) {
    int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    if (f.deterministic) flags |= SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.f, nullptr, nullptr, nullptr);
  }
}

// ---------------------------------------------------------------- translator

namespace {
using Tok = JetToken::Kind;
using Token = JetToken;

bool isWordStart(QChar c) { return c.isLetter() || c == '_'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }
}  // namespace

// Cuts the text into tokens without gaps: each character belongs to one token, so joining the
// texts restores the input, and start gives the offset in it, which jetStatementBody depends on.
// Quotes, brackets and comments are taken as wholes, which keeps a ";" or "TOP" inside them from
// being mistaken for SQL. An unclosed one of these runs to the end of the text.
std::vector<JetToken> jetTokens(const QString& s) {
  std::vector<Token> out;
  int i = 0;
  const int n = s.size();
  auto add = [&](Tok k, int from, int to, bool open = false) { out.push_back({k, s.mid(from, to - from), from, open}); };
  while (i < n) {
    const QChar c = s[i];
    const int start = i;
    if (c.isSpace()) {
      while (i < n && s[i].isSpace()) ++i;
      add(Tok::Space, start, i);
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
      add(Tok::Comment, start, i);
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      const int close = s.indexOf("*/", i + 2);
      i = close < 0 ? n : close + 2;
      add(Tok::Comment, start, i, close < 0);
    } else if (c == '\'' || c == '"' || c == '`') {
      // A doubled quote stands for itself.
      ++i;
      bool closed = false;
      while (i < n) {
        if (s[i] == c) {
          if (i + 1 < n && s[i + 1] == c) { i += 2; continue; }
          ++i;
          closed = true;
          break;
        }
        ++i;
      }
      add(c == '\'' ? Tok::SString : c == '"' ? Tok::DString : Tok::Backtick, start, i, !closed);
    } else if (c == '[') {
      const int close = s.indexOf(']', i + 1);
      i = close < 0 ? n : close + 1;
      add(Tok::Bracket, start, i, close < 0);
    } else if (c == '#') {
      // A date literal runs to the next "#" on the same line.
      int close = i + 1;
      while (close < n && s[close] != '#' && s[close] != '\n') ++close;
      // The content must parse as a date; otherwise the "#" stays a single sign and the text after
      // it is split up as usual.
      if (close < n && s[close] == '#' && parseJetDate(s.mid(i + 1, close - i - 1))) {
        i = close + 1;
        add(Tok::DateLit, start, i);
      } else {
        ++i;
        add(Tok::Punct, start, i);
      }
    } else if (isWordStart(c)) {
      while (i < n && isWordChar(s[i])) ++i;
      if (i < n && s[i] == '$') ++i;  // Mid$, Left$, ...
      add(Tok::Word, start, i);
    } else if (c.isDigit() || (c == '.' && i + 1 < n && s[i + 1].isDigit())) {
      while (i < n && (s[i].isDigit() || s[i] == '.')) ++i;
      if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        int j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        // An "e" without digits behind it is not part of the number: "2e" gives the number 2 and
        // the word e.
        if (j < n && s[j].isDigit()) {
          i = j;
          while (i < n && s[i].isDigit()) ++i;
        }
      }
      add(Tok::Number, start, i);
    } else if ((c == ':' || c == '@') && i + 1 < n && isWordStart(s[i + 1])) {
      ++i;
      while (i < n && isWordChar(s[i])) ++i;
      add(Tok::Param, start, i);
    } else if (c == '?') {
      ++i;
      while (i < n && s[i].isDigit()) ++i;
      add(Tok::Param, start, i);
    } else {
      // Two-character operators stay together.
      static const char* const two[] = {"<>", "<=", ">=", "==", "!=", "||", "<<", ">>"};
      bool matched = false;
      for (const char* t : two) {
        if (i + 1 < n && s[i] == QLatin1Char(t[0]) && s[i + 1] == QLatin1Char(t[1])) {
          i += 2;
          matched = true;
          break;
        }
      }
      if (!matched) ++i;
      add(Tok::Punct, start, i);
    }
  }
  return out;
}

// Looks past blanks, comments and opening parentheses: "(select 1)" gives "SELECT". A text whose
// next token is no word, or that holds nothing else, gives an empty string.
QString jetFirstKeyword(const QString& text) {
  for (const JetToken& t : jetTokens(text)) {
    if (t.kind == Tok::Space || t.kind == Tok::Comment || t.is(Tok::Punct, QLatin1String("("))) continue;
    return t.kind == Tok::Word ? t.text.toUpper() : QString();
  }
  return QString();
}

namespace {
// A text literal of SQLite; one the user left open stays open, so that
// SQLite refuses it rather than it being closed where the text ends.
QString singleQuoted(const QString& body, bool open = false) {
  QString b = body;
  // Doubling keeps an apostrophe inside the literal: it's becomes 'it''s'.
  b.replace('\'', "''");
  return "'" + b + (open ? "" : "'");
}

// The body of a quoted token with its doubled quotes undone.
QString unquote(const Token& t) {
  const QChar q = t.text[0];
  QString body = t.text.mid(1);
  // An open token has no closing quote, so its last character belongs to the text.
  if (!t.open) body.chop(1);
  body.replace(QString(2, q), QString(q));
  return body;
}

// Jet wildcards in a LIKE pattern become SQLite's.
QString likePattern(const QString& p) {
  QString out;
  for (int i = 0; i < p.size(); ++i) {
    const QChar c = p[i];
    // One special sign in brackets stands for itself, so "[*]" gives a plain "*" and the bracket
    // characters are skipped.
    if (c == '[' && i + 2 < p.size() && p[i + 2] == ']' && (p[i + 1] == '*' || p[i + 1] == '?' || p[i + 1] == '#' || p[i + 1] == '[')) {
      out += p[i + 1];
      i += 2;
    } else if (c == '*') {
      out += '%';
    } else if (c == '?') {
      out += '_';
    } else {
      out += c;
    }
  }
  return out;
}

bool wordIs(const Token& t, const char* w) { return t.kind == Tok::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; }

// Words that end the pattern operand of LIKE.
bool endsLikeOperand(const Token& t) {
  static const char* const stop[] = {"AND", "OR", "ORDER", "GROUP", "HAVING", "UNION", "THEN", "ELSE", "WHEN", "END",
                                     "WHERE", "FROM", "LIMIT", "ESCAPE", "AS", "ON", "JOIN", "INNER", "LEFT", "RIGHT",
                                     "IS", "NOT", "BETWEEN", "IN", "EXCEPT", "INTERSECT"};
  // The "&" does not end the operand, so in LIKE "*" & x & "*" both literals are converted.
  if (t.kind == Tok::Word) {
    for (const char* w : stop)
      if (wordIs(t, w)) return true;
    return false;
  }
  if (t.kind == Tok::Punct) {
    const QString& p = t.text;
    return p == "," || p == ";" || p == "=" || p == "<" || p == ">" || p == "<>" || p == "<=" || p == ">=";
  }
  return false;
}

// Jet's "&" joins texts and treats Null as "": each operand of a chain of
// "&" is wrapped in ifnull(..., ''), which also keeps Jet's precedence ("&"
// binds looser than arithmetic, "||" tighter). Literals need no wrapping.
class ConcatOperands {
 public:
  // Finds for each "&" the operand on both sides and marks where it begins and ends;
  // translateJetSql then writes "ifnull(" before and ", '')" after the marked tokens. For a + 1 &
  // b the left operand is a + 1 and the right one is b, which gives ifnull(a + 1, '') || ifnull(b,
  // ''). A side where no value is found stays unwrapped.
  explicit ConcatOperands(const std::vector<Token>& toks) : t_(toks), n_(static_cast<int>(toks.size())) {
    opens_.assign(t_.size(), 0);
    closes_.assign(t_.size(), 0);
    std::vector<std::pair<int, int>> done;
    for (int i = 0; i < n_; ++i) {
      if (!(t_[i].kind == Tok::Punct && t_[i].text == "&")) continue;
      const int l = prev(i), r = next(i);
      const int ls = l >= 0 ? leftStart(l) : -1;
      const int re = r >= 0 ? rightEnd(r) : -1;
      if (ls >= 0) mark(ls, l, done);
      if (re >= 0) mark(r, re, done);
    }
  }
  int opens(int i) const { return opens_[i]; }
  int closes(int i) const { return closes_[i]; }

 private:
  int prev(int i) const {
    for (int k = i - 1; k >= 0; --k)
      if (t_[k].kind != Tok::Space && t_[k].kind != Tok::Comment) return k;
    return -1;
  }
  int next(int i) const {
    for (int k = i + 1; k < n_; ++k)
      if (t_[k].kind != Tok::Space && t_[k].kind != Tok::Comment) return k;
    return -1;
  }
  bool punct(int i, const char* p) const { return i >= 0 && t_[i].kind == Tok::Punct && t_[i].text == QLatin1String(p); }
  // Without this list, WHERE (a) & b would take WHERE for the name of a function and put "ifnull("
  // in front of it.
  static bool keyword(const Token& t) {
    static const char* const words[] = {"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "AS", "ON", "IN", "IS", "LIKE",
                                        "BETWEEN", "CASE", "WHEN", "THEN", "ELSE", "END", "ORDER", "GROUP", "BY",
                                        "HAVING", "DISTINCT", "DISTINCTROW", "TOP", "UNION", "ALL", "SET", "VALUES",
                                        "LIMIT", "JOIN", "INNER", "LEFT", "RIGHT", "OUTER", "ESCAPE", "INTO", "UPDATE",
                                        "DELETE", "INSERT", "ASC", "DESC", "EXISTS", "WITH", "MOD", "PERCENT", "EXCEPT",
                                        "INTERSECT", "CROSS", "NATURAL", "USING", "OFFSET"};
    if (t.kind != Tok::Word) return false;
    for (const char* w : words)
      if (t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return true;
    return false;
  }
  bool name(int i) const {
    return i >= 0 && ((t_[i].kind == Tok::Word && !keyword(t_[i])) || t_[i].kind == Tok::Bracket ||
                      t_[i].kind == Tok::Backtick);
  }
  // The functions Left( and Right( share their names with join keywords.
  bool leftOrRight(int i) const {
    return i >= 0 && t_[i].kind == Tok::Word &&
           (t_[i].text.compare(QLatin1String("LEFT"), Qt::CaseInsensitive) == 0 ||
            t_[i].text.compare(QLatin1String("RIGHT"), Qt::CaseInsensitive) == 0 ||
            t_[i].text.compare(QLatin1String("LEFT$"), Qt::CaseInsensitive) == 0 ||
            t_[i].text.compare(QLatin1String("RIGHT$"), Qt::CaseInsensitive) == 0);
  }
  bool literal(int i) const {
    if (i < 0) return false;
    const Tok k = t_[i].kind;
    return k == Tok::Number || k == Tok::SString || k == Tok::DString || k == Tok::DateLit || k == Tok::Param;
  }
  bool arithmetic(int i) const {
    if (i < 0) return false;
    if (t_[i].kind == Tok::Word) return t_[i].text.compare(QLatin1String("MOD"), Qt::CaseInsensitive) == 0;
    return punct(i, "+") || punct(i, "-") || punct(i, "*") || punct(i, "/") || punct(i, "%") || punct(i, "\\");
  }
  // Walks back with a count of open pairs to the "(" that belongs to close; -1 when the
  // parentheses do not balance.
  int matchLeft(int close) const {
    int d = 0;
    for (int k = close; k >= 0; --k) {
      if (punct(k, ")")) ++d;
      else if (punct(k, "(") && --d == 0) return k;
    }
    return -1;
  }
  int matchRight(int open) const {
    int d = 0;
    for (int k = open; k < n_; ++k) {
      if (punct(k, "(")) ++d;
      else if (punct(k, ")") && --d == 0) return k;
    }
    return -1;
  }
  // Start of the value that ends at j, or -1 when j ends no value.
  int valueLeft(int j) const {
    if (punct(j, ")")) {
      const int open = matchLeft(j);
      if (open < 0) return -1;
      // A name in front makes the parentheses an argument list, so the value starts at the name,
      // as in Left(x, 2); without one it starts at the parenthesis.
      const int f = prev(open);
      return name(f) || leftOrRight(f) ? qualifiedLeft(f) : open;
    }
    if (literal(j)) return j;
    if (name(j)) return qualifiedLeft(j);
    return -1;
  }
  int qualifiedLeft(int j) const {
    // Steps back over a dot and the name before it, two tokens at a time, so t.[a b] is wrapped as
    // a whole and not after the dot.
    int s = j;
    while (punct(prev(s), ".") && name(prev(prev(s)))) s = prev(prev(s));
    return s;
  }
  int leftStart(int j) const {
    int s = valueLeft(j);
    if (s < 0) return -1;
    // Arithmetic binds tighter than "&", so the operand grows to the left over pairs of operator
    // and value: from the 2 in a * b + 2 it reaches a.
    while (arithmetic(prev(s))) {
      const int op = prev(s);
      const int v = prev(op) >= 0 ? valueLeft(prev(op)) : -1;
      if (v < 0) return op;  // a sign
      s = v;
    }
    return s;
  }
  int valueRight(int j) const {
    if (j < 0) return -1;
    if (punct(j, "(")) return matchRight(j);
    if (literal(j)) return j;
    // A sign belongs to the value behind it, and a run of signs is passed by recursion.
    if (punct(j, "-") || punct(j, "+")) return valueRight(next(j));
    if (leftOrRight(j) && punct(next(j), "(")) return matchRight(next(j));
    if (!name(j)) return -1;
    int e = j;
    while (punct(next(e), ".") && name(next(next(e)))) e = next(next(e));
    if (punct(next(e), "(")) return matchRight(next(e));
    return e;
  }
  int rightEnd(int j) const {
    int e = valueRight(j);
    if (e < 0) return -1;
    while (arithmetic(next(e))) {
      const int v = valueRight(next(next(e)));
      // An operator with no value behind it is left out, and the operand ends before it.
      if (v < 0) break;
      e = v;
    }
    return e;
  }
  void mark(int s, int e, std::vector<std::pair<int, int>>& done) {
    // A single text or number cannot be Null. Date literals and parameters are wrapped, and a
    // parameter may indeed be bound to Null.
    if (s == e && (t_[s].kind == Tok::SString || t_[s].kind == Tok::DString || t_[s].kind == Tok::Number)) return;
    // In a & b & c the b is right operand of the first sign and left operand of the second, and
    // must be wrapped once.
    for (const auto& d : done)
      if (d.first == s && d.second == e) return;
    done.emplace_back(s, e);
    ++opens_[s];
    ++closes_[e];
  }
  // Refers to the caller's tokens, which must outlive this object.
  const std::vector<Token>& t_;
  int n_;
  std::vector<int> opens_, closes_;
};
}  // namespace

// Goes through the tokens once and copies them to out, changing those where the dialects differ.
// Three things need memory across tokens: the parenthesis depth, the row limits that wait for the
// end of their SELECT, and whether a LIKE pattern is being read. SELECT TOP 5 * FROM [My Table];
// becomes SELECT * FROM "My Table" LIMIT 5;
QString translateJetSql(const QString& jetSql) {
  const std::vector<Token> toks = jetTokens(jetSql);
  const int n = static_cast<int>(toks.size());
  const ConcatOperands concat(toks);
  auto nextSig = [&](int i) {
    for (int k = i + 1; k < n; ++k)
      if (toks[k].kind != Tok::Space && toks[k].kind != Tok::Comment) return k;
    return -1;
  };
  QString out;
  out.reserve(jetSql.size() + 16);
  int depth = 0;
  std::vector<std::pair<int, QString>> limits;  // paren depth -> pending "LIMIT n"
  int likeDepth = -1;                            // inside a LIKE pattern operand at this depth
  int prevSig = -1;
  int sigEnd = 0;  // where the text of the last significant token ends in out
  auto flushLimit = [&](int atDepth) {
    for (auto it = limits.begin(); it != limits.end(); ++it) {
      if (it->first == atDepth) {
        while (out.endsWith(' ')) out.chop(1);
        out += " LIMIT " + it->second;
        limits.erase(it);
        return;
      }
    }
  };
  for (int i = 0; i < n; ++i) {
    const Token& t = toks[i];
    if (t.kind == Tok::Space || t.kind == Tok::Comment) {
      out += t.text;
      continue;
    }
    // A stop word ends the pattern just at the depth of LIKE itself; a comma inside a call within
    // the pattern does not. In a LIKE "x*" AND b = "y*" the first text becomes 'x%' and the second
    // stays 'y*'.
    if (likeDepth >= 0 && depth == likeDepth && endsLikeOperand(t)) likeDepth = -1;
    for (int k = 0; k < concat.opens(i); ++k) out += QLatin1String("ifnull(");
    const int next = nextSig(i);
    const bool callFollows = next >= 0 && toks[next].kind == Tok::Punct && toks[next].text == "(";
    const bool afterDot = prevSig >= 0 && toks[prevSig].kind == Tok::Punct && toks[prevSig].text == ".";
    switch (t.kind) {
      case Tok::SString:
        out += likeDepth >= 0 ? singleQuoted(likePattern(unquote(t)), t.open) : t.text;
        break;
      case Tok::DString:
        // Double quotes hold text in Jet but names in SQLite, so the literal is rewritten with
        // single quotes.
        out += singleQuoted(likeDepth >= 0 ? likePattern(unquote(t)) : unquote(t), t.open);
        break;
      case Tok::Bracket: {
        QString body = t.text.mid(1);
        if (!t.open) body.chop(1);
        // A name in brackets becomes a name in double quotes. If the bracket was left open, the
        // quote stays open as well, so SQLite refuses the statement.
        body.replace('"', "\"\"");
        out += "\"" + body + (t.open ? "" : "\"");
        break;
      }
      case Tok::DateLit: {
        // jetTokens makes a DateLit just when parseJetDate can read the text, so d holds a value
        // here. #1/5/2004# becomes '2004-01-05 00:00:00', the form the functions return.
        const auto d = parseJetDate(t.text.mid(1, t.text.size() - 2));
        out += "'" + d->toString(kDateFormat) + "'";
        break;
      }
      case Tok::Word: {
        QString w = t.text;
        // A word behind a dot is a column, so t.Yes must not turn into 1.
        if (afterDot) { out += w; break; }
        if (callFollows) {
          if (w.endsWith('$')) w.chop(1);
          if (w.compare("Left", Qt::CaseInsensitive) == 0) w = "jet_left";
          else if (w.compare("Right", Qt::CaseInsensitive) == 0) w = "jet_right";
          else if (w.compare("IsNull", Qt::CaseInsensitive) == 0) w = "jet_isnull";
          out += w;
          break;
        }
        const QString u = w.toUpper();
        if (u == "TRUE" || u == "YES") out += "1";
        else if (u == "FALSE" || u == "NO") out += "0";
        else if (u == "DISTINCTROW") out += "DISTINCT";
        else if (u == "MOD") out += "%";
        else if (u == "LIKE") { out += w; likeDepth = depth; }
        else if (u == "TOP" && prevSig >= 0 &&
                 (wordIs(toks[prevSig], "SELECT") || wordIs(toks[prevSig], "DISTINCT") ||
                  wordIs(toks[prevSig], "DISTINCTROW") || wordIs(toks[prevSig], "ALL")) &&
                 next >= 0 && toks[next].kind == Tok::Number) {
          const int after = nextSig(next);
          if (after >= 0 && wordIs(toks[after], "PERCENT")) { out += w; break; }  // left to SQLite to refuse
          // SQLite wants the count at the end of the SELECT, so it is kept with its depth until
          // the closing parenthesis, the semicolon or the end of the text.
          limits.emplace_back(depth, toks[next].text);
          i = next;
          // Drop the blank that followed the count.
          if (i + 1 < n && toks[i + 1].kind == Tok::Space) ++i;
          // The continue skips the end of the loop body, so prevSig has to be set here.
          prevSig = next;
          continue;
        } else if (u == "DELETE" && next >= 0) {
          out += w;
          // DELETE * FROM and DELETE t.* FROM: the star list goes.
          int k = next;
          if (toks[k].kind == Tok::Punct && toks[k].text == "*") {
            const int f = nextSig(k);
            if (f >= 0 && wordIs(toks[f], "FROM")) {
              i = k;
              prevSig = k;
              continue;
            }
          } else if (toks[k].kind == Tok::Word || toks[k].kind == Tok::Bracket || toks[k].kind == Tok::Backtick) {
            const int dot = nextSig(k);
            const int star = dot >= 0 ? nextSig(dot) : -1;
            const int from = star >= 0 ? nextSig(star) : -1;
            if (dot >= 0 && toks[dot].text == "." && star >= 0 && toks[star].text == "*" && from >= 0 &&
                wordIs(toks[from], "FROM")) {
              i = star;
              prevSig = star;
              continue;
            }
          }
        } else out += w;
        break;
      }
      case Tok::Punct:
        if (t.text == "&") out += "||";
        else if (t.text == "(") { ++depth; out += t.text; }
        else if (t.text == ")") {
          // Done before the depth drops, so the limit of a subselect lands inside its parentheses:
          // (SELECT TOP 1 a FROM t) becomes (SELECT a FROM t LIMIT 1).
          flushLimit(depth);
          // A LIKE inside these parentheses ends with them, while one further out goes on behind
          // the call.
          if (likeDepth >= depth) likeDepth = -1;
          --depth;
          out += t.text;
        } else if (t.text == ";") {
          while (depth > 0) flushLimit(depth--);
          // Parentheses left open have been counted down by now, so the next statement starts at
          // depth 0.
          flushLimit(0);
          likeDepth = -1;
          out += t.text;
        } else out += t.text;
        break;
      default:
        out += t.text;
    }
    for (int k = 0; k < concat.closes(i); ++k) out += QLatin1String(", '')");
    prevSig = i;
    sigEnd = static_cast<int>(out.size());
  }
  if (!limits.empty()) {
    // The limit follows the last token: blanks and comments after it (a
    // line comment would swallow it) stay after the limit.
    const QString tail = out.mid(sigEnd);
    out.truncate(sigEnd);
    while (depth > 0) flushLimit(depth--);
    flushLimit(0);
    out += tail;
  }
  return out;
}

// Works on tokens, so the words inside texts, comments or brackets do not count. A limit in a
// subselect does count and also gives true.
bool jetStatementLimitsRows(const QString& jetSql) {
  for (const Token& t : jetTokens(jetSql))
    if (wordIs(t, "TOP") || wordIs(t, "LIMIT") || wordIs(t, "OFFSET")) return true;
  return false;
}

// Keeps the text up to the last token that is no blank, comment or semicolon: "SELECT 1; -- done"
// gives "SELECT 1". In "a; b;" the first semicolon stays, because b comes after it.
QString jetStatementBody(const QString& jetSql) {
  qsizetype end = 0;
  for (const Token& t : jetTokens(jetSql))
    if (t.kind != Tok::Space && t.kind != Tok::Comment && !t.is(Tok::Punct, QLatin1String(";")))
      end = t.start + t.text.size();
  return jetSql.left(end);
}

// Finds the first semicolon that is a token of its own, not one in quotes or comments. An open
// token runs to the end of the text, so leftOpen can become true just when no semicolon was found.
JetStatementEnd jetFirstStatementEnd(const QString& text) {
  JetStatementEnd found;
  for (const Token& t : jetTokens(text)) {
    if (t.is(Tok::Punct, QLatin1String(";"))) {
      found.end = t.start;
      return found;
    }
    found.leftOpen = found.leftOpen || t.open;
  }
  return found;
}

// Gives the conversion used for LIKE literals to a pattern that stands outside a statement:
// "Smith*" becomes "Smith%".
QString jetLikePattern(const QString& pattern) { return likePattern(pattern); }
