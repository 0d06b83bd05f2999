/*
 * Builds the dialog for persons and their aliases and turns its buttons and keys into database
 * changes. The selected row of the person list supplies the name and birth year that most commands
 * pass on as their key, so the row texts must stay in step with the stored data. A command
 * typically asks the user, calls a function that changes the data, and only then updates the rows
 * or rereads the aliases through GetAliases. The person list is read from the database once, on
 * construction; after that the commands edit its rows by hand.
 */
#include "people/frmCrossLinks.h"
#include "core/Globals.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Translate.h"
#include "database/CrossLinks.h"
#include "people/CrossLinkCommands.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

namespace {
}  // namespace

frmCrossLinks::frmCrossLinks(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmCrossLinks"));
  setWindowTitle(tr_("Edit Cross-Links"));
  // The object name stays untranslated while the caption goes through tr_, so a button can be
  // found by name in whatever language is shown. The dialog is the parent and owns the button.
  auto make = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(tr_(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  labelCommonNames_ = new QLabel(tr_("Common Names"), this);
  labelAliasNames_ = new QLabel(tr_("Alias Names"), this);
  listCommonNames_ = new QTreeWidget(this);
  listCommonNames_->setObjectName(QStringLiteral("listCommonNames"));
  listCommonNames_->setRootIsDecorated(false);
  listCommonNames_->setColumnCount(2);
  listCommonNames_->setHeaderLabels({QStringLiteral("CommonName"), QStringLiteral("BirthYear")});
  // The two texts of a row are the key for the database calls, so editing them in place would cut
  // the row off from its stored entries.
  listCommonNames_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Routes the list's key presses through eventFilter of this dialog, which handles Delete there.
  listCommonNames_->installEventFilter(this);
  listAlias_ = new QListWidget(this);
  listAlias_->setObjectName(QStringLiteral("listAlias"));
  labelCommonNames_->setBuddy(listCommonNames_);
  labelAliasNames_->setBuddy(listAlias_);
  listAlias_->installEventFilter(this);
  cbAddAlias_ = make("cbAddAlias", "Add Alias");
  cbRemoveAlias_ = make("cbRemoveAlias", "Remove Alias");
  cbSetAsCommon_ = make("cbSetAsCommon", "Set Alias as Common Name");
  cbAddCommonName_ = make("cbAddCommonName", "Add 'Common Name'");
  cbChangeYear_ = make("cbChangeYear", "Change BirthYear");
  cbClearAlias_ = make("cbClearAlias", "Delete All Entries");
  cbAdjustAwardData_ = make("cbAdjustAwardData", "Adjust names in awards data");
  cbExit_ = make("cbExit", "Exit");

  auto* grid = new QGridLayout(this);
  grid->addWidget(labelCommonNames_, 0, 0);
  grid->addWidget(labelAliasNames_, 0, 1);
  grid->addWidget(listCommonNames_, 1, 0);
  grid->addWidget(listAlias_, 1, 1);
  auto* left = new QVBoxLayout;
  for (QPushButton* b : {cbAddCommonName_, cbChangeYear_, cbClearAlias_, cbAdjustAwardData_}) left->addWidget(b);
  auto* right = new QVBoxLayout;
  for (QPushButton* b : {cbAddAlias_, cbRemoveAlias_, cbSetAsCommon_}) right->addWidget(b);
  grid->addLayout(left, 2, 0);
  grid->addLayout(right, 2, 1);
  grid->addWidget(cbExit_, 3, 1, Qt::AlignRight);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);
  resize(720, 520);
  listCommonNames_->setColumnWidth(0, 300);

  connect(listCommonNames_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { SelectPerson(item); });
  // Covers changes of the current row that come without a click, such as the arrow keys or
  // setCurrentItem in the commands below. The item is null when no row is current, and then there
  // is nobody to look up.
  connect(listCommonNames_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item) GetAliases(item->text(0), yearOf(item));
  });
  connect(cbAddAlias_, &QPushButton::clicked, this, &frmCrossLinks::AddAlias);
  connect(cbRemoveAlias_, &QPushButton::clicked, this, [this] {
    if (QListWidgetItem* a = listAlias_->currentItem()) RemoveAliasFromList(a->text());
  });
  connect(cbSetAsCommon_, &QPushButton::clicked, this, &frmCrossLinks::SetAliasAsCommon);
  connect(cbAddCommonName_, &QPushButton::clicked, this, &frmCrossLinks::AddCommonName);
  connect(cbChangeYear_, &QPushButton::clicked, this, &frmCrossLinks::ChangeBirthYear);
  connect(cbClearAlias_, &QPushButton::clicked, this, &frmCrossLinks::DeleteAllEntries);
  connect(cbAdjustAwardData_, &QPushButton::clicked, this, &frmCrossLinks::AdjustAwardData);
  connect(cbExit_, &QPushButton::clicked, this, &QDialog::close);
  loadPersons();
}

