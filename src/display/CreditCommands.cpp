/*
 * Connects the cast list, crew list, crew tree and appearances list of the main window to their
 * commands. The constructor hooks up signals and menu items and installs an event filter; through
 * it a key or mouse release on a credit leads to UpdateCastInfo, which refreshes clipboard,
 * portrait, appearances and awards. A double click on a credit leads to AddAlias, which asks for a
 * common name, lets DecideAliasChange judge the answer and then writes the Alias table. Copying
 * and pasting work on the current episode or profile. List rows hold the name in the tag of column
 * 0 and the birth year in that of column 1, while tree nodes hold both as "name|year".
 */
#include "display/CreditCommands.h"

#include "display/Appearances.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "core/Globals.h"
#include "core/Name.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "core/XMLBasic.h"
#include "database/AuditHooks.h"
#include "database/EpisodeOrder.h"
#include "database/FieldText.h"
#include "import/CastCrewImport.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/frmMain.h"

namespace {

void putOnClipboard(const QString& text) {
  QClipboard* cb = QApplication::clipboard();
  if (!cb) return;
  cb->clear();
  cb->setText(text);
}

bool isNavigationKey(int key) {
  return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Home ||
         key == Qt::Key_Up || key == Qt::Key_Down;
}

// The keypad flag is masked out because it says where a key sits and is no modifier the user
// chose. Ctrl+Shift still fails the test.
bool ctrlAloneModifiers(Qt::KeyboardModifiers m) { return (m & ~Qt::KeypadModifier) == Qt::ControlModifier; }

// The current row can be unselected, for instance after the selection was cleared; such a row
// counts as no row.
QTreeWidgetItem* selectedRow(QTreeWidget* list) {
  QTreeWidgetItem* row = list->currentItem();
  return row && row->isSelected() ? row : nullptr;
}

// Empty or non-numeric text gives 0, which the alias functions take as "year unknown".
int yearNumber(const QString& text) {
  bool ok = false;
  const int y = text.toInt(&ok);
  return ok ? y : 0;
}

// The Alias row of a credited name: its common name and the birth year it is stored under.
struct AliasRow {
  bool found = false;
  QString common;
  int year = 0;
};
// With year 0 a row of the name is taken whatever year it is stored under, and the year found is
// returned so that a later change can address that same row. With a known year the match is exact:
// asking for 1950 does not find a row stored under 0. CurrentDatabase must be open.
AliasRow aliasRowOf(const QString& name, int birthYear) {
  AliasRow r;
  Recordset rs = birthYear == 0
                     ? CurrentDatabase->openRecordset(
                           QStringLiteral("SELECT CommonName, BirthYear FROM Alias WHERE AliasName = ? LIMIT 1"), {name})
                     : CurrentDatabase->openRecordset(
                           QStringLiteral("SELECT CommonName, BirthYear FROM Alias WHERE AliasName = ? AND BirthYear = ? LIMIT 1"),
                           {name, birthYear});
  if (!rs.eof()) {
    r.found = true;
    r.common = rs.text(QStringLiteral("CommonName"));
    r.year = static_cast<int>(rs.integer(QStringLiteral("BirthYear")));
  }
  return r;
}
}  // namespace

// ------------------------------------------------------------ common names

QString CurrentCommonName(const QString& name, int birthYear) {
  const AliasRow row = aliasRowOf(name, birthYear);
  // A name without an Alias row is its own common name.
  return row.found ? row.common : name;
}

// Judges the answer without writing anything; AddAlias carries out the result. The tests run from
// "no change" over removal to the two refusals, so Update and Insert are reached only by an answer
// that passed them all.
AliasChange DecideAliasChange(const QString& name, int birthYear, const std::optional<QString>& answer) {
  AliasChange change;
  const AliasRow row = aliasRowOf(name, birthYear);
  const QString common = row.found ? row.common : name;
  // A missing answer and the common name already in force both leave the change as constructed.
  if (!answer || *answer == common) return change;
  // The row found (for a credit without year it may carry one) is the one that changes.
  change.rowBirthYear = row.found ? row.year : birthYear;
  if (answer->isEmpty()) {
    // An empty answer means "remove the link", which needs a row to remove.
    change.kind = row.found ? AliasChange::Kind::Delete : AliasChange::Kind::Nothing;
    return change;
  }
  const QString answerCommon = GetCommonName(*answer, birthYear);
  // Links are one step deep. If B already leads to C, linking A to B would make the chain A to B
  // to C, and a single lookup of A would stop at B. The answer is refused, and linkedTo carries C
  // for the message.
  if (answerCommon != *answer) {
    change.kind = AliasChange::Kind::RefuseLinked;
    change.linkedTo = answerCommon;
    return change;
  }
  // A common name of other names never becomes an alias itself.
  if (*answer != name &&
      CurrentDatabase->scalar(QStringLiteral("SELECT COUNT(*) FROM Alias WHERE CommonName = ? AND AliasName <> ?"), {name, name}, 0)
              .toLongLong() > 0) {
    // The opposite chain: A already leads to this name, so making the name an alias of C would
    // leave A pointing at something that is no longer a common name. The count skips the name's
    // own row, which would not make it the common name of another.
    change.kind = AliasChange::Kind::RefuseCommonName;
    return change;
  }
  // A row that leads to another name is changed in place: A linked to B with the answer C gives
  // Update. Without a row the result is Insert.
  change.kind = row.found && common != name ? AliasChange::Kind::Update : AliasChange::Kind::Insert;
  return change;
}

