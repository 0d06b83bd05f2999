/*
 * Turns rows of Awards into a tree, and a click on that tree into the next lookup. Rows are
 * grouped by award, then won or nominated, then category; the tag given to a node while building
 * is what ClassifyAwardClick later reads, with the node's text, to choose between a person, an
 * award year and a title. NodeClicked then refills the same tree, so a tag or text format changed
 * in a builder must change in the classifier too. AwardsRecordset is shared state: title and
 * person lookups replace it, episode and award-year views leave it, and both copy commands read it
 * instead of the tree.
 */
#include "people/AwardsPane.h"

#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QTreeWidget>

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Name.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/AwardQuery.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"

namespace {

QString tr_(const char* s) { return Translate(QString::fromUtf8(s)); }

const QColor kWonColour(0, 128, 0);
const QColor kNominatedColour(128, 0, 0);
const QColor kCategoryColour(0, 0, 255);
const QColor kSongColour(0, 192, 0);

QTreeWidgetItem* addNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, const QString& tag,
                         const QColor& colour = QColor(), bool bold = false) {
  return AddAwardNode(tree, parent, QString(), text, tag, colour, bold);
}

// Award nodes by name, each with its won and nominated group. Nodes are found
// by item, so no text can collide with another node's key.
class AwardGroups {
 public:
  explicit AwardGroups(QTreeWidget* tree) : tree_(tree) {}
  QTreeWidgetItem* group(const AwardRow& row) {
    auto it = groups_.find(row.award);
    // The first row of an award creates both groups, even if one stays empty; the prune in
    // Rebuild's destructor removes such a group. The stored pointers hold only until the tree is
    // cleared or pruned, so an AwardGroups must not outlive its Rebuild.
    if (it == groups_.end()) {
      QTreeWidgetItem* award = addNode(tree_, nullptr, row.award, QString(), QColor(), true);
      QTreeWidgetItem* won = addNode(tree_, award, tr_("Won"), QStringLiteral("Won"), kWonColour, true);
      QTreeWidgetItem* lost = addNode(tree_, award, tr_("Nominated"), QStringLiteral("Nominated"), kNominatedColour, true);
      it = groups_.insert(row.award, {won, lost});
    }
    return row.won ? it->first : it->second;
  }

 private:
  QTreeWidget* tree_;
  QHash<QString, std::pair<QTreeWidgetItem*, QTreeWidgetItem*>> groups_;
};

// Keeps the tree from repainting while it is rebuilt.
struct Rebuild {
  // Declare it before the first node is added: the constructor empties the tree, and the
  // destructor, running after later locals are gone, prunes once every row has been placed.
  QTreeWidget* tree;
  bool was;
  explicit Rebuild(QTreeWidget* t) : tree(t), was(t->updatesEnabled()) {
    tree->setUpdatesEnabled(false);
    tree->clear();
  }
  ~Rebuild() {
    PruneAwardTree(tree, true, true);
    if (tree->topLevelItemCount() > 0) tree->scrollToItem(tree->topLevelItem(0));
    // Restores the earlier state instead of plain true, so a caller that had already switched
    // updates off keeps them off.
    tree->setUpdatesEnabled(was);
  }
};

// "A (role)" -> "A" and "role"; the first match only.
const QRegularExpression& roleRe() {
  // Both captures are lazy, so the name ends at the first bracket and the role at the next closing
  // one: "Jane Doe (Writer) (1950)" gives "Jane Doe" and "Writer".
  static const QRegularExpression re(QStringLiteral("(.*?) \\((.*?)\\)"), QRegularExpression::CaseInsensitiveOption);
  return re;
}

// A blank text fails because there is no digit to read. " 1999 " passes, so the caller trims again
// before it keeps the text.
bool isWholeNumber(const QString& s) {
  bool ok = false;
  s.trimmed().toLongLong(&ok);
  return ok;
}

QString escapeLike(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (QChar c : s) {
    // The backslash is the ESCAPE character of the query in QueryPersonAwards, so it needs
    // escaping itself: 50%_a becomes 50\%\_a.
    if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
    out += c;
  }
  return out;
}

}  // namespace

