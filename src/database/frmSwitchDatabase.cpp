/*
 * Shows the database files of one folder and lets the user open, create, delete, compact or rename
 * one or change its owner. The global CurrentDatabase is borrowed for reading the files, so the
 * constructor notes the open database's path in ReopenPath and closes it before the list is
 * filled. Closing the window runs closeEvent and with it unload, which opens ReopenPath unless
 * that file is open already, and keeps the window when this fails. Opening or creating a database
 * therefore sets ReopenPath before close, and leaving the program empties it first.
 */
#include "database/frmSwitchDatabase.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "database/AuditHooks.h"
#include "database/DatabaseFiles.h"
#include "database/DbInfo.h"
#include "core/Translate.h"
#include "platform/Prompts.h"

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(Translate(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  // In a dialog, Enter presses an auto-default button; with this off, Enter in the folder field
  // just runs textDatabasePath_Enter.
  b->setAutoDefault(false);
  return b;
}

// Whole megabytes, rounded down: 5,767,168 bytes (5.5 MB) show as "5 MB", and a file below
// 1,048,576 bytes as "0 MB".
QString sizeText(const QString& file) {
  return QStringLiteral("%1 MB").arg(QFileInfo(file).size() / 1024 / 1024);
}

// Both paths are made absolute before they are compared, so a relative spelling of the open file
// still matches. False when no database is open.
bool isOpenFile(const QString& path) {
  return CurrentDatabase && QFileInfo(CurrentDatabase->path()).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
}

}  // namespace

frmSwitchDatabase::frmSwitchDatabase(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmSwitchDatabase"));
  setWindowTitle(Translate(QStringLiteral("Select Database")));
  // The other windows stay disabled while the chooser is shown.
  setWindowModality(Qt::ApplicationModal);

  textDatabasePath = new QLineEdit(this);
  textDatabasePath->setObjectName(QStringLiteral("textDatabasePath"));
  cbSelectPath = button(this, "cbSelectPath", QStringLiteral("..."));
  listdb = new QTreeWidget(this);
  listdb->setObjectName(QStringLiteral("listdb"));
  // What a screen reader reads of the chooser.
  textDatabasePath->setAccessibleName(Translate(QStringLiteral("Database Folder")));
  listdb->setAccessibleName(Translate(QStringLiteral("Databases")));
  listdb->setRootIsDecorated(false);
  listdb->setSelectionMode(QAbstractItemView::SingleSelection);
  listdb->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listdb->setContextMenuPolicy(Qt::CustomContextMenu);
  // The column order is fixed by number elsewhere: 0 is the name that databasePath builds the file
  // from, 1 the owner, 2 the schema and 3 the size.
  listdb->setHeaderLabels({Translate(QStringLiteral("Database Name")), Translate(QStringLiteral("Owner")),
                           Translate(QStringLiteral("Schema")), Translate(QStringLiteral("Size"))});
  // The filter sees the list's key presses before the list does, which is how Ctrl+C reaches
  // CopyListToClipboard.
  listdb->installEventFilter(this);
  cbOK = button(this, "cbOK", QStringLiteral("OK"));
  cbCancel = button(this, "cbCancel", QStringLiteral("Cancel"));
  cbNew = button(this, "cbNew", QStringLiteral("New"));
  cbDeleteDatabase = button(this, "cbDeleteDatabase", QStringLiteral("Delete"));
  cbCompactDb = button(this, "cbCompactDb", QStringLiteral("Compact database"));
  cbExit = button(this, "cbExit", QStringLiteral("Exit"));
  mListContext = new QMenu(this);
  mListContext->setObjectName(QStringLiteral("mListContext"));
  mListContext->setAccessibleName(Translate(QStringLiteral("Databases")));
  mRenameDatabase = mListContext->addAction(Translate(QStringLiteral("Rename Database")));
  mRenameDatabase->setObjectName(QStringLiteral("mRenameDatabase"));
  mChangeDBOwner = mListContext->addAction(Translate(QStringLiteral("Change Database Owner")));
  mChangeDBOwner->setObjectName(QStringLiteral("mChangeDBOwner"));

  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(textDatabasePath, 1);
  pathRow->addWidget(cbSelectPath);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {cbNew, cbDeleteDatabase, cbCompactDb}) buttons->addWidget(b);
  buttons->addStretch(1);
  for (QPushButton* b : {cbExit, cbOK, cbCancel}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(pathRow);
  layout->addWidget(listdb, 1);
  layout->addLayout(buttons);
  resize(560, 360);

  connect(cbOK, &QPushButton::clicked, this, [this] { cbOK_Click(); });
  connect(cbCancel, &QPushButton::clicked, this, [this] { cbCancel_Click(); });
  connect(cbExit, &QPushButton::clicked, this, [this] { cbExit_Click(); });
  connect(cbNew, &QPushButton::clicked, this, [this] { cbNew_Click(); });
  connect(cbDeleteDatabase, &QPushButton::clicked, this, [this] { cbDeleteDatabase_Click(); });
  connect(cbCompactDb, &QPushButton::clicked, this, [this] { cbCompactDb_Click(); });
  connect(cbSelectPath, &QPushButton::clicked, this, [this] { cbSelectPath_Click(); });
  connect(textDatabasePath, &QLineEdit::returnPressed, this, [this] { textDatabasePath_Enter(); });
  connect(listdb, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelectedDatabase(); });
  // The position arrives in the viewport's coordinates, so the viewport does the mapping to the
  // screen. The menu also opens over empty space; its actions work on the selected entry and do
  // nothing without one.
  connect(listdb, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { mListContext->popup(listdb->viewport()->mapToGlobal(pos)); });
  connect(mRenameDatabase, &QAction::triggered, this, [this] { mRenameDatabase_Click(); });
  connect(mChangeDBOwner, &QAction::triggered, this, [this] { mChangeDBOwner_Click(); });

  // A folder that no longer exists is replaced in the global itself, since databasePath and
  // ListDatabases read it from there.
  if (!QFileInfo(DatabaseFolder).isDir()) DatabaseFolder = UserDataFolder;
  textDatabasePath->setText(DatabaseFolder);
  // Exit is offered when no database was open. Otherwise the path has to be taken before the
  // close, because it is read from the database object; unload uses it to return to that database.
  if (!CurrentDatabase) {
    cbExit->setVisible(true);
  } else {
    cbExit->setVisible(false);
    ReopenPath = CurrentDatabase->path();
    CloseCurrentDatabase();
  }
  // This must come after the close above: addEntry puts every listed file into CurrentDatabase and
  // closes it again.
  ListDatabases();
}

