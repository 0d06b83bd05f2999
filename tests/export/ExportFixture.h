#pragma once
// The exports' test collection: six profiles built in code, covering the
// record fields, every per-profile table, credits with groups, awards and the
// episodes of two series; plus a progress window and a main window that
// record what they were asked.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QStringList>
#include <ostream>

#include "core/Globals.h"
#include "core/NullMainWindow.h"
#include "core/Progress.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "support/TestSupport.h"

// Readable texts in failure messages.

struct ExportCollection {
  std::unique_ptr<Database> old;
  ExportCollection() {
    auto db = Database::openMemory();
    CreateSchema(*db);
    old = std::move(CurrentDatabase);
    CurrentDatabase = std::move(db);
  }
  ~ExportCollection() { CurrentDatabase = std::move(old); }
  Database& db() { return *CurrentDatabase; }
  void exec(const QString& sql, const DbParams& p = {}) { db().executeChecked(sql, p); }

  void profile(const QString& id, const QString& title, const QString& medium, const QVariant& prodYear = 2000) {
    exec("INSERT INTO Profiles (ProfileID, Title, Medium, ProdYear) VALUES (?, ?, ?, ?)", {id, title, medium, prodYear});
  }

  // The six profiles of the golden files.
  void fill() {
    exec("INSERT INTO Currencies (CurrencyID, CurrencyName, CurrencySymbol) VALUES ('EUR', 'Euro', '?'),"
         " ('USD', 'US Dollar', '$')");
    exec("INSERT INTO Retailers (Name, Type, Website) VALUES ('Shop & Co', 'Online', 'http://shop.example/')");
    exec("INSERT INTO Users (UserID, PhoneNumber, EmailAddress, IsActive) VALUES ('Ann', '', '', 1), ('Bob', '', '', 1)");

    // 1: a DVD with every record field and every table.
    exec("INSERT INTO Profiles (ProfileID, Medium, Title, SortTitle, OriginalTitle, OriginalSortTitle, CustomTitle,"
         " CustomSortTitle, Description, ColNo, ColType, UPC, ProfileTimestamp, RatingSystem, Rating, RatingDetails,"
         " ProdYear, Released, Runtime, CaseType, Overview, Notes, Eastereggs, LastEdited, WishListPriority,"
         " DataSource, Locality, CountryOfOrigin, CountAs, MD5) VALUES ('Key_1', 'DVD', 'Alien <Director''s Cut>',"
         " 'Alien', 'Alien', 'Alien', 'My Alien', 'My Alien', 'Special Edition', '12', 'Owned', '024543',"
         " '2010-12-07 20:15:00', 'MPAA', 'R', 'Violence', 1979, '2001-05-21 00:00:00', 117, 'Keep Case',"
         " 'Line one\r\nLine two & more', 'Notes', 'Eggs', '2011-01-02 03:04:05', 2, 'Local', 'United States',"
         " 'USA', 1, 'abc123')");
    exec("INSERT INTO Discs (ProfileID, DiscNo, Description, DiscIDSideA, LabelSideA, DualSided, DualLayered,"
         " DualLayeredSideB, Flipper, Location, Slot) VALUES"
         " ('Key_1', 2, 'Extras', 'D2', 'B', 0, 1, 0, 0, '', ''),"
         " ('Key_1', 1, 'Feature', 'D1', 'A', 1, 0, 1, 1, 'Shelf', '3')");
    exec("INSERT INTO Regions (ProfileID, Region) VALUES ('Key_1', 0), ('Key_1', 2)");
    exec("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_1', 'Overview'), ('Key_1', 'Cast')");
    exec("INSERT INTO VideoFormat (ProfileID, AspectRatio, VideoStandard, LetterBox, PanAndScan, FullFrame, F16X9)"
         " VALUES ('Key_1', '1.85', 'NTSC', 1, 0, 0, 1)");
    exec("INSERT INTO Features (ProfileID, Feature) VALUES ('Key_1', 'Trailer')");
    exec("INSERT INTO Studios (ProfileID, Studio, Type) VALUES ('Key_1', 'Fox', 'Studio'), ('Key_1', 'Brandywine', '')");
    exec("INSERT INTO Genres (ProfileID, Genre) VALUES ('Key_1', 'Horror'), ('Key_1', 'Science-Fiction')");
    exec("INSERT INTO Subtitles (ProfileID, Subtitle) VALUES ('Key_1', 'English')");
    exec("INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) VALUES"
         " ('Key_1', 2, 'French', 'Dolby Digital', NULL), ('Key_1', 1, '', NULL, '5.1')");
    exec("INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES ('Key_1', 9, 0, 7, 0)");
    exec("INSERT INTO SRPInfo (ProfileID, SRPValue, CurrencyID) VALUES ('Key_1', 19.99, 'EUR')");
    exec("INSERT INTO PurchaseInfo (ProfileID, Price, CurrencyID, PurchaseDate, PurchasePlace) VALUES"
         " ('Key_1', 0, 'USD', '2005-06-07 00:00:00', 'Shop & Co')");
    exec("INSERT INTO LoanInfo (ProfileID, UserID, LoanedDue) VALUES ('Key_1', 'Bob', '1899-12-30 00:00:00')");
    exec("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('Key_1', 'Fav', 'Lists/Fav')");
    exec("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp, Comment) VALUES"
         " (1, 'Key_1', 'Bob', 'Watched', '2009-05-01 20:15:00', NULL),"
         " (2, 'Key_1', 'Ann', NULL, '2009-05-01 20:15:00', 'Again'),"
         " (3, 'Key_1', 'Bob', 'Borrowed', '2009-05-01 00:00:00', 'First')");
    exec("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES"
         " ('Key_1', 'Extra', 'Top', NULL), ('Key_1', 'Link', 'http://x/', 'URL')");
    exec("INSERT INTO MetaInfo (ProfileID, InfoName, InfoValue) VALUES ('Key_1', 'Source', 'Import')");
    // The cast group rule: a member whose role is the caption of its group has none.
    exec("INSERT INTO CastCrew (ProfileID, Name, Role, Position, BirthYear, IsUncredited, IsVoice, IsCast,"
         " IsCreditOnly) VALUES"
         " ('Key_1', 'Season 1', '[DivGroup]', 1, 0, 0, 0, 1, 0),"
         " ('Key_1', 'Sigourney Weaver', 'Season 1', 2, 1949, 0, 0, 1, 0),"
         " ('Key_1', 'Tom Skerritt', 'Captain', 3, 0, 1, 1, 1, 1),"
         " ('Key_1', '', '[DivEnd]', 4, 0, 0, 0, 1, 0),"
         " ('Key_1', 'John Hurt', 'Season 1', 5, 1940, 0, 0, 1, 0),"
         " ('Key_1', 'Writers', '[DivGroup]', 1, 0, 0, 0, 0, 0),"
         " ('Key_1', 'Dan O''Bannon', 'Writers', 2, 0, 1, 0, 0, 0)");
    exec("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) VALUES"
         " ('Oscar', 1980, 'Visual Effects', 'Alien', 1, 'H. R. Giger, Carlo Rambaldi', NULL),"
         " ('Oscar', 1980, 'Art Direction', 'Alien', 0, NULL, 1979),"
         " ('Oscar', 1985, 'Too late', 'Alien', 0, 'Nobody', NULL)");

    // 2: a Blu-ray with regions 1 and 2; a box set child of 5.
    profile("Key_2", "Blue", "Blu-ray Disc");
    exec("INSERT INTO Regions (ProfileID, Region) VALUES ('Key_2', 1), ('Key_2', 2)");
    // 3: a Blu-ray with region 0; no year, no release date, collection number 0.
    exec("INSERT INTO Profiles (ProfileID, Title, Medium, ProdYear, Released, ColNo) VALUES"
         " ('Key_3', 'Zero', 'Blu-ray Disc', 0, '1899-12-30 00:00:00', '0')");
    exec("INSERT INTO Regions (ProfileID, Region) VALUES ('Key_3', 0)");
    // 4: a TV disc with episodes of two series, seasons "10" and "2".
    profile("TRV51234", "Shows", "DVD");
    exec("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title, SortTitle, OriginalSortTitle) VALUES"
         " ('S1', 'Bravo Show', 'Bravo Show', 'Bravo Show', 'Bravo Show'), ('S2', 'Alpha', 'Alpha', 'Alpha', '')");
    exec("INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, EpisodeOriginalTitle, Season, Overview, Runtime,"
         " Rating, RatingSystem, RatingDetails, Airdate, Notes, SeriesID) VALUES"
         " ('E1', '01', 'Two-One', '', '2', 'Over\r\nview', 42, 'TV-14', 'US', '', '2004-09-22 00:00:00', '', 'S1'),"
         " ('E2', '01', 'Ten-One', '', '10', '', 0, '', '', '', '1899-12-30 00:00:00', '', 'S1'),"
         " ('E3', '05', 'Pilot', 'Pilote', '1', '', 30, '', '', '', '2001-01-01 21:00:00', 'n', 'S2'),"
         " ('E4', '01', 'Orphan', '', '1', '', 0, '', '', '', NULL, '', 'S9')");
    exec("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('TRV51234', 'E1'), ('TRV51234', 'E2'),"
         " ('TRV51234', 'E3'), ('TRV51234', 'E4')");
    exec("INSERT INTO Locks (ProfileID, LockName) VALUES ('E1', 'Overview')");
    exec("INSERT INTO VideoFormat (ProfileID, AspectRatio, VideoStandard, LetterBox, PanAndScan, FullFrame, F16X9)"
         " VALUES ('E1', '', '', 0, 0, 1, 0)");
    exec("INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) VALUES"
         " ('E1', 1, '', 'PCM', '2.0')");
    exec("INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES ('E1', 0, 0, 0, 0)");
    exec("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('E1', 'Best', 'Best')");
    exec("INSERT INTO TVCastCrew (EpisodeID, Name, Role, Position, BirthYear, IsUncredited, IsVoice, IsCast,"
         " IsRegular, IsCreditOnly) VALUES"
         " ('E1', 'Guest Star', 'Season 1', 1, 1970, 0, 1, 1, 1, 0),"
         " ('E1', 'Director Dee', 'Director', 1, 0, 0, 0, 0, 1, 0)");
    // 5: a box set holding 2 and 3.
    profile("Key_5", "Box", "DVD", QVariant());
    exec("INSERT INTO BoxSet (ChildID, BoxSetID) VALUES ('Key_2', 'Key_5'), ('Key_3', 'Key_5')");
    // 6: a title "?" that stays one, a character XML cannot carry, a price
    // without currency and a purchase without place.
    profile("Key_6", QString("?"), QString("DVD") + QChar(0x01));
    exec("INSERT INTO SRPInfo (ProfileID, SRPValue, CurrencyID) VALUES ('Key_6', NULL, NULL)");
    exec("INSERT INTO PurchaseInfo (ProfileID, Price, CurrencyID, PurchaseDate, PurchasePlace) VALUES"
         " ('Key_6', 5.5, NULL, NULL, NULL)");
  }
};

