#include "browser/frmSQLQuery.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "browser/GroupedViews.h"
#include "browser/QueryResultList.h"
#include "browser/SQLQueryWork.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/LongJob.h"
#include "core/MainWindowHooks.h"
#include "core/SQLHelpers.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ClipboardExport.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/Twips.h"

namespace {
const QString kSQLQuerySection = QStringLiteral("SQLQueries");

QPointer<frmSQLQuery>& queryWindow() {
  static QPointer<frmSQLQuery> w;
  return w;
}


// A result cell in one text line: a value's line breaks are shown as blanks,
// so that a row is as tall as one line (the cell keeps the whole value for
// its tool tip, the copy and the saved result).
class OneLineCells : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Qt has turned each line feed into a line separator by now.
    QString& text = option->text;
    text.replace(QStringLiteral("\r") + QChar(QChar::LineSeparator), QStringLiteral(" "));
    for (const QChar lineBreak : {QChar(QChar::LineSeparator), QChar(u'\n'), QChar(u'\r')})
      text.replace(lineBreak, QLatin1Char(' '));
  }
};

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(Translate(QLatin1String(caption)), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}
}  // namespace

frmSQLQuery* SQLQueryWindow(bool create) {
  QPointer<frmSQLQuery>& w = queryWindow();
  if (!w && create) {
    w = new frmSQLQuery(mainWindow().widget());
    w->setAttribute(Qt::WA_DeleteOnClose);
  }
  return w.data();
}

void InstallPrinterDialog() {
  setPrinterDialog([](const QString& title, QWidget* owner) -> std::optional<QString> {
    static QPrinter printer;
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
      return printer.outputFileName();
    return printer.printerName();
  });
}