// The year is kept only as the text of column 1. A null item gives 0, and so does text that is not
// a number.
int frmCrossLinks::yearOf(const QTreeWidgetItem* item) { return item ? item->text(1).toInt() : 0; }

// Goes by the selection, not by the current item: after clearSelection a row can still be current,
// yet this returns null and the commands that rely on it do nothing.
QTreeWidgetItem* frmCrossLinks::selected() const {
  const QList<QTreeWidgetItem*> s = listCommonNames_->selectedItems();
  return s.isEmpty() ? nullptr : s.first();
}

// Clearing deletes the old items, so pointers to rows taken earlier are invalid afterwards.
void frmCrossLinks::loadPersons() {
  listCommonNames_->clear();
  for (const AliasPerson& p : ListAliasPersons()) {
    auto* item = new QTreeWidgetItem(listCommonNames_);
    item->setText(0, p.name);
    item->setText(1, QString::number(p.birthYear));
  }
}

void frmCrossLinks::GetAliases(const QString& commonName, int birthYear) {
  listAlias_->clear();
  listAlias_->addItems(GetAliasNames(commonName, birthYear));
}

// On a click the item is usually current already, so currentItemChanged does not fire a second
// time; the aliases are therefore read here directly as well. The label ends up as, for example,
// "Alias Names for Some Name (1930)".
void frmCrossLinks::SelectPerson(QTreeWidgetItem* item) {
  if (!item) return;
  listCommonNames_->setCurrentItem(item);
  item->setSelected(true);
  GetAliases(item->text(0), yearOf(item));
  labelAliasNames_->setText(tr_("Alias Names for") + u' ' + item->text(0) + QStringLiteral(" (") + item->text(1) + u')');
}

void frmCrossLinks::RemoveAliasFromList(const QString& aliasName) {
  QTreeWidgetItem* person = selected();
  if (!person || aliasName.isEmpty()) return;
  if (prompts().message(tr_("Do you really want to remove") + u' ' + aliasName + u' ' + tr_("from the list?"),
                        MsgButtons::YesNo, MsgIcon::Question, tr_("Remove Alias?"), std::nullopt, this) != MsgResult::Yes)
    return;
  // The row to remove is named by alias and birth year; the common name is not passed. Rereading
  // the list afterwards shows what is left.
  RemoveAliasRow(aliasName, yearOf(person));
  GetAliases(person->text(0), yearOf(person));
}

