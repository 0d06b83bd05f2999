/*
 * Builds the HTML of the tags that show a profile's records, such as box sets, episodes, viewings,
 * loans, events, discs and reviews, and the folder addresses that pages put before covers,
 * headshots and note links. Most tag functions take the same path: inside a RecoveringTag callback
 * they read the tag's attributes, query by id through SkinRows, append each row with a divider to
 * out and cut the last divider. The export flag chooses between the program's own blank.html links
 * and relative addresses in the exported site, and between the main window's title choices and the
 * export's options. While listing episodes for an export, GetTRVEpisodes also reports progress and
 * has the episode pages written.
 */
#include "skins/SkinRecordTags.h"

#include <cmath>

#include "core/DateText.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Progress.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "database/ChildRows.h"
#include "database/Loans.h"
#include "database/EpisodeOrder.h"
#include "database/TitleRules.h"
#include "platform/Db.h"
#include "platform/TextChars.h"
#include "shell/FolderPicker.h"
#include "skins/SkinFiles.h"
#include "skins/SkinImage.h"
#include "skins/SkinPeople.h"
#include "skins/SkinRender.h"

namespace {

// The title choices: the main window's View menu, or the export's own.
bool useOriginal(bool exportMode, const SkinExportOptions& o) {
  // An export never asks the main window here, so its titles do not depend on what the View menu
  // is set to.
  return exportMode ? o.useOriginalTitle : mainWindow().UseOriginalTitle();
}
bool useCustom(bool exportMode, const SkinExportOptions& o) {
  return exportMode ? o.useCustomTitle : mainWindow().UseCustomTitle();
}

// One entry of a box-set or parent list: the cover, or the title (and UPC)
// linked to that profile.
QString profileEntry(const QString& tagText, const Recordset& rs, const QString& profileId, bool covers, bool upcs,
                     bool exportMode, const SkinExportOptions& options) {
  // With covers on, the image tag is the whole entry; the title and the UPC are not used.
  if (covers) return GetDPImage(tagText, profileId, exportMode, true, options);
  QString name = FormatProfileTitle(rs, useOriginal(exportMode, options), useCustom(exportMode, options), false);
  if (upcs) name += QStringLiteral(" (") + FormatUPC(rs.text(QStringLiteral("UPC"))) + QLatin1Char(')');
  const QString target = exportMode ? ExportProfileLink(profileId)
                                    : QStringLiteral("blank.html?profileid=") + SkinLinkValue(profileId);
  // The name is escaped here once, after the UPC was added, so the earlier steps must work with
  // plain text.
  return QStringLiteral("<A HREF=\"") + target + QStringLiteral("\">") + HtmlText(name) + QStringLiteral("</A>");
}

// Appends to out as it goes and returns the divider it used, which the caller needs to cut the one
// left after the last entry. idColumn names the column with the profile to link to: ChildID when
// listing contents, BoxSetID when listing parents.
QString profileList(const QString& tagText, Recordset rs, const QString& idColumn, bool covers, bool exportMode,
                    const SkinExportOptions& options, QString& out) {
  const QString divider = SkinAttr(tagText, "Divider", ", ");
  const bool upcs = SkinFlag(tagText, "ShowUPCs", "NO");
  for (; !rs.eof(); rs.moveNext())
    out += QStringLiteral("<NOBR>") +
           profileEntry(tagText, rs, rs.text(idColumn), covers, upcs, exportMode, options) + QStringLiteral("</NOBR>") +
           divider;
  return divider;
}

// A date value as the tags show it: the general date text, "" for null and the no-date.
QString dateText(const QVariant& v) { return IsNoDate(v) ? QString() : GeneralDateText(v); }

// A width as HTML needs it: the shortest decimal text with ".".
QString widthText(double v) { return QString::number(v, 'g', 15); }

}  // namespace

// ---- box sets and episodes ----

