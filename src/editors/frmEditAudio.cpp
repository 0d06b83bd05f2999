/*
 * Edits the three texts of one audio row in a modal dialog. EditAudioTrackRow opens it, fill loads
 * the suggestions and the row's texts into the combo boxes, and takeValues copies them back on OK
 * or when the question on closing asks for it. The row is looked up through editedRow each time
 * instead of being kept, so the list's selection must stay the same while the dialog is open.
 */
#include "editors/frmEditAudio.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "core/Globals.h"
#include "core/Translate.h"
#include "platform/Db.h"
#include "shell/SaveQuestion.h"

// Without an open database, or for another column name, the list is empty. The name has to be
// checked because a column cannot be bound and goes into the statement as text. Sorting follows
// the stored values, so the translated entries may appear out of alphabetical order.
QStringList AudioTrackSuggestions(const QString& column) {
  QStringList out;
  if (!CurrentDatabase) return out;
  // The column is one of three fixed names, never outside text.
  if (column != QLatin1String("Language") && column != QLatin1String("Compression") &&
      column != QLatin1String("Channels"))
    return out;
  for (Recordset rs = CurrentDatabase->openRecordset(
           QStringLiteral("SELECT DISTINCT %1 FROM AudioFormats ORDER BY %1").arg(column));
       !rs.eof(); rs.moveNext())
    out << Translate(rs.value(0).isNull() ? QString() : rs.value(0).toString());
  return out;
}

namespace {
// The first selected row wins over the current one, which serves when nothing is selected.
QTreeWidgetItem* editedRow(QTreeWidget* list) {
  if (!list) return nullptr;
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? list->currentItem() : selected.first();
}
}  // namespace

frmEditAudio::frmEditAudio(QTreeWidget* list, QWidget* owner) : QDialog(owner), list_(list) {
  setObjectName(QStringLiteral("frmEditAudio"));
  setWindowTitle(Translate(QStringLiteral("Edit Audio Track")));
  auto* grid = new QGridLayout(this);
  // Builds one caption and combo box pair; the pointers are taken by reference, so each call sets
  // the members passed to it.
  const auto row = [&](int r, const char* name, const char* caption, QLabel*& label, QComboBox*& combo,
                       const char* comboName) {
    label = new QLabel(Translate(QString::fromUtf8(caption)), this);
    label->setObjectName(QString::fromLatin1(name));
    combo = new QComboBox(this);
    combo->setObjectName(QString::fromLatin1(comboName));
    combo->setEditable(true);
    // Typed text stays in the edit field and is not added to the suggestions when Enter is
    // pressed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(220);
    label->setBuddy(combo);
    grid->addWidget(label, r, 0);
    grid->addWidget(combo, r, 1);
  };
  row(0, "labelLanguage", "Language", labelLanguage_, comboLanguage_, "comboLanguage");
  row(1, "labelCompression", "Compression", labelCompression_, comboCompression_, "comboCompression");
  row(2, "labelChannels", "Channels", labelChannels_, comboChannels_, "comboChannels");
  auto* buttons = new QHBoxLayout;
  cbOK_ = new QPushButton(Translate(QStringLiteral("OK")), this);
  cbOK_->setObjectName(QStringLiteral("cbOK"));
  cbOK_->setDefault(true);
  cbCancel_ = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  cbCancel_->setObjectName(QStringLiteral("cbCancel"));
  buttons->addStretch();
  buttons->addWidget(cbOK_);
  buttons->addWidget(cbCancel_);
  grid->addLayout(buttons, 3, 0, 1, 2);
  // The texts are written before accept, so the caller's row is up to date by the time exec
  // returns.
  connect(cbOK_, &QPushButton::clicked, this, [this] {
    takeValues();
    accept();
  });
  connect(cbCancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Comes last because it needs the three combo boxes to exist.
  fill();
}

// The suggestions go in before the texts: adding items to an empty combo box selects the first
// one, which would overwrite a text set earlier.
void frmEditAudio::fill() {
  comboLanguage_->addItems(AudioTrackSuggestions(QStringLiteral("Language")));
  comboCompression_->addItems(AudioTrackSuggestions(QStringLiteral("Compression")));
  comboChannels_->addItems(AudioTrackSuggestions(QStringLiteral("Channels")));
  QTreeWidgetItem* row = editedRow(list_);
  comboLanguage_->setEditText(row ? row->text(0) : QString());
  comboCompression_->setEditText(row ? row->text(1) : QString());
  comboChannels_->setEditText(row ? row->text(2) : QString());
}

void frmEditAudio::takeValues() {
  QTreeWidgetItem* row = editedRow(list_);
  if (!row) return;
  row->setText(0, comboLanguage_->currentText());
  row->setText(1, comboCompression_->currentText());
  row->setText(2, comboChannels_->currentText());
}

// Without a row there is nothing to write to, so that counts as unchanged.
bool frmEditAudio::changed() const {
  QTreeWidgetItem* row = editedRow(list_);
  return row && (row->text(0) != comboLanguage_->currentText() || row->text(1) != comboCompression_->currentText() ||
                 row->text(2) != comboChannels_->currentText());
}

void frmEditAudio::closeEvent(QCloseEvent* e) {
  // The lambda stores the texts and reports success. A false result from the question means the
  // dialog must stay open, hence the ignored event.
  if (!MayDropChangesOnClose(this, changed(), [this] {
        takeValues();
        return true;
      })) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void EditAudioTrackRow(QTreeWidget* list, QWidget* owner) {
  // Tested before the dialog is built, so neither a null list nor an empty one opens a window.
  if (!editedRow(list)) return;
  frmEditAudio dialog(list, owner);
  dialog.exec();
}