// ------------------------------------------------------------ clipboard texts

QString EpisodeListText(const std::vector<std::pair<QString, QString>>& episodes) {
  QString text;
  // The line break follows each entry, the last one included, and an empty list gives an empty
  // text.
  for (const auto& [number, title] : episodes) text += NormalizeNumber(number.trimmed()) + QStringLiteral(". ") + title + QStringLiteral("\r\n");
  return text;
}

// Takes every row in the order shown, selected or not, dividers and spacers included. The result
// holds plain values, so the clipboard writers need no access to the widgets.
std::vector<CreditListRow> ReadCreditListRows(const QTreeWidget* list) {
  std::vector<CreditListRow> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list->topLevelItem(i);
    CreditListRow r;
    r.text = item->text(0);
    r.tag = item->data(0, NodeTagRole).toString();
    r.roleText = item->text(1);
    r.roleTag = item->data(1, NodeTagRole).toString();
    r.flagsTag = item->data(2, NodeTagRole).toString();
    rows.push_back(r);
  }
  return rows;
}

// Trimmed before the cut, so that leading blanks do not use up part of the 55.
QString CreditListTitle(const QString& text) { return TextCutTo(text.trimmed(), 55); }

// ------------------------------------------------------------ commands

CreditCommands::CreditCommands(frmMain& w) : QObject(&w), w_(w) {
  setObjectName(QStringLiteral("CreditCommands"));
  const auto& u = w_.ui();
  for (QTreeWidget* list : {static_cast<QTreeWidget*>(u.ListCast), static_cast<QTreeWidget*>(u.ListCrew), u.treeCrew,
                            static_cast<QTreeWidget*>(u.listAppearences)}) {
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->installEventFilter(this);
    // Both objects are watched because key events arrive at the list itself and mouse events at
    // its viewport.
    list->viewport()->installEventFilter(this);
    // Without tracking, Qt reports mouse moves only while a button is held, and the focus change
    // on hovering in eventFilter would not happen.
    list->viewport()->setMouseTracking(true);
  }
  // While the main window is torn down its lists go first: the filter must
  // not reach them (or the window) any more.
  connect(&w_, &frmMain::tearingDown, this, [this] {
    // Set before the filters are removed, so an event that still comes in during the teardown
    // returns at once without touching the window's controls.
    detached_ = true;
    const auto& ui = w_.ui();
    for (QTreeWidget* list : {static_cast<QTreeWidget*>(ui.ListCast), static_cast<QTreeWidget*>(ui.ListCrew),
                              ui.treeCrew, static_cast<QTreeWidget*>(ui.listAppearences)}) {
      list->removeEventFilter(this);
      list->viewport()->removeEventFilter(this);
    }
  });
  for (ReportList* list : {u.ListCast, u.ListCrew}) {
    list->header()->setSectionsClickable(true);
    connect(list->header(), &QHeaderView::sectionClicked, this, [this, list](int c) { ListColumnClicked(list, c); });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this, list] { ListDoubleClicked(list); });
  }
  connect(u.treeCrew, &QTreeWidget::itemDoubleClicked, this, [this] { TreeDoubleClicked(); });
  u.listAppearences->header()->setSectionsClickable(true);
  // Lets the user drag the columns; GetAppearances notes the resulting order and keeps it.
  u.listAppearences->header()->setSectionsMovable(true);
  connect(u.listAppearences->header(), &QHeaderView::sectionClicked, this, [this](int c) { AppearancesHeaderClicked(c); });
  connect(u.listAppearences, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) { AppearanceClicked(row); });
  connect(u.listAppearences, &QTreeWidget::itemDoubleClicked, this, [this] { AppearanceDoubleClicked(); });

  // Connects a menu item by name and silently passes over a name the window does not have.
  auto on = [this](const char* name, auto fn) {
    if (QAction* a = w_.menuItem(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, fn);
  };
  on("mCopyCastList", [this] { CopyCastList(); });
  on("mCopyCrewList", [this] { CopyCrewList(); });
  on("mPasteCastList", [this] { PasteCastList(); });
  on("mPasteCrewList", [this] { PasteCrewList(); });
  on("mCopySeasonCast", [this] { CopySeasonCast(false); });
  on("mCopySeasonCastSep", [this] { CopySeasonCast(true); });
  on("mCopySeasonCrew", [this] { CopySeasonCrew(false); });
  on("mCopySeasonCrewSep", [this] { CopySeasonCrew(true); });
  on("mCopyEpisodeList", [this] { CopyEpisodeList(); });
  for (const char* name : {"mLockCast", "mLockCrew"})
    if (QAction* a = w_.menuItem(QString::fromLatin1(name)))
      connect(a, &QAction::triggered, this, [a](bool checkedNow) {
        // A checkable action has already flipped its mark when triggered arrives. The mark is put
        // back first, so ToggleLockItem gets the item in the state it had before the click: an
        // unlocked item arrives here with true and is handed on unchecked.
        a->setChecked(!checkedNow);
        mainWindow().ToggleLockItem(a);
      });
}

