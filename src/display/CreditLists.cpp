/*
 * Turns a recordset of credits into rows of the cast and crew lists and nodes of the crew tree.
 * UpdateCredits and UpdateTVCredits open the query, UpdateCreditControls runs Fill on it, and
 * ShowControls brings back the controls that Fill hides. CreditRowBuilder decides which rows and
 * which tree place a record yields, and Fill creates the items. Tree nodes are found by key: "N" +
 * number for a section, "N" + number + category for a category, while person nodes have none.
 * nodeCounter_ runs on from pass to pass, so appended nodes get higher order numbers than those
 * already there.
 */
#include "display/CreditLists.h"

#include <QAction>
#include <QHash>
#include <QLabel>
#include <QSet>
#include <QTreeWidget>

#include "core/Globals.h"
#include "core/Name.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/XMLBasic.h"
#include "database/CrewMapping.h"
#include "display/CreditRows.h"
#include "display/DisplayWidgets.h"
#include "display/Headshots.h"
#include "platform/Db.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/frmMain.h"

namespace {
const QColor kDarkRed(128, 0, 0), kDarkGreen(0, 128, 0), kRegularGreen(0, 192, 0), kHeadshotBlue(0, 0, 255);

// Walks depth first, so a parent comes before its children and siblings keep their display order.
void collectNodes(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out) {
  out.push_back(item);
  for (int i = 0; i < item->childCount(); ++i) collectNodes(item->child(i), out);
}

std::vector<QTreeWidgetItem*> allNodes(QTreeWidget* tree) {
  std::vector<QTreeWidgetItem*> out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) collectNodes(tree->topLevelItem(i), out);
  return out;
}

// An empty result marks a person node; section and category nodes carry a key.
QString keyOf(const QTreeWidgetItem* n) { return n->data(0, NodeKeyRole).toString(); }

// The tree of one pass: keys of present nodes, the section number, the mapping's roles.
struct TreeState {
  QTreeWidget* tree;
  // Belongs to the caller, so the numbering can outlive this object.
  qint64* counter;
  QHash<QString, QTreeWidgetItem*> keys;
  QHash<QString, int> rolePos;
  int section = 0;
  // Section 0 is the top level and has no node of its own, so numbered sections start at 1.
  int nextSection = 1;

  // Counts up before storing, so the first stamp is 1 and a node without a stamp reads as 0.
  QTreeWidgetItem* stamp(QTreeWidgetItem* n) {
    n->setData(0, NodeOrderRole, ++*counter);
    return n;
  }
  // Adds the missing categories of section k in mapping order. The section node must already be in
  // keys; otherwise the categories land at the top level.
  void addCategories(int k) {
    TraceLog(QStringLiteral("AddCrewTreeCategories(%1)").arg(k), TraceLevel::Enter);
    QTreeWidgetItem* parent = k == 0 ? nullptr : keys.value(QStringLiteral("N%1").arg(k));
    QSet<QString> done;
    for (const auto& [role, category] : CrewCategories.items()) {
      // Built from the untranslated category, so lookups do not depend on the display language.
      // Several roles can share a category, and the check on the next line keeps it to one node
      // per section.
      const QString key = QStringLiteral("N%1").arg(k) + category;
      if (done.contains(key) || keys.contains(key)) continue;
      done.insert(key);
      auto* n = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
      n->setText(0, Translate(category));
      n->setData(0, NodeKeyRole, key);
      n->setForeground(0, kDarkGreen);
      keys.insert(key, stamp(n));
    }
  }
  // Reads the role back from a caption, between the first " (" and the last ")". For "Ann Lee
  // (Editor)" open is 7 and close is 15, so 6 characters from index 9 give "Editor". Returns -1 if
  // there is no such part or the mapping lacks the role.
  int positionOfText(const QString& text) const {
    const int open = text.indexOf(QStringLiteral(" ("));
    const int close = text.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open + 2) return -1;
    return rolePos.value(text.mid(open + 2, close - open - 2), -1);
  }
};
}  // namespace

void AddCrewTreeCategories(QTreeWidget* tree, int section, qint64* counter) {
  qint64 local = 0;
  TreeState st{tree, counter ? counter : &local, {}, {}};
  // Keys are collected from the tree first, so a second call for the same section adds nothing.
  for (QTreeWidgetItem* n : allNodes(tree))
    if (!keyOf(n).isEmpty()) st.keys.insert(keyOf(n), n);
  st.addCategories(section);
}

