/*
 * Shows the awards of one award and year as a tree: category, result, film or song, nominee.
 * FillAwardTree copies the rows into the global AwardsRecordset, builds the nodes from them
 * through TreeBuilder, then expands and prunes the tree. Film keys are made from row positions in
 * AwardsRecordset, so the tree and that global belong together until the next fill.
 */
#include "database/AwardTree.h"

#include <QFont>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "platform/Db.h"

// Turns the separators into "|" one after another, and the order matters. The suffixes lose their
// comma first, so "A Smith, Jr, B Jones" gives "A Smith Jr" and "B Jones" rather than three names.
// The bare comma comes last; replaced earlier, it would leave the blank of ", " at the start of
// the next name.
QStringList SplitNominees(const QString& nominees) {
  // Splitting an empty text would give one empty entry, and so a nominee node without a name.
  if (nominees.isEmpty()) return {};
  QString t = nominees;
  t.replace(QLatin1String(", Jr"), QLatin1String(" Jr"));
  t.replace(QLatin1String(", jr"), QLatin1String(" jr"));
  t.replace(QLatin1String(", Sr"), QLatin1String(" Sr"));
  t.replace(QLatin1String(", sr"), QLatin1String(" sr"));
  t.replace(QLatin1String(", "), QLatin1String("|"));
  t.replace(QLatin1String("; "), QLatin1String("|"));
  t.replace(QLatin1String(" & "), QLatin1String("|"));
  t.replace(QLatin1String(" and "), QLatin1String("|"));
  t.replace(QLatin1String(","), QLatin1String("|"));
  return t.split(QLatin1Char('|'));
}

QTreeWidgetItem* AddAwardNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& key, const QString& text,
                              const QString& tag, const QColor& colour, bool bold) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
  item->setText(0, text);
  // A null key or tag leaves its role unset, while an empty one that is not null is stored.
  if (!key.isNull()) item->setData(0, AwardKeyRole, key);
  if (!tag.isNull()) item->setData(0, AwardTagRole, tag);
  if (colour.isValid()) item->setForeground(0, colour);
  if (bold) {
    QFont f = item->font(0);
    f.setBold(true);
    item->setFont(0, f);
  }
  return item;
}

namespace {

QString tr_(const char* s) { return Translate(QString::fromUtf8(s)); }

// Holds plain pointers to items the tree owns, so find() may be used only until nodes are deleted.
// FillAwardTree makes a new builder after each clear() and prunes after its last lookup.
class TreeBuilder {
 public:
  explicit TreeBuilder(QTreeWidget* tree) : tree_(tree) {}

  // Node keys must be unique; a key already taken gets "#" and a number.
  QTreeWidgetItem* add(QTreeWidgetItem* parent, QString key, const QString& text, const QString& tag,
                       const QColor& colour = QColor(), bool bold = false) {
    if (keys_.contains(key)) {
      // The first node keeps the plain key, the next gets "#2", then "#3"; find() with the plain
      // key therefore returns the first.
      int n = 2;
      while (keys_.contains(key + QLatin1Char('#') + QString::number(n))) ++n;
      key += QLatin1Char('#') + QString::number(n);
    }
    keys_.insert(key);
    QTreeWidgetItem* item = AddAwardNode(tree_, parent, key, text, tag, colour, bold);
    byKey_.insert(key, item);
    return item;
  }
  QTreeWidgetItem* find(const QString& key) const { return byKey_.value(key, nullptr); }

 private:
  QTreeWidget* tree_;
  QSet<QString> keys_;
  QHash<QString, QTreeWidgetItem*> byKey_;
};

}  // namespace

// Returns the first match in tree order. A node without a key reads as an empty string, so an
// empty key would match it.
QTreeWidgetItem* FindAwardNode(QTreeWidget* tree, const QString& key) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->data(0, AwardKeyRole).toString() == key) return *it;
  return nullptr;
}

namespace {

// Expands every node (when expand is set) and, with removeEmpty, removes the
// "Won"/"Lost" result nodes that have no children. (The shell's PruneAwardTree
// is the public one; this layer cannot reach it.)
void pruneFilledTree(QTreeWidget* tree, bool removeEmpty, bool expand) {
  // Nodes are collected first and deleted after the walk, so the iterator never has to go on from
  // a deleted item. Category nodes stay, even when both of their result nodes go.
  std::vector<QTreeWidgetItem*> empty;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    QTreeWidgetItem* item = *it;
    if (expand) item->setExpanded(true);
    const QString tag = item->data(0, AwardTagRole).toString();
    if (removeEmpty && item->childCount() == 0 && (tag == QLatin1String("Won") || tag == QLatin1String("Lost")))
      empty.push_back(item);
  }
  for (QTreeWidgetItem* item : empty) delete item;
}

}  // namespace