// The reverse of the shortening in addEntry: with the folder "/data", the entry "Movies" gives
// "/data/Movies.mdb".
QString frmSwitchDatabase::databasePath(const QString& entryText) const {
  return QDir(DatabaseFolder).absoluteFilePath(entryText + QStringLiteral(".mdb"));
}

// Null when nothing is selected; the callers return without action then.
QTreeWidgetItem* frmSwitchDatabase::selectedEntry() const {
  const auto items = listdb->selectedItems();
  return items.isEmpty() ? nullptr : items.front();
}

// ReadDbInfo is given no database, so the file is made the current one while its owner and schema
// are read. No database may be in use when this is called, as none is open afterwards.
QTreeWidgetItem* frmSwitchDatabase::addEntry(const QString& file) {
  const QString name = QFileInfo(file).fileName();
  // Cuts the four characters of ".mdb", whose presence ListDatabases has checked: "Movies.mdb" is
  // listed as "Movies".
  auto* item = new QTreeWidgetItem(listdb, {name.left(name.size() - 4)});
  try {
    CurrentDatabase = Database::open(file);
    item->setText(1, ReadDbInfo(QStringLiteral("Owner"), QString()));
    item->setText(2, ReadDbInfo(QStringLiteral("Schema"), QString()));
  } catch (const DbError& e) {
    // A file that cannot be read is traced and keeps its entry, with the columns not yet read left
    // empty, so it can still be selected and deleted.
    TraceLog(QStringLiteral("ListDatabases: %1").arg(e.message()), TraceLevel::Error);
  }
  CloseCurrentDatabase();
  item->setText(3, sizeText(file));
  return item;
}