void CreditCommands::AddAlias(const QString& name, int birthYear) {
  TraceLog(QStringLiteral("AddAlias(%1, %2)").arg(name).arg(birthYear), TraceLevel::Enter);
  if (!CurrentDatabase || name.isEmpty()) return;
  try {
    // The present common name is offered as the default text, so confirming it unchanged ends in
    // no change.
    const QString common = CurrentCommonName(name, birthYear);
    const std::optional<QString> answer =
        prompts().inputText(tr_("Enter the 'common' name for cross-linking:"),
                            tr_("Enter Common Name for") + QLatin1Char(' ') + name, common, false, w_.widget());
    const AliasChange change = DecideAliasChange(name, birthYear, answer);
    Database& db = *CurrentDatabase;
    switch (change.kind) {
      case AliasChange::Kind::Nothing:
        break;
      case AliasChange::Kind::Delete:
        // Uses the year of the row found, not that of the credit. For a credit without a year
        // whose row is stored under 1950, a condition on year 0 would miss the row.
        db.execute(QStringLiteral("DELETE FROM Alias WHERE AliasName = ? AND BirthYear = ?"), {name, change.rowBirthYear});
        break;
      case AliasChange::Kind::RefuseLinked:
        // The answer can be dereferenced in this and the later cases, since DecideAliasChange
        // returns these kinds only when there is an answer.
        prompts().message(*answer + QLatin1Char(' ') + tr_("is already linked to") + QLatin1Char(' ') + change.linkedTo,
                          MsgButtons::OK, MsgIcon::Information, tr_("Inverse Cross-Link available"), std::nullopt, w_.widget());
        break;
      case AliasChange::Kind::RefuseCommonName:
        prompts().message(name + QLatin1Char(' ') + tr_("is the common name of other names and cannot be linked to another name."),
                          MsgButtons::OK, MsgIcon::Information, tr_("Inverse Cross-Link available"), std::nullopt, w_.widget());
        break;
      case AliasChange::Kind::Update:
        db.execute(QStringLiteral("UPDATE Alias SET CommonName = ? WHERE AliasName = ? AND BirthYear = ?"),
                   {*answer, name, change.rowBirthYear});
        break;
      case AliasChange::Kind::Insert:
        // A new row is stored under the credit's own year, with 0 standing for none.
        db.execute(QStringLiteral("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES (?, ?, ?)"),
                   {name, *answer, birthYear});
        break;
    }
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("AddAlias: ") + e.message(), TraceLevel::Error);
  }
}

