#pragma once
// The details pane of the main window (tab "Details"): the shown record's
// single values, studios, genres and features. GetProfileInfos fills it
// through the members below; the pane itself turns clicks into quick edits of
// one column (UpdateProfileValue), field-lock popups and regrouping of the
// collection list.
#include <QFrame>

class ClickLabel;
class LinkLabel;
class QGroupBox;
class QListWidget;
class ReportList;

class ProfileDetails : public QFrame {
  Q_OBJECT
 public:
  explicit ProfileDetails(QWidget* parent = nullptr);

  ReportList* listFeatures() const { return mlistFeatures; }
  LinkLabel* UPC() const { return mUPC; }
  LinkLabel* urlIMDB() const { return murlIMDB; }
  ReportList* listStudios() const { return mlistStudios; }
  QListWidget* listGenres() const { return mlistGenres; }
  ClickLabel* textRuntime() const { return mtextRuntime; }
  ClickLabel* textCaseType() const { return mtextCaseType; }
  ClickLabel* textRating() const { return mtextRating; }
  ClickLabel* textCollectionNumber() const { return mtextCollectionNumber; }
  ClickLabel* textCollectionType() const { return mtextCollectionType; }
  ClickLabel* textLocality() const { return mtextLocality; }
  ClickLabel* textRegions() const { return mtextRegions; }
  ClickLabel* textOriginalTitle() const { return mtextOriginalTitle; }
  ClickLabel* textOriginalSortTitle() const { return mtextOriginalSortTitle; }
  ClickLabel* textReleaseDate() const { return mtextReleaseDate; }
  ClickLabel* textSortTitle() const { return mtextSortTitle; }
  ClickLabel* textTitle() const { return mtextTitle; }
  QGroupBox* frameInfos() const { return mframeInfos; }
  QGroupBox* frameGenres() const { return mframeGenres; }
  QGroupBox* frameStudios() const { return mframeStudios; }

  // The base address of IMDb title pages (the main window's urlIMDBStr).
  QString urlIMDBStr;

  // The user actions, callable directly (tests, command files).
  // Quick edit of a value field as a release of button over it.
  void FieldReleased(ClickLabel* field, Qt::MouseButton button);
  // Right-button press over a control: its lock popup.
  void LockPressed(QWidget* control);
  void UpcReleased();
  void ImdbClicked();
  void GenreDoubleClicked();
  void StudioDoubleClicked();
  void FeatureDoubleClicked();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Layout();

  ReportList* mlistFeatures;
  LinkLabel* mUPC;
  LinkLabel* murlIMDB;
  ReportList* mlistStudios;
  QListWidget* mlistGenres;
  ClickLabel *mtextRuntime, *mtextCaseType, *mtextRating, *mtextCollectionNumber, *mtextCollectionType,
      *mtextLocality, *mtextRegions, *mtextOriginalTitle, *mtextOriginalSortTitle, *mtextReleaseDate,
      *mtextSortTitle, *mtextTitle;
  QGroupBox *mframeInfos, *mframeGenres, *mframeStudios;
};
