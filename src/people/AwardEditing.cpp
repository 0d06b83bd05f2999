/*
 * Turns the editable award tree into rows of the Awards table and holds the rules for working on
 * that tree. Each node carries a text tag in column 0, whose first letters decide its kind and
 * with it the commands offered for it. Small text functions build and split nominee and song
 * texts. On saving, AwardTreeRows flattens the tree and SaveAwardTree replaces the stored rows of
 * one award and year with the result. The tree itself is only read here.
 */
#include "people/AwardEditing.h"

#include <QTreeWidget>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/AwardTree.h"
#include "database/FieldText.h"
#include "platform/Db.h"

namespace {

QString tagOf(const QTreeWidgetItem* node) { return node ? node->data(0, AwardTagRole).toString() : QString(); }

constexpr int kNomineeLength = 255;

}  // namespace

// Only the first three letters count, case included: "Movie|1997" becomes Movie, while an empty or
// unknown tag becomes Other. AwardTreeRows compares whole tags for songs and nominees, so those
// must be spelled exactly.
AwardNodeKind AwardNodeKindOfTag(const QString& tag) {
  const QString head = tag.left(3);
  if (head == QLatin1String("Cat")) return AwardNodeKind::Category;
  if (head == QLatin1String("Won")) return AwardNodeKind::Won;
  if (head == QLatin1String("Los")) return AwardNodeKind::Lost;
  if (head == QLatin1String("Mov")) return AwardNodeKind::Movie;
  if (head == QLatin1String("Son")) return AwardNodeKind::Song;
  if (head == QLatin1String("Nom")) return AwardNodeKind::Nominee;
  return AwardNodeKind::Other;
}

AwardNodeKind AwardNodeKindOf(const QTreeWidgetItem* node) { return AwardNodeKindOfTag(tagOf(node)); }

TreeButtonState DisableTreeButtons() { return TreeButtonState{}; }

TreeButtonState EnableTreeButtons(const QTreeWidgetItem* node) {
  TreeButtonState s;
  if (!node) return s;
  s.mRemove = true;
  s.removeEntry = true;
  switch (AwardNodeKindOf(node)) {
    case AwardNodeKind::Category:
      s.mDash = false;
      break;
    case AwardNodeKind::Won:
    case AwardNodeKind::Lost:
      s.addMovie = s.addPerson = true;
      s.mAddMovie = s.mAddPerson = true;
      s.mDash = s.mRemove = false;
      s.removeEntry = false;
      break;
    case AwardNodeKind::Movie:
      s.addPerson = s.addSong = s.addMovie = true;
      s.mAddPerson = s.mAddSong = true;
      // With any child present no further song can be added. If the first child is a song, people
      // can no longer be added to the film itself either, so of the three commands set first only
      // addMovie stays on.
      if (node->childCount() > 0) {
        s.addSong = s.mAddSong = false;
        if (tagOf(node->child(0)) == QLatin1String("Song")) s.addPerson = s.mAddPerson = false;
      }
      s.movieYearEnabled = true;
      s.movieYear = tagOf(node).section(u'|', 1);
      break;
    case AwardNodeKind::Song:
      s.addPerson = s.addMovie = true;
      s.mAddPerson = true;
      break;
    case AwardNodeKind::Nominee:
      s.mDash = s.mAddFunction = true;
      s.addMovie = true;
      break;
    case AwardNodeKind::Other:
      break;
  }
  return s;
}

// "Name (Writer/Producer)" gives the name "Name" and the role "Writer/Producer". Text without
// parentheses, or with a ")" ahead of the first "(", comes back whole with an empty role.
NomineeRole SplitNomineeRole(const QString& text) {
  const int open = text.indexOf(u'(');
  const int close = text.indexOf(u')');
  if (open < 0 || close <= open) return {text, QString()};
  const int lastClose = text.lastIndexOf(u')');
  const QString role = text.mid(open + 1, lastClose - open - 1);
  // The name ends before the last " ("; a "(" without a blank before it ends it there.
  const int cut = text.lastIndexOf(QLatin1String(" ("));
  return {cut >= 0 ? text.left(cut) : text.left(open), role};
}

QString NomineeWithRole(const QString& name, const QString& answer) {
  if (answer.isEmpty()) return name;
  QString role = answer;
  // The blank after a comma goes first, so that "Writer, Producer" ends as "Writer/Producer" and
  // not as "Writer/ Producer".
  role.replace(QLatin1String(", "), QLatin1String(","));
  role.replace(u',', u'/');
  return name + QStringLiteral(" (") + role + u')';
}

QString QuotedSongTitle(const QString& title) {
  QString t = title.trimmed();
  if (!t.startsWith(u'"')) t.prepend(u'"');
  // The length test is for an empty title or a lone quote mark: the text is then a single mark
  // that both starts and ends with a quote, and still needs its second one.
  if (t.size() < 2 || !t.endsWith(u'"')) t.append(u'"');
  return t;
}