// Returns "name|year" for the credit selected in the list last used. Without a selection both
// parts are empty and the result is just "|", so a caller cannot test for an empty text.
QString CreditCommands::GetCreditNameFromActiveList() const {
  TraceLog(QStringLiteral("GetCreditNameFromActiveList()"), TraceLevel::Enter);
  QString name, birthYear;
  const auto fromList = [&](const QTreeWidget* list) {
    const QList<QTreeWidgetItem*> rows = list ? list->selectedItems() : QList<QTreeWidgetItem*>();
    if (rows.isEmpty()) return;
    name = rows.first()->data(0, NodeTagRole).toString();
    birthYear = rows.first()->data(1, NodeTagRole).toString();
  };
  // CastListActive decides between cast and crew; for crew, the check mark of this menu item
  // decides between the tree and the flat list.
  const QAction* treeView = w_.menuItem(QStringLiteral("mCrewTreeView"));
  if (CastListActive) {
    fromList(w_.ui().ListCast);
  } else if (treeView && treeView->isChecked()) {
    const QList<QTreeWidgetItem*> nodes = w_.ui().treeCrew ? w_.ui().treeCrew->selectedItems() : QList<QTreeWidgetItem*>();
    const QString tag = nodes.isEmpty() ? QString() : nodes.first()->data(0, NodeTagRole).toString();
    if (!tag.isEmpty()) {
      // The tag is split at its first bar: "A|1950" gives the name "A" and the year "1950".
      name = tag.section(QLatin1Char('|'), 0, 0);
      birthYear = tag.section(QLatin1Char('|'), 1);
    }
  } else {
    fromList(w_.ui().ListCrew);
  }
  const QString result = name + QLatin1Char('|') + birthYear;
  TraceLog(QStringLiteral("GetCreditNameFromActiveList(): ") + result, TraceLevel::Exit);
  return result;
}

void CreditCommands::UpdateCastInfo(const QString& name, bool isCast, const QString& birthYear) {
  TraceLog(QStringLiteral("UpdateCastInfo(%1, %2, %3)").arg(name, isCast ? QStringLiteral("True") : QStringLiteral("False"), birthYear),
           TraceLevel::Enter);
  putOnClipboard(name);
  // Set ahead of the divider test, so GetCreditNameFromActiveList looks in the list the user
  // touched last even when the row was a divider.
  CastListActive = isCast;
  // A divider changes only the clipboard.
  if (name.isEmpty() || name.left(4) == QLatin1String("[Div")) return;
  mainWindow().LoadHeadShot(name, true, birthYear);
  // Lets pending events such as repaints run before the appearances are queried. User input stays
  // excluded, because a key or click handled here could start a second UpdateCastInfo inside this
  // one.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  mainWindow().GetAppearances(name, birthYear, w_.ui().listAppearences, true);
  mainWindow().FindAwardsForActor(name, birthYear);
}

void CreditCommands::CopyList(bool cast) {
  QString title;
  // The heading comes from the selected episode (column 1 of its list) or from the selected series
  // or movie row (column 0). Without a selected row nothing is copied and the clipboard keeps its
  // content.
  if (CurrentIDIsEpisode) {
    QTreeWidgetItem* row = selectedRow(w_.ui().listEpisodes);
    if (!row) return;
    title = row->text(1);
  } else {
    QTreeWidgetItem* row = selectedRow(w_.ui().listSeries);
    if (!row) return;
    title = row->text(0);
  }
  title = CreditListTitle(title);
  if (cast) CopyCastListToClipboard(ReadCreditListRows(w_.ui().ListCast), title);
  else CopyCrewListToClipboard(ReadCreditListRows(w_.ui().ListCrew), title);
}

void CreditCommands::CopyCastList() { CopyList(true); }
void CreditCommands::CopyCrewList() { CopyList(false); }

void CreditCommands::CopyEpisodeList() {
  std::vector<std::pair<QString, QString>> episodes;
  // Takes all the episodes listed, not just the selected one, with the number from column 0 and
  // the title from column 1.
  const QTreeWidget* list = w_.ui().listEpisodes;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    episodes.emplace_back(list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1));
  putOnClipboard(EpisodeListText(episodes));
}

