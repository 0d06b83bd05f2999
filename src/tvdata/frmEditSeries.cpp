/*
 * Edits one series as a two-column name and value table over a pending row held in memory. Loading
 * keeps two copies of the row: one takes each finished cell edit, the other stays as loaded, and
 * closing compares them to find unsaved changes. Text and row meet in valueEdited, which sends the
 * typed text to the row and then shows what the row really holds. OK fills in a missing ID and the
 * locks, saves, refreshes the main window and closes. Form_Load must run before the window is
 * used, as OpenSeriesEditor does.
 */
#include "tvdata/frmEditSeries.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/SaveQuestion.h"
#include "shell/ShellWidgets.h"
#include "shell/Twips.h"

namespace {

// The columns in the order they are shown (and read to a screen reader,
// which reads the model's order): the name, then its value.
constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;

// Only the value is edited in place, never the column name.
class ValueOnlyDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Qt sets the editable flag per item, so it covers both cells of a row; returning no editor
    // for the name cell is what keeps the name fixed.
    return index.column() == kValueColumn ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
  }
};
}  // namespace

frmEditSeries::frmEditSeries(QWidget* owner) : QWidget(owner, Qt::Dialog) {
  setObjectName(QStringLiteral("frmEditSeries"));
  setWindowTitle(tr_("Edit Series"));
  listSeriesTable_ = new ReportList(this);
  listSeriesTable_->setObjectName(QStringLiteral("listSeriesTable"));
  listSeriesTable_->setAccessibleName(tr_("Fields"));
  listSeriesTable_->setRootIsDecorated(false);
  listSeriesTable_->setSelectionMode(QAbstractItemView::SingleSelection);
  listSeriesTable_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::SelectedClicked);
  listSeriesTable_->setItemDelegate(new ValueOnlyDelegate(listSeriesTable_));
  listSeriesTable_->setColumnCount(2);
  listSeriesTable_->setHeaderLabels({tr_("Name"), tr_("Value")});
  // The current cell of a row is its value, however the row was reached, so
  // that F2 edits it.
  connect(listSeriesTable_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            // Moving the current cell emits this signal again, now with column 1, so the test also
            // ends the recursion. NoUpdate moves only the current cell and leaves the selection as
            // the click or key made it.
            if (current.isValid() && current.column() != kValueColumn)
              listSeriesTable_->selectionModel()->setCurrentIndex(current.siblingAtColumn(kValueColumn),
                                                                  QItemSelectionModel::NoUpdate);
          });
  listSeriesTable_->header()->setSectionsClickable(false);
  listSeriesTable_->header()->setStretchLastSection(false);
  connect(listSeriesTable_, &QTreeWidget::itemChanged, this, &frmEditSeries::valueEdited);
  // The columns follow the list's own width, which its layout sets after the
  // window's resize has been handled.
  listSeriesTable_->viewport()->installEventFilter(this);

  checkLockTitle_ = new QCheckBox(tr_("Lock Titles"), this);
  checkLockTitle_->setObjectName(QStringLiteral("checkLockTitle"));
  checkLockEntireSeries_ = new QCheckBox(tr_("Lock Entire Series"), this);
  checkLockEntireSeries_->setObjectName(QStringLiteral("checkLockEntireSeries"));
  cbOK_ = new QPushButton(tr_("OK"), this);
  cbOK_->setObjectName(QStringLiteral("cbOK"));
  cbOK_->setDefault(true);
  cbCancel_ = new QPushButton(tr_("Cancel"), this);
  cbCancel_->setObjectName(QStringLiteral("cbCancel"));
  connect(cbOK_, &QPushButton::clicked, this, &frmEditSeries::cbOK_Click);
  connect(cbCancel_, &QPushButton::clicked, this, &frmEditSeries::cbCancel_Click);

  auto* locks = new QHBoxLayout;
  locks->addWidget(checkLockTitle_);
  locks->addWidget(checkLockEntireSeries_);
  locks->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cbOK_);
  buttons->addWidget(cbCancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(listSeriesTable_);
  layout->addLayout(locks);
  layout->addLayout(buttons);
  resize(PixelsFromTwips(7500), PixelsFromTwips(4200));
}