void frmCrossLinks::RemovePerson() {
  QTreeWidgetItem* person = selected();
  if (!person || person->text(0).isEmpty()) return;
  if (prompts().message(tr_("Do you really want to remove") + u' ' + person->text(0) + QStringLiteral(" (") +
                            person->text(1) + QStringLiteral(")?") + kCrLf + tr_("It will remove all related cross-links!"),
                        MsgButtons::YesNo, MsgIcon::Question, tr_("Remove Common Name"), std::nullopt,
                        this) != MsgResult::Yes)
    return;
  // Must be taken before the item is deleted. Afterwards the same index belongs to the following
  // person: with five rows, removing index 2 brings the former index 3 into its place, while
  // removing index 4 leaves four rows and nothing to select.
  const int index = listCommonNames_->indexOfTopLevelItem(person);
  RemoveAliasPerson(person->text(0), yearOf(person));
  delete person;
  // Deleting the current item can make the view move on to another row by itself, which fills the
  // alias list through currentItemChanged. Both are cleared so that the choice below starts from
  // nothing.
  listCommonNames_->clearSelection();
  listAlias_->clear();
  if (index < listCommonNames_->topLevelItemCount()) {
    QTreeWidgetItem* next = listCommonNames_->topLevelItem(index);
    listCommonNames_->setCurrentItem(next);
    next->setSelected(true);
    GetAliases(next->text(0), yearOf(next));
  }
  listCommonNames_->setFocus();
}

void frmCrossLinks::AddAlias() {
  QTreeWidgetItem* person = selected();
  if (!person) return;
  const QString name = person->text(0);
  const std::optional<QString> alias =
      prompts().inputText(tr_("Enter a new alias for") + u' ' + name + u':', tr_("Enter Alias"), name, false, this);
  // No answer and an empty answer both end the command before anything is written.
  if (!alias || alias->isEmpty()) return;
  AddAliasLink(name, *alias, yearOf(person), false, QString());
  GetAliases(name, yearOf(person));
}

// Adds a row to the list but stores nothing itself. The name and year reach the database when
// AddAlias links an alias to the selected row. Two questions and two checks come first, and each
// can end the command with the list unchanged.
void frmCrossLinks::AddCommonName() {
  const std::optional<QString> name =
      prompts().inputText(tr_("Enter a new Common Name"), tr_("Enter Common Name"), QString(), false, this);
  if (!name || name->isEmpty()) return;
  const std::optional<QString> yearText =
      prompts().inputText(tr_("Enter BirthYear or leave '0':"), tr_("BirthYear"), QStringLiteral("0"), true, this);
  if (!yearText || yearText->isEmpty()) return;
  const std::optional<int> year = ParseBirthYear(*yearText);
  if (!year) {
    prompts().message(tr_("The birth year must be a whole number from 0 to 32767."), MsgButtons::OK,
                      MsgIcon::Exclamation, tr_("BirthYear"), std::nullopt, this);
    return;
  }
  // A name that already serves as an alias for this birth year may not become a common name too;
  // the message tells the user whose alias it is.
  if (const std::optional<QString> owner = CommonNameOfAlias(*name, *year)) {
    prompts().message(tr_("Invalid Link Entry!") + kCrLf + *name + u' ' + tr_("is already used as an alias for") + u' ' +
                          *owner + u'!' + kCrLf + tr_("Therefore it cannot be used as a common name."),
                      MsgButtons::OK, MsgIcon::Exclamation, tr_("Invalid Link Entry"), std::nullopt, this);
    return;
  }
  // Formatted from the parsed number, just as loadPersons does it, so comparing texts below
  // amounts to comparing years.
  const QString yearString = QString::number(*year);
  for (int i = 0; i < listCommonNames_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = listCommonNames_->topLevelItem(i);
    // Name and year together identify a person: the same name with another year is a separate
    // entry. The name comparison is case-sensitive. A match is selected and shown instead of being
    // added twice.
    if (item->text(0) == *name && item->text(1) == yearString) {
      prompts().message(*name + u' ' + tr_("is already listed!"), MsgButtons::OK, MsgIcon::Information,
                        tr_("Already listed"), std::nullopt, this);
      listCommonNames_->clearSelection();
      listCommonNames_->setCurrentItem(item);
      item->setSelected(true);
      GetAliases(*name, *year);
      return;
    }
  }
  auto* item = new QTreeWidgetItem(listCommonNames_);
  item->setText(0, *name);
  item->setText(1, yearString);
  listCommonNames_->clearSelection();
  listCommonNames_->setCurrentItem(item);
  item->setSelected(true);
  GetAliases(*name, *year);
  listCommonNames_->scrollToItem(item);
}