// Copies the credits of a whole season of the current series; it needs a selected season and an
// open database. The database format chooses the route: either records in episode order are passed
// to the record writers, or a credits text is built and put on the clipboard.
void CreditCommands::CopySeason(bool cast, bool separated) {
  TraceLog(QStringLiteral("%1(%2)").arg(cast ? QStringLiteral("CopySeasonCast") : QStringLiteral("CopySeasonCrew"),
                                        separated ? QStringLiteral("True") : QStringLiteral("False")),
           TraceLevel::Enter);
  QListWidgetItem* season = w_.ui().listSeasons->currentItem();
  if (!season || !season->isSelected() || !CurrentDatabase) return;
  // Read at once, so the Ctrl key counts as it is when the command starts and not after the
  // database work.
  const bool keepCreditedNames = prompts().ctrlHeld();
  try {
    if (!IsProfiler3Database) {
      // Sorted by episode number first and by Position within an episode, so each episode's
      // credits stay together in their own order. The parameters follow the question marks:
      // series, season, then 1 for cast or 0 for crew.
      Recordset rs = CurrentDatabase->openRecordset(
          QStringLiteral("SELECT * FROM TVCastCrew c INNER JOIN Episodes e ON e.EpisodeID = c.EpisodeID WHERE e.SeriesID = ? "
                         "AND e.Season = ? AND c.IsCast = ? ORDER BY ") +
              EpisodeNumberOrderSql(QStringLiteral("e.EpisodeNo")) + QStringLiteral(", c.Position"),
          {CurrentSeriesID, season->text(), cast ? 1 : 0});
      QTreeWidgetItem* series = selectedRow(w_.ui().listSeries);
      const QString title = series ? series->text(0) : QString();
      if (cast) CopyCastRecordsToClipboard(rs, title, true);
      else CopyCrewRecordsToClipboard(rs, title, true);
      return;
    }
    QAction* original = w_.menuItem(QStringLiteral("mUseOriginalTitle"));
    putOnClipboard(GetSeasonCreditsXMLText(CurrentSeriesID, season->text(), original && original->isChecked(), cast,
                                           separated, keepCreditedNames));
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("CopySeason: ") + e.message(), TraceLevel::Error);
  }
}

void CreditCommands::CopySeasonCast(bool separated) { CopySeason(true, separated); }
void CreditCommands::CopySeasonCrew(bool separated) { CopySeason(false, separated); }

// Replaces the cast or crew of the current item by the clipboard's content. The steps are confirm,
// parse, find a known list element, import, refresh and audit; a No, invalid content or a failed
// import ends the command before the refresh.
void CreditCommands::Paste(bool cast) {
  if (CurrentID.isEmpty() || !CurrentDatabase) return;
  if (prompts().message(tr_("Paste clipboard content? This will overwrite existing data!"), MsgButtons::YesNo,
                        MsgIcon::Question, tr_("Overwrite data?"), std::nullopt, w_.widget()) == MsgResult::No)
    return;
  const QString text = QApplication::clipboard() ? QApplication::clipboard()->text() : QString();
  const std::optional<XmlDocument> doc = XMLParse(text);
  const QStringList roots = cast ? QStringList{"CastInformation", "ActorInformation"}
                                 : QStringList{"CrewInformation", "CreditInformation"};
  const XmlNode* root = nullptr;
  if (doc && doc->root) {
    // For each accepted name the document's root is tried first, then its direct child, so credits
    // wrapped in one outer element are found too. The first name that fits wins.
    for (const QString& name : roots) {
      if (doc->root->name() == name) root = doc->root.get();
      else if (!root) root = doc->root->firstChild(name);
      if (root) break;
    }
  }
  // Two layouts are accepted below the root. If both are present, the TRVCast or TRVCrew element
  // takes precedence over Actors or Credits.
  const XmlNode* own = root ? root->firstChild(cast ? QStringLiteral("TRVCast") : QStringLiteral("TRVCrew")) : nullptr;
  const XmlNode* profiler = root ? root->firstChild(cast ? QStringLiteral("Actors") : QStringLiteral("Credits")) : nullptr;
  if (!own && !profiler) {
    // Without a list element the reader would clear the credits: nothing changes.
    prompts().message(cast ? tr_("Clipboard content is not a valid cast data!") : tr_("Clipboard content is not a valid crew data!"),
                      MsgButtons::OK, MsgIcon::Exclamation, tr_("Invalid content"), std::nullopt, w_.widget());
    return;
  }
  // Taken as copies, so that import, refresh and audit all concern the same item even if the
  // globals change in between.
  const QString id = CurrentID;
  const bool episode = CurrentIDIsEpisode;
  try {
    bool ownFormat = own != nullptr;
    if (cast) ImportCastList(own ? own : profiler, id, episode, ownFormat);
    else ImportCrewList(own ? own : profiler, id, episode, ownFormat);
  } catch (const std::exception& e) {
    TraceLog(QStringLiteral("Paste: ") + QString::fromUtf8(e.what()), TraceLevel::Error);
    return;
  }
  // An episode and a profile differ in both follow-up steps: the credits are reloaded by a
  // different call, and for an episode the audit goes through AuditEpisodeProfiles.
  if (episode) {
    mainWindow().UpdateTVCredits(QString(), QString(), QString(), id);
    AuditEpisodeProfiles(id, cast ? QStringLiteral("Paste Episode Cast") : QStringLiteral("Paste Episode Crew"));
  } else {
    mainWindow().UpdateCredits(id);
    AuditProfile(id, cast ? QStringLiteral("Paste Cast") : QStringLiteral("Paste Crew"));
  }
}

