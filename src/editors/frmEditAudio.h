#pragma once
// The audio track editor: language, compression and channels of the selected
// row of a caller's audio list, with the values used anywhere in the
// collection as suggestions. OK writes the three texts into the row; the
// caller stores its list. Nothing reaches the database here. Cancel and the
// close box drop the texts; while the program ends, changed texts are asked about.
#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class frmEditAudio : public QDialog {
  Q_OBJECT
 public:
  // list: the caller's audio list; its selected row (else its current row) is edited.
  frmEditAudio(QTreeWidget* list, QWidget* owner);

  QComboBox* comboLanguage() const { return comboLanguage_; }
  QComboBox* comboCompression() const { return comboCompression_; }
  QComboBox* comboChannels() const { return comboChannels_; }
  QPushButton* cbOK() const { return cbOK_; }
  QPushButton* cbCancel() const { return cbCancel_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void fill();
  void takeValues();
  // The texts differ from the row's.
  bool changed() const;

  QPointer<QTreeWidget> list_;
  QComboBox *comboLanguage_, *comboCompression_, *comboChannels_;
  QLabel *labelLanguage_, *labelCompression_, *labelChannels_;
  QPushButton *cbOK_, *cbCancel_;
};

// The distinct values of one AudioFormats column ("Language", "Compression"
// or "Channels"), sorted, each translated (Null as "").
QStringList AudioTrackSuggestions(const QString& column);

// Shows the editor modally on the list's selected row; nothing without one.
void EditAudioTrackRow(QTreeWidget* list, QWidget* owner);
