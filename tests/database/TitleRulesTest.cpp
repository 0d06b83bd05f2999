// Which title a profile, series or episode shows and sorts by, and the caption texts.
#include <gtest/gtest.h>

#include "RecordOpsFixture.h"
#include "database/TitleRules.h"

namespace {

// A one-row recordset with the given columns (a null QVariant stands for Null).
Recordset row(Database& db, const std::vector<std::pair<QString, QVariant>>& cols) {
  QStringList parts;
  DbParams params;
  for (const auto& [name, value] : cols) {
    // Builds "SELECT ? AS Title, ? AS OriginalTitle" and so on. Names and values are added in the
    // same pass, which keeps each placeholder in step with its parameter. The column name goes
    // into the SQL text as it is, so it must be a plain identifier.
    parts << QStringLiteral("? AS ") + name;
    params.push_back(value);
  }
  // A SELECT without a FROM clause gives exactly one row, so no table has to be filled.
  return db.openRecordset(QStringLiteral("SELECT ") + parts.join(", "), params);
}

// A default-constructed QVariant is null, which differs from the empty string: some cases below
// expect another result for Null than for "".
const QVariant Null;

}  // namespace

// Runs a table of title choices. The custom title goes before the original one when both are asked
// for, and an empty choice falls back to another title.
TEST(TitleRules, DisplayTitleFallbacksAndDescription) {
  MemoryCollection c;
  RecordingMainWindow mw;
  struct Case {
    QVariant title, original, custom, description;
    bool useOriginal, useCustom, withDescription, showDescription;
    int descFormat;
    const char* expected;
  };
  // Each row gives the four column values, the three arguments, the window's Show Description
  // state, the format and the result. With the custom title asked for but not the original, a Null
  // custom title gives "A", the plain title.
  const Case cases[] = {
      {"A", "B", "C", "", false, false, false, false, 1, "A"},
      {"A", "B", "C", "", true, false, false, false, 1, "B"},
      {"A", "B", "C", "", true, true, false, false, 1, "C"},
      {"A", "B", "", "", true, true, false, false, 1, "B"},     // custom empty: original
      {"A", "B", Null, "", false, true, false, false, 1, "A"},  // custom Null: plain
      {"", "X", "", "", false, false, false, false, 1, "X"},    // plain empty: original
      {"", "X", "", "", true, false, false, false, 1, "X"},
      {"A", "", "", "", true, false, false, false, 1, "A"},     // original empty: plain
      {"A", "B", "C", "Desc", false, false, true, true, 1, "A: Desc"},
      {"A", "B", "C", "Desc", false, false, true, true, 2, "A - Desc"},
      {"A", "B", "C", "Desc", false, false, true, true, 3, "A (Desc)"},
      {"A", "B", "C", "Desc", false, false, true, true, 0, "A"},
      {"A", "B", "C", "Desc", false, false, true, false, 1, "A"},  // Show Description unchecked
      {"A", "B", "C", "", false, false, true, true, 1, "A"},       // description empty
      {"A", "B", "C", "Desc", false, false, false, true, 1, "A"},  // not asked for
  };
  for (const Case& k : cases) {
    // The description depends on three sources: the argument, this window setting and the global
    // format. Each is set anew for every row, so no case inherits a value from the one before.
    // Format 0 leaves the description out even when the other two ask for it.
    mw.description = k.showDescription;
    DescFormat = k.descFormat;
    Recordset rs = row(c.db(), {{"Title", k.title}, {"OriginalTitle", k.original}, {"CustomTitle", k.custom},
                                {"Description", k.description}});
    EXPECT_EQ(FormatProfileTitle(rs, k.useOriginal, k.useCustom, k.withDescription), QString(k.expected))
        << k.expected;
  }
  // DescFormat is global and outlives the test, so it is left at 1 rather than at the last row's
  // value.
  DescFormat = 1;
}