QString GetDPBoxsetContent(const QString& tagText, const QString& id, bool isEpisode, bool exportMode,
                           const SkinExportOptions& options) {
  // Box-set contents belong to profiles, so an episode gives an empty text without a query.
  if (isEpisode) return QString();
  return RecoveringTag(exportMode, QStringLiteral("BOXSETCONTENTS"), QStringLiteral("GetDPBoxsetContent"),
                       [&](QString& out) {
                         const bool covers = SkinFlag(tagText, "ShowCovers", "NO");
                         // Builds a CASE that sorts each title by the first of its names that is
                         // filled in: custom, then original (each only when chosen), then the
                         // normal one, with the sort form ahead of the plain form. A NULL column
                         // fails the <> '' test as an empty one does and falls through to the
                         // next. Only fixed text goes into this string; the id is bound as a
                         // parameter.
                         QString key = QStringLiteral("CASE");
                         if (useCustom(exportMode, options))
                           key += QStringLiteral(" WHEN p.CustomSortTitle <> '' THEN p.CustomSortTitle"
                                                 " WHEN p.CustomTitle <> '' THEN p.CustomTitle");
                         if (useOriginal(exportMode, options))
                           key += QStringLiteral(" WHEN p.OriginalSortTitle <> '' THEN p.OriginalSortTitle"
                                                 " WHEN p.OriginalTitle <> '' THEN p.OriginalTitle");
                         key += QStringLiteral(" WHEN p.SortTitle <> '' THEN p.SortTitle"
                                               " WHEN p.Title <> '' THEN p.Title END");
                         // ProfileID as the last sort key fixes the order of profiles whose titles
                         // are equal apart from ASCII case, so repeated renders list them alike.
                         const QString divider = profileList(
                             tagText,
                             SkinRows(QStringLiteral("SELECT p.*, b.ChildID FROM BoxSet b INNER JOIN Profiles p "
                                                 "ON p.ProfileID = b.ChildID WHERE b.BoxSetID = ? ORDER BY ") +
                                      key + QStringLiteral(" COLLATE NOCASE, p.ProfileID"),
                                  {id}),
                             QStringLiteral("ChildID"), covers, exportMode, options, out);
                         out = CutDivider(out, divider);
                       });
}

QString GetTRVParent(const QString& tagText, const QString& id, bool isEpisode, bool exportMode,
                     const SkinExportOptions& options) {
  return RecoveringTag(exportMode, QStringLiteral("PARENT"), QStringLiteral("GetTRVParent"), [&](QString& out) {
    const bool covers = SkinFlag(tagText, "ShowCover", "NO");
    // An episode's parents are the profiles that contain it, a profile's parents are the box sets
    // it belongs to. The first query renames ProfileID to BoxSetID so that one idColumn serves
    // both.
    const QString sql =
        isEpisode ? QStringLiteral("SELECT p.*, p.ProfileID AS BoxSetID FROM Profile2Episodes pe INNER JOIN Profiles p "
                                   "ON p.ProfileID = pe.ProfileID WHERE pe.EpisodeID = ?")
                  : QStringLiteral("SELECT p.*, b.BoxSetID FROM BoxSet b INNER JOIN Profiles p "
                                   "ON p.ProfileID = b.BoxSetID WHERE b.ChildID = ?");
    const QString divider =
        profileList(tagText, SkinRows(sql, {id}), QStringLiteral("BoxSetID"), covers, exportMode, options, out);
    out = CutDivider(out, divider);
  });
}

