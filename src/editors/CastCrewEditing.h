#pragma once
// The credit editor's work without a window: the rows of a cast or crew list
// (credits and dividers) with their editing operations, loading them from a
// profile's CastCrew or an episode's TVCastCrew rows, and storing them back.
//
// A row's position is its place in the list (1 for the first); every
// operation keeps the rows numbered 1..n in the order shown.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

struct CreditRow {
  QString name;             // the name as credited; a divider's caption
  QString birthYear = "0";  // as typed; "0" for a new row, "" for a missing value
  QString role;             // the role as shown; a divider's kind
  bool dividerTag = false;  // loaded as a divider or made one in the editor
  QString uncredited;       // flag cells: "X" when set, else ""
  QString voice;
  QString regular;
  QString creditOnly;

  bool isDivider() const { return role.startsWith(QLatin1String("[Div")); }
  bool operator==(const CreditRow&) const = default;
};

// The "Pos" text of a position: right-aligned in five characters.
QString PositionText(int position);

class CreditList {
 public:
  const std::vector<CreditRow>& rows() const { return rows_; }
  int count() const { return static_cast<int>(rows_.size()); }
  // The selected row's index (0 for position 1), -1 with none.
  int selected() const { return selected_; }
  void select(int index) { selected_ = index >= 0 && index < count() ? index : -1; }
  CreditRow* current() { return selected_ >= 0 ? &rows_[selected_] : nullptr; }
  CreditRow& row(int index) { return rows_[index]; }

  void setRows(std::vector<CreditRow> rows);
  // Inserts proto after the selected row (at the end with none), selects it
  // and returns its index.
  int addNew(const CreditRow& proto);
  // The lone row when the list holds exactly one row with neither name nor
  // role (the empty row an empty list starts with), else a new row after the
  // selected one (addNew); either way selected, and its index returned.
  int takeLoneEmptyOrAddNew(const CreditRow& proto);
  // takeLoneEmptyOrAddNew, the row made a divider of kind caption
  // ("[Divider]" as shown); its index returned.
  int addDivider(const CreditRow& proto, const QString& caption);
  // Removes the selected row; the row that took its place (the new last row
  // when it was the last) is selected. false with no selection.
  bool remove();
  void removeAll();
  // Swaps the selected row with its neighbour; false at the edge or with no selection.
  bool moveUp();
  bool moveDown();

 private:
  std::vector<CreditRow> rows_;
  int selected_ = -1;
};

// The roles offered for cast, dividers and crew (crew: the crew role mapping's
// roles, translated).
QStringList CastRoleSuggestions();
QStringList DividerRoleSuggestions();
QStringList CrewRoleSuggestions();

// The stored credits of a record of that kind in Position order as editor
// rows: roles as stored, except that inside a cast "[DivGroup]" a credit whose
// role is the group's caption shows an empty role. Flags for the cells the
// kind has (voice and credit-only for cast, regular for an episode).
std::vector<CreditRow> LoadCreditRows(const QString& id, bool isEpisode, bool isCast);

// One row as it is stored.
struct StoredCredit {
  QString name;
  QString role;
  int position = 0;
  int birthYear = 0;
  bool uncredited = false, voice = false, regular = false, creditOnly = false;
  bool divider = false;
};
// The rows to write, in order: shown crew roles and divider kinds turned back
// into their untranslated texts (cast roles kept as typed), empty cast roles
// inside a group given the group's caption, nameless credits dropped (their
// positions are not given to others), birth years from their first four
// characters.
std::vector<StoredCredit> RowsToStore(const std::vector<CreditRow>& rows, bool isCast);
// The birth year stored for a typed text: its first four characters as a
// whole number when the text is a number, else 0.
int StoredBirthYear(const QString& text);

// Replaces the record's credits of that kind with the rows in one
// transaction, registers name variants of the credited names, and for a
// profile sets LastEdited and clears MD5; then writes the audit entry ("Edit
// Credits", "Edit Episode Credits"). On failure (a name or role too long, a
// refused write) nothing is changed and error says why; returns false.
bool SaveCreditRows(const QString& id, bool isEpisode, bool isCast, const std::vector<CreditRow>& rows,
                    QString& error);

// The distinct (name, role) pairs of cast or crew credited in any episode of
// the series, ordered by name and role.
std::vector<std::pair<QString, QString>> SeriesCredits(const QString& seriesId, bool isCast);
// The series of an episode ("" when it is unknown).
QString SeriesOfEpisode(const QString& episodeId);
