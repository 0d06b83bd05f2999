#pragma once
// Loans: a profile is on loan while LoanInfo holds a row for it. These decide
// whether a loan is overdue and list the overdue loans for the list window.
#include <QDateTime>
#include <QString>
#include <vector>

// True when the due day has come (today counts) and the borrower has no
// "Returned" event for the profile dated on or after the start of the due day.
// now defaults to the current time.
bool IsLoanOverdue(const QDateTime& loanedDue, const QString& userId, const QString& profileId,
                   const QDateTime& now = QDateTime());

struct OverdueLoan {
  QString title;      // "" when the profile no longer exists
  QString upc;        // formatted for display
  QString userId;
  qint64 daysOverdue = 0;
  QString daysText;   // at least three digits ("005", "123", "1000"), so the column sorts as text
  QString profileId;
  QDateTime due;
};

// The overdue loans of CurrentDatabase, the latest due date first, equal dates
// by sort title. Raises DbError when the query fails.
std::vector<OverdueLoan> OverdueLoans(const QDateTime& now = QDateTime());
// The list window's column headers (translated) and caption.
QStringList LoansDueHeaders();
QString LoansDueCaption();