void CreditCommands::PasteCastList() { Paste(true); }
void CreditCommands::PasteCrewList() { Paste(false); }

// ------------------------------------------------------------ credit controls

void CreditCommands::ListColumnClicked(QTreeWidget* list, int column) {
  const bool cast = list == w_.ui().ListCast;
  // References to the members of the list concerned, so cast and crew each remember their own sort
  // column and direction.
  int& sortColumn = cast ? castSortColumn_ : crewSortColumn_;
  Qt::SortOrder& order = cast ? castOrder_ : crewOrder_;
  const QString caption = list->headerItem() ? list->headerItem()->text(column) : QString();
  // The caption decides and not the column index. An unknown caption leaves the column of the last
  // sort in force.
  if (caption == tr_("Name")) sortColumn = 0;
  else if (caption == tr_("Role")) sortColumn = 1;
  else if (caption == tr_("Position")) sortColumn = 2;
  // The direction flips on every click, also when the click goes to another column: after Name
  // ascending, a click on Role sorts by role descending.
  order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  list->sortItems(sortColumn, order);
  list->header()->setSortIndicatorShown(true);
  // Set after sorting, because the header has already changed its own indicator for the click and
  // could show a different direction from the one used.
  list->header()->setSortIndicator(sortColumn, order);
}

void CreditCommands::ListDoubleClicked(QTreeWidget* list) {
  TraceLog(list == w_.ui().ListCast ? QStringLiteral("ListCast_DblClick()") : QStringLiteral("ListCrew_DblClick()"),
           TraceLevel::Enter);
  QTreeWidgetItem* row = selectedRow(list);
  if (!row) return;
  const QString name = row->data(0, NodeTagRole).toString();
  // Spacer rows have no tag and dividers begin with "[Div"; neither names a person who could be
  // linked.
  if (name.isEmpty() || name.left(4) == QLatin1String("[Div")) return;
  mainWindow().AddAlias(name, yearNumber(row->data(1, NodeTagRole).toString()));
}

// Nodes that carry a key are passed over; those without one hold the credit as "name|year" in
// their tag. The tag is split at the first bar, and an empty year becomes 0.
void CreditCommands::TreeDoubleClicked() {
  QTreeWidgetItem* node = selectedRow(w_.ui().treeCrew);
  if (!node || !node->data(0, NodeKeyRole).toString().isEmpty()) return;
  const QString tag = node->data(0, NodeTagRole).toString();
  if (tag.isEmpty()) return;
  mainWindow().AddAlias(tag.section(QLatin1Char('|'), 0, 0), yearNumber(tag.section(QLatin1Char('|'), 1)));
}

void CreditCommands::ListSelectionShown(QTreeWidget* list) {
  QTreeWidgetItem* row = selectedRow(list);
  // A spacer row (no tag) names nobody: nothing changes.
  if (!row || row->data(0, NodeTagRole).toString().isEmpty()) return;
  // The comparison with ListCast gives the cast flag, which also becomes CastListActive.
  UpdateCastInfo(row->data(0, NodeTagRole).toString(), list == w_.ui().ListCast, row->data(1, NodeTagRole).toString());
}

// Applies the same node test as TreeDoubleClicked and always reports the credit as crew.
void CreditCommands::TreeSelectionShown() {
  QTreeWidgetItem* node = selectedRow(w_.ui().treeCrew);
  if (!node || !node->data(0, NodeKeyRole).toString().isEmpty()) return;
  const QString tag = node->data(0, NodeTagRole).toString();
  if (tag.isEmpty()) return;
  UpdateCastInfo(tag.section(QLatin1Char('|'), 0, 0), false, tag.section(QLatin1Char('|'), 1));
}

// The lock state is put into the menu item before the menu opens, so that the item is up to date
// when it appears.
void CreditCommands::CreditPopup(QTreeWidget* control, const QPoint& globalPos) {
  const bool cast = control == w_.ui().ListCast;
  mainWindow().SetLockInMenu(cast ? QStringLiteral("Cast") : QStringLiteral("Crew"),
                             w_.menuItem(cast ? QStringLiteral("mLockCast") : QStringLiteral("mLockCrew")));
  if (QMenu* menu = w_.menu(cast ? QStringLiteral("mCastTools") : QStringLiteral("mCrewTools"))) menu->popup(globalPos);
}