QString GetTRVEpisodes(const QString& tagText, const QString& id, bool isEpisode, bool exportMode,
                       const SkinExportOptions& options) {
  if (isEpisode) return QString();
  return RecoveringTag(exportMode, QStringLiteral("EPISODES"), QStringLiteral("GetTRVEpisodes"), [&](QString& out) {
    const bool number = SkinFlag(tagText, "ShowEpNumber", "YES");
    const bool showTitle = SkinFlag(tagText, "ShowTitle", "YES");
    const bool original = SkinFlag(tagText, "UseOriginalTitle", "NO");
    const bool airDate = SkinFlag(tagText, "ShowAirDate", "NO");
    const QString divider = SkinAttr(tagText, "Divider", "BREAK");
    // Decides both the link form and whether pages are written below, so an exported list links to
    // an episode page only when this export asks for such pages.
    const bool pages = exportMode && (options.episodePages || GenerateEpisodeHTML());
    // The aliases give the episode columns the names Title, OriginalTitle and Released, under
    // which they are read below; the same row is also passed to FormatProfileTitle.
    Recordset rs = SkinRows(QStringLiteral("SELECT e.EpisodeID, e.SeriesID, e.Season, e.EpisodeNo, e.EpisodeTitle AS Title, "
                                       "e.EpisodeOriginalTitle AS OriginalTitle, e.AirDate AS Released "
                                       "FROM Episodes e INNER JOIN Profile2Episodes p ON e.EpisodeID = p.EpisodeID "
                                       "WHERE p.ProfileID = ? ORDER BY e.SeriesID, ") +
                            EpisodeOrderSql(QStringLiteral("e")),
                        {id});
    for (; !rs.eof(); rs.moveNext()) {
      const QString episodeId = rs.text(QStringLiteral("EpisodeID"));
      QString line = number ? rs.text(QStringLiteral("EpisodeNo")) : QString();
      if (showTitle) {
        // The number is normalized and followed by ". " only when a title comes after it. Without
        // a title the stored text is shown as it is, and an empty number adds no dot.
        if (!line.isEmpty()) line = NormalizeNumber(line) + QStringLiteral(". ");
        QString title = rs.text(QStringLiteral("Title")), originalTitle = rs.text(QStringLiteral("OriginalTitle"));
        // Each title stands in for the other when one is missing: with an empty title and the
        // original "Der Anfang", both become "Der Anfang". If both are empty the line holds just
        // the number.
        if (originalTitle.isEmpty()) originalTitle = title;
        if (title.isEmpty()) title = originalTitle;
        line += original ? originalTitle : title;
      }
      // Escaped before the date and the link are put around it; the date is escaped on its own, so
      // nothing is escaped twice.
      line = HtmlText(line);
      if (airDate) {
        const QVariant aired = rs.value(QStringLiteral("Released"));
        if (!IsNoDate(aired)) line += QStringLiteral(" (") + HtmlText(GeneralDateText(aired)) + QLatin1Char(')');
      }
      QString entry;
      if (!exportMode) {
        entry = QStringLiteral("<NOBR><A HREF=\"blank.html?episodeid=") + SkinLinkValue(episodeId) +
                QStringLiteral("\">") + line + QStringLiteral("</A></NOBR>");
      } else if (pages) {
        entry = QStringLiteral("<NOBR><A HREF='../Episodes/") + ExportLinkFileName(ExportPageName(episodeId)) +
                QStringLiteral(".html'>") + line + QStringLiteral("</A></NOBR>");
      } else {
        entry = QStringLiteral("<NOBR>") + line + QStringLiteral("</NOBR>");
      }
      out += entry + divider;
      // The page of an episode is requested while its list entry is made, so this runs once for
      // each row listed. The callback may be unset, in which case only the progress text is
      // updated.
      if (pages) {
        progress().AddSubInfo(QStringLiteral("Episode ") + FormatProfileTitle(rs, options.useOriginalTitle, false, false));
        if (options.writeEpisodePage) options.writeEpisodePage(episodeId);
      }
    }
    out = CutDivider(out, divider);
  });
}

// ---- viewing and loans ----

QString GetDPLastWatched(const QString& id, bool byUser, bool exportMode) {
  return RecoveringTag(exportMode, QStringLiteral("LASTWATCHED"), QStringLiteral("GetDPLastWatched"), [&](QString& out) {
    // Newest first, so the single row read below is the last viewing; no loop is needed.
    Recordset rs = SkinRows(QStringLiteral("SELECT UserID, EventTimeStamp FROM Events WHERE ProfileID = ? AND "
                                       "EventType = 'Watched' ORDER BY EventTimeStamp DESC"),
                        {id});
    if (rs.eof()) return;
    out = HtmlText(byUser ? rs.text(QStringLiteral("UserID")) : dateText(rs.value(QStringLiteral("EventTimeStamp"))));
  });
}

// This one has no RecoveringTag around it, so an error of the query goes straight to the caller.
QString GetDPLoanedTo(const QString& tagText, const QString& id, bool isEpisode) {
  if (isEpisode) return QString();
  Recordset rs = SkinRows(QStringLiteral("SELECT UserID FROM LoanInfo WHERE ProfileID = ?"), {id});
  if (rs.eof()) return SkinAttr(tagText, "IfNotLoaned", "");
  // IfLoaned takes the place of the borrower's id and is returned just as the skin wrote it, while
  // the id from the database is escaped.
  const QString ifLoaned = SkinAttr(tagText, "IfLoaned", "");
  return ifLoaned.isEmpty() ? HtmlText(rs.text(QStringLiteral("UserID"))) : ifLoaned;
}