void BuildTitleAwardTree(QTreeWidget* tree, const std::vector<AwardRow>& rows) {
  Rebuild rebuild(tree);
  AwardGroups groups(tree);
  for (const AwardRow& row : rows) {
    QTreeWidgetItem* group = groups.group(row);
    QString text = row.category;
    // ClassifyAwardClick takes this suffix off again to find the year; without it a click on the
    // category yields year "0".
    if (row.year != 0) text += QStringLiteral(" (") + QString::number(row.year) + u')';
    QTreeWidgetItem* category = addNode(tree, group, text, QStringLiteral("Category"), kCategoryColour);
    const QString& nominee = row.nominee;
    if (nominee.isEmpty()) continue;
    QTreeWidgetItem* parent = category;
    QStringList names;
    // A song entry is a quoted title, a colon, a space and the names. For "Hey": Ann the search
    // gives 4, song is the first 5 characters with both quotes, and mid(7) leaves Ann. A result
    // below 1 means no quoted title, and the whole text is split as names.
    const int close = nominee.indexOf(QLatin1String("\":"));
    if (close >= 1) {
      const QString song = nominee.left(close + 1);
      // With nothing after the colon the size check fails, names stays empty and the song node is
      // added without nominees.
      if (nominee.size() - song.size() >= 2) names = SplitNominees(nominee.mid(song.size() + 2));
      // The empty tag makes a click on the song node do nothing.
      parent = addNode(tree, category, song, QString(), kSongColour);
    } else {
      names = SplitNominees(nominee);
    }
    for (const QString& name : names) addNode(tree, parent, name, QStringLiteral("Nominee"));
  }
}

void BuildPersonAwardTree(QTreeWidget* tree, const std::vector<AwardRow>& rows) {
  Rebuild rebuild(tree);
  AwardGroups groups(tree);
  for (const AwardRow& row : rows) {
    QTreeWidgetItem* category =
        addNode(tree, groups.group(row), row.category + QStringLiteral(" (") + QString::number(row.year) + u')',
                QStringLiteral("Category"), kCategoryColour);
    // Such a row ends at its category, as there is no title that a click could look up.
    if (row.movieTitle == kNoSpecificFilmTitle) continue;
    const QString movieYear = row.movieYear.isNull() ? QString() : row.movieYear.toString();
    // A missing or zero film year falls back to the award year, so the tag carries a year for
    // GetAwards: an award of 2000 without a film year gives "Movie|2000".
    const QString year = movieYear.isEmpty() || movieYear == QLatin1String("0") ? QString::number(row.year) : movieYear;
    addNode(tree, category, row.movieTitle, QStringLiteral("Movie|") + year);
  }
}

std::vector<AwardRow> QueryPersonAwards(const QString& name, const QString& birthYear) {
  const QString sql = QStringLiteral("SELECT * FROM Awards WHERE Nominee LIKE ? ESCAPE '\\' ORDER BY Award, Category, Year");
  // The leading wildcard lets the name stand anywhere in the nominee text, since one text can hold
  // several nominees.
  const QString pattern = u'%' + escapeLike(name);
  std::vector<AwardRow> rows;
  bool ok = false;
  const int year = birthYear.trimmed().toInt(&ok);
  // A click may hand over a role instead of a year. "Writer" does not parse, so the first query is
  // skipped and the name alone is searched.
  if (ok && year != 0) {
    Recordset rs = CurrentDatabase->openRecordset(sql, {pattern + QStringLiteral(" (") + QString::number(year) +
                                                        QStringLiteral(")%")});
    rows = ReadAwardRows(rs);
  }
  // Reached both without a usable birth year and when the dated search found nothing; this wider
  // pattern can also match longer names that contain the given one.
  if (rows.empty()) {
    Recordset rs = CurrentDatabase->openRecordset(sql, {pattern + u'%'});
    rows = ReadAwardRows(rs);
  }
  return rows;
}

