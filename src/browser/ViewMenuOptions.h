#pragma once
// The View menu's options of the collection browser and the credit lists
// (custom and original titles, descriptions, credit names, the crew tree,
// the filter box) and its commands "Find Appearences..." and
// "Go to Profile...". The lookups are plain functions; the class connects
// the menu items of the main window.
#include <QObject>
#include <QString>
#include <vector>

class frmMain;

// The title expression of "Go to Profile...": the custom title when allowed
// and not empty, else the original title when chosen and not empty, else the title.
QString GotoProfileTitleExpression(bool useCustom, bool useOriginal);
// A profile whose shown title equals a searched title, with the text that
// tells it apart in a choice: "Title (Year)", and where two share title and
// year their medium and collection number ("Thor (2011) [Blu-ray, #12]"),
// then a running number where even those are equal ("... (2)").
struct TitleMatch {
  QString id;
  QString choice;
};
// The profiles whose shown title equals title exactly (letter case counts),
// by production year. The title is a bound parameter.
std::vector<TitleMatch> ProfilesByTitle(const QString& title, bool useCustom, bool useOriginal);
// The first of them; "" when none.
QString FindProfileByTitle(const QString& title, bool useCustom, bool useOriginal);
// 1, 2 or 3 for the untranslated choice texts of the description format; 0 for any other.
int DescFormatOfChoice(const QString& choice);

class ViewMenuOptions : public QObject {
  Q_OBJECT
 public:
  explicit ViewMenuOptions(frmMain& w);

  void UseCustomTitleClicked();
  void UseOriginalTitleClicked();
  void ShowDescriptionClicked();
  void ReverseCreditClicked();
  void CrewTreeViewClicked();
  void FindAppearances();
  void GotoProfile();

 private:
  bool isChecked(const char* name) const;
  frmMain& w_;
};