// Within each form the sort title is tried before the display title. With "OS" and "O" empty and
// the original asked for, the search moves on to the plain form and finds "S".
TEST(TitleRules, SortTitleFallbacks) {
  MemoryCollection c;
  struct Case {
    QVariant sort, title, origSort, orig, customSort, custom;
    bool useOriginal, useCustom;
    const char* expected;
  };
  // The last row has Null in every column and must end as an empty string, not as an error.
  const Case cases[] = {
      {"S", "T", "OS", "O", "CS", "C", false, false, "S"},
      {"S", "T", "OS", "O", "CS", "C", true, false, "OS"},
      {"S", "T", "OS", "O", "CS", "C", true, true, "CS"},
      {"S", "T", "OS", "O", "", "C", true, true, "C"},
      {"S", "T", "OS", "O", "", "", true, true, "OS"},  // custom forms empty: original forms
      {"S", "T", "", "O", "", "", true, false, "O"},
      {"S", "T", "", "", "", "", true, false, "S"},
      {"", "T", "OS", "O", "", "", false, false, "T"},
      {"", "", "OS", "O", "", "", false, false, "OS"},
      {"", "", "", "O", "", "", false, false, "O"},
      {Null, Null, Null, Null, Null, Null, true, true, ""},
  };
  for (const Case& k : cases) {
    Recordset rs = row(c.db(), {{"SortTitle", k.sort}, {"Title", k.title}, {"OriginalSortTitle", k.origSort},
                                {"OriginalTitle", k.orig}, {"CustomSortTitle", k.customSort}, {"CustomTitle", k.custom}});
    EXPECT_EQ(FormatSortTitle(rs, k.useOriginal, k.useCustom), QString(k.expected)) << k.expected;
  }
}

// The preferences come from the main window here instead of from arguments. Passing true as the
// second argument leaves the custom title out even though the window asks for it.
TEST(TitleRules, MainWindowChoicesAndSeriesRowsWithoutCustomColumns) {
  MemoryCollection c;
  RecordingMainWindow mw;
  mw.original = true;
  mw.custom = true;
  Recordset profile = row(c.db(), {{"Title", "A"}, {"OriginalTitle", "B"}, {"CustomTitle", "C"}, {"SortTitle", "SA"},
                                   {"OriginalSortTitle", "SB"}, {"CustomSortTitle", "SC"}});
  // Both preferences are on, so the custom title wins: "C", and "SC" for sorting.
  EXPECT_EQ(GetProfileTitle(profile, false, false), "C");
  EXPECT_EQ(GetProfileTitle(profile, true, false), "B");
  EXPECT_EQ(GetProfileSortTitle(profile, false), "SC");
  EXPECT_EQ(GetProfileSortTitle(profile, true), "SB");
  // A TVSeries row has neither custom titles nor a description.
  Recordset series = row(c.db(), {{"Title", "Serie"}, {"OriginalTitle", "Series"}, {"SortTitle", ""},
                                  {"OriginalSortTitle", ""}});
  EXPECT_EQ(GetProfileTitle(series, true, false), "Series");
  // Both sort titles are empty, so the original title "Series" serves as the sort title.
  EXPECT_EQ(GetProfileSortTitle(series, true), "Series");
  // Without that argument the custom title is read, and a column absent from the recordset raises
  // DbError. Callers with series rows must therefore pass true.
  EXPECT_THROW(GetProfileTitle(series, false, false), DbError);
}

// The "* " mark appears when the plain title is empty and the original was not asked for. It stays
// even if the original is empty too, giving "* " alone.
TEST(TitleRules, EpisodeTitleMarksAnOriginalTitleOnly) {
  MemoryCollection c;
  RecordingMainWindow mw;
  struct Case { QVariant title, original; bool useOriginal; const char* expected; };
  const Case cases[] = {
      {"Pilot", "Le Pilote", false, "Pilot"},
      {"", "Le Pilote", false, "* Le Pilote"},
      {"", "", false, "* "},
      {Null, Null, false, "* "},
      {"Pilot", "Le Pilote", true, "Le Pilote"},
      {"Pilot", "", true, "Pilot"},
  };
  for (const Case& k : cases) {
    // Setting the preference on the window is enough, as GetEpisodeTitle takes only the recordset.
    mw.original = k.useOriginal;
    Recordset rs = row(c.db(), {{"EpisodeTitle", k.title}, {"EpisodeOriginalTitle", k.original}});
    EXPECT_EQ(GetEpisodeTitle(rs), QString(k.expected));
  }
}