// Records the progress window's steps; closes it (ProgressAborted) once the
// bar reaches abortAt.
class RecordingProgress : public ProgressReporter {
 public:
  QStringList steps;
  QString label;
  int max = -1;
  int value = 0;
  int abortAt = 0;
  bool closed = false;
  void AddInfo(const QString& text, const QString&) override { steps << text; }
  void SetMax(int m) override { max = m; }
  void SetValue(int v) override {
    value = v;
    if (abortAt > 0 && v == abortAt) ProgressAborted = true;
  }
  int Value() const override { return value; }
  void SetLabel(const QString& t) override { label = t; }
  void UnloadForm() override { steps << QStringLiteral("Finished!"); }
  void Close() override { closed = true; }
  RecordingProgress() { setProgress(this); }
  ~RecordingProgress() override { setProgress(nullptr); }
};

struct ExportWindow : NullMainWindow {
  QStringList calls;
  ExportWindow() { setMainWindow(this); }
  ~ExportWindow() override { setMainWindow(nullptr); }
  void EnableExport(bool b) override { calls << (b ? "EnableExport(true)" : "EnableExport(false)"); }
};

// The test collection filled, with what an export run reaches around it: a
// user folder, the recording progress and main windows, scripted answers.
struct ExportTest : ::testing::Test {
  TempUserData user{0};
  ExportCollection c;
  RecordingProgress progress;
  ExportWindow window;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};

  void SetUp() override { c.fill(); }
};

// Element names and texts of an XML text, whitespace between elements left
// out: two files with the same content in another indentation compare equal.
QStringList XmlOutline(const QByteArray& xml);
// The elements "Profile" of a document, each as its outline.
QList<QStringList> ProfileOutlines(const QByteArray& xml);
