#pragma once
// Shared pieces of the skin tests: an in-memory collection with a profile
// and an episode, a render helper, and recorders for prompts and progress.
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <ostream>

#include "core/Globals.h"
#include "core/Progress.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "skins/SkinParser.h"
#include "support/IconPrompts.h"
#include "support/TestSupport.h"

// Failed comparisons of texts show the texts.

struct SkinCollection {
  std::unique_ptr<Database> old;
  QString oldDbName;
  SkinCollection() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto db = Database::openMemory();
    CreateSchema(*db);
    old = std::move(CurrentDatabase);
    CurrentDatabase = std::move(db);
    oldDbName = DatabaseName;
    exec("INSERT INTO Profiles (ProfileID, Title, OriginalTitle, Description, SortTitle, ColType, Medium, ColNo, "
         "Runtime, Released, Rating, RatingDetails, UPC, ProdYear, CaseType, Overview, Notes, Eastereggs) "
         "VALUES ('Key_1', 'Contempt', 'Le Mépris', 'Special Edition', 'Contempt, The', 'Owned', 'DVD', '12', 125, "
         "'2010-03-05 00:00:00', 'R', 'violence', '012345678905', 1963, 'Keep Case', 'An <i>overview</i>', "
         "'Line 1\r\nLine 2', 'Egg 1\r\nEgg 2')");
    exec("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S1', 'Show', 'Show')");
    exec("INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, EpisodeOriginalTitle, Season, Overview, Runtime, "
         "Airdate, Notes, SeriesID) VALUES ('E1', '3', 'Pilot', 'Pilot (orig)', '1', 'Episode overview', 44, "
         "'2001-09-10 00:00:00', 'Episode notes', 'S1')");
  }
  ~SkinCollection() {
    CurrentDatabase = std::move(old);
    DatabaseName = oldDbName;
    QLocale::setDefault(QLocale::system());
  }
  Database& db() { return *CurrentDatabase; }
  void exec(const char* sql, const DbParams& p = {}) { CurrentDatabase->executeChecked(QString::fromUtf8(sql), p); }
  void exec(const QString& sql, const DbParams& p = {}) { CurrentDatabase->executeChecked(sql, p); }

  // The page as ParseSkin writes it.
  QString renderExact(const QString& skin, const QString& id = QStringLiteral("Key_1"), bool episode = false,
                      bool exportMode = false, const SkinExportOptions& options = SkinExportOptions()) {
    Recordset rs = OpenSkinRecord(id, episode);
    return ParseSkin(skin, rs, episode, QString(), exportMode, options);
  }
  // The page's body (the page is written from its tree: a skin of a few tags
  // is the body of a page of its own), with the punctuation of values in
  // element text and plain attributes read back from its numeric references
  // (values escaped by HtmlText keep their "&#39;" and "&#92;"): the tags'
  // values as tests of the tags compare them.
  QString render(const QString& skin, const QString& id = QStringLiteral("Key_1"), bool episode = false,
                 bool exportMode = false, const SkinExportOptions& options = SkinExportOptions()) {
    static const QRegularExpression reference(QStringLiteral("&#(3[3-8]|4[0-7]|5[89]|6[0-4]|9[1-6]|12[3-6]);"));
    QString page = renderExact(skin, id, episode, exportMode, options);
    static const QString start = QStringLiteral("<html><head></head><body>"), end = QStringLiteral("</body></html>");
    if (page.startsWith(start) && page.endsWith(end)) page = page.mid(start.size(), page.size() - start.size() - end.size());
    QString out;
    qsizetype last = 0;
    for (auto it = reference.globalMatch(page); it.hasNext();) {
      const auto m = it.next();
      const int code = m.captured(1).toInt();
      if (code == 92) continue;
      out += QStringView(page).mid(last, m.capturedStart() - last);
      out += QChar(code);
      last = m.capturedEnd();
    }
    out += QStringView(page).mid(last);
    return out;
  }
};

// The page written for a skin that is only the given body.
inline QString SkinPageOfBody(const QString& body) {
  return QStringLiteral("<html><head></head><body>") + body + QStringLiteral("</body></html>");
}

// Fixed folders for golden texts; the previous values come back afterwards.
struct FixedFolders {
  QString user = UserDataFolder, temp = TempDataFolder, program = ProgramFolder, covers = CoverFolder,
          headshots = HeadshotFolder, skin = ActiveSkinName;
  FixedFolders() {
    UserDataFolder = "/home/ann/Trovalan/";
    TempDataFolder = "/tmp/trovalan-x/";
    ProgramFolder = "/opt/trovalan/";
    CoverFolder = "/home/ann/Covers/";
    HeadshotFolder = "/home/ann/Headshots/";
    ActiveSkinName = "Classic";
  }
  ~FixedFolders() {
    UserDataFolder = user;
    TempDataFolder = temp;
    ProgramFolder = program;
    CoverFolder = covers;
    HeadshotFolder = headshots;
    ActiveSkinName = skin;
  }
};

// A folder setting pointed at another folder (made when missing) for the
// lifetime of the object; the previous value comes back afterwards.
struct ScopedFolder {
  QString& folder;
  const QString old;
  ScopedFolder(QString& setting, const QString& path) : folder(setting), old(setting) {
    folder = path;
    QDir().mkpath(path);
  }
  ~ScopedFolder() { folder = old; }
};

