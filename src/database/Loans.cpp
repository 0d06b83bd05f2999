/*
 * Decides whether a loan is overdue and builds the list of overdue loans. OverdueLoans reads the
 * loans in one query and passes those with a usable due date to IsLoanOverdue, which looks for a
 * return among the events, one query per loan whose day has come. With no database open the
 * answers are false and an empty list.
 */
#include "database/Loans.h"

#include <QStringList>

#include "core/Globals.h"
#include "core/ValueHelpers.h"
#include "core/Translate.h"

namespace {
QDateTime nowOr(const QDateTime& now) { return now.isValid() ? now : QDateTime::currentDateTime(); }
}  // namespace

bool IsLoanOverdue(const QDateTime& loanedDue, const QString& userId, const QString& profileId, const QDateTime& now) {
  if (!loanedDue.isValid() || !CurrentDatabase) return false;
  // Calendar days count, not hours: due on the 10th at 18:00 and asked on the 10th at 09:00 gives
  // 0, which still counts as due.
  const qint64 days = loanedDue.date().daysTo(nowOr(now).date());
  if (days < 0) return false;
  // A return on the due day itself, at any hour, ends the loan.
  const QVariant returned = CurrentDb().scalar(
      QStringLiteral("SELECT 1 FROM Events WHERE UserID = ? AND EventTimeStamp >= ? AND EventType = 'Returned' "
                     "AND ProfileID = ? LIMIT 1"),
      {userId, toDbDate(loanedDue.date()), profileId});
  return !returned.isValid();
}

std::vector<OverdueLoan> OverdueLoans(const QDateTime& now) {
  // Fixing the time once judges all rows by the same day, even when the loop runs past midnight.
  const QDateTime at = nowOr(now);
  std::vector<OverdueLoan> out;
  if (!CurrentDatabase) return out;
  Recordset rs = CurrentDb().openRecordset(QStringLiteral(
      "SELECT l.UserID, l.LoanedDue, p.Title, p.UPC, l.ProfileID FROM LoanInfo l "
      "LEFT JOIN Profiles p ON l.ProfileID = p.ProfileID ORDER BY l.LoanedDue DESC, p.SortTitle"));
  for (; !rs.eof(); rs.moveNext()) {
    // Read by position, so LoanedDue has to stay the second column of the SELECT.
    const QVariant dueValue = rs.value(1);
    if (dueValue.isNull()) continue;
    const QDateTime due = fromDbDate(dueValue.toString());
    if (!due.isValid()) continue;
    const QString user = rs.text(QStringLiteral("UserID"));
    const QString profile = rs.text(QStringLiteral("ProfileID"));
    if (!IsLoanOverdue(due, user, profile, at)) continue;
    OverdueLoan loan;
    loan.title = rs.text(QStringLiteral("Title"));
    loan.upc = FormatUPC(rs.text(QStringLiteral("UPC")));
    loan.userId = user;
    loan.profileId = profile;
    loan.due = due;
    loan.daysOverdue = due.date().daysTo(at.date());
    loan.daysText = QStringLiteral("%1").arg(loan.daysOverdue, 3, 10, QLatin1Char('0'));
    out.push_back(loan);
  }
  return out;
}

QStringList LoansDueHeaders() {
  return {Translate("Title due"), Translate("UPC"), Translate("due from"), Translate("day(s) overdue")};
}

QString LoansDueCaption() { return Translate("Titles due to be returned"); }
