#pragma once
// The export window "HTML Collection Export": shows the export options of the
// open database (HTMLExportOptions), lets the user change them, saves them
// ("Save Settings") and starts the export with them as they stand ("Start").
// While it is open every other window stays disabled; closing it ("Exit" or
// the close box) enables them again. Nothing is saved on closing (while the
// program ends, changed options are asked about first).
#include <QWidget>

#include "htmlexport/HTMLExportOptions.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmHTMLExport : public QWidget {
  Q_OBJECT
 public:
  // Loads the window on the options (LoadHTMLExportOptions() in the program)
  // and disables the other windows. Shown modeless by the caller.
  explicit frmHTMLExport(const HTMLExportOptions& options, QWidget* parent = nullptr);
  ~frmHTMLExport() override;

  // The options as the controls show them now, saved or not.
  HTMLExportOptions options() const;

  QLineEdit* textExportPath() const { return textExportPath_; }
  QPushButton* cbBrowseExportPath() const { return cbBrowseExportPath_; }
  QComboBox* comboSkin() const { return comboSkin_; }
  QCheckBox* checkGenerateEpisodes() const { return checkGenerateEpisodes_; }
  QComboBox* comboSkinEpisode() const { return comboSkinEpisode_; }
  QRadioButton* opUseLocalCoverScans() const { return opUseLocalCoverScans_; }
  QRadioButton* opUseMyProfilerScans() const { return opUseMyProfilerScans_; }
  QRadioButton* opUseCoverScansLocally() const { return opUseCoverScansLocally_; }
  QRadioButton* opSortBySortTitle() const { return opSortBySortTitle_; }
  QRadioButton* opSortByColNo() const { return opSortByColNo_; }
  QRadioButton* opUseCollectionType() const { return opUseCollectionType_; }
  QRadioButton* opUseMediaType() const { return opUseMediaType_; }
  QRadioButton* opUseTitle() const { return opUseTitle_; }
  QRadioButton* opUseOriginalTitle() const { return opUseOriginalTitle_; }
  QCheckBox* checkUseCustomTitle() const { return checkUseCustomTitle_; }
  QCheckBox* checkAppendEdition() const { return checkAppendEdition_; }
  QListWidget* listColTypes() const { return listColTypes_; }
  QToolButton* cbColTypeUp() const { return cbColTypeUp_; }
  QToolButton* cbColTypeDown() const { return cbColTypeDown_; }
  QTreeWidget* listMediaTypes() const { return listMediaTypes_; }
  QCheckBox* chkGenerateCrosslinks() const { return chkGenerateCrosslinks_; }
  QComboBox* comboFilter() const { return comboFilter_; }
  QPushButton* cbSaveSettings() const { return cbSaveSettings_; }
  QPushButton* cbCancel() const { return cbCancel_; }
  QPushButton* cbStart() const { return cbStart_; }

  // Columns of listMediaTypes in the order they are shown (and read to a
  // screen reader, which reads the model's order): the medium, then its skin.
  static constexpr int MediumColumn = 0;
  static constexpr int SkinColumn = 1;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void build();
  void load(const HTMLExportOptions& options);
  void generateEpisodesClicked();
  void skinChosen();
  void moveColType(bool up);
  void chooseMediumSkin(QTreeWidgetItem* row);
  void browse();
  // false when the options could not be saved (the user was told).
  bool save();
  void start();
  void setMediumSkin(QTreeWidgetItem* row, const QString& skin);

  QStringList skinNames_, filterNames_;
  HTMLExportOptions saved_;  // the options as last loaded or saved
  // The episode skin takes the default skin chosen (none was stored, and the
  // user has not chosen one in this window).
  bool episodeSkinFollows_ = false;

  QLabel* labelExportPath_ = nullptr;
  QLineEdit* textExportPath_ = nullptr;
  QPushButton* cbBrowseExportPath_ = nullptr;
  QGroupBox* frameProfileSkin_ = nullptr;
  QComboBox* comboSkin_ = nullptr;
  QGroupBox* frameSkinEpisode_ = nullptr;
  QCheckBox* checkGenerateEpisodes_ = nullptr;
  QComboBox* comboSkinEpisode_ = nullptr;
  QGroupBox* frameCoverImages_ = nullptr;
  QRadioButton* opUseLocalCoverScans_ = nullptr;
  QRadioButton* opUseMyProfilerScans_ = nullptr;
  QRadioButton* opUseCoverScansLocally_ = nullptr;
  QGroupBox* frameSortList_ = nullptr;
  QRadioButton* opSortBySortTitle_ = nullptr;
  QRadioButton* opSortByColNo_ = nullptr;
  QGroupBox* frameColListCriteria_ = nullptr;
  QRadioButton* opUseCollectionType_ = nullptr;
  QRadioButton* opUseMediaType_ = nullptr;
  QGroupBox* frameTitleFormat_ = nullptr;
  QRadioButton* opUseTitle_ = nullptr;
  QRadioButton* opUseOriginalTitle_ = nullptr;
  QCheckBox* checkUseCustomTitle_ = nullptr;
  QCheckBox* checkAppendEdition_ = nullptr;
  QGroupBox* frameColTypes_ = nullptr;
  QListWidget* listColTypes_ = nullptr;
  QToolButton* cbColTypeUp_ = nullptr;
  QToolButton* cbColTypeDown_ = nullptr;
  QGroupBox* frameMediaTypes_ = nullptr;
  QTreeWidget* listMediaTypes_ = nullptr;
  QGroupBox* frameGeneral_ = nullptr;
  QCheckBox* chkGenerateCrosslinks_ = nullptr;
  QGroupBox* frameFilter_ = nullptr;
  QComboBox* comboFilter_ = nullptr;
  QPushButton* cbSaveSettings_ = nullptr;
  QPushButton* cbCancel_ = nullptr;
  QPushButton* cbStart_ = nullptr;
};

// File > Export > "Collection as HTML...": loads the window on the open
// database's options and shows it modeless over owner, which keeps it until
// one of them closes. An open window is brought to the front instead. Returns
// the window (nullptr when the options cannot be read; the user is told).
frmHTMLExport* ShowHTMLExportWindow(QWidget* owner);