// ------------------------------------------------------------ appearances

void CreditCommands::AppearancesHeaderClicked(int column) {
  QTreeWidget* list = w_.ui().listAppearences;
  const QString caption = list->headerItem() ? list->headerItem()->text(column) : QString();
  int sortColumn = list->header()->sortIndicatorSection();
  // The indicator may still name a column of the wider layout: section 4 remains from a person's
  // appearances, while a one-column list has only column 0.
  if (sortColumn < 0 || sortColumn >= list->columnCount()) sortColumn = 0;
  if (caption == tr_("Movie/Series")) sortColumn = 0;
  else if (caption == tr_("Role")) sortColumn = 1;
  else if (caption == tr_("Episode Title")) sortColumn = 2;
  else if (caption == tr_("Credited as")) sortColumn = 3;
  else if (caption == tr_("Boxset Childs")) sortColumn = 0;
  // The header flips its own indicator before it reports the click: the order of the
  // last sort is kept with the list.
  const Qt::SortOrder order = list->property(kAppearancesOrder).toInt() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                               : Qt::AscendingOrder;
  // Stored for the next click, which flips it again: the value GetAppearances leaves is ascending,
  // so the clicks give descending, ascending and so on.
  list->setProperty(kAppearancesOrder, int(order));
  list->sortItems(sortColumn, order);
  list->header()->setSortIndicatorShown(true);
  list->header()->setSortIndicator(sortColumn, order);
}

void CreditCommands::AppearanceClicked(QTreeWidgetItem* row) {
  TraceLog(QStringLiteral("listAppearences_ItemClick(Item)"), TraceLevel::Enter);
  QTreeWidget* list = w_.ui().listAppearences;
  if (!row) return;
  const QString tag = row->data(0, NodeTagRole).toString();
  // With one column the rows are profiles, either holders of an episode or children of a box set,
  // and the tag is a ProfileID.
  if (list->columnCount() == 1) {
    mainWindow().ShowMovie(tag, true);
  } else if (row->text(2).isEmpty()) {
    // A row with an empty episode title is a movie, and its tag is the ProfileID.
    mainWindow().UpdateCredits(tag);
    mainWindow().ShowCover(tag, w_.ui().picCover, true);
    if (QLabel* cover = mainWindow().CoverWindowPicture()) mainWindow().ShowCover(QString(), cover, false);
    mainWindow().GetProfileInfos(tag, false, false);
  } else {
    // For an episode the ID is read from the key of column 2, where GetAppearances stored it.
    const QString episodeId = row->data(2, NodeKeyRole).toString();
    mainWindow().UpdateTVCredits(QString(), QString(), QString(), episodeId);
    mainWindow().GetProfileInfos(episodeId, true, false);
  }
}

