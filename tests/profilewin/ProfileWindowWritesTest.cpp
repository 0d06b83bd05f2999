// What the profile window's commands write: events with their loans, review
// marks and tags, each with the digest and the audit entry.
#include "ProfileWindowFixture.h"

#include "core/DateText.h"
#include "database/Loans.h"
#include "profilewin/ProfileWindowWrites.h"

namespace {
// The defaults describe a profile event on P1, the record SetUp adds. An episode event needs both
// its own id and the flag, because the two are set independently.
EventWrite event(const QString& user, const QString& type, const QDateTime& when, const QString& id = "P1",
                 bool episode = false) {
  EventWrite e;
  e.recordId = id;
  e.isEpisode = episode;
  e.userId = user;
  e.storedType = type;
  e.timestamp = when;
  e.comment = "c";
  return e;
}
// A fixed midnight keeps the expected time stamps and due dates independent of the day the tests
// run.
const QDateTime kDay(QDate(2024, 3, 5), QTime(0, 0));
}  // namespace

// Each test starts with the profile P1 and the users already stored, so an event for "Ann" or
// "Bob" refers to an existing user while one for "Zed" does not.
struct ProfileWindowWritesTest : ProfileWindowTest {
  void SetUp() override {
    ProfileWindowTest::SetUp();
    addProfile("P1", "Heat");
    addUsers();
  }
  void TearDown() override {
    // The id source is set through a free function and may capture a test's locals by reference,
    // so it is reset here even when a test ends early. Left in place, it could be called after
    // those locals are gone.
    SetEventIdSource({});
    ProfileWindowTest::TearDown();
  }
  // User and due time come back as one text, so a single comparison checks both. The tests compare
  // with an empty text where P1 has no loan.
  QString loan() { return one("SELECT UserID || ' ' || LoanedDue FROM LoanInfo WHERE ProfileID = 'P1'"); }
};

TEST_F(ProfileWindowWritesTest, EventTimeStampsAndRowTexts) {
  // The 456 milliseconds are there to be dropped: 14:30:12.456 is expected back as 14:30:12. An
  // event dated today takes the present time, while one dated the day before gets midnight and a
  // row text without a time.
  const QDateTime now(QDate(2024, 3, 5), QTime(14, 30, 12, 456));
  EXPECT_EQ(EventTimestamp(now.date(), now), QDateTime(now.date(), QTime(14, 30, 12)));
  EXPECT_EQ(EventRowText(now.date(), now), GeneralDateText(QDateTime(now.date(), QTime(14, 30, 12))));
  EXPECT_EQ(EventTimestamp(QDate(2024, 3, 4), now), QDateTime(QDate(2024, 3, 4), QTime(0, 0)));
  EXPECT_EQ(EventRowText(QDate(2024, 3, 4), now), "2024-03-04");
}

TEST_F(ProfileWindowWritesTest, BorrowingOpensOneLoanAndReturningEndsIt) {
  // The loan belongs to the record, not to a single event or user. The steps below build on each
  // other: the ids of Ann's first borrowing and of Bob's return are used again to the end of the
  // test.
  const EventWriteResult ann = AddEventWrite(event("Ann", "Borrowed", kDay));
  ASSERT_EQ(ann.status, EventWriteResult::Written);
  EXPECT_LT(ann.eventId, qint64(1) << 31);
  // 5 March plus 14 days gives 19 March.
  EXPECT_EQ(loan(), "Ann 2024-03-19 00:00:00");  // due: the time stamp + LoanDueDays
  EXPECT_EQ(one("SELECT EventTimeStamp FROM Events WHERE EventID = ?", {ann.eventId}), "2024-03-05 00:00:00");

  // Ann's loan is still open, so Bob's borrowing is turned down with her name as the borrower, and
  // the event count stays at 1.
  const EventWriteResult bob = AddEventWrite(event("Bob", "Borrowed", kDay));
  EXPECT_EQ(bob.status, EventWriteResult::OnLoan);
  EXPECT_EQ(bob.borrower, "Ann");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Events"), 1);

  // Whoever returns it ends the loan.
  const EventWriteResult back = AddEventWrite(event("Bob", "Returned", kDay));
  ASSERT_EQ(back.status, EventWriteResult::Written);
  EXPECT_EQ(loan(), "");

  // Updating the borrowing to "Watched" ends a loan; back to "Borrowed" opens a new one.
  AddEventWrite(event("Ann", "Borrowed", kDay));  // refused? no: the loan was returned
  ASSERT_EQ(loan(), "Ann 2024-03-19 00:00:00");
  // The id is that of Ann's first borrowing, though the open loan came from her second. The loan
  // ends all the same. The second argument is the type the event had before the change.
  UpdateEventWrite(ann.eventId, "Borrowed", event("Ann", "Watched", kDay));
  EXPECT_EQ(loan(), "");
  // The new time stamp and user decide the new loan: 6 March plus 14 days is 20 March, now for
  // Bob.
  UpdateEventWrite(ann.eventId, "Watched", event("Bob", "Borrowed", kDay.addDays(1)));
  EXPECT_EQ(loan(), "Bob 2024-03-20 00:00:00");
  EXPECT_EQ(one("SELECT UserID || EventType FROM Events WHERE EventID = ?", {ann.eventId}), "BobBorrowed");

  // Removing a borrowing ends its loan; removing a return brings none back.
  RemoveEventWrite("P1", false, ann.eventId, "Borrowed");
  EXPECT_EQ(loan(), "");
  RemoveEventWrite("P1", false, back.eventId, "Returned");
  EXPECT_EQ(loan(), "");
  // The query names the two removed ids because Ann's second borrowing is still in the table.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Events WHERE EventID IN (?, ?)", {ann.eventId, back.eventId}), 0);
}

