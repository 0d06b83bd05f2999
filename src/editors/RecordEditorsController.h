#pragma once
// Attaches the record editors that other windows open to the main window:
// the generic record editor (lookup tables and additional infos), the crew
// role mapping editor and the audio track editor, and the popups' "Set
// Additional Infos..." items. The Edit menu's items reach the first two
// through the main commands' openers.
#include <QObject>
#include <QVariantList>

class frmMain;
class QTreeWidget;
class QWidget;

class RecordEditorsController : public QObject {
  Q_OBJECT
 public:
  explicit RecordEditorsController(frmMain& w);

  bool ShowRecordEditor(const QString& query, const QVariantList& values, const QString& recordId,
                        const QString& caption, QWidget* owner, bool isEpisode);
  bool ShowCrewMappingEditor();
  void EditAudioTrack(QTreeWidget* audioList);

  // "Set Additional Infos..." of the collection list's and the episode list's popups.
  void SetAdditionalInfo();
  void SetAdditionalInfoEpisode();

 private:
  frmMain& w_;
};

// The statement of a record's additional infos (its ID bound as the one value).
QString AdditionalInfoQuery();