// Key_1 and E1 with a row in every per-record table: regions, formats,
// features, prices, events, a loan, a review, locks, lists, discs, tags, and
// cast and crew with dividers and an alias.
inline void FillRichProfile(SkinCollection& c) {
  c.exec("UPDATE Profiles SET Locality = 'United States', CountryOfOrigin = 'France', RatingSystem = 'MPAA', "
         "CaseType = 'Keep Case, Slip Cover', WishListPriority = 3, LastEdited = '2010-03-05 14:07:09', "
         "Overview = 'He said \"hi\"' || char(13) || char(10) || 'and left', Medium = 'DVD/VHS' WHERE ProfileID = 'Key_1'");
  c.exec("INSERT INTO Regions (ProfileID, Region) VALUES ('Key_1', 2), ('Key_1', 4)");
  c.exec("INSERT INTO VideoFormat (ProfileID, AspectRatio, VideoStandard, LetterBox, PanAndScan, FullFrame, F16X9) "
         "VALUES ('Key_1', '1.85', 'PAL', 1, 0, 1, 1)");
  c.exec("INSERT INTO Features (ProfileID, Feature) VALUES ('Key_1', 'Outtakes'), ('Key_1', 'Commentary'), "
         "('Key_1', 'Sing-along'), ('Key_1', 'THX Certified')");
  c.exec("INSERT INTO Currencies (CurrencyID, CurrencySymbol) VALUES ('EUR', '?'), ('USD', '$')");
  c.exec("INSERT INTO SRPInfo (ProfileID, SRPValue, CurrencyID) VALUES ('Key_1', 14.99, 'EUR')");
  c.exec("INSERT INTO Retailers (Name) VALUES ('Corner Shop')");
  c.exec("INSERT INTO PurchaseInfo (ProfileID, Price, CurrencyID, PurchaseDate, PurchasePlace) "
         "VALUES ('Key_1', 9.5, 'USD', '2011-04-02 00:00:00', 'Corner Shop')");
  c.exec("INSERT INTO Users (UserID) VALUES ('Bob'), ('Carl')");
  c.exec("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp) VALUES "
         "(1, 'Key_1', 'Bob', 'Watched', '2012-01-02 20:00:00'), (2, 'Key_1', 'Carl', 'Watched', '2013-06-07 21:30:00'), "
         "(3, 'Key_1', 'Bob', 'Borrowed', '2014-01-01 00:00:00')");
  c.exec("INSERT INTO LoanInfo (ProfileID, UserID, LoanedDue) VALUES ('Key_1', 'Bob', '2020-05-06 00:00:00')");
  c.exec("INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES ('Key_1', 9, 2, 2, 0)");
  c.exec("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_1', 'Title'), ('Key_1', 'AudioFormats')");
  c.exec("INSERT INTO Genres (ProfileID, Genre) VALUES ('Key_1', 'Drama'), ('Key_1', 'Comedy')");
  c.exec("INSERT INTO Studios (ProfileID, Studio, Type) VALUES ('Key_1', 'Rome Films', 'Studio'), "
         "('Key_1', 'Criterion', 'Media Company')");
  c.exec("INSERT INTO Subtitles (ProfileID, Subtitle) VALUES ('Key_1', 'English')");
  c.exec("INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) VALUES "
         "('Key_1', 2, 'French', 'AAC', 'Stereo'), ('Key_1', 1, 'English', 'DD (Dolby Digital)', '5.1 Surround')");
  c.exec("INSERT INTO Discs (ProfileID, DiscNo, Description, DiscIDSideA, DualLayered, DualLayeredSideB, Location, Slot) "
         "VALUES ('Key_1', 1, 'Feature', 'A1', 1, 0, 'Shelf', '4'), ('Key_1', 2, 'Extras', '', 0, 1, '', '')");
  c.exec("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('Key_1', 'Favourites', 'Favourites'), "
         "('Key_1', 'Kids', 'Favourites/Kids')");
  c.exec("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Bri Bardot', 'Brigitte Bardot', 1934)");
  c.exec("INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsUncredited, IsVoice, IsCast) VALUES "
         "('Bri Bardot', 'Camille', 'Key_1', 1, 1934, 0, 0, 1), "
         "('Main Cast', '[DivGroup]', 'Key_1', 2, 0, 0, 0, 1), "
         "('Michel Piccoli', 'Paul', 'Key_1', 3, NULL, 0, 1, 1), "
         "('Jean-Luc Godard', 'Director', 'Key_1', 1, 1930, 0, 0, 0), "
         "('Second Unit', '[DivGroup]', 'Key_1', 2, 0, 0, 0, 0), "
         "('Raoul Coutard', 'Lighting Wrangler', 'Key_1', 3, 1924, 0, 0, 0)");
  c.exec("INSERT INTO TVCastCrew (Name, Role, Position, EpisodeID, BirthYear, IsUncredited, IsVoice, IsCast, IsRegular) "
         "VALUES ('Ann Lee', 'Herself', 1, 'E1', 1962, 0, 0, 1, 1)");
}

struct RecordingProgress : ProgressReporter {
  QStringList lines;
  RecordingProgress() { setProgress(this); }
  ~RecordingProgress() override { setProgress(nullptr); }
  void AddInfo(const QString& text, const QString&) override { lines << text; }
  void AddSubInfo(const QString& text) override { lines << text; }
};