frmSQLQuery::frmSQLQuery(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("frmSQLQuery"));
  baseCaption_ = Translate(QStringLiteral("SQL Queries"));
  setWindowTitle(baseCaption_);
  labelQuery_ = new QLabel(Translate(QStringLiteral("Enter your SQL query here:")), this);
  labelQuery_->setObjectName(QStringLiteral("labelQuery"));
  textQuery_ = new QPlainTextEdit(this);
  textQuery_->setObjectName(QStringLiteral("textQuery"));
  textQuery_->setFont(QFont(QStringLiteral("Arial")));
  textQuery_->installEventFilter(this);
  cbSendQuery_ = button(this, "cbSendQuery", "Send Query");
  cbSave_ = button(this, "cbSave", "Save Query");
  cbListTables_ = button(this, "cbListTables", "List Tables");
  cbSaveResult_ = button(this, "cbSaveResult", "Save Result");
  cbCreateFilter_ = button(this, "cbCreateFilter", "Create Filter");
  cbCreateFilter_->setToolTip(Translate(QStringLiteral("Produces a template for a SQL Query which works as a filter")));
  labelQueries_ = new QLabel(Translate(QStringLiteral("Saved Queries")), this);
  labelQueries_->setObjectName(QStringLiteral("labelQueries"));
  listQueries_ = new QListWidget(this);
  listQueries_->setObjectName(QStringLiteral("listQueries"));
  // Names come in the database's dictionary order, as in the filter box.
  listQueries_->setSortingEnabled(false);
  listQueries_->setFont(QFont(QStringLiteral("Arial")));
  listQueries_->installEventFilter(this);
  textError_ = new QPlainTextEdit(this);
  textError_->setObjectName(QStringLiteral("textError"));
  textError_->setReadOnly(true);
  result_ = new QueryResultView(this);
  result_->setObjectName(QStringLiteral("listQueryResult"));
  result_->setItemDelegate(new OneLineCells(result_));
  // What a screen reader reads: each control by its caption.
  labelQuery_->setBuddy(textQuery_);
  labelQueries_->setBuddy(listQueries_);
  textError_->setAccessibleName(Translate(QStringLiteral("Messages")));
  result_->setAccessibleName(Translate(QStringLiteral("Result")));
  result_->horizontalHeader()->setSectionsClickable(true);
  result_->installEventFilter(this);
  result_->viewport()->installEventFilter(this);
  result_->viewport()->setMouseTracking(true);

  auto* top = new QGridLayout;
  top->addWidget(labelQuery_, 0, 0);
  top->addWidget(textQuery_, 1, 0, 5, 1);
  QPushButton* buttons[] = {cbSendQuery_, cbSave_, cbListTables_, cbSaveResult_, cbCreateFilter_};
  for (int i = 0; i < 5; ++i) top->addWidget(buttons[i], i + 1, 1);
  top->addWidget(labelQueries_, 0, 2);
  top->addWidget(listQueries_, 1, 2, 5, 1);
  top->addWidget(textError_, 1, 3, 5, 1);
  top->setColumnStretch(0, 3);
  top->setColumnStretch(2, 1);
  top->setColumnStretch(3, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(result_, 1);

  context_ = new QMenu(Translate(QStringLiteral("Result Context")), this);
  context_->setObjectName(QStringLiteral("mlistResultContext"));
  QAction* copy = context_->addAction(Translate(QStringLiteral("Copy to Clipboard")));
  copy->setObjectName(QStringLiteral("mCopyToClipboard"));
  QAction* copyXml = context_->addAction(Translate(QStringLiteral("Copy XML to Clipboard")));
  copyXml->setObjectName(QStringLiteral("mCopyXMLtoClipboard"));
  QAction* print = context_->addAction(Translate(QStringLiteral("Print...")));
  print->setObjectName(QStringLiteral("mPrint"));
  connect(copy, &QAction::triggered, this, [this] { CopyResult(false); });
  connect(copyXml, &QAction::triggered, this, [this] { CopyResult(true); });
  connect(print, &QAction::triggered, this, &frmSQLQuery::PrintResult);

  connect(cbSendQuery_, &QPushButton::clicked, this, &frmSQLQuery::SendQuery);
  connect(cbListTables_, &QPushButton::clicked, this, &frmSQLQuery::ListTables);
  connect(cbCreateFilter_, &QPushButton::clicked, this, [this] { textQuery_->setPlainText(FilterTemplate()); });
  connect(cbSave_, &QPushButton::clicked, this, &frmSQLQuery::SaveQuery);
  connect(cbSaveResult_, &QPushButton::clicked, this, &frmSQLQuery::SaveResult);
  connect(listQueries_, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { LoadQuery(i->text()); });
  connect(listQueries_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { RunSavedQuery(i->text()); });
  connect(result_, &QAbstractItemView::clicked, this, &frmSQLQuery::ResultClicked);
  connect(result_->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmSQLQuery::SortByColumn);
  // A page of a large result that could not be read: the list shows no result.
  connect(result_->result(), &QueryResultModel::readFailed, this, &frmSQLQuery::ShowNoResult);
  connect(result_->result(), &QueryResultModel::readStopped, this, [this] {
    textError_->setPlainText(Translate(QStringLiteral("Reading the rows was stopped; they are read when the list moves.")));
  });

  resize(PixelsFromTwips(11000), PixelsFromTwips(7000));
  const int left = GetINIInt(kSQLQuerySection, QStringLiteral("Left"), TwipsFromPixels(x()), SettingsFile);
  const int topPos = GetINIInt(kSQLQuerySection, QStringLiteral("Top"), TwipsFromPixels(y()), SettingsFile);
  const int width = GetINIInt(kSQLQuerySection, QStringLiteral("Width"), TwipsFromPixels(this->width()), SettingsFile);
  const int height = GetINIInt(kSQLQuerySection, QStringLiteral("Height"), TwipsFromPixels(this->height()), SettingsFile);
  move(PixelsFromTwips(left), PixelsFromTwips(topPos));
  resize(std::max(200, PixelsFromTwips(width)), std::max(150, PixelsFromTwips(height)));
  UpdateQueryList();
  ListTables();
}

void frmSQLQuery::SortByColumn(int column) {
  Busy busy(this);
  sortOrder_ = sortOrder_ ? 0 : 1;
  try {
    QueryResultModel* model = result_->result();
    model->SortByColumn(column, sortOrder_ ? Qt::DescendingOrder : Qt::AscendingOrder, StopCaption());
    // Read in pages, the list starts again at its first rows, the ones read with the sort.
    if (!model->holdsWholeResult()) result_->scrollToTop();
  } catch (const DbError& e) {
    // Not sorted: the next click asks for the same order again.
    sortOrder_ = sortOrder_ ? 0 : 1;
    if (!e.isInterrupted()) textError_->setPlainText(e.message());
  }
}

void frmSQLQuery::RunSavedQuery(const QString& name) {
  // Saved queries may come from others' side files: one that writes runs only when the user
  // agrees to the statement shown.
  const QString statement = textQuery_->toPlainText();
  if (!statement.trimmed().isEmpty() && !IsRowQuery(statement)) {
    const MsgResult r = prompts().message(
        Translate(QStringLiteral("The saved query")) + QStringLiteral(" '") + name + QStringLiteral("' ") +
            Translate(QStringLiteral("changes the database:")) + QStringLiteral("\r\n\r\n") + statement +
            QStringLiteral("\r\n\r\n") + Translate(QStringLiteral("Run it?")),
        MsgButtons::YesNo, MsgIcon::Question, Translate(QStringLiteral("Run Query")), MsgResult::No, this);
    if (r != MsgResult::Yes) return;
  }
  SendQuery();
}

