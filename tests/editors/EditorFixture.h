/*
 * Runs each test on its own in-memory database with the schema created, and answers prompts from a
 * script instead of a user. SetUp puts the previous CurrentDatabase aside and sets shared globals
 * to known values; TearDown gives it back, which destroys the test's database. The record helpers
 * write through CurrentDatabase, so they work only between those two calls. A derived fixture with
 * its own SetUp has to call this one before it adds records.
 */
#pragma once
// An in-memory collection as CurrentDatabase, scripted prompts, and a few
// records for the profile editor's tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

struct EditorTest : ::testing::Test {
  QTemporaryDir dir;
  std::unique_ptr<Database> old;
  ScriptedPrompts prompts;
  // Declared after prompts, so it is built later and destroyed earlier than the object it refers
  // to.
  ScriptedPrompts::Scope scope{prompts};

  void SetUp() override {
    SettingsFile = dir.path() + "/Settings.ini";
    auto db = Database::openMemory();
    CreateSchema(*db);
    // The previous database is moved out before the new one goes in; assigning straight away would
    // destroy it.
    old = std::move(CurrentDatabase);
    CurrentDatabase = std::move(db);
    UseUserDefinedStrings = false;
    TraceStrings = false;
    CurrentID.clear();
    CurrentIDIsEpisode = false;
  }
  void TearDown() override {
    CurrentDatabase = std::move(old);
    UseUserDefinedStrings = false;
    CurrentID.clear();
    CurrentIDIsEpisode = false;
  }
  Database& db() { return *CurrentDatabase; }
  void sql(const QString& s, const DbParams& p = {}) { db().executeChecked(s, p); }
  // Keeps only plain messages, in the order they appeared. Requests for input stay in
  // prompts.asked but are left out here.
  QStringList messages() const {
    QStringList out;
    for (const PromptRequest& r : prompts.asked)
      if (r.kind == PromptRequest::Message) out << r.text;
    return out;
  }
  // A profile with a bit of everything the editor shows.
  void addFullProfile(const QString& id = "Key_0123.4") {
    sql("INSERT INTO Profiles (ProfileID, Title, Medium, UPC, Released, LastEdited, ColType, ColNo, Overview) "
        "VALUES (?, 'Heat', 'DVD', '036000291452', '1899-12-30 00:00:00', '2024-05-06 13:14:15', 'Owned', '3', NULL)",
        {id});
    // The positions 1 and 3 leave a gap, and the second track has no language, so both cases reach
    // the editor.
    sql("INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) VALUES "
        "(?, 1, 'English', 'Dolby Digital', '5.1'), (?, 3, NULL, 'DTS', '6.1')", {id, id});
    sql("INSERT INTO Locks (ProfileID, LockName) VALUES (?, 'audiotracks'), (?, 'Medium'), (?, 'Bogus')", {id, id, id});
    sql("INSERT INTO Regions (ProfileID, Region) VALUES (?, 0), (?, 1)", {id, id});
    sql("INSERT INTO VideoFormat (ProfileID, AspectRatio, VideoStandard, LetterBox, PanAndScan, FullFrame, F16X9) "
        "VALUES (?, '2.35', '', 1, 0, 0, 1)", {id});
    sql("INSERT INTO Studios (ProfileID, Studio, Type) VALUES (?, 'Warner', 'Studio'), (?, 'Regency', 'Media Company')",
        {id, id});
    sql("INSERT INTO Genres (ProfileID, Genre) VALUES (?, 'Crime'), (?, 'Drama')", {id, id});
    sql("INSERT INTO Subtitles (ProfileID, Subtitle) VALUES (?, 'German')", {id});
    sql("INSERT INTO Features (ProfileID, Feature) VALUES (?, 'Trailer')", {id});
    sql("INSERT INTO Currencies (CurrencyID, CurrencyName) VALUES ('EUR', 'Euro'), ('USD', 'Dollar')");
    sql("INSERT INTO Retailers (Name, Type) VALUES ('Shop A', 'Online'), ('Shop B', 'Online'), ('Corner', NULL)");
    sql("INSERT INTO SRPInfo (ProfileID, SRPValue, CurrencyID) VALUES (?, 19.99, 'USD')", {id});
    sql("INSERT INTO PurchaseInfo (ProfileID, Price, CurrencyID, PurchaseDate, PurchasePlace) "
        "VALUES (?, 9.5, 'EUR', '1899-12-30 00:00:00', 'Shop B')", {id});
  }
  void addEpisode(const QString& id = "Key_S101", const QString& no = "01") {
    // Several episodes can share the series, so a second call must not fail on the series row that
    // is already there.
    sql("INSERT OR IGNORE INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_S', 'Show', 'Show')");
    sql("INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, Season, Airdate, SeriesID) "
        "VALUES (?, ?, 'Pilot', '1', '2001-01-01 00:00:00', 'Key_S')", {id, no});
  }
};
