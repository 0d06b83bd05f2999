/*
 * Writes the awards of a title, or of one episode, as HTML. The record gives the title to look up,
 * for an episode together with that of its series, and GetMovieAwards gives the rows, which are
 * walked once in one of two forms: the distinct award names, or one line per nomination whose
 * nominees nomineeText turns into person links. Both forms add the divider after each entry and
 * leave the surplus last one to be cut at the end. Both tell a new award by comparing it with the
 * previous row only, so rows of the same award must stand together.
 */
#include "skins/SkinAwards.h"

#include "core/Globals.h"
#include "database/AwardQuery.h"
#include "database/AwardTree.h"
#include "platform/Db.h"
#include "skins/SkinPeople.h"

namespace {

// The tag's settings for the nominees, gathered once before the rows are walked. The options are
// held by reference, so a NomineeLinks must not outlive the object it was built from.
struct NomineeLinks {
  bool colorNames, headshot, headshotRight;
  QString headshotWidth, divider;
  bool exportMode;
  const SkinExportOptions& options;
};

// The nominees of a row: an optional song or episode title in double quotes
// before ": ", then the names, each as a person link with its role.
QString nomineeText(const QString& nominee, const NomineeLinks& n) {
  if (nominee.isEmpty()) return QString();
  QString title;
  QStringList names;
  // The closing quote followed by a colon marks a title: in "Pilot": Ann Lee it is found at 6, so
  // the title is the first 7 characters, quotes included, and the names begin two characters
  // further, after the colon and the blank.
  const qsizetype quote = nominee.indexOf(QLatin1String("\":"));
  if (quote >= 0) {
    title = nominee.left(quote + 1);
    const QString rest = nominee.mid(quote + 1);
    if (rest.size() >= 2) names = SplitNominees(rest.mid(2));
  } else {
    names = SplitNominees(nominee);
  }
  QString out;
  for (QString name : names) {
    // The title is repeated before each name, not written once for the row.
    if (!title.isEmpty()) out += HtmlText(title) + QStringLiteral(": ");
    QString role;
    const qsizetype open = name.indexOf(QLatin1Char('('));
    // Without "(" or without a ")" after it, close is -1 and the name stays whole, with no role.
    const qsizetype close = open >= 0 ? name.indexOf(QLatin1Char(')'), open + 1) : -1;
    if (close > open) {
      role = name.mid(open + 1, close - open - 1);
      // The character before "(" is dropped as the separating blank: "Ann Lee (Actor)" has "(" at
      // 8, so the name is the first 7 characters and the role is "Actor".
      name = open >= 2 ? name.left(open - 1) : QString();
    }
    out += GetPersonLink(name, n.colorNames, n.headshot, n.headshotWidth, n.headshotRight, QStringLiteral("0"),
                         n.exportMode, false, n.options);
    if (close > open) out += QStringLiteral(" (") + HtmlText(role) + QLatin1Char(')');
    out += n.divider;
  }
  return CutDivider(out, n.divider);
}

}  // namespace