TEST_F(ProfileWindowWritesTest, EpisodesGetEventsButNoLoans) {
  addEpisode("E1");
  // The same two calls on a profile would give Written and then OnLoan. For an episode both are
  // written, since no loan is opened that could block the second.
  EXPECT_EQ(AddEventWrite(event("Ann", "Borrowed", kDay, "E1", true)).status, EventWriteResult::Written);
  EXPECT_EQ(AddEventWrite(event("Bob", "Borrowed", kDay, "E1", true)).status, EventWriteResult::Written);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Events WHERE ProfileID = 'E1'"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM LoanInfo"), 0);
}

TEST_F(ProfileWindowWritesTest, ARefusedWriteStoresNothingAndSaysWhy) {
  // A user removed meanwhile: neither the event nor the loan.
  const EventWriteResult r = AddEventWrite(event("Zed", "Borrowed", kDay));
  EXPECT_EQ(r.status, EventWriteResult::Refused);
  // In the program's words, not the database's.
  EXPECT_EQ(r.error, "The value refers to an entry that does not exist, or other records still use this entry.");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Events"), 0);
  EXPECT_EQ(loan(), "");
}

TEST_F(ProfileWindowWritesTest, EventIdsAreDrawnAgainWhileTakenAndStayBelowTwoToThe31) {
  sql("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp) VALUES "
      "(5, 'P1', 'Ann', 'Watched', '2024-01-01 00:00:00')");
  // Id 5 is taken by the row above, so two draws are rejected before 9 is accepted. The emptied
  // list proves that exactly three draws were made.
  QList<qint64> draws{5, 5, 9};
  SetEventIdSource([&] { return draws.takeFirst(); });
  EXPECT_EQ(NewEventID(), 9);
  EXPECT_TRUE(draws.isEmpty());
  // The drawn value 2147483651 is brought below 2^31 and becomes 3, which no stored event uses.
  SetEventIdSource([] { return (qint64(1) << 31) + 3; });
  EXPECT_EQ(NewEventID(), 3);
  SetEventIdSource({});
  // With the source reset, the built-in one is drawn from. Nothing is stored between the draws, so
  // this loop checks the range and not uniqueness.
  for (int i = 0; i < 50; ++i) {
    const qint64 id = NewEventID();
    EXPECT_GE(id, 0);
    EXPECT_LT(id, qint64(1) << 31);
  }
}

TEST_F(ProfileWindowWritesTest, FinishingAnEventChangeLocksClearsTheDigestAndAudits) {
  addEpisode("E1");
  AutoLockEvents = true;
  // Each call audits, even when the lock is already there, which is why P1 appears twice in the
  // expected list. The episode call uses a different audit text.
  FinishEventChange("P1", false);
  FinishEventChange("P1", false);  // the lock exists: no second row, no failure
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks WHERE ProfileID = 'P1' AND LockName = 'Events'"), 1);
  EXPECT_EQ(one("SELECT MD5 FROM Profiles WHERE ProfileID = 'P1'"), "");
  FinishEventChange("E1", true);
  EXPECT_EQ(audits, QStringList({"AuditProfile P1 Edit Events", "AuditProfile P1 Edit Events",
                                 "AuditEpisodeProfiles E1 Edit Episode Events"}));
}

TEST_F(ProfileWindowWritesTest, LoanDueListsABorrowingOfTwentyDaysAgoSixDaysOverdue) {
  // The date is relative to today because OverdueLoans takes no date. A loan runs 14 days, so one
  // begun 20 days ago is 20 - 14 = 6 days overdue.
  const QDateTime when = QDateTime(QDate::currentDate().addDays(-20), QTime(0, 0));
  ASSERT_EQ(AddEventWrite(event("Ann", "Borrowed", when)).status, EventWriteResult::Written);
  const auto overdue = OverdueLoans();
  ASSERT_EQ(overdue.size(), 1u);
  EXPECT_EQ(overdue[0].userId, "Ann");
  EXPECT_EQ(overdue[0].daysOverdue, 6);
}