QString GetDPLoanedDue(const QString& tagText, const QString& id, bool isEpisode, bool exportMode) {
  if (isEpisode) return QString();
  return RecoveringTag(exportMode, QStringLiteral("LOANEDDUE"), QStringLiteral("GetDPLoanedDue"), [&](QString& out) {
    Recordset rs = SkinRows(QStringLiteral("SELECT UserID, LoanedDue FROM LoanInfo WHERE ProfileID = ?"), {id});
    if (rs.eof()) return;
    const QVariant due = rs.value(QStringLiteral("LoanedDue"));
    const QString ifOverdue = SkinAttr(tagText, "IfOverdue", "");
    // The overdue test is made only when the skin supplies a text for it. Otherwise, or when the
    // loan is not overdue, the due date is shown, which is empty for a loan without one.
    if (!ifOverdue.isEmpty() && IsLoanOverdue(DateFromValue(due), rs.text(QStringLiteral("UserID")), id)) {
      out = ifOverdue;
      return;
    }
    out = HtmlText(dateText(due));
  });
}

QString GetTRVEvents(const QString& tagText, const QString& id, bool exportMode) {
  return RecoveringTag(exportMode, QStringLiteral("EVENTS"), QStringLiteral("GetTRVEvents"), [&](QString& out) {
    const QString divider = SkinAttr(tagText, "Divider", "BREAK");
    const QString subDivider = SkinAttr(tagText, "SubDivider", ", ");
    const QString onlyType = SkinAttr(tagText, "OnlyShowType", "");
    const QString format = SkinAttr(tagText, "DateFormat", "");
    const bool showType = SkinFlag(tagText, "ShowType", "YES");
    const QString nameDivider = SkinAttr(tagText, "NameDivider", ", ");
    const bool grouped = SkinFlag(tagText, "GroupNames", "NO");
    QString sql = QStringLiteral("SELECT UserID, EventType, EventTimeStamp FROM Events WHERE ProfileID = ?");
    // The values are bound by position, so the type must be appended after the id, in the order of
    // the question marks.
    DbParams params{id};
    if (!onlyType.isEmpty()) {
      sql += QStringLiteral(" AND EventType = ?");
      params.emplace_back(onlyType);
    }
    // Grouping below compares each row only with the one before, so it relies on this order to
    // bring events of the same time together.
    sql += QStringLiteral(" ORDER BY EventTimeStamp, UserID, EventType");
    QString previous;
    bool first = true;
    for (Recordset rs = SkinRows(sql, params); !rs.eof(); rs.moveNext()) {
      const QVariant stamp = rs.value(QStringLiteral("EventTimeStamp"));
      QString date;
      // The tag's DateFormat wins over the general date text; a missing date stays empty and skips
      // both.
      if (!IsNoDate(stamp)) date = format.isEmpty() ? GeneralDateText(stamp) : FormatDatePattern(DateFromValue(stamp), format);
      date = HtmlText(date);
      const QString type = HtmlText(TranslateIfSet(tagText, rs.text(QStringLiteral("EventType"))));
      const QString user = HtmlText(rs.text(QStringLiteral("UserID")));
      if (!grouped) {
        out += date;
        if (showType) out += subDivider + type;
        out += subDivider + user + divider;
      } else {
        // The comparison uses the formatted text, so a DateFormat that shows less detail makes
        // larger groups. Two viewings on date D by Ann and Bob give "D, Watched, Ann, Watched,
        // Bob" with the default dividers.
        if (first || date != previous) {
          // The divider goes in front of each group but the first, so a grouped list has no
          // divider at its end to cut.
          if (!first) out += divider;
          out += date;
        }
        if (showType) out += nameDivider + type;
        out += subDivider + user;
      }
      previous = date;
      first = false;
    }
    if (!grouped) out = CutDivider(out, divider);
  });
}

// ---- discs, review, notes ----