QString GetTRVAwards(const QString& tagText, const Recordset& record, bool isEpisode, bool exportMode,
                     const SkinExportOptions& options) {
  const SkinPersonScope people;
  return RecoveringTag(exportMode, QStringLiteral("AWARDS"), QStringLiteral("GetTRVAwards"), [&](QString& out) {
    QString title = record.text(QStringLiteral("OriginalTitle"));
    if (title.isEmpty()) title = record.text(QStringLiteral("Title"));
    // Without a title there is nothing to look up, and the tag's text stays empty: not even
    // IfNoAwards is written.
    if (title.isEmpty()) return;
    const QString ifNone = SkinAttr(tagText, "IfNoAwards", "");
    const bool awardList = SkinFlag(tagText, "GetAwardList", "NO");
    const QString onlyAward = SkinAttr(tagText, "ShowOnlyAward", "");
    const QString divider = SkinAttr(tagText, "Divider", "BREAK");
    Recordset rs;
    if (isEpisode) {
      Recordset series = CurrentDb().openRecordset(
          QStringLiteral("SELECT OriginalTitle, Title FROM TVSeries WHERE SeriesID = ?"),
          {record.text(QStringLiteral("SeriesID"))});
      // An episode's awards are looked up under its series' title, so a missing series row ends
      // the tag with an error instead of the IfNoAwards text.
      if (series.eof()) throw SkinTagError(QStringLiteral("No current record."));
      QString seriesTitle = series.text(QStringLiteral("OriginalTitle"));
      if (seriesTitle.isEmpty()) seriesTitle = series.text(QStringLiteral("Title"));
      rs = GetMovieAwards(seriesTitle, title, true);
    } else {
      const QVariant year = record.value(QStringLiteral("ProdYear"));
      // A year that is null or 0 is passed as an empty string, not as "0".
      rs = GetMovieAwards(title, year.isNull() || year.toInt() == 0 ? QString() : QString::number(year.toInt()), false);
    }
    auto award = [&] { return rs.text(QStringLiteral("Award")); };
    auto wanted = [&] { return onlyAward.isEmpty() || award().compare(onlyAward, Qt::CaseInsensitive) == 0; };
    if (awardList) {
      QString previous;
      bool first = true;
      for (; !rs.eof(); rs.moveNext()) {
        if (!wanted()) continue;
        // The check of first keeps an award with an empty name in the first row from being taken
        // for a repeat of the still empty previous. Names that differ only in case count as one
        // here, while the nomination rows below compare them exactly.
        if (!first && award().toCaseFolded() == previous) continue;  // rows come ordered by award
        first = false;
        previous = award().toCaseFolded();
        out += HtmlText(award()) + divider;
      }
    } else {
      const bool showAward = SkinFlag(tagText, "ShowAwardName", "YES");
      const bool showYear = SkinFlag(tagText, "ShowYear", "YES");
      const bool showCategory = SkinFlag(tagText, "ShowCategory", "YES");
      const bool showNominees = SkinFlag(tagText, "ShowNominees", "YES");
      const bool nameOnce = SkinFlag(tagText, "NameAwardOnce", "NO");
      const QString onceDivider = SkinAttr(tagText, "NameOnlyOnceDivider", "");
      const QString sub[4] = {SkinAttr(tagText, "SubDivider1", " - "), SkinAttr(tagText, "SubDivider2", " - "),
                              SkinAttr(tagText, "SubDivider3", " - "), SkinAttr(tagText, "SubDivider4", " - ")};
      const QString ifWon = SkinAttr(tagText, "IfWon", "X"), ifNotWon = SkinAttr(tagText, "IfNotWon", "");
      const NomineeLinks links{SkinFlag(tagText, "ColorNames", "YES"),
                               SkinFlag(tagText, "ShowHeadshot", "NO"),
                               SkinFlag(tagText, "HeadshotRight", "NO"),
                               SkinAttr(tagText, "HeadshotWidth", "30"),
                               SkinAttr(tagText, "NomineesDivider", ", "),
                               exportMode,
                               options};
      QString previous;
      bool first = true;
      for (; !rs.eof(); rs.moveNext()) {
        if (!wanted()) continue;
        const QString name = award();
        const bool sameAward = !first && name == previous;
        QString row;
        int k = 0;
        // When a new award begins, the divider after the last row gives way to
        // NameOnlyOnceDivider, which so separates the groups.
        if (nameOnce && !first && !sameAward) out = CutDivider(out, divider) + onceDivider;
        if (showAward) {
          if (!(nameOnce && sameAward)) row += HtmlText(name) + sub[0];
          // Counted even when the repeated name is left out, so that the year and category keep
          // the same dividers in every row of a group.
          k = 1;
        }
        if (showYear) row += HtmlText(rs.text(QStringLiteral("Year"))) + sub[k++];
        if (showCategory) row += HtmlText(rs.text(QStringLiteral("Category"))) + sub[k++];
        // The won marker is written whatever parts are shown. With award, year and category all
        // shown k is 3 and the marker takes the fourth divider; with the category alone it takes
        // the second.
        row += QStringLiteral("<NOBR>") + (FlagColumn(rs, QStringLiteral("Won")) ? ifWon : ifNotWon) + QStringLiteral("</NOBR>") +
               sub[std::min(k, 3)];
        if (showNominees) row += nomineeText(rs.text(QStringLiteral("Nominee")), links);
        out += row + divider;
        previous = name;
        first = false;
      }
    }
    // Also reached when ShowOnlyAward matched none of the rows, so IfNoAwards stands for that case
    // too.
    out = out.isEmpty() ? ifNone : CutDivider(out, divider);
  });
}
