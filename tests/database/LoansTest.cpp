/*
 * Checks which loans count as overdue at one fixed moment, and how the overdue list is ordered and
 * formatted. LoanDb puts an in-memory collection with two users into the global CurrentDatabase,
 * and its helpers add the loans and return events that decide the outcome. The same eight loans
 * serve the check of a single loan and then the whole list.
 */
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "database/Loans.h"
#include "database/Schema.h"
#include "support/TestSupport.h"

namespace {
// Noon, so that P2, due at 18:00 the same day, shows that the day decides and not the hour.
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0));

struct LoanDb {
  LoanDb() {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    for (const char* u : {"Ann", "Bob"}) CurrentDatabase->executeChecked("INSERT INTO Users (UserID) VALUES (?)", {QString(u)});
  }
  ~LoanDb() { CurrentDatabase.reset(); }
  void loan(const QString& id, const QString& title, const QString& sortTitle, const QString& user, const QDateTime& due) {
    // An empty title stores the loan without a profile row, as for P8.
    if (!title.isEmpty())
      CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title, SortTitle, UPC) VALUES (?, ?, ?, ?)",
                                      {id, title, sortTitle, QString("012345678905")});
    CurrentDatabase->executeChecked("INSERT INTO LoanInfo (ProfileID, UserID, LoanedDue) VALUES (?, ?, ?)",
                                    {id, user, toDbDate(due)});
  }
  void returned(const QString& id, const QString& user, const QDateTime& at) {
    // Keeps counting across calls, so each event gets its own EventID.
    static int n = 0;
    CurrentDatabase->executeChecked(
        "INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp) VALUES (?, ?, ?, 'Returned', ?)",
        {++n, id, user, toDbDate(at)});
  }
};

QDateTime day(int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }
}  // namespace

TEST(Loans, OverdueCases) {
  LoanDb db;
  db.loan("P1", "Tomorrow", "Tomorrow", "Ann", day(2026, 3, 11));
  db.loan("P2", "Today", "Today", "Ann", day(2026, 3, 10, 18));
  db.loan("P3", "Returned on the due day", "Returned", "Ann", day(2026, 3, 5, 15));
  db.returned("P3", "Ann", day(2026, 3, 5, 9));  // earlier hour of the due day
  db.loan("P4", "Returned by another user", "Other", "Ann", day(2026, 3, 5));
  // Only a return by the borrower counts: Bob's leaves Ann's loan overdue.
  db.returned("P4", "Bob", day(2026, 3, 6));
  db.loan("P5", "Returned before the due day", "Before", "Ann", day(2026, 3, 5));
  // One hour before the due day begins, so this return does not settle the loan.
  db.returned("P5", "Ann", day(2026, 3, 4, 23));
  db.loan("P6", "Thousand", "Thousand", "Bob", kNow.addDays(-1000));
  db.loan("P7", "Long ago", "Long ago", "Bob", kNow.addDays(-1234));
  db.loan("P8", "", "", "Bob", day(2026, 3, 5));  // profile deleted since

  EXPECT_FALSE(IsLoanOverdue(day(2026, 3, 11), "Ann", "P1", kNow));
  EXPECT_TRUE(IsLoanOverdue(day(2026, 3, 10, 18), "Ann", "P2", kNow));
  EXPECT_FALSE(IsLoanOverdue(day(2026, 3, 5, 15), "Ann", "P3", kNow));

  // The latest due date first, equal dates by sort title (a deleted profile has none).
  QStringList rows;
  // P1 and P3 must be missing here. Days are padded to three digits but not cut: 5 to 10 March
  // gives 005, a thousand days 1000.
  for (const OverdueLoan& l : OverdueLoans(kNow)) rows << QStringList{l.title, l.userId, l.daysText, l.upc}.join('|');
  EXPECT_EQ(rows, QStringList({
                      "Today|Ann|000|0-12345-67890-5",
                      "|Bob|005|",
                      "Returned before the due day|Ann|005|0-12345-67890-5",  // sort title "Before"
                      "Returned by another user|Ann|005|0-12345-67890-5",     // sort title "Other"
                      "Thousand|Bob|1000|0-12345-67890-5",
                      "Long ago|Bob|1234|0-12345-67890-5",
                  }));
}