// Searches the whole tree in display order. An empty key would match the first person node, so
// callers need a real one.
QTreeWidgetItem* FindNodeByKey(QTreeWidget* tree, const QString& key) {
  for (QTreeWidgetItem* n : allNodes(tree))
    if (keyOf(n) == key) return n;
  return nullptr;
}

// The main window becomes the QObject parent and deletes this object with itself.
CreditLists::CreditLists(frmMain& w) : QObject(&w), w_(w) { setObjectName(QStringLiteral("CreditLists")); }

// A menu item that does not exist counts as unchecked.
bool CreditLists::checked(const char* item) const {
  QAction* a = w_.menuItem(QString::fromLatin1(item));
  return a && a->isChecked();
}

void CreditLists::UpdateCredits(const QString& profileId) {
  TraceLog(QStringLiteral("UpdateCredits(%1)").arg(profileId), TraceLevel::Enter);
  if (!CurrentDatabase) return ShowControls();
  try {
    // The order matters: a divider record opens a section, and the crew records after it go into
    // that section.
    Recordset rs =
        CurrentDatabase->openRecordset(QStringLiteral("SELECT * FROM CastCrew WHERE ProfileID = ? ORDER BY Position"), {profileId});
    UpdateCreditControls(rs, true, true, false);
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("UpdateCredits: ") + e.message(), TraceLevel::Error);
    ShowControls();
  }
}

void CreditLists::UpdateTVCredits(const QString& seriesId, const QString& season, const QString& episodeTitle,
                                  const QString& episodeId) {
  TraceLog(QStringLiteral("UpdateTVCredits(%1)").arg(QStringList{seriesId, season, episodeTitle, episodeId}.join(", ")),
           TraceLevel::Enter);
  // Set before the database check, so both globals change even when no credits can be loaded.
  // CurrentID becomes empty when the caller knows the episode only by series, season and title.
  CurrentID = episodeId;
  CurrentIDIsEpisode = true;
  if (!CurrentDatabase) return ShowControls();
  try {
    Recordset rs = !episodeId.isEmpty()
                       ? CurrentDatabase->openRecordset(
                             QStringLiteral("SELECT * FROM TVCastCrew WHERE EpisodeID = ? ORDER BY Position"), {episodeId})
                       : CurrentDatabase->openRecordset(
                             QStringLiteral("SELECT c.* FROM TVCastCrew c, Episodes e WHERE e.SeriesID = ? AND e.Season = ? "
                                            "AND e.EpisodeTitle = ? AND c.EpisodeID = e.EpisodeID ORDER BY c.Position"),
                             {seriesId, season, episodeTitle});
    UpdateCreditControls(rs, true, true, true);
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("UpdateTVCredits: ") + e.message(), TraceLevel::Error);
    ShowControls();
  }
}

void CreditLists::UpdateCreditControls(Recordset& rs, bool flag, bool clearFirst, bool isTV) {
  TraceLog(QStringLiteral("UpdateCreditControls(RS, %1, %2, %3)")
               .arg(BoolToText(flag), BoolToText(clearFirst), BoolToText(isTV)),
           TraceLevel::Enter);
  const auto& u = w_.ui();
  try {
    // Errors are caught here so that ShowControls still runs after a pass that broke off midway;
    // rows added until then stay.
    Fill(rs, clearFirst, isTV);
  } catch (const std::exception& e) {
    TraceLog(QStringLiteral("UpdateCreditControls: ") + QString::fromUtf8(e.what()), TraceLevel::Error);
  }
  ShowControls();
  try {
    // In Qt an item can be current without being selected, so both are checked before a headshot
    // is loaded.
    if (QTreeWidgetItem* row = u.ListCast->currentItem(); row && row->isSelected())
      LoadHeadShot(row->data(0, NodeTagRole).toString(), true, row->data(1, NodeTagRole).toString());
  } catch (const std::exception& e) {
    TraceLog(QStringLiteral("UpdateCreditControls: ") + QString::fromUtf8(e.what()), TraceLevel::Error);
  }
  TraceLog(QStringLiteral("UpdateCreditControls()"), TraceLevel::Exit);
}

void CreditLists::ShowControls() {
  // The controls are shown again on every exit, also after a failure.
  const auto& u = w_.ui();
  // On another tab the controls stay hidden, as Fill left them.
  if (u.tabMain->bar()->currentIndex() != 0) return;
  const bool treeView = checked("mCrewTreeView");
  u.ListCast->show();
  u.ListCrew->setVisible(!treeView);
  u.treeCrew->setVisible(treeView);
}