void frmSQLQuery::UpdateQueryList() {
  listQueries_->clear();
  try {
    listQueries_->addItems(SavedQueryNames());
  } catch (const DbError& e) {
    textError_->setPlainText(e.message());
  }
}

void frmSQLQuery::ListTables() {
  int widest = 0;
  std::vector<QStringList> rows, tips;
  for (const TableListRow& t : TableList()) {
    rows.push_back(QStringList{t.name} + t.fields);
    tips.push_back(QStringList{t.name} + t.fieldNames);
    widest = std::max(widest, int(t.fields.size()));
  }
  QStringList headers{Translate(QStringLiteral("Tables"))};
  for (int k = 1; k <= widest; ++k) headers << Translate(QStringLiteral("Field")) + QString::number(k);
  result_->result()->ShowTables(headers, std::move(rows), std::move(tips));
  textError_->setPlainText(UsageHelp());
}

void frmSQLQuery::SendQuery() {
  BoundSQL statement;
  try {
    statement = PrepareQuery(textQuery_->toPlainText());
  } catch (const SQLTextError& e) {
    ShowNoResult(e.message());
    return;
  }
  if (statement.cancelled || statement.sql.isEmpty()) return;
  Busy busy(this);
  textError_->clear();
  setWindowTitle(baseCaption_);
  try {
    if (!IsRowQuery(statement.sql)) {
      RunActionQuery(statement.sql, statement.params, StopCaption());
      // The collection list shows what the statement changed.
      if (mainWindow().IsTVMode()) mainWindow().UpdateSeriesNames();
      else mainWindow().GetMovieNames();
      return;
    }
    QueryResultModel* model = result_->result();
    model->ShowQuery(statement.sql, statement.params, StopCaption());
    // A new result starts at its first rows, the ones read with it (not
    // where the list was scrolled to in the one before).
    result_->scrollToTop();
    SizeColumns();
    setWindowTitle(baseCaption_ + QStringLiteral(" (") + QString::number(model->recordCount()) + QLatin1Char(' ') +
                   Translate(QStringLiteral("records")) + QLatin1Char(')'));
  } catch (const DbError& e) {
    // What was read before a stop is no result, and a refused statement
    // has none: the list shows none, rather than the one before.
    ShowNoResult(e.isInterrupted() ? QueryStoppedText() : e.message());
  }
}

void frmSQLQuery::ShowNoResult(const QString& message) {
  result_->result()->Clear();
  setWindowTitle(baseCaption_);
  textError_->setPlainText(message);
}

void frmSQLQuery::SizeColumns() {
  // Each column starts as wide as its caption and its widest shown cell (a
  // long text up to two thirds of the list); the user may widen it. The
  // cells measured are those of the first rows, fewer the more columns
  // there are, each at most as long as the list shows it: the work does
  // not grow with the result, its width or the length of its values.
  constexpr int kSizedCells = 2000;
  const int columns = result_->result()->columnCount();
  QHeaderView* header = result_->horizontalHeader();
  header->setResizeContentsPrecision(std::clamp(kSizedCells / std::max(1, columns), 20, 1000));
  const int widest = std::max(60, result_->viewport()->width() * 2 / 3);
  for (int c = 0; c < columns; ++c) {
    const int caption = header->sectionSizeHint(c);
    result_->resizeColumnToContents(c);
    result_->setColumnWidth(c, std::max(caption, std::min(result_->columnWidth(c), widest)));
  }
}

void frmSQLQuery::SaveQuery() {
  const QString selected = listQueries_->currentItem() ? listQueries_->currentItem()->text() : QString();
  const std::optional<QString> name = prompts().inputText(Translate(QStringLiteral("Enter a name for the query:")),
                                                          Translate(QStringLiteral("Query Name")), selected, false, this);
  if (!name || name->isEmpty()) return;
  try {
    const QString existing = ExistingQueryName(*name);
    if (!existing.isNull()) {
      const MsgResult r = prompts().message(
          Translate(QStringLiteral("Query with name")) + QLatin1Char(' ') + *name + QLatin1Char(' ') +
              Translate(QStringLiteral("does already exist! Replace existing?")),
          MsgButtons::YesNo, MsgIcon::Question, Translate(QStringLiteral("Name exists")), std::nullopt, this);
      if (r != MsgResult::Yes) return;
    }
    StoreQuery(*name, textQuery_->toPlainText());
    const QString shown = existing.isNull() ? *name : existing;
    if (existing.isNull()) UpdateQueryList();
    const auto found = listQueries_->findItems(shown, Qt::MatchExactly);
    if (!found.isEmpty()) listQueries_->setCurrentItem(found.first());
  } catch (const DbError& e) {
    textError_->setPlainText(e.message());
  }
}

