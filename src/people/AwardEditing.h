#pragma once
// The rules of the award editor that need no window: the kind of a node of an
// award year's tree, the buttons and menu entries a node offers, the role of a
// nominee, the quotes of a song or episode title, and the save of a tree back
// into Awards.
//
// The tree is the one FillAwardTree builds (database/AwardTree.h): tags under
// AwardTagRole, categories at the top level with their won ("Won") and
// nominated ("Lost") groups, film titles ("Movie|" and the film year), song or
// episode titles ("Song", the title in double quotes) and nominees ("Nominee").
#include <QString>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

enum class AwardNodeKind { Category, Won, Lost, Movie, Song, Nominee, Other };
// By the first three letters of the tag ("Cat", "Won", "Los", "Mov", "Son", "Nom").
AwardNodeKind AwardNodeKindOfTag(const QString& tag);
AwardNodeKind AwardNodeKindOf(const QTreeWidgetItem* node);

// What the editor offers for the node to act on: the enabled tree buttons,
// the shown entries of the context menu and the film-year box.
struct TreeButtonState {
  // Buttons "Remove Entry", "Add Movie Title", "Add Person", "Add Song/Episode Title".
  bool removeEntry = false, addMovie = false, addPerson = false, addSong = false;
  // Context menu: "Add Movie Title", "Add Person", "Add Function", "Add Song Title", separator, "Remove".
  bool mAddMovie = false, mAddPerson = false, mAddFunction = false, mAddSong = false, mDash = true, mRemove = false;
  bool movieYearEnabled = false;
  QString movieYear;  // the box's text (a title's film year, else empty)
  bool operator==(const TreeButtonState&) const = default;
};
// The base state: nothing to act on.
TreeButtonState DisableTreeButtons();
// The state for node (nullptr: the base state). A title with children offers
// no song; a title whose first child is a song offers no person either.
TreeButtonState EnableTreeButtons(const QTreeWidgetItem* node);

// "Jane Doe (Writer)" -> name "Jane Doe", role "Writer"; a text without a
// closing ")" after its "(" is all name.
struct NomineeRole {
  QString name;
  QString role;
};
NomineeRole SplitNomineeRole(const QString& text);
// The nominee text for the role answered: the name alone for an empty answer,
// else name + " (" + the answer with ", " and "," written "/" + ")".
QString NomineeWithRole(const QString& name, const QString& answer);
// The title between one pair of double quotes (trimmed; quotes added where missing).
QString QuotedSongTitle(const QString& title);

// True when a top-level category node has exactly that text.
bool CategoryExists(const QTreeWidget* tree, const QString& name);

// One row of Awards as the save writes it (award and year come from the loaded year).
struct SavedAwardRow {
  QString movieTitle;
  QString category;
  bool won = false;
  QString nominee;
  int movieYear = 0;
  bool operator==(const SavedAwardRow&) const = default;
};
// The rows a tree stands for: one per film title (its nominees, or its song
// and the song's nominees, in one nominee text), one per song or nominee
// directly under a group ("[no specific film title]"); a category without
// entries gives none.
std::vector<SavedAwardRow> AwardTreeRows(const QTreeWidget* tree);
// Replaces every row of the award and year by the rows of the tree, all in one
// transaction. false with the reason in *error (nothing changed) when the year
// is not a whole number, a nominee text is too long or the database refuses.
bool SaveAwardTree(const QTreeWidget* tree, const QString& award, const QString& year, QString* error);