TEST_F(ProfileWindowWritesTest, ReviewsReplaceTheRowOnce) {
  addEpisode("E1");
  sql("UPDATE Profiles SET MD5 = 'x'");
  // The marks are given in the order film, video, audio, extras, so {7, 0, 3, 9} reads back as
  // "7039". A zero is stored as a mark like the others.
  UpdateDbReview("P1", false, {7, 0, 3, 9});
  EXPECT_EQ(one("SELECT Film || Video || Audio || Extras FROM Reviews WHERE ProfileID = 'P1'"), "7039");
  UpdateDbReview("P1", false, {8, 0, 3, 9});
  EXPECT_EQ(count("SELECT COUNT(*) FROM Reviews WHERE ProfileID = 'P1'"), 1);
  EXPECT_EQ(one("SELECT MD5 FROM Profiles WHERE ProfileID = 'P1'"), "");
  // The digest is filled again so that a clearing by the episode's review would show. It has to
  // stay "x".
  sql("UPDATE Profiles SET MD5 = 'x'");
  UpdateDbReview("E1", true, {1, 2, 3, 4});
  EXPECT_EQ(one("SELECT MD5 FROM Profiles WHERE ProfileID = 'P1'"), "x");
  EXPECT_EQ(audits, QStringList({"AuditProfile P1 Edit Reviews", "AuditProfile P1 Edit Reviews",
                                 "AuditEpisodeProfiles E1 Edit Episode Reviews"}));
}

TEST_F(ProfileWindowWritesTest, TagBranchesAreStoredWholeAndToldApartByTheirPaths) {
  // A branch runs from the leaf up to its root, each step with its short name and its full path.
  const QList<TagStep> slasher{{"Slasher", "Genre/Horror/Slasher"}, {"Horror", "Genre/Horror"}, {"Genre", "Genre"}};
  StoreTagBranch("P1", false, slasher);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Tags WHERE ProfileID = 'P1'"), 3);
  EXPECT_EQ(one("SELECT MD5 FROM Profiles WHERE ProfileID = 'P1'"), "");
  // Stored ancestors are kept, not stored twice.
  StoreTagBranch("P1", false, {{"Comedy", "Genre/Comedy"}, {"Genre", "Genre"}});
  EXPECT_EQ(count("SELECT COUNT(*) FROM Tags WHERE ProfileID = 'P1'"), 4);

  // Only the row with exactly this path goes. The descendants of Genre stay, although their parent
  // is no longer stored.
  DeleteRecordTag("P1", false, "Genre");
  EXPECT_EQ(one("SELECT group_concat(FullyQualifiedName, ',') FROM (SELECT FullyQualifiedName FROM Tags "
                "WHERE ProfileID = 'P1' ORDER BY 1)"),
            "Genre/Comedy,Genre/Horror,Genre/Horror/Slasher");

  // A name the record carries under another path is another tag: both stay.
  StoreTagBranch("P1", false, {{"Dark", "Mood/Dark"}, {"Mood", "Mood"}});
  StoreTagBranch("P1", false, {{"Dark", "Lighting/Dark"}, {"Lighting", "Lighting"}});
  StoreTagBranch("P1", false, {{"Noir", "Scene/Horror/Noir"}, {"Horror", "Scene/Horror"}, {"Scene", "Scene"}});
  // Ordering by rowid gives the order of insertion, so the expected text also shows that the
  // earlier Dark and Horror rows were left in place.
  EXPECT_EQ(one("SELECT group_concat(TagName || '=' || FullyQualifiedName, ',') FROM (SELECT * FROM Tags "
                "WHERE ProfileID = 'P1' AND TagName IN ('Dark', 'Horror') ORDER BY rowid)"),
            "Horror=Genre/Horror,Dark=Mood/Dark,Dark=Lighting/Dark,Horror=Scene/Horror");
  EXPECT_EQ(audits.size(), 6);  // the two branches, the removal, the three branches
  EXPECT_EQ(audits.last(), "AuditProfile P1 Edit Tags");
}

TEST_F(ProfileWindowWritesTest, RemovingATagFromTheCollectionKeepsDigestsAndAuditsNothing) {
  addEpisode("E1");
  sql("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('P1', 'Dark', 'Mood/Dark'), "
      "('E1', 'Dark', 'Mood/Dark'), ('P1', 'Mood', 'Mood')");
  // Both Dark rows go, the profile's and the episode's, which leaves Mood as the one remaining
  // row.
  RemoveTagFromCollection("Mood/Dark");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Tags"), 1);
  EXPECT_EQ(one("SELECT MD5 FROM Profiles WHERE ProfileID = 'P1'"), "abc");
  EXPECT_TRUE(audits.isEmpty());
  // The list was empty up to here, so the single entry comes from this call and shows the audit
  // text used for an episode's tags.
  StoreTagBranch("E1", true, {{"Mood", "Mood"}});
  EXPECT_EQ(audits, QStringList({"AuditEpisodeProfiles E1 Edit Episode Tags"}));
}