void frmCrossLinks::SetAliasAsCommon() {
  QTreeWidgetItem* person = selected();
  if (!person) return;
  QListWidgetItem* alias = listAlias_->currentItem();
  // An alias that is current but not selected does not count, and an empty name goes to
  // PromoteAlias. The text is copied now because refilling the alias list deletes the item it
  // comes from.
  const QString newCommon = alias && alias->isSelected() ? alias->text() : QString();
  const int year = yearOf(person);
  QString reason;
  // Runs before the list is touched, so a refusal shows its reason and leaves the old row in
  // place.
  if (!PromoteAlias(person->text(0), newCommon, year, &reason)) {
    prompts().message(reason, MsgButtons::OK, MsgIcon::Information, tr_("Set Alias as Common Name"), std::nullopt, this);
    return;
  }
  // The old common name gives way to a new row at the end of the list. Name and year were copied
  // above, since the person pointer is invalid from here on.
  delete person;
  auto* item = new QTreeWidgetItem(listCommonNames_);
  item->setText(0, newCommon);
  item->setText(1, QString::number(year));
  listCommonNames_->clearSelection();
  listCommonNames_->setCurrentItem(item);
  item->setSelected(true);
  listCommonNames_->scrollToItem(item);
  GetAliases(newCommon, year);
}

void frmCrossLinks::ChangeBirthYear() {
  QTreeWidgetItem* person = selected();
  if (!person) return;
  const std::optional<QString> answer =
      prompts().inputText(tr_("Enter new BirthYear:"), tr_("BirthYear"), person->text(1), true, this);
  // An unchanged year ends the command here, without a database call.
  if (!answer || answer->isEmpty() || *answer == person->text(1)) return;
  const std::optional<int> year = ParseBirthYear(*answer);
  if (!year) {
    prompts().message(tr_("The birth year must be a whole number from 0 to 32767."), MsgButtons::OK,
                      MsgIcon::Exclamation, tr_("BirthYear"), std::nullopt, this);
    return;
  }
  QString reason;
  if (!ChangeAliasBirthYear(person->text(0), yearOf(person), *year, &reason)) {
    prompts().message(reason, MsgButtons::OK, MsgIcon::Exclamation, tr_("BirthYear"), std::nullopt, this);
    return;
  }
  // Changed only once the database call has succeeded, because later commands read this text
  // through yearOf as part of the person's key.
  person->setText(1, QString::number(*year));
}

void frmCrossLinks::DeleteAllEntries() {
  if (prompts().message(tr_("Do you really want to delete all Alias entries from the database?"), MsgButtons::YesNo,
                        MsgIcon::Exclamation, tr_("Delete all entries"), std::nullopt, this) != MsgResult::Yes)
    return;
  DeleteAllAliases();
  listAlias_->clear();
  listCommonNames_->clear();
}

void frmCrossLinks::AdjustAwardData() {
  try {
    // A database error thrown from here is caught and shown, so it does not escape into Qt's event
    // handling.
    AdjustNomineesToCommonNames();
  } catch (const DbError& e) {
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, QString(), std::nullopt, this);
  }
}

void frmCrossLinks::keyPressEvent(QKeyEvent* e) {
  // Escape takes the same way out as the Exit button, through close(). Other keys keep the
  // behaviour QDialog gives them.
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Sees the events of both lists before they do. Returning true consumes Delete even when no entry
// is chosen, so the list does not handle the key as well; everything else goes on to the base
// class.
bool frmCrossLinks::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
    if (watched == listCommonNames_) {
      RemovePerson();
      return true;
    }
    if (watched == listAlias_) {
      // text() returns a copy, so the name stays valid while RemoveAliasFromList refills the list
      // and deletes this item.
      if (QListWidgetItem* a = listAlias_->currentItem()) RemoveAliasFromList(a->text());
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}