bool CategoryExists(const QTreeWidget* tree, const QString& name) {
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* node = tree->topLevelItem(i);
    if (AwardNodeKindOf(node) == AwardNodeKind::Category && node->text(0) == name) return true;
  }
  return false;
}

std::vector<SavedAwardRow> AwardTreeRows(const QTreeWidget* tree) {
  std::vector<SavedAwardRow> rows;
  const QString sep = QStringLiteral(", ");
  for (int c = 0; c < tree->topLevelItemCount(); ++c) {
    const QTreeWidgetItem* category = tree->topLevelItem(c);
    if (AwardNodeKindOf(category) != AwardNodeKind::Category) continue;
    for (int g = 0; g < category->childCount(); ++g) {
      const QTreeWidgetItem* group = category->child(g);
      const bool won = tagOf(group) == QLatin1String("Won");
      for (int t = 0; t < group->childCount(); ++t) {
        const QTreeWidgetItem* entry = group->child(t);
        const QString tag = tagOf(entry);
        QString title = kNoSpecificFilmTitle;
        QString names, song, filmYear;
        if (tag.startsWith(QLatin1String("Movie"))) {
          title = entry->text(0);
          // Skips the six characters of "Movie|", so "Movie|1997" leaves "1997"; a bare "Movie"
          // leaves nothing and the year becomes 0.
          filmYear = tag.mid(6);
        }
        if (tag == QLatin1String("Song")) song = entry->text(0);
        if (tag == QLatin1String("Nominee")) names += entry->text(0) + sep;
        for (int i = 0; i < entry->childCount(); ++i) {
          const QTreeWidgetItem* child = entry->child(i);
          const QString childTag = tagOf(child);
          if (childTag == QLatin1String("Song")) song = child->text(0);
          if (childTag == QLatin1String("Nominee")) names += child->text(0) + sep;
          // This level holds the entries below a film's song, for example; their texts are taken
          // as names without a look at their tags.
          for (int k = 0; k < child->childCount(); ++k) names += child->child(k)->text(0) + sep;
        }
        // The last separator has to go before the song is put in front; the other way round, a
        // song without names would lose its ": " here. The song "Blue" with A and B gives "Blue":
        // A, B.
        if (!names.isEmpty()) names.chop(sep.size());
        if (!song.isEmpty()) names = song + QStringLiteral(": ") + names;
        SavedAwardRow row;
        row.movieTitle = title.trimmed();
        row.category = category->text(0).trimmed();
        row.won = won;
        row.nominee = names.trimmed();
        row.movieYear = filmYear.trimmed().toInt();  // empty or not a number: 0
        rows.push_back(std::move(row));
      }
    }
  }
  return rows;
}

bool SaveAwardTree(const QTreeWidget* tree, const QString& award, const QString& yearText, QString* error) {
  TraceLog(QStringLiteral("SaveAwardTree(") + award + QStringLiteral(", ") + yearText + u')', TraceLevel::Enter);
  auto fail = [error](const QString& why) {
    TraceLog(QStringLiteral("SaveAwardTree: ") + why, TraceLevel::Error);
    if (error) *error = why;
    return false;
  };
  if (!CurrentDatabase) return fail(QStringLiteral("No open database!"));
  bool ok = false;
  const int year = yearText.trimmed().toInt(&ok);
  if (!ok || award.isEmpty())
    return fail(Translate(QStringLiteral("No award year is loaded.")));
  // All rows are built and measured before the database is touched, so one overlong entry refuses
  // the whole save and leaves the stored rows as they were.
  const std::vector<SavedAwardRow> rows = AwardTreeRows(tree);
  for (const SavedAwardRow& r : rows)
    if (TextTooLong(r.nominee, kNomineeLength))
      return fail(Translate(QStringLiteral("The nominees of an entry are longer than 255 characters:")) +
                  QStringLiteral("\r\n") + r.category + QStringLiteral(" - ") + r.movieTitle);
  try {
    Database& db = *CurrentDatabase;
    Transaction t(db);
    // The delete and the inserts share one transaction, so the old rows give way only at the
    // commit. A tree without entries removes the year's rows and adds none.
    db.executeChecked(QStringLiteral("DELETE FROM Awards WHERE Award = ? AND Year = ?"), {award, year});
    for (const SavedAwardRow& r : rows)
      db.executeChecked(QStringLiteral("INSERT INTO Awards (MovieTitle, Year, Award, Category, Won, Nominee, MovieYear) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {r.movieTitle, year, award, r.category, r.won ? 1 : 0, r.nominee, r.movieYear});
    t.commit();
  } catch (const DbError& e) {
    return fail(e.message());
  }
  return true;
}