void CreditLists::Fill(Recordset& rs, bool clearFirst, bool isTV) {
  const auto& u = w_.ui();
  ReportList* cast = u.ListCast;
  ReportList* crew = u.ListCrew;
  QTreeWidget* tree = u.treeCrew;
  u.picActor->clear();
  // Hidden while they fill, and auto sort is stopped so that new rows stay in the order they are
  // added.
  for (QTreeWidget* c : {static_cast<QTreeWidget*>(cast), static_cast<QTreeWidget*>(crew), tree}) {
    c->hide();
    if (clearFirst) c->clear();
    StopAutoSort(c);
    c->setSelectionMode(QAbstractItemView::SingleSelection);
  }
  // Tree start: the root categories, the section numbering going on after the sections present.
  TreeState st{tree, &nodeCounter_, {}, {}};
  for (QTreeWidgetItem* n : allNodes(tree)) {
    const QString key = keyOf(n);
    if (key.isEmpty()) continue;
    st.keys.insert(key, n);
    bool isNumber = false;
    // Only pure section keys convert: "N3" gives 3 and moves nextSection to 4, while a category
    // key such as "N3Sound" fails toInt and is passed over. Appended sections thus never reuse a
    // number.
    const int k = key.mid(1).toInt(&isNumber);
    if (isNumber && key.startsWith(QLatin1Char('N'))) st.nextSection = std::max(st.nextSection, k + 1);
  }
  {
    const QStringList roles = CrewCategories.roles();
    for (int i = 0; i < roles.size(); ++i)
      if (!st.rolePos.contains(roles[i])) st.rolePos.insert(roles[i], i);
  }
  st.addCategories(0);
  const bool hideUncategorized = checked("mHideUnassignedCrew");

  // The row counts are taken after the clearing above, so they are 0 unless this pass appends to
  // existing rows.
  CreditRowBuilder builder(isTV, cast->topLevelItemCount(), crew->topLevelItemCount());
  QFont bold = cast->font();
  bold.setBold(true);
  for (; !rs.eof(); rs.moveNext()) {
    const CreditInput c = ReadCreditInput(rs, isTV);
    ReportList* list = c.isCast ? cast : crew;
    // One record can yield several rows, such as a spacer and a divider as well as the credit.
    for (const CreditDisplayRow& r : builder.Add(c)) {
      auto* item = new QTreeWidgetItem(list);
      // Spacers get no tag, which is how the headshot highlighting below recognises and skips
      // them.
      if (r.kind == CreditDisplayRow::Kind::Spacer) {
        item->setText(1, QString());
        item->setText(2, QString());
        continue;
      }
      item->setText(0, r.row.text);
      item->setData(0, NodeTagRole, r.row.tag);
      item->setToolTip(0, PlainToolTip(r.toolTip));
      item->setText(1, r.row.roleText);
      item->setText(2, r.positionText);
      if (r.kind == CreditDisplayRow::Kind::Divider) {
        for (int col = 0; col < 3; ++col) {
          item->setFont(col, bold);
          item->setForeground(col, kDarkRed);
        }
      } else {
        item->setData(1, NodeTagRole, r.row.roleTag);
        item->setToolTip(1, PlainToolTip(r.row.roleText));
        item->setData(2, NodeTagRole, r.row.flagsTag);
        if (r.regular) item->setForeground(1, kRegularGreen);
      }
    }
    // Tree step (crew only).
    const CrewTreePlacement p = builder.Place(c, hideUncategorized);
    if (p.kind == CrewTreePlacement::Kind::Section) {
      // Crew records that follow use this number until the next section record; before the first
      // one they go under section 0.
      st.section = st.nextSection++;
      auto* n = new QTreeWidgetItem(tree);
      n->setText(0, p.sectionCaption);
      n->setData(0, NodeKeyRole, QStringLiteral("N%1").arg(st.section));
      QFont f = n->font(0);
      // Bold also tells RemoveDuplicateCredits that this is not a person.
      f.setBold(true);
      n->setFont(0, f);
      n->setForeground(0, kDarkRed);
      st.keys.insert(keyOf(n), st.stamp(n));
      st.addCategories(st.section);
    } else if (p.kind == CrewTreePlacement::Kind::Person) {
      // Created without a parent, because the place is worked out below; each branch then hands
      // the node to the tree, which owns it.
      QTreeWidgetItem* node = new QTreeWidgetItem;
      node->setText(0, p.text);
      node->setData(0, NodeTagRole, p.tag);
      node->setToolTip(0, PlainToolTip(p.text));
      st.stamp(node);
      // Without a category the person goes directly under the section node, or to the top level in
      // section 0.
      if (p.category.isEmpty()) {
        QTreeWidgetItem* sectionNode = st.section == 0 ? nullptr : st.keys.value(QStringLiteral("N%1").arg(st.section));
        if (sectionNode) sectionNode->addChild(node);
        else tree->addTopLevelItem(node);
      } else {
        QTreeWidgetItem* parent = st.keys.value(QStringLiteral("N%1").arg(st.section) + p.category);
        if (!parent) {
          tree->addTopLevelItem(node);
        } else if (parent->childCount() == 0) {
          parent->addChild(node);
        } else {
          // Keeps the people of a category in the mapping's role order. With siblings at positions
          // 2, 5, 5, 8 and a new role at 5, the loop stops at 8 with after = 2, so the node goes
          // in at index 3, behind its equals. A role outside the mapping has -1 and goes ahead of
          // the first sibling whose role is known.
          const int mine = st.rolePos.value(p.role, -1);
          int after = -1;
          for (int i = 0; i < parent->childCount(); ++i) {
            if (st.positionOfText(parent->child(i)->text(0)) > mine) break;
            after = i;
          }
          parent->insertChild(after + 1, node);
        }
      }
    }
  }

  // Finish
  if (checked("mShowFullBoxsetCredits")) RemoveDuplicateCredits(true);
  PruneAwardTree(tree, true, false);
  if (tree->topLevelItemCount() > 0) tree->scrollToItem(tree->topLevelItem(0));
  // Done last, so blue replaces the green of regular cast members.
  if (HighlightHeadshots) {
    auto highlightList = [](ReportList* list) {
      for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        const QString name = row->data(0, NodeTagRole).toString();
        if (name.isEmpty() || name.startsWith(QLatin1String("[Div"))) continue;
        if (HeadshotFileExists(name, row->data(1, NodeTagRole).toString()))
          for (int col = 0; col < 3; ++col) row->setForeground(col, kHeadshotBlue);
      }
    };
    highlightList(cast);
    // Headshot files are looked up just for the crew control in view, tree or list.
    if (checked("mCrewTreeView")) {
      for (QTreeWidgetItem* n : allNodes(tree)) {
        if (!keyOf(n).isEmpty()) continue;
        const QString tag = n->data(0, NodeTagRole).toString();
        // Splits the tag at the first "|": "Ann Lee|1970" gives the name "Ann Lee" and the year
        // "1970". Without a "|" the year is empty.
        if (HeadshotFileExists(tag.section(QLatin1Char('|'), 0, 0), tag.section(QLatin1Char('|'), 1)))
          n->setForeground(0, kHeadshotBlue);
      }
    } else {
      highlightList(crew);
    }
  }
}