QString GetDPDiscs(const QString& tagText, const QString& id, bool skip, bool exportMode) {
  if (skip) return QString();
  return RecoveringTag(exportMode, QStringLiteral("DISCS"), QStringLiteral("GetDPDiscs"), [&](QString& out) {
    const QString sub = SkinAttr(tagText, "Subdivider", " - ");
    const QString divider = SkinAttr(tagText, "Divider", ", ");
    const bool ids = SkinFlag(tagText, "ShowDiscIDs", "NO"), sides = SkinFlag(tagText, "ShowSides", "NO"),
               labels = SkinFlag(tagText, "ShowLabels", "NO"), showSlots = SkinFlag(tagText, "ShowSlots", "NO"),
               locations = SkinFlag(tagText, "ShowLocations", "NO"),
               descriptions = SkinFlag(tagText, "ShowDescriptions", "NO");
    // The lambdas in this loop write to the disc text of the current row, so the order of the
    // calls below is the order of the fields on the page.
    for (Recordset rs = SkinRows(ChildRowsSql(ChildList::Discs), {id}); !rs.eof();
         rs.moveNext()) {
      QString disc;
      auto field = [&](bool on, const char* column) {
        const QString v = rs.text(QString::fromLatin1(column));
        if (on && !v.isEmpty()) disc += HtmlText(v) + sub;
      };
      // Two sides become one field: "A1" and "B1" give "A1, B1" and then the subdivider. When both
      // are empty nothing is added, not even the subdivider.
      auto pair = [&](bool on, const char* a, const char* b) {
        if (!on) return;
        const QString sideA = rs.text(QString::fromLatin1(a)), sideB = rs.text(QString::fromLatin1(b));
        disc += HtmlText(sideA);
        if (!sideB.isEmpty()) disc += QStringLiteral(", ") + HtmlText(sideB);
        if (!sideA.isEmpty() || !sideB.isEmpty()) disc += sub;
      };
      field(descriptions, "Description");
      field(locations, "Location");
      field(showSlots, "Slot");
      pair(ids, "DiscIDSideA", "DiscIDSideB");
      pair(labels, "LabelSideA", "LabelSideB");
      if (sides) {
        // Flipper is asked first, so a disc flagged both as a flipper and as dual-sided is shown
        // as "Flipper".
        const char* side = FlagColumn(rs, "Flipper")      ? "Flipper"
                           : FlagColumn(rs, "DualSided") ? "Double-Sided"
                                                         : "Single-Sided";
        disc += HtmlText(TranslateIfSet(tagText, QString::fromLatin1(side))) + sub;
        const char* layer = FlagColumn(rs, "DualLayered") ? "Double-Layered" : "Single-Layered";
        disc += HtmlText(TranslateIfSet(tagText, QString::fromLatin1(layer))) + sub;
      }
      // Each field ended with the subdivider, so the last one is cut here, before the list divider
      // is added.
      out += CutDivider(disc, sub) + divider;
    }
    out = CutDivider(out, divider);
  });
}

QString GetDPReview(const QString& tagText, const QString& id, bool exportMode) {
  return RecoveringTag(exportMode, QStringLiteral("REVIEW"), QStringLiteral("GetDPReview"), [&](QString& out) {
    Recordset rs = SkinRows(QStringLiteral("SELECT Film, Video, Audio, Extras FROM Reviews WHERE ProfileID = ?"), {id});
    if (rs.eof()) return;
    const QString widthAttr = SkinAttr(tagText, "Width", "100");
    // Stays 100 when the Width attribute is not numeric, so the divisions below always have a
    // number to work with.
    double width = 100;
    if (IsNumericText(widthAttr)) {
      QString t = widthAttr.trimmed();
      if (DecimalSeparator != QLatin1String(".")) t.replace(DecimalSeparator, QStringLiteral("."));
      width = t.toDouble();
    }
    QString html = QStringLiteral("<TABLE CELLPADDING=0 CELLSPACING=0 WIDTH=") + widthText(width) + QStringLiteral(" HEIGHT=") +
                   SkinAttr(tagText, "Height", "20") + QStringLiteral(" BORDER=1 BGCOLOR=\"") + SkinAttr(tagText, "BGColor", "") +
                   QStringLiteral("\"><TR>");
    // Running total of the width taken by the bars, rounded after each cell; the last cell of the
    // table is sized from it.
    double used = 0;
    const struct { const char* column; const char* colour; } bars[] = {
        {"Film", "#0080FF"}, {"Video", "#00FF80"}, {"Audio", "#FF8080"}, {"Extras", "#FFFF80"}};
    for (const auto& bar : bars) {
      const QVariant v = rs.value(QString::fromLatin1(bar.column));
      const int mark = v.isNull() ? 0 : v.toInt();
      // A mark above 0 counts as one half more than its value: mark 1 is 2 halves, one full cell,
      // and mark 4 is 5 halves, two full cells and a half one. A null or 0 mark draws nothing.
      const int halves = mark == 0 ? 0 : mark + 1;
      const QString colour = QStringLiteral("BGCOLOR=\"") + QString::fromLatin1(bar.colour) + QStringLiteral("\"></TD>");
      for (int i = 0; i < halves / 2; ++i) {
        // A full cell takes a twentieth of the width and is written 1 smaller: at width 100 it
        // advances used by 5 and is written as 4.
        html += QStringLiteral("<TD WIDTH=") + widthText(width / 20 - 1) + QLatin1Char(' ') + colour;
        used = std::nearbyint(used + width / 20);
      }
      if (halves % 2) {
        // The Audio half cell is written with one more blank before its colour, which makes no
        // difference to how HTML reads the tag.
        const bool audio = QLatin1String(bar.column) == QLatin1String("Audio");
        html += QStringLiteral("<TD WIDTH=") + widthText(width / 40 - 1) + (audio ? QStringLiteral("  ") : QStringLiteral(" ")) +
                colour;
        // A half cell advances by a fortieth, and rounding keeps used whole: at width 100, two
        // full cells and a half go 5, 10, 12.5, and the last becomes 12 because halves round to
        // even.
        used = std::nearbyint(used + width / 40);
      }
    }
    // The uncoloured last cell takes what is left: with used at 12 of 100 it is 88 wide.
    out = html + QStringLiteral("<TD WIDTH=") + widthText(width - used) + QStringLiteral("></TD></TR></TABLE>");
  });
}