void CreditCommands::AppearanceDoubleClicked() {
  TraceLog(QStringLiteral("listAppearences_DblClick()"), TraceLevel::Enter);
  const auto& u = w_.ui();
  QTreeWidget* list = u.listAppearences;
  if (list->topLevelItemCount() == 0) return;
  QTreeWidgetItem* row = list->currentItem();
  if (!row) return;
  if (list->columnCount() == 1 || row->text(2).isEmpty()) {
    mainWindow().ShowMovie(row->data(0, NodeTagRole).toString(), true);
    return;
  }
  // Everything needed is copied out of the row before the mode changes and lists are refilled; the
  // row itself is not used after this block.
  const QString title = row->text(0);
  const QString seriesId = row->data(1, NodeKeyRole).toString();
  const QString season = row->data(2, NodeTagRole).toString();
  const QString episodeId = row->data(2, NodeKeyRole).toString();
  // The series has to be in the collection list for the search below, so the window leaves movie
  // mode first.
  if (QAction* movies = w_.menuItem(QStringLiteral("mMovies")); movies && movies->isChecked()) mainWindow().ChangeMode(false);
  // The series' row: the first whose text begins with the title as whole words.
  const QRegularExpression startsWith(QStringLiteral("^") + QRegularExpression::escape(title) + QStringLiteral("(\\W|$)"),
                                      QRegularExpression::CaseInsensitiveOption);
  QTreeWidgetItem* seriesRow = nullptr;
  for (int i = 0; i < u.listSeries->topLevelItemCount() && !seriesRow; ++i)
    if (startsWith.match(u.listSeries->topLevelItem(i)->text(0)).hasMatch()) seriesRow = u.listSeries->topLevelItem(i);
  if (!seriesRow) return;  // the series is not in the collection list
  u.listSeries->setCurrentItem(seriesRow);
  u.listSeries->scrollToItem(seriesRow);
  // The part before the first bar is the ID; when the row carries none, the series ID from the
  // appearance is used.
  const QString key = seriesRow->data(0, Qt::UserRole).toString().section(QLatin1Char('|'), 0, 0);
  CurrentSeriesID = key.isEmpty() ? seriesId : key;
  // The seasons are filled and chosen quietly: the episodes are listed once,
  // below, for this series (a season list reacting by itself would list them
  // for the series shown before).
  const QSignalBlocker quietSeasons(u.listSeasons);
  u.listSeasons->clear();
  if (CurrentDatabase) u.listSeasons->addItems(SeasonsOfSeries(*CurrentDatabase, CurrentSeriesID));
  const auto seasons = u.listSeasons->findItems(season, Qt::MatchExactly);
  // A season that is missing from the list leaves none selected; the episodes are still requested
  // for it below.
  if (!seasons.isEmpty()) u.listSeasons->setCurrentItem(seasons.first());
  mainWindow().UpdateEpisodes(seriesId, season);
  // The episode by its own ID (its title need not be unique, nor shown alike).
  mainWindow().UpdateTVCredits(QString(), QString(), QString(), episodeId);
  // Must follow UpdateEpisodes, since it looks through the episode list for this season. The row's
  // data is cut at the first bar to compare the bare ID.
  for (int i = 0; i < u.listEpisodes->topLevelItemCount(); ++i) {
    QTreeWidgetItem* ep = u.listEpisodes->topLevelItem(i);
    if (ep->data(0, Qt::UserRole).toString().section(QLatin1Char('|'), 0, 0) == episodeId) {
      u.listEpisodes->setCurrentItem(ep);
      u.listEpisodes->scrollToItem(ep);
      break;
    }
  }
}

void CreditCommands::AppearancesPopup(const QPoint& globalPos) {
  if (QMenu* menu = w_.menu(QStringLiteral("mToolsAppearances"))) menu->popup(globalPos);
}

bool CreditCommands::eventFilter(QObject* o, QEvent* e) {
  // Comes before the window's controls are read, because during the teardown they may already be
  // gone.
  if (detached_) return false;
  const auto& u = w_.ui();
  QTreeWidget* control = nullptr;
  for (QTreeWidget* c : {static_cast<QTreeWidget*>(u.ListCast), static_cast<QTreeWidget*>(u.ListCrew), u.treeCrew,
                         static_cast<QTreeWidget*>(u.listAppearences)})
    if (o == c || o == c->viewport()) control = c;
  // Objects other than the four controls and their viewports go straight to the base class.
  if (!control) return QObject::eventFilter(o, e);
  const bool isTree = control == u.treeCrew;
  const bool isAppearances = control == u.listAppearences;
  switch (e->type()) {
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_C && !isTree) {
        // Tested on the release of C, so Ctrl must still be held at that moment; if it is let go
        // first, nothing is copied.
        if (ctrlAloneModifiers(k->modifiers())) mainWindow().CopyListViewToClipboard(control);
      } else if (isNavigationKey(k->key()) && !isAppearances) {
        // Acting on the release means the key press has already moved the selection, so the new
        // row is the one shown. Holding an arrow key down also avoids a database search for each
        // press.
        if (isTree) TreeSelectionShown();
        else ListSelectionShown(control);
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      // Each control is watched through two objects; taking only the viewport's releases limits
      // this to clicks on the rows and leaves out those on the frame.
      if (o != control->viewport()) break;
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() == Qt::RightButton) {
        if (isAppearances) AppearancesPopup(m->globalPosition().toPoint());
        else CreditPopup(control, m->globalPosition().toPoint());
      } else if (!isAppearances) {
        // Buttons other than the right one show the credit. The appearances list is left out
        // because its clicks arrive through the itemClicked signal.
        if (isTree) TreeSelectionShown();
        else ListSelectionShown(control);
      }
      break;
    }
    case QEvent::MouseMove:
      // Gives the control under the mouse the focus, so that wheel and keys go to it. The
      // active-window test keeps a mouse passing over an inactive window from moving the focus.
      if (w_.isActiveWindow() && !control->hasFocus()) control->setFocus();
      break;
    default:
      break;
  }
  // The base class returns false, so the events handled above still reach the control and its
  // normal behaviour is kept.
  return QObject::eventFilter(o, e);
}