TEST(TitleRules, CaptionTexts) {
  MemoryCollection c;
  struct P { QVariant title, original, custom, year, medium; const char* expected; };
  // Titles are joined by "/" in the order plain, original, custom, and repeats are skipped even
  // when not adjacent: A, B, A gives "A/B". An empty medium also drops its " - ".
  const P profiles[] = {
      {"A", "B", "C", 1999, "DVD", "A/B/C (1999) - DVD"},
      {"", "X", "", 2001, "Blu-ray", "X (2001) - Blu-ray"},
      {"A", "A", "A", 0, "", "A"},          // each title once; year 0 left out
      {"A", "B", "B", Null, "DVD", "A/B - DVD"},
      {"A", "B", "A", 2000, "", "A/B (2000)"},
      {"A", "", "", 1980, "", "A (1980)"},
  };
  for (const P& k : profiles) {
    Recordset rs = row(c.db(), {{"Title", k.title}, {"OriginalTitle", k.original}, {"CustomTitle", k.custom},
                                {"ProdYear", k.year}, {"Medium", k.medium}});
    EXPECT_EQ(GetProfileListText(rs), QString(k.expected));
  }
  struct E { QVariant title, original, airdate; const char* expected; };
  // 1899-12-30 is day zero of the OLE date format and counts as no air date, just like Null and an
  // empty text.
  const E episodes[] = {
      {"Pilot", "Le Pilote", "2004-09-22 00:00:00", "Pilot/Le Pilote (2004)"},
      {"Pilot", "", "1899-12-30 00:00:00", "Pilot"},
      {"", "Le Pilote", Null, "Le Pilote"},
      {"Pilot", "Pilot", "", "Pilot"},
  };
  for (const E& k : episodes) {
    Recordset rs = row(c.db(), {{"EpisodeTitle", k.title}, {"EpisodeOriginalTitle", k.original}, {"Airdate", k.airdate}});
    EXPECT_EQ(GetEpisodeListText(rs), QString(k.expected));
  }
}

// The caption spans the earliest to the latest year among a series' episodes. A single year is
// shown once, and a series without dated episodes keeps the bare title.
TEST(TitleRules, SeriesYearsCaption) {
  MemoryCollection c;
  RecordingMainWindow mw;
  auto episode = [&](const QString& id, const QString& series, const QVariant& airdate) {
    c.db().executeChecked("INSERT INTO Episodes (EpisodeID, SeriesID, Airdate) VALUES (?, ?, ?)", {id, series, airdate});
  };
  episode("S1E1", "Key_S1", "1995-01-10 20:00:00");
  episode("S1E2", "Key_S1", "2001-05-01 00:00:00");
  // Were the zero date counted, the caption would begin with 1899 instead of 1995.
  episode("S1E3", "Key_S1", "1899-12-30 00:00:00");
  episode("S2E1", "Key_S2", "1999-03-03 00:00:00");
  episode("S2E2", "Key_S2", "1999-04-03 00:00:00");
  episode("S3E1", "Key_S3", "1899-12-30 00:00:00");
  episode("S3E2", "Key_S3", Null);
  // The apostrophe in the key checks that the lookup handles a quote inside an ID.
  episode("S4E1", "Key_O'Neil", "2010-01-01 00:00:00");

  const std::pair<const char*, const char*> cases[] = {
      {"Key_S1", "Show (1995-2001)"}, {"Key_S2", "Show (1999)"}, {"Key_S3", "Show"}, {"Key_None", "Show"},
      {"Key_O'Neil", "Show (2010)"}};
  for (const auto& [series, expected] : cases) {
    // The result is set as the main window's caption and not returned, so it is read from there.
    GetSeriesYears(series, "Show");
    EXPECT_EQ(mw.caption, QString(expected)) << series;
  }
}