void CreditLists::RemoveDuplicateCredits(bool flag) {
  TraceLog(QStringLiteral("RemoveDuplicateCredits(%1)").arg(BoolToText(flag)), TraceLevel::Enter);
  QTreeWidget* tree = w_.ui().treeCrew;
  std::vector<QTreeWidgetItem*> nodes = allNodes(tree);
  // Display order differs from the order of adding, because people are inserted by role, so the
  // stamps decide which duplicate came first.
  std::stable_sort(nodes.begin(), nodes.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return a->data(0, NodeOrderRole).toLongLong() < b->data(0, NodeOrderRole).toLongLong();
  });
  QSet<QString> seen;
  std::vector<QTreeWidgetItem*> remove;
  for (QTreeWidgetItem* n : nodes) {
    const QString text = n->text(0);
    if (seen.contains(text)) {
      remove.push_back(n);
    } else if (keyOf(n).isEmpty() && !n->font(0).bold()) {
      // Captions of category and section nodes are not remembered, so the same category in two
      // sections does not count as a duplicate. The text compared is the whole caption, so one
      // person with two different role captions keeps both nodes.
      seen.insert(text);
    }
  }
  // Later nodes first, so a removed node's children go before it.
  for (auto it = remove.rbegin(); it != remove.rend(); ++it) delete *it;
}

// The leading :: reaches the free function; without it the name would resolve to this member.
void CreditLists::LoadHeadShot(const QString& name, bool reset, const QString& birthYear) {
  ::LoadHeadShot(w_.ui().picActor, w_.ui().Frame4_1, name, reset, birthYear);
}