// Rebuilds the list from the folder in name order, hidden files included. Existing entries are
// destroyed by the clear, so item pointers taken before this call are no longer valid after it.
void frmSwitchDatabase::ListDatabases() {
  listdb->clear();
  const QFileInfoList files = QDir(DatabaseFolder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
  for (const QFileInfo& fi : files) {
    if (!fi.fileName().toLower().endsWith(QLatin1String(".mdb"))) continue;
    QTreeWidgetItem* item = addEntry(fi.absoluteFilePath());
    // Preselects the database the window was shown with, so that OK alone returns to it.
    if (fi.absoluteFilePath() == ReopenPath) item->setSelected(true);
  }
}

void frmSwitchDatabase::cbOK_Click() { OpenSelectedDatabase(); }

void frmSwitchDatabase::OpenSelectedDatabase() {
  QTreeWidgetItem* item = selectedEntry();
  if (!item) return;
  // The main window's profile details are cleared before the open is tried, so they are gone even
  // when it fails.
  mainWindow().ClearAllProfileInfos();
  const QString text = item->text(0);
  if (text.isEmpty()) return;
  const QString path = databasePath(text);
  // A failed open has been reported; the window stays and keeps the way back
  // to the database it was shown with.
  if (!OpenDatabase(path)) return;
  // Set before close, so that unload finds this file already open and lets the window go instead
  // of returning to the earlier database.
  ReopenPath = path;
  close();
}

// The empty ReopenPath makes unload agree at once without opening anything; it has to be emptied
// before close. The exit signal goes out while the window is still open.
void frmSwitchDatabase::requestExit() {
  ReopenPath.clear();
  CloseCurrentDatabase();
  emit programExitRequested();
  close();
}

// While the program is loading there is nothing to go back to, so Cancel ends the program. Later
// it is a plain close, and unload opens the previous database again.
void frmSwitchDatabase::cbCancel_Click() {
  if (IsLoading) {
    requestExit();
    return;
  }
  close();
}

void frmSwitchDatabase::cbExit_Click() { requestExit(); }

void frmSwitchDatabase::cbNew_Click() {
  const auto typed = prompts().inputText(Translate(QStringLiteral("Enter name of new database:")),
                                         Translate(QStringLiteral("New database")), QString(), false, this);
  // A cancelled prompt is passed on as an empty name. Without a usable name nothing is created and
  // the window stays.
  const auto name = CleanFileNameChecked(typed.value_or(QString()));
  if (!name) return;
  const QString path = databasePath(*name);
  try {
    // False leaves the window open with ReopenPath unchanged, so Cancel still leads back to the
    // previous database.
    if (!CreateDatabase(path)) return;
  } catch (const DbError& e) {
    // Closes whatever the failed creation left open, so the window is again without a current
    // database, as the list needs it.
    CloseCurrentDatabase();
    TraceLog(QStringLiteral("cbNew: %1").arg(e.message()), TraceLevel::Error);
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation,
                      Translate(QStringLiteral("Could not create database!")), std::nullopt, this);
    return;
  }
  ReopenPath = path;
  close();
}

void frmSwitchDatabase::cbDeleteDatabase_Click() {
  QTreeWidgetItem* item = selectedEntry();
  if (!item) return;
  const QString text = item->text(0);
  const QString path = databasePath(text);
  // Checked before the question, so the user is not asked about a file that is in use.
  if (IsDatabaseLocked(path)) return;
  const MsgResult answer =
      prompts().message(Translate(QStringLiteral("Do you really want to delete database")) + " " + text + "?",
                        MsgButtons::YesNo, MsgIcon::Question, Translate(QStringLiteral("Delete database?")),
                        std::nullopt, this);
  if (answer != MsgResult::Yes) return;
  QString error;
  if (!DeleteDatabaseFile(path, &error)) {
    // The file is still there: so are its entry and its audit folder.
    TraceLog(QStringLiteral("cbDeleteDatabase: ") + error, TraceLevel::Error);
    prompts().message(error, MsgButtons::OK, MsgIcon::Exclamation,
                      Translate(QStringLiteral("Could not delete database!")), std::nullopt, this);
    return;
  }
  // The audit folder is found by the entry's name and goes after the file, so a failed deletion
  // keeps both.
  DeleteDatabaseAuditFolder(text);
  // Deleting a tree item also takes it out of the list, so no new listing is needed.
  delete item;
}

void frmSwitchDatabase::cbCompactDb_Click() {
  QTreeWidgetItem* item = selectedEntry();
  if (!item) return;
  const QString path = databasePath(item->text(0));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  CompactDatabase(path);
  // Compacting changes the file's size, so the column is read again from the file.
  item->setText(3, sizeText(path));
  QApplication::restoreOverrideCursor();
}

void frmSwitchDatabase::cbSelectPath_Click() {
  const QString folder = prompts().chooseFolder(Translate(QStringLiteral("Database Path")), DatabaseFolder, this);
  // An empty result means that no folder was chosen; folder and list stay as they are.
  if (folder.isEmpty()) return;
  DatabaseFolder = folder;
  textDatabasePath->setText(DatabaseFolder);
  ListDatabases();
}

void frmSwitchDatabase::textDatabasePath_Enter() {
  QString typed = textDatabasePath->text();
  if (!typed.isEmpty() && QFileInfo(typed).isDir()) {
    if (typed.size() > 1 && (typed.endsWith('/') || typed.endsWith('\\'))) typed.chop(1);
    DatabaseFolder = typed;
    textDatabasePath->setText(DatabaseFolder);
    ListDatabases();
    return;
  }
  const QString msg = Translate(QStringLiteral("Folder does not exist!"));
  prompts().message(msg, MsgButtons::OK, MsgIcon::Exclamation, msg, std::nullopt, this);
  // Puts back the folder still in use, so the field does not go on showing one that the list does
  // not come from.
  textDatabasePath->setText(DatabaseFolder);
}

