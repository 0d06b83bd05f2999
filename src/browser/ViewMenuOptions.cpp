/*
 * Connects View menu items to their handlers and holds the title lookup behind "Go to Profile".
 * Most handlers read the check marks and ask the main window to reload the list or credits
 * concerned, so the marks themselves are the state. The title expression is used twice, for the
 * titles offered and for finding the profiles of the chosen one, and both uses need the same two
 * flags. If several profiles match, the lookup gives each a distinguishing text, and the chosen
 * text leads back to the profile by its position.
 */
#include "browser/ViewMenuOptions.h"

#include <QAction>
#include <QHash>
#include <QTreeWidget>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/DbInfo.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ShellWidgets.h"
#include "shell/SplitPanel.h"
#include "shell/frmListView.h"
#include "shell/frmMain.h"
#include "shell/frmSQLUserInput.h"

// Builds pairs of condition and value, and their order is the order of preference. The columns
// carry the alias p, so a query using the expression must name Profiles p.
QString GotoProfileTitleExpression(bool useCustom, bool useOriginal) {
  QString expr = QStringLiteral("switch(");
  if (useCustom) expr += QStringLiteral("p.CustomTitle <> '', p.CustomTitle, ");
  if (useOriginal) expr += QStringLiteral("p.OriginalTitle <> '', p.OriginalTitle, p.Title <> '', p.Title)");
  else expr += QStringLiteral("p.Title <> '', p.Title)");
  return expr;
}

std::vector<TitleMatch> ProfilesByTitle(const QString& title, bool useCustom, bool useOriginal) {
  std::vector<TitleMatch> matches;
  if (!CurrentDatabase) return matches;
  // The condition is wider than needed: it accepts a hit in any of the three title columns, with
  // ?1 binding the one value for all of them. The loop below narrows the result to the shown
  // title.
  Recordset rs = CurrentDatabase->openRecordset(
      QStringLiteral("SELECT ") + GotoProfileTitleExpression(useCustom, useOriginal) +
          QStringLiteral(" AS ProfileTitle, ProfileID, ProdYear, Medium, ColNo FROM Profiles p "
                         "WHERE CustomTitle = ?1 OR OriginalTitle = ?1 OR Title = ?1 ORDER BY ProdYear, ProfileID"),
      {title});
  // Runs parallel to matches: each match adds one entry, even an empty one, so that the same index
  // fits both.
  QStringList marks;  // medium and collection number of each match
  for (; !rs.eof(); rs.moveNext()) {
    // Drops a profile found by a title it does not show, for example one whose Title matches while
    // its custom title is in use.
    if (rs.text(QStringLiteral("ProfileTitle")) != title) continue;
    const QString year = rs.text(QStringLiteral("ProdYear"));
    // A year that is empty or "0" counts as unknown and is left out of the choice.
    const bool hasYear = !year.isEmpty() && year != QLatin1String("0");
    matches.push_back({rs.text(QStringLiteral("ProfileID")),
                       hasYear ? title + QStringLiteral(" (") + year + QLatin1Char(')') : title});
    QStringList mark;
    if (const QString medium = rs.text(QStringLiteral("Medium")).trimmed(); !medium.isEmpty()) mark << Translate(medium);
    if (const QString colNo = rs.text(QStringLiteral("ColNo")).trimmed(); !colNo.isEmpty())
      mark << QStringLiteral("#") + colNo;
    marks << mark.join(QStringLiteral(", "));
  }
  // Titles of one name and year are told apart by their medium and collection
  // number (what the user sees of them, never the internal key); a choice that
  // is still not unique gets a running number.
  QStringList texts;
  // The counts come from a copy taken before any choice changes. Counting in matches itself would
  // make the last of several equal choices look unique once the others had their marks.
  for (const TitleMatch& m : matches) texts << m.choice;
  for (size_t i = 0; i < matches.size(); ++i)
    if (texts.count(matches[i].choice) > 1 && !marks[qsizetype(i)].isEmpty())
      matches[i].choice += QStringLiteral(" [") + marks[qsizetype(i)] + QLatin1Char(']');
  QHash<QString, int> seen;
  // Counted afresh, because the marks may have separated some choices: two "Thor (2011)" with
  // "DVD, #3" and "DVD, #4" need no number, while two without marks do.
  texts.clear();
  for (const TitleMatch& m : matches) texts << m.choice;
  // The counter is looked up by the text before the number is appended, so equal choices share it
  // and become "Thor (2011) (1)" and "Thor (2011) (2)".
  for (TitleMatch& m : matches)
    if (texts.count(m.choice) > 1) m.choice += QStringLiteral(" (%1)").arg(++seen[m.choice]);
  return matches;
}

