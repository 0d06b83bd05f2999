#pragma once
// What the user does with the credit controls and the appearances list:
// choosing a person (headshot, appearances, awards), tying a credited name to
// a common name (AddAlias), sorting, the popups, copying and pasting cast,
// crew, season and episode lists, and moving to an appearance's title.
#include <QObject>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "database/CastCrewXML.h"

class frmMain;
class QTreeWidget;
class QTreeWidgetItem;

// ---- Common-name prompt, as a decision without the prompt.
struct AliasChange {
  enum class Kind { Nothing, Delete, Insert, Update, RefuseLinked, RefuseCommonName } kind = Kind::Nothing;
  int rowBirthYear = 0;   // the Alias row that Delete and Update change
  QString linkedTo;       // RefuseLinked: the common name the answer belongs to
};
// name: the credited name; birthYear its year (0 none); answer: the entered
// text (nullopt for Cancel). Reads the Alias table.
AliasChange DecideAliasChange(const QString& name, int birthYear, const std::optional<QString>& answer);
// The prompt's prefilled text: the current common name of the credit.
QString CurrentCommonName(const QString& name, int birthYear);

// ---- Clipboard lists.
// One line per episode: the number without leading zeros, ". ", the title, CR LF.
QString EpisodeListText(const std::vector<std::pair<QString, QString>>& episodes);
// The rows of a cast or crew list read back (tags, role texts, flag letters).
std::vector<CreditListRow> ReadCreditListRows(const QTreeWidget* list);
// The title the list copies carry: trimmed, at most 55 characters.
QString CreditListTitle(const QString& text);

class CreditCommands : public QObject {
  Q_OBJECT
 public:
  explicit CreditCommands(frmMain& w);

  // Last person chosen in the cast list (true) or in the crew list or tree.
  bool CastListActive = false;
  // The person selected in the active credit control, "name|birth year".
  QString GetCreditNameFromActiveList() const;

  void AddAlias(const QString& name, int birthYear);
  void UpdateCastInfo(const QString& name, bool isCast, const QString& birthYear);

  void CopyCastList();
  void CopyCrewList();
  void PasteCastList();
  void PasteCrewList();
  void CopySeasonCast(bool separated);
  void CopySeasonCrew(bool separated);
  void CopyEpisodeList();

  // Handlers of the cast and crew lists and the crew tree.
  void ListColumnClicked(QTreeWidget* list, int column);
  void ListDoubleClicked(QTreeWidget* list);
  void TreeDoubleClicked();
  void ListSelectionShown(QTreeWidget* list);  // a navigation key or a left/middle release
  void TreeSelectionShown();
  void CreditPopup(QTreeWidget* control, const QPoint& globalPos);

  // Handlers of the appearances list.
  void AppearancesHeaderClicked(int column);
  void AppearanceClicked(QTreeWidgetItem* row);
  void AppearanceDoubleClicked();
  void AppearancesPopup(const QPoint& globalPos);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  bool detached_ = false;  // the main window is being torn down
  void CopyList(bool cast);
  void Paste(bool cast);
  void CopySeason(bool cast, bool separated);

  frmMain& w_;
  Qt::SortOrder castOrder_ = Qt::AscendingOrder, crewOrder_ = Qt::AscendingOrder;
  Qt::SortOrder appearancesOrder_ = Qt::AscendingOrder;
  int castSortColumn_ = 0, crewSortColumn_ = 0, appearancesSortColumn_ = 4;
};
