#pragma once
// Dates as rendered pages and exported files show them: the general date text
// (the user's short date, then the time of day unless it is midnight) and
// date patterns with the classic tokens that skins and export templates use.
#include <QDateTime>
#include <QString>
#include <QVariant>

// The short date of QLocale() (a two-digit year widened to four digits), then
// a blank and "HH:mm:ss" unless the time is midnight. The program's no-date
// (1899-12-30) shows the time alone, so at midnight it reads "00:00:00".
// An invalid date gives "".
QString GeneralDateText(const QDateTime& dt);
// The same for a stored date value ("yyyy-MM-dd HH:mm:ss" text, a QDateTime
// or a QDate); a null or unreadable value gives "".
QString GeneralDateText(const QVariant& value);
// Whether a stored date value is null, unreadable or the no-date 1899-12-30.
bool IsNoDate(const QVariant& value);
// The date of a stored value (invalid for null or unreadable values).
QDateTime DateFromValue(const QVariant& value);

// The date written with a pattern of these tokens, letters in any case:
//   d dd ddd dddd   day, with leading zero, short and long day name
//   ddddd dddddd    the short and the long date of the locale
//   m mm mmm mmmm   month likewise; m and mm right after h or hh are minutes
//   y yy yyyy       day of the year, two- and four-digit year
//   h hh n nn s ss  hours, minutes, seconds (nn/ss with leading zero)
//   w ww            day of the week (Sunday 1) and week of the year (weeks
//                   begin on Sunday, the week of 1 January is week 1)
//   AM/PM am/pm A/P a/p AMPM   12-hour clock with that marker
//   "text" \c       literal text
// Every other character is copied. Names come from QLocale().
QString FormatDatePattern(const QDateTime& dt, const QString& pattern);