void frmEditSeries::Form_Load(const QString& seriesId) {
  TraceLog(QStringLiteral("frmEditSeries.Form_Load(%1)").arg(seriesId), TraceLevel::Enter);
  row_ = LoadSeries(seriesId);
  // The baseline for changed(). If LoadSeries raises, neither copy has been touched.
  loaded_ = row_;
  checkLockTitle_->setChecked(row_.lockTitle);
  checkLockEntireSeries_->setChecked(row_.lockEntire);
  FillSeriesTable();
}

// Rebuilds the table from the pending row. Setting text on an item that is already in the list
// emits itemChanged, so filling_ must be on throughout, or each row would come back through
// valueEdited as if the user had typed it.
void frmEditSeries::FillSeriesTable() {
  filling_ = true;
  listSeriesTable_->clear();
  for (const SeriesTableRow& r : SeriesTableRows(row_)) {
    auto* item = new QTreeWidgetItem(listSeriesTable_);
    item->setText(kValueColumn, r.value);
    item->setText(kNameColumn, r.name);
    // When the check itself raises, the row stays read-only and the remaining rows are still
    // listed.
    bool editable = false;
    try {
      editable = SeriesValueEditable(r.name);
    } catch (const DbError&) {
    }
    if (editable) item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  filling_ = false;
  fitColumns();
}

void frmEditSeries::valueEdited(QTreeWidgetItem* item, int column) {
  // Programmatic writes and changes outside the value column end here; only a finished edit of a
  // value goes on.
  if (filling_ || column != kValueColumn) return;
  const QString name = item->text(kNameColumn);
  try {
    // A refused value leaves the column as it was; either way the row shows
    // what the pending row holds.
    EditSeriesValue(row_, name, item->text(kValueColumn));
    // The name cell holds the translated column name, so it is turned back before the row is asked
    // for its value.
    const QVariant value = row_.value(ReverseTranslate(name));
    // Writing the text back emits itemChanged once more; without the flag this method would call
    // itself.
    filling_ = true;
    item->setText(kValueColumn, value.isNull() ? QString() : value.toString());
    filling_ = false;
  } catch (const DbError& e) {
    // The flag has to be reset on this path too, otherwise later edits would be ignored without
    // notice.
    filling_ = false;
    TraceLog(QStringLiteral("listSeriesTable_AfterLabelEdit: ") + e.message(), TraceLevel::Error);
  }
}

// Works in steps that each return early on failure: ID, locks, save, then the main window. Only a
// successful save reaches close(), so after a refused ID or a database error the user can correct
// the input and press OK again.
void frmEditSeries::cbOK_Click() {
  if (row_.needsId()) {
    const QString original = row_.text(QStringLiteral("OriginalTitle"));
    if (original.isEmpty()) {
      prompts().message(tr_("An original title for this series is needed!"), MsgButtons::OK, MsgIcon::None, QString(),
                        std::nullopt, this);
      return;
    }
    // Passed to UniqueSeriesID as its way to ask the user; a cancelled question gives an empty
    // text.
    const auto askTrait = [this] {
      return prompts()
          .inputText(tr_("SeriesID already exists! Add a distinguishing trait (e. g. Production Year)"),
                     tr_("Series ID exists"), QString(), false, this)
          .value_or(QString());
    };
    try {
      row_.column(QStringLiteral("SeriesID"))->value = UniqueSeriesID(NewSeriesBaseID(original), askTrait);
    } catch (const DbError& e) {
      prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, tr_("Error updating"), std::nullopt, this);
      return;
    }
  }
  // The locks live only in the check boxes until now; the pending row receives them just before it
  // is saved.
  row_.lockTitle = checkLockTitle_->isChecked();
  row_.lockEntire = checkLockEntireSeries_->isChecked();
  try {
    SaveSeries(row_);
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("cbOK_Click(): ") + e.message(), TraceLevel::Error);
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, tr_("Error updating"), std::nullopt, this);
    return;
  }
  // Must be set before close(), because closeEvent asks changed(), which reports nothing pending
  // once this is true.
  saved_ = true;
  const QString id = row_.text(QStringLiteral("SeriesID"));
  MainWindowHooks& w = mainWindow();
  try {
    w.UpdateSeriesNames();
    const QString shown = w.SelectSeriesRow(id);
    // A null name means there is no row to show, and the headshot, caption and awards then stay as
    // they are.
    if (!shown.isNull()) {
      w.ClearHeadshot();
      w.SetCaption(shown);
      w.GetAwards(shown, QString());
    }
  } catch (const DbError& e) {
    // The series is saved; only the main window's list could not follow.
    TraceLog(QStringLiteral("cbOK_Click(): ") + e.message(), TraceLevel::Error);
  }
  close();
}