AwardClick ClassifyAwardClick(const QTreeWidgetItem* item) {
  AwardClick c;
  if (!item) return c;
  const QString tag = item->data(0, AwardTagRole).toString();
  if (tag.isEmpty()) return c;
  // The part before the bar is the node kind and the rest its data: "Movie|1999" gives "Movie"
  // here and "1999" below. Group tags match no branch and leave the kind None.
  const QString word = tag.section(u'|', 0, 0);
  const QString text = item->text(0);
  if (word == QLatin1String("Nominee")) {
    c.kind = AwardClick::Person;
    c.name = text;
    c.year = QStringLiteral("0");
    if (text.contains(u'(')) {
      const QRegularExpressionMatch m = roleRe().match(text);
      if (m.hasMatch()) {
        c.name = m.captured(1);
        c.year = m.captured(2);
      }
    }
    // These separators suggest several people or extra wording in one text, which would rarely
    // match as a single name, so the user is asked to cut it down. Lower case is needed only for "
    // and ".
    const QString lower = c.name.toLower();
    if (lower.contains(QLatin1String(" and ")) || c.name.contains(u':') || c.name.contains(u'&') ||
        c.name.contains(QLatin1String(" - ")) || c.name.contains(QLatin1String(", "))) {
      c.askForName = true;
      c.editText = text;
    }
  } else if (word == QLatin1String("Category")) {
    // In the trees built here the topmost ancestor is the award node, whose text is the award
    // name.
    const QTreeWidgetItem* top = item;
    while (top->parent()) top = top->parent();
    c.kind = AwardClick::AwardYear;
    c.award = top->text(0);
    c.year = QStringLiteral("0");
    c.category = text;
    // The last brackets are taken because a category can have its own: "Best Song (Original)
    // (1999)" gives year 1999 and category "Best Song (Original)". If the last pair holds no
    // number, the whole text stays the category and the year "0".
    const int p = text.lastIndexOf(u'(');
    const int q = text.lastIndexOf(u')');
    if (p >= 0) {
      const QString year = q > p ? text.mid(p + 1, q - p - 1) : QString();
      if (isWholeNumber(year)) {
        c.year = year.trimmed();
        // Stops one character before the bracket to drop the space the builders put there.
        c.category = text.left(p > 0 ? p - 1 : 0);
      }
    }
  } else if (word == QLatin1String("Movie")) {
    c.kind = AwardClick::Title;
    c.name = text;
    c.year = tag.section(u'|', 1);
  }
  return c;
}

QStringList AwardColumns() {
  return {QStringLiteral("Award"), QStringLiteral("Year"), QStringLiteral("Category"), QStringLiteral("MovieTitle"),
          QStringLiteral("Won"), QStringLiteral("Nominee"), QStringLiteral("MovieYear")};
}

// The order of values must match AwardColumns, as the copy commands pass both lists side by side.
QList<QStringList> AwardRowsAsText(const std::vector<AwardRow>& rows) {
  QList<QStringList> out;
  for (const AwardRow& r : rows)
    out << QStringList{r.award, QString::number(r.year), r.category, r.movieTitle,
                       r.won ? QStringLiteral("True") : QStringLiteral("False"), r.nominee,
                       r.movieYear.isNull() ? QString() : r.movieYear.toString()};
  return out;
}

// ---------------------------------------------------------------------------

AwardsPane::AwardsPane(QLabel* label, QTreeWidget* tree, QObject* parent)
    : QObject(parent), label_(label), tree_(tree) {
  // Clicks read names and years back from the node texts, so the user must not be able to edit
  // them.
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { NodeClicked(item); });
}

void AwardsPane::setLabel(const QString& text) {
  if (label_) label_->setText(text);
}