// Replaces each "..\" and "../" in the text, not just a leading one, with the address of the user
// data folder. The slash is ensured before conversion so that the rest of the path joins on:
// "../Pics/a.jpg" continues with "Pics/a.jpg" below that folder.
QString ResolveNotesPaths(const QString& text) {
  const QString url = PathToFileURL(WithTrailingSlash(UserDataFolder));
  QString out = text;
  out.replace(QLatin1String("..\\"), url);
  out.replace(QLatin1String("../"), url);
  return out;
}

QString SkinProgramLocation(const SkinContext& c) {
  // Exported pages lie in folders one level below the site's root, so one step up reaches what the
  // program folder holds for program pages.
  if (c.exportMode) return QStringLiteral("../");
  return PathToFileURL(WithTrailingSlash(ProgramFolder));
}

QString SkinCoverPath(const SkinContext& c) {
  if (c.exportMode) {
    switch (c.options.cover) {
      case SkinExportOptions::CoverSource::CopyLocal: return QStringLiteral("../Covers/");
      case SkinExportOptions::CoverSource::Thumbnails: {
        QString key = c.id;
        // The prefix must go before the first characters are taken, since they name the folder:
        // "Key_123456" becomes "123456" and leads to the folder "12".
        key.remove(QStringLiteral("Key_"));
        // Episodes and profiles made here have no thumbnail in the catalogue:
        // their covers are the site's own.
        if (c.isEpisode || key.left(3).compare(QLatin1String("trv"), Qt::CaseInsensitive) == 0)
          return QStringLiteral("../Covers/");
        return kCatalogueThumbnailBase + ExportLinkFileName(FirstChars(key, 2)) + QLatin1Char('/');
      }
      // Leaves the switch for the return below, so an export that links local files uses the same
      // cover folder address as a program page.
      case SkinExportOptions::CoverSource::LinkLocal: break;
    }
  }
  return PathToFileURL(CoverFolder);
}

QString SkinHeadshotPath(const SkinContext& c) {
  // Must agree with the test in GetHeadshotImageTag, which copies headshots in the same cases;
  // otherwise pages would point to a folder that was not filled. The thumbnail choice concerns
  // covers only, so headshots still come from the site then.
  if (c.exportMode && c.options.cover != SkinExportOptions::CoverSource::LinkLocal) return QStringLiteral("../Headshots/");
  return PathToFileURL(HeadshotFolder);
}

QString SkinNotesPaths(const QString& notes, const SkinContext& c) {
  // Exported notes keep their "../" as written, which from a page's folder leads to the root of
  // the site; only program pages need the user data folder put in.
  return c.exportMode ? notes : ResolveNotesPaths(notes);
}