void frmSQLQuery::LoadQuery(const QString& name) {
  try {
    const QString statement = SavedQueryStatement(name);
    if (!statement.isNull()) textQuery_->setPlainText(statement);
  } catch (const DbError& e) {
    textError_->setPlainText(e.message());
  }
}

void frmSQLQuery::DeleteSelectedQuery() {
  QListWidgetItem* item = listQueries_->currentItem();
  if (!item) return;
  const QString name = item->text();
  const MsgResult r = prompts().message(
      Translate(QStringLiteral("Do you really want to delete")) + QStringLiteral(" '") + name + QStringLiteral("'?"),
      MsgButtons::YesNo, MsgIcon::Question, Translate(QStringLiteral("Delete Query")), std::nullopt, this);
  if (r != MsgResult::Yes) return;
  try {
    DeleteQuery(name);
    delete listQueries_->takeItem(listQueries_->row(item));
  } catch (const DbError& e) {
    textError_->setPlainText(e.message());
  }
}

void frmSQLQuery::SaveResult() {
  const QString file = prompts().saveFile(QStringLiteral("Save Result"), QStringLiteral("Result.txt"),
                                          QStringLiteral("Text File (*.txt);;All Files (*)"), this);
  if (file.isEmpty()) return;
  // A file of the open collection is refused at once, before any question.
  if (const auto held = OpenCollectionFileReason(file)) {
    prompts().message(Translate(QStringLiteral("The result could not be saved:")) + QStringLiteral("\r\n") + file +
                          QStringLiteral("\r\n") + *held,
                      MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Save Result"), std::nullopt, this);
    return;
  }
  // The divider is asked before the file is touched: Cancel leaves an existing file as it was.
  std::optional<QString> divider =
      prompts().inputText(Translate(QStringLiteral("Which divider should be used for columns?")) +
                              QStringLiteral("\r\n") + Translate(QStringLiteral("(Enter 'tab' for tabulator)")),
                          QStringLiteral("Divider"), QStringLiteral("|"), false, this);
  if (!divider) return;
  if (divider->compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0) divider = QStringLiteral("\t");
  Busy busy(this);
  QueryResultModel* model = result_->result();
  QString error;
  bool saved = false;
  try {
    // A large result is read again row by row, straight into the file.
    saved = SaveResultFile(file, model->captions(), [model](const std::function<void(const QStringList&)>& each) {
      model->ForEachRow(each, StopCaption());
    }, *divider, &error);
  } catch (const DbError& e) {
    if (e.isInterrupted()) return;  // stopped: the file stays as it was
    error = e.message();
  }
  if (!saved) {
    TraceLog(QStringLiteral("cbSaveResult_Click: ") + error, TraceLevel::Error);
    prompts().message(Translate(QStringLiteral("The result could not be saved:")) + QStringLiteral("\r\n") + file +
                          QStringLiteral("\r\n") + error,
                      MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Save Result"), std::nullopt, this);
  }
}

namespace {
// The most text a copy of the result puts on the clipboard (characters): a
// result of millions of rows is saved to a file instead.
constexpr qsizetype kMostCopiedText = qsizetype(32) << 20;
struct CopyTooLarge {};
}  // namespace

void frmSQLQuery::CopyResult(bool asXml) {
  QueryResultModel* model = result_->result();
  QString divider = QStringLiteral(" ");
  if (!asXml && model->columnCount() >= 2) {
    const std::optional<QString> asked = AskColumnDivider();
    if (!asked) return;
    divider = *asked;
  }
  Busy busy(this);
  const CopyTable columns = result_->shownColumns();
  const QString rootName = QStringLiteral("ListData");
  CopyTextWriter writer = asXml ? CopyTextWriter(columns, CopyTextWriter::Form::XML, QString(), rootName)
                                : CopyTextWriter(columns, divider, rootName);
  QString text = writer.begin();
  try {
    model->ForEachRow([&](const QStringList& cells) {
      text += writer.row(cells);
      if (text.size() > kMostCopiedText) throw CopyTooLarge();
    }, StopCaption());
  } catch (const DbError& e) {
    if (!e.isInterrupted()) textError_->setPlainText(e.message());
    return;
  } catch (const CopyTooLarge&) {
    prompts().message(Translate(QStringLiteral("The result is too large for the clipboard.")) +
                          QStringLiteral("\r\n") +
                          Translate(QStringLiteral("Save it to a file with \"Save Result\" instead.")),
                      MsgButtons::OK, MsgIcon::Exclamation, Translate(QStringLiteral("Copy to Clipboard")),
                      std::nullopt, this);
    return;
  }
  PutTextOnClipboard(text + writer.end());
}

void frmSQLQuery::PrintResult() {
  QClipboard* cb = QApplication::clipboard();
  cb->clear();
  CopyResult(false);
  const QString text = cb->text();
  if (text.isEmpty()) return;
  const std::optional<QString> target = prompts().choosePrinter(Translate(QStringLiteral("Print")), this);
  if (!target) return;
  QString error;
  if (!PrintPlainText(text, *target, &error)) {
    TraceLog(QStringLiteral("mPrint_Click: ") + *target + QStringLiteral(": ") + error, TraceLevel::Error);
    QString message = Translate(QStringLiteral("Printing failed."));
    if (!target->isEmpty()) message += QStringLiteral("\r\n") + *target;
    if (!error.isEmpty()) message += QStringLiteral("\r\n") + error;
    prompts().message(message, MsgButtons::OK, MsgIcon::Exclamation, Translate(QStringLiteral("Print")), std::nullopt,
                      this);
  }
}

void frmSQLQuery::ResultClicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  Busy busy(this);
  QueryResultModel* model = result_->result();
  const std::optional<QStringList> cells = model->rowCells(index.row());
  if (!cells || cells->isEmpty()) return;
  if (!cells->first().startsWith(QLatin1String("TRV")) && !cells->first().startsWith(QLatin1String("Key_"))) return;
  // The whole value: a long one is held cut.
  std::optional<QString> id;
  try {
    id = model->cellValue(index.row(), 0, StopCaption());
  } catch (const DbError& e) {
    if (!e.isInterrupted()) textError_->setPlainText(e.message());
    return;
  }
  if (id) mainWindow().ShowMovie(*id, true);
}

bool frmSQLQuery::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (watched == textQuery_ && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
      if (k->modifiers() & Qt::ControlModifier) {
        textQuery_->insertPlainText(QStringLiteral("\n"));
      } else {
        SendQuery();
      }
      return true;
    }
    if (watched == listQueries_ && k->key() == Qt::Key_Delete) {
      DeleteSelectedQuery();
      return true;
    }
  } else if (e->type() == QEvent::KeyRelease && watched == result_) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_C && k->modifiers() == Qt::ControlModifier) CopyResult(false);
  } else if (e->type() == QEvent::MouseButtonPress && watched == result_->viewport()) {
    if (static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) context_->popup(QCursor::pos());
  } else if (e->type() == QEvent::MouseMove && watched == result_->viewport() && isActiveWindow()) {
    result_->setFocus();
  }
  return QWidget::eventFilter(watched, e);
}