// With several matches this takes the one sorted first by ProdYear, then ProfileID, without asking
// the user.
QString FindProfileByTitle(const QString& title, bool useCustom, bool useOriginal) {
  const std::vector<TitleMatch> matches = ProfilesByTitle(title, useCustom, useOriginal);
  return matches.empty() ? QString() : matches.front().id;
}

// The comparison is with the English texts, so a translated choice must go through
// ReverseTranslate first. The 0 lets the caller test for an unknown text.
int DescFormatOfChoice(const QString& choice) {
  if (choice == QLatin1String("Title: Description")) return 1;
  if (choice == QLatin1String("Title - Description")) return 2;
  if (choice == QLatin1String("Title (Description)")) return 3;
  return 0;
}

// The main window is the QObject parent and deletes this object, which therefore does not outlive
// the reference w_.
ViewMenuOptions::ViewMenuOptions(frmMain& w) : QObject(&w), w_(w) {
  setObjectName(QStringLiteral("ViewMenuOptions"));
  // A menu item that is not found is passed over, and its handler is then simply not connected.
  auto on = [this](const char* name, void (ViewMenuOptions::*f)()) {
    if (QAction* a = w_.menuItem(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, f);
  };
  on("mUseCustomTitle", &ViewMenuOptions::UseCustomTitleClicked);
  on("mUseOriginalTitle", &ViewMenuOptions::UseOriginalTitleClicked);
  on("mShowDescription", &ViewMenuOptions::ShowDescriptionClicked);
  on("mReverseCredit", &ViewMenuOptions::ReverseCreditClicked);
  on("mCrewTreeView", &ViewMenuOptions::CrewTreeViewClicked);
  on("mFindApperances", &ViewMenuOptions::FindAppearances);
  on("mGotoProfile", &ViewMenuOptions::GotoProfile);
  if (QAction* a = w_.menuItem(QStringLiteral("mShowFilter")))
    connect(a, &QAction::triggered, this, [] { mainWindow().ShowFilterBox(); });
  // "Show Full Boxset Credits" and "Hide Uncategorized Crew" only change their check
  // marks; the credits follow when they are next loaded.
}

// A missing menu item counts as not checked.
bool ViewMenuOptions::isChecked(const char* name) const {
  QAction* a = w_.menuItem(QString::fromLatin1(name));
  return a && a->isChecked();
}

// Outside the movie list nothing is reloaded, unlike for the original titles, which also refresh
// the series names.
void ViewMenuOptions::UseCustomTitleClicked() {
  if (isChecked("mMovies")) mainWindow().GetMovieNames();
}

void ViewMenuOptions::UseOriginalTitleClicked() {
  if (isChecked("mMovies")) mainWindow().GetMovieNames();
  else mainWindow().UpdateSeriesNames();
}

// Qt switches a checkable item before it sends triggered, so isChecked already tells the new state
// here.
void ViewMenuOptions::ShowDescriptionClicked() {
  QAction* item = w_.menuItem(QStringLiteral("mShowDescription"));
  if (!item) return;
  if (item->isChecked()) {
    const QString list = Translate(QStringLiteral("Title: Description")) + QLatin1Char('|') +
                         Translate(QStringLiteral("Title - Description")) + QLatin1Char('|') +
                         Translate(QStringLiteral("Title (Description)"));
    const QString choice = InputCombo(Translate(QStringLiteral("Select Description Format:")),
                                      Translate(QStringLiteral("Description Format")), list, &w_, QString());
    // Cancel takes the check mark back and leaves format and list alone. setChecked does not send
    // triggered, so this handler is not entered again.
    if (choice.isNull()) {
      item->setChecked(false);
      return;
    }
    // "Title (Description)" gives 3. A text that is not recognised gives 0 and keeps the format
    // set before.
    if (const int format = DescFormatOfChoice(ReverseTranslate(choice))) DescFormat = format;
    WriteDbInfo(QStringLiteral("DescFormat"), QString::number(DescFormat));
  }
  // Reached on switching off as well; the stored format then stays for the next time.
  if (isChecked("mMovies")) mainWindow().GetMovieNames();
}

// Reloads the credits of the current ID, by the TV route when it is an episode.
void ViewMenuOptions::ReverseCreditClicked() {
  if (CurrentIDIsEpisode) mainWindow().UpdateTVCredits(QString(), QString(), QString(), CurrentID);
  else mainWindow().UpdateCredits(CurrentID);
}

void ViewMenuOptions::CrewTreeViewClicked() {
  const auto& u = w_.ui();
  // Only while the Cast/Crew pane shows; otherwise that pane sets it when it is shown.
  if (u.Split4->isHidden()) return;
  const bool tree = isChecked("mCrewTreeView");
  // The list and the tree take turns: one is hidden whenever the other is shown.
  u.ListCrew->setVisible(!tree);
  u.treeCrew->setVisible(tree);
}

void ViewMenuOptions::FindAppearances() {
  const QString name = InputText(Translate(QStringLiteral("Find appearences for:")),
                                 Translate(QStringLiteral("Find Appearences")), &w_, QString(), false);
  if (name.isEmpty()) return;
  if (isChecked("mSkinEnable")) {
    frmListView* window = ListViewWindow(true);
    window->setWindowTitle(name);
    mainWindow().GetAppearances(name, QStringLiteral("0"), window->MultiList(), false);
    window->Present(name);
    // The count is known only after GetAppearances has filled the list, so the title is set a
    // second time, as in "Name (12 entries)".
    window->setWindowTitle(name + QStringLiteral(" (") + QString::number(window->MultiList()->topLevelItemCount()) +
                           QLatin1Char(' ') + Translate(QStringLiteral("entries")) + QLatin1Char(')'));
  } else {
    mainWindow().GetAppearances(name, QStringLiteral("0"), w_.ui().listAppearences, true);
  }
}

// Asks for a title, finds the profiles that show it and opens one. Cancelling either question ends
// the command without a change.
void ViewMenuOptions::GotoProfile() {
  TraceLog(QStringLiteral("mGotoProfile_Click"), TraceLevel::Enter);
  // Read once, so that the titles offered and the search for the chosen one follow the same
  // options.
  const bool custom = isChecked("mUseCustomTitle"), original = isChecked("mUseOriginalTitle");
  try {
    const QString expr = GotoProfileTitleExpression(custom, original);
    const QString title = InputComboQuery(Translate(QStringLiteral("Please enter title:")),
                                          Translate(QStringLiteral("Search Title")),
                                          QStringLiteral("SELECT ") + expr + QStringLiteral(" FROM PROFILES p ORDER BY 1 COLLATE NOCASE"),
                                          nullptr, QString());
    if (title.isNull()) return;
    const std::vector<TitleMatch> matches = ProfilesByTitle(title, custom, original);
    QString id = matches.empty() ? QString() : matches.front().id;
    if (matches.size() > 1) {
      // Several profiles carry this title: the user chooses one by its year.
      QStringList choices;
      for (const TitleMatch& m : matches) choices << m.choice;
      const auto chosen =
          prompts().inputCombo(Translate(QStringLiteral("Several profiles have this title. Please choose one:")),
                               Translate(QStringLiteral("Search Title")), choices, choices.front(), &w_);
      // The choices stand in the order of matches, so a position in one is valid in the other.
      // Cancel gives -1, which leaves the id empty and shows nothing.
      const qsizetype at = chosen ? choices.indexOf(*chosen) : -1;
      id = at < 0 ? QString() : matches[size_t(at)].id;
    }
    if (!id.isEmpty()) mainWindow().ShowMovie(id, true);
  } catch (const DbError& e) {
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("mGotoProfile_Click"),
                      std::nullopt, &w_);
    TraceLog(QStringLiteral("mGotoProfile_Click(): ") + e.message(), TraceLevel::Error);
  }
}