void frmSwitchDatabase::mRenameDatabase_Click() {
  QTreeWidgetItem* item = selectedEntry();
  if (!item) return;
  const QString old = item->text(0);
  const auto typed = prompts().inputText(Translate(QStringLiteral("Enter new name")),
                                         Translate(QStringLiteral("New Database name")), old, false, this);
  const auto name = CleanFileNameChecked(typed.value_or(QString()));
  // A name that differs in case alone counts as unchanged: "movies" for "Movies" does nothing.
  if (!name || name->compare(old, Qt::CaseInsensitive) == 0) return;
  for (int i = 0; i < listdb->topLevelItemCount(); ++i) {
    // Compared without regard to case, so "movies" is refused while "MOVIES" is listed, even where
    // the file system would keep them apart.
    if (listdb->topLevelItem(i)->text(0).compare(*name, Qt::CaseInsensitive) == 0) {
      prompts().message(QStringLiteral("%1 '%2' %3").arg(Translate(QStringLiteral("Database with name")), *name,
                                                          Translate(QStringLiteral("does already exist!"))),
                        MsgButtons::OK, MsgIcon::Information, QString(), std::nullopt, this);
      return;
    }
  }
  // The entry's text changes only after the file has its new name, because databasePath builds the
  // path from that text. The entry keeps its place in the list until the next listing.
  if (RenameDatabaseFile(databasePath(old), databasePath(*name))) item->setText(0, *name);
}

void frmSwitchDatabase::mChangeDBOwner_Click() {
  QTreeWidgetItem* item = selectedEntry();
  if (!item) return;
  try {
    // Made the current database because ReadDbInfo and WriteDbInfo are given none. It stays open
    // while the prompt is shown.
    CurrentDatabase = Database::open(databasePath(item->text(0)));
    const auto owner = prompts().inputText(Translate(QStringLiteral("Enter name of collection owner")),
                                           Translate(QStringLiteral("Database Owner")),
                                           ReadDbInfo(QStringLiteral("Owner"), QString()), false, this);
    // A cancelled prompt has no value and writes nothing; the column is updated after the write,
    // so a failed write leaves the old owner on show.
    if (owner) {
      WriteDbInfo(QStringLiteral("Owner"), *owner, QStringLiteral("Collection Owner"));
      item->setText(1, *owner);
    }
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("mChangeDBOwner: %1").arg(e.message()), TraceLevel::Error);
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, QString(), std::nullopt, this);
  }
  // Reached after success, cancel and failure alike, so the list is again left without an open
  // database.
  CloseCurrentDatabase();
}

// Tabs between columns and a line break between rows, headings first, let the text be pasted into
// a spreadsheet as cells. All entries are copied, not just the selected one.
void frmSwitchDatabase::CopyListToClipboard() {
  QStringList lines;
  QStringList header;
  for (int c = 0; c < listdb->columnCount(); ++c) header << listdb->headerItem()->text(c);
  lines << header.join('\t');
  for (int i = 0; i < listdb->topLevelItemCount(); ++i) {
    QStringList row;
    for (int c = 0; c < listdb->columnCount(); ++c) row << listdb->topLevelItem(i)->text(c);
    lines << row.join('\t');
  }
  QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
}

bool frmSwitchDatabase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == listdb && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The modifiers must be Ctrl alone; Ctrl+Shift+C goes on to the list. Returning true keeps the
    // list from handling the key as well.
    if (key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier) {
      CopyListToClipboard();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Decides whether the window may close: true with ReopenPath empty or its file open, false after
// telling the user why not.
bool frmSwitchDatabase::unload() {
  if (ReopenPath.isEmpty()) return true;
  const QFileInfo fi(ReopenPath);
  if (fi.isAbsolute() && fi.isFile()) {
    // After OK the chosen file is already current and must not be opened a second time; after
    // Cancel nothing is open and the previous file is.
    if (!isOpenFile(ReopenPath)) {
      try {
        CurrentDatabase = Database::open(ReopenPath);
      } catch (const DbError& e) {
        prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, QString(), std::nullopt, this);
        return false;
      }
    }
    return true;
  }
  // The file may have been deleted from this very window. ReopenPath stays set, so the window
  // refuses to close until another database is opened or created, or the exit is requested.
  prompts().message(Translate(QStringLiteral("Previous database doesn't exist anymore!")), MsgButtons::OK,
                    MsgIcon::Exclamation, Translate(QStringLiteral("Database missing")), std::nullopt, this);
  return false;
}

void frmSwitchDatabase::closeEvent(QCloseEvent* event) {
  // QDialog's own close handling would route through reject(), which closes here.
  if (unload()) {
    event->accept();
    // QDialog's close handling is not called, so the signal it would bring about is sent from here
    // for those waiting on the dialog's end.
    emit finished(result());
  } else {
    event->ignore();
  }
}

// Escape arrives here. Going through close makes it pass unload too; hiding the dialog directly
// would leave the program without the database it had open before.
void frmSwitchDatabase::reject() { close(); }