// Reads from the current row on and leaves the recordset at its end.
std::vector<AwardRow> ReadAwardRows(Recordset& rs) {
  std::vector<AwardRow> rows;
  for (; !rs.eof(); rs.moveNext()) {
    AwardRow row;
    row.award = rs.text(QStringLiteral("Award"));
    row.year = static_cast<int>(rs.integer(QStringLiteral("Year")));
    row.category = rs.text(QStringLiteral("Category"));
    row.movieTitle = rs.text(QStringLiteral("MovieTitle"));
    row.won = rs.boolean(QStringLiteral("Won"));
    row.nominee = rs.text(QStringLiteral("Nominee"));
    row.movieYear = rs.value(QStringLiteral("MovieYear"));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Replaces the whole tree, so item pointers taken from it before are invalid afterwards. A year
// that is not a whole number is traced and leaves both the tree and AwardsRecordset empty. The
// category only selects the node to scroll to.
void FillAwardTree(const QString& award, const QString& year, const QString& category, QTreeWidget* tree,
                   bool removeEmpty) {
  // The tree does not repaint while it is filled, also when a query fails.
  struct Updates {
    QTreeWidget* tree;
    bool was;
    ~Updates() { tree->setUpdatesEnabled(was); }
  } updates{tree, tree->updatesEnabled()};
  tree->setUpdatesEnabled(false);
  tree->clear();
  AwardsRecordset.clear();
  TreeBuilder b(tree);
  QSet<QString> awardNodes;
  QTreeWidgetItem* show = nullptr;

  bool ok = false;
  const int y = year.trimmed().toInt(&ok);
  if (!ok) {
    TraceLog(QStringLiteral("FillAwardTree: invalid year '%1'").arg(year), 1);
  } else {
    Recordset rs = CurrentDb().openRecordset(
        QStringLiteral("SELECT * FROM Awards WHERE Award = ? AND Year = ? ORDER BY Award, Category, MovieTitle"),
        {award, y});
    // Stored before any node is made, because the loop index r becomes part of each film's key.
    AwardsRecordset = ReadAwardRows(rs);
    int nom = 0;
    for (int r = 0; r < static_cast<int>(AwardsRecordset.size()); ++r) {
      const AwardRow& row = AwardsRecordset[r];

      // For the category "Drama" the keys are "NDrama" for the category, "NDramaNX" for won and
      // "NDramaN" for nominated; resultKey below has to be put together the same way.
      const QString catKey = QStringLiteral("N") + row.category;
      if (!awardNodes.contains(catKey)) {
        QTreeWidgetItem* cat = b.add(nullptr, catKey, row.category, QStringLiteral("Category(ForEditing)"), QColor(), true);
        if (!category.isEmpty() && row.category == category) show = cat;
        b.add(cat, catKey + QStringLiteral("NX"), tr_("Won"), QStringLiteral("Won"), QColor(0, 128, 0), true);
        b.add(cat, catKey + QStringLiteral("N"), tr_("Nominated"), QStringLiteral("Lost"), QColor(128, 0, 0), true);
        awardNodes.insert(catKey);
      }
      const QString resultKey = catKey + QStringLiteral("N") + (row.won ? QStringLiteral("X") : QString());
      QTreeWidgetItem* result = b.find(resultKey);

      QStringList entries;
      QTreeWidgetItem* nomineeParent = nullptr;
      const QString& text = row.nominee;
      if (row.movieTitle != kNoSpecificFilmTitle) {
        // An empty or zero MovieYear falls back to the award's year, so the tag reads, for
        // example, "Movie|1994".
        const QString movieYear = row.movieYear.toString();
        const QString filmYear =
            movieYear.isEmpty() || movieYear == QLatin1String("0") ? QString::number(row.year) : movieYear;
        QTreeWidgetItem* film = b.add(result, QStringLiteral("N") + QString::number(r), row.movieTitle,
                                      QStringLiteral("Movie|") + filmYear, QColor(0, 0, 255));
        // The film node stays without children when the row names no nominee.
        if (text.isEmpty()) continue;
        nomineeParent = film;
        // A song title in double quotes, closed by a quote directly followed by ":".
        const int close = text.indexOf(QLatin1String("\":"), 1);
        // In "My Song": A & B, quotes included, the closing quote is at index 8. The song takes 9
        // characters, the colon and blank are skipped, and the names start at index 11. The search
        // starts at 1 to pass over the opening quote.
        if (close > 0) {
          const QString song = text.left(close + 1);
          if (text.size() - song.size() >= 2) entries = SplitNominees(text.mid(song.size() + 2));
          // The key is read back from the film node, as add() may have put a number after it.
          nomineeParent = b.add(film, film->data(0, AwardKeyRole).toString() + QStringLiteral("Song"), song,
                                QStringLiteral("Song"), QColor(0, 192, 0));
        } else {
          entries = SplitNominees(text);
        }
      } else {
        if (text.isEmpty()) continue;
        nomineeParent = result;
        // Without a film, the text before the first colon becomes a song node directly under the
        // result. Several such rows in one result share the same base key, which add() then
        // numbers. A text starting with a colon gets no song node, and its names hang under the
        // result itself.
        const int colon = text.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
          const QString title = text.left(colon);
          if (text.size() - title.size() >= 2) entries = SplitNominees(text.mid(title.size() + 2));
          if (!title.isEmpty())
            nomineeParent = b.add(result, resultKey + QStringLiteral("Song"), title, QStringLiteral("Song"),
                                  QColor(0, 192, 0));
        } else {
          entries = SplitNominees(text);
        }
      }
      // The counter runs on across all rows, so nominee keys do not start again with each film.
      for (const QString& e : entries)
        b.add(nomineeParent, QStringLiteral("Nom") + QString::number(nom++), e, QStringLiteral("Nominee"));
    }
  }

  // Pruning deletes result nodes only, so show, which points to a category, stays valid for the
  // scroll below.
  pruneFilledTree(tree, removeEmpty, true);
  if (!show && tree->topLevelItemCount() > 0) show = tree->topLevelItem(0);
  // Restored before scrolling, so the scroll works on a tree with its former update setting; the
  // guard's destructor covers the exits by exception.
  tree->setUpdatesEnabled(updates.was);
  if (show) tree->scrollToItem(show, QAbstractItemView::PositionAtTop);
}