void frmSQLQuery::closeEvent(QCloseEvent* e) {
  // A handler of the window, or a read for its list, is still running (a
  // query, a sort, a copy, a page of the result): its job stops as its own
  // Stop stops it, and the window closes once the handler has returned, so
  // that nothing it works on goes while it runs.
  if (busy_ > 0 || result_->result()->reading()) {
    e->ignore();
    StopLongJobs();
    if (!closeWaits_) {
      closeWaits_ = true;
      AfterLongJobs(this, [this] {
        closeWaits_ = false;
        close();
      });
    }
    return;
  }
  try {
    mainWindow().UpdateFilters();
  } catch (const DbError& err) {
    TraceLog(QStringLiteral("frmSQLQuery unload: ") + err.message(), TraceLevel::Error);
  }
  if (onClosed) onClosed();
  if (!isMinimized() && !isMaximized()) {
    WriteINIString(kSQLQuerySection, QStringLiteral("Left"), QString::number(TwipsFromPixels(x())), SettingsFile);
    WriteINIString(kSQLQuerySection, QStringLiteral("Top"), QString::number(TwipsFromPixels(y())), SettingsFile);
    WriteINIString(kSQLQuerySection, QStringLiteral("Width"), QString::number(TwipsFromPixels(width())), SettingsFile);
    WriteINIString(kSQLQuerySection, QStringLiteral("Height"), QString::number(TwipsFromPixels(height())), SettingsFile);
  }
  // Nothing more is read for the list.
  result_->result()->Clear();
  e->accept();
}