void AwardsPane::GetAwards(const QString& title, const QString& year) {
  TraceLog(QStringLiteral("GetAwards(") + title + QStringLiteral(", ") + year + u')', TraceLevel::Enter);
  if (title.isEmpty() || !CurrentDatabase) {
    setLabel(tr_("Awards"));
    tree_->clear();
    return;
  }
  setLabel(tr_("Awards for") + QStringLiteral(" '") + title + u'\'');
  Recordset rs = GetMovieAwards(title, year, false);
  std::vector<AwardRow> rows = ReadAwardRows(rs);
  BuildTitleAwardTree(tree_, rows);
  // Moved only after the tree is built, since the move empties rows. The early return above skips
  // this, so the copy commands still give the rows kept before.
  AwardsRecordset = std::move(rows);
}

void AwardsPane::GetEpisodeAwards(const QString& seriesTitle, const QString& episodeTitle) {
  TraceLog(QStringLiteral("GetEpisodeAwards(") + seriesTitle + QStringLiteral(", ") + episodeTitle + u')',
           TraceLevel::Enter);
  if (episodeTitle.isEmpty() || !CurrentDatabase) {
    setLabel(tr_("Awards"));
    tree_->clear();
    return;
  }
  setLabel(tr_("Awards for") + QStringLiteral(" '") + episodeTitle + u'\'');
  Recordset rs = GetMovieAwards(seriesTitle, episodeTitle, true);
  BuildTitleAwardTree(tree_, ReadAwardRows(rs));
}

void AwardsPane::FindAwardsForActor(const QString& nameIn, const QString& birthYear) {
  TraceLog(QStringLiteral("FindAwardsForActor(") + nameIn + QStringLiteral(", ") + birthYear + u')',
           TraceLevel::Enter);
  // Unlike GetAwards, an empty name leaves label and tree as they are.
  if (nameIn.isEmpty() || !CurrentDatabase) return;
  // Resolved before the label and the query, so both use the common name even when an alias was
  // clicked or typed.
  const QString name = GetCommonName(nameIn.trimmed(), 0);
  setLabel(tr_("Awards for") + u' ' + name);
  std::vector<AwardRow> rows = QueryPersonAwards(name, birthYear);
  BuildPersonAwardTree(tree_, rows);
  AwardsRecordset = std::move(rows);
}

void AwardsPane::ShowAwardYear(const QString& award, const QString& year, const QString& category) {
  if (!CurrentDatabase) return;
  FillAwardTree(award, year, category, tree_, true);
  setLabel(award + u' ' + tr_("from") + u' ' + year);
}

void AwardsPane::NodeClicked(QTreeWidgetItem* item) {
  if (!CurrentDatabase) return;
  // Copies what is needed out of the node first: the lookups below clear the tree, which deletes
  // item, so it must not be used after them.
  AwardClick c = ClassifyAwardClick(item);
  switch (c.kind) {
    case AwardClick::None:
      return;
    case AwardClick::Person: {
      if (c.askForName) {
        const std::optional<QString> answer = prompts().inputText(
            tr_("Edit string for substring search"), tr_("Edit Entry"), c.editText, false, mainWindow().widget());
        if (!answer || answer->isEmpty()) return;
        // Replaces the name alone; the year or role found in the original text still goes to the
        // search.
        c.name = *answer;
      }
      FindAwardsForActor(c.name, c.year);
      return;
    }
    case AwardClick::AwardYear:
      FillAwardTree(c.award, c.year, c.category, tree_, true);
      // "0" stands for no year, so the label then shows just the award.
      setLabel(c.year == QLatin1String("0") ? c.award : c.award + u' ' + tr_("from") + u' ' + c.year);
      return;
    case AwardClick::Title:
      GetAwards(c.name, c.year);
      return;
  }
}

void AwardsPane::CopyToClipboard() {
  if (AwardsRecordset.empty()) return;
  mainWindow().CopyRecordsetToClipboard(AwardColumns(), AwardRowsAsText(AwardsRecordset));
}

void AwardsPane::CopyXMLToClipboard() {
  if (AwardsRecordset.empty()) return;
  mainWindow().CopyRecordsetXMLToClipboard(AwardColumns(), AwardRowsAsText(AwardsRecordset), QStringLiteral("Awards"));
}