void frmEditSeries::cbCancel_Click() { close(); }

bool frmEditSeries::changed() const {
  if (saved_) return false;
  // Ticking a box does not touch row_, so the boxes themselves are compared with the loaded locks.
  if (checkLockTitle_->isChecked() != loaded_.lockTitle || checkLockEntireSeries_->isChecked() != loaded_.lockEntire)
    return true;
  if (row_.columns.size() != loaded_.columns.size()) return true;
  // Columns are compared by position, which works because both copies come from the same load.
  for (size_t i = 0; i < row_.columns.size(); ++i)
    if (row_.columns[i].value != loaded_.columns[i].value) return true;
  return TypedCellEdit(listSeriesTable_) != nullptr;
}

// Closing goes through for an unchanged row or when the question helper allows it; otherwise the
// event is ignored and the window stays. The callback reports saved_, so a save that failed does
// not count as one.
void frmEditSeries::closeEvent(QCloseEvent* e) {
  if (!MayDropChangesOnClose(this, changed(), [this] {
        // A value still being typed is stored with the rest; the save's own
        // close does nothing while this one runs.
        EndOpenEdit(listSeriesTable_, true);
        cbOK_Click();
        return saved_;
      })) {
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

// Shares out the visible width: with 500 pixels the value gets 300, the name 150, and 50 stay
// empty since the last section does not stretch.
void frmEditSeries::fitColumns() {
  const int width = listSeriesTable_->viewport()->width();
  listSeriesTable_->setColumnWidth(kValueColumn, static_cast<int>(width * 0.6));
  listSeriesTable_->setColumnWidth(kNameColumn, static_cast<int>(width * 0.3));
}

void frmEditSeries::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  fitColumns();
}

bool frmEditSeries::eventFilter(QObject* watched, QEvent* e) {
  // Only observes the resize; the event is still passed on, so the list handles it as usual.
  if (watched == listSeriesTable_->viewport() && e->type() == QEvent::Resize) fitColumns();
  return QWidget::eventFilter(watched, e);
}

frmEditSeries* OpenSeriesEditor(const QString& seriesId) {
  auto* w = new frmEditSeries(mainWindow().widget());
  // The window frees itself when it closes, so a caller must not keep the returned pointer beyond
  // that.
  w->setAttribute(Qt::WA_DeleteOnClose);
  try {
    w->Form_Load(seriesId);
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("OpenSeriesEditor: ") + e.message(), TraceLevel::Error);
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, Translate(QStringLiteral("Edit Series")),
                      std::nullopt, mainWindow().widget());
    // The window was never shown, so no close will delete it and it has to be freed here.
    delete w;
    return nullptr;
  }
  // Set before show(), since Qt does not apply a changed modality to a window that is already
  // visible.
  w->setWindowModality(Qt::WindowModal);
  w->show();
  return w;
}
