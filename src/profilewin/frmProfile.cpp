/*
 * Builds the profile window and fills it with one profile or episode at a time. The constructor
 * makes and names the controls, then Form_Load translates them, restores place and tab and fills
 * the lists. GetProfileInfo and GetEpisodeInfo clear the window, set ShownID and ShownIsEpisode
 * and pass the loaded record to showRecord, which appends to the emptied lists. The controls are
 * siblings on the window, not children of tab pages: EnableTab switches their visibility and
 * Layout places them, both finding them by object name through control. shown_ tells whether a
 * record is really on display, since ShownID is set even for an ID without a row.
 */
#include "profilewin/frmProfile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/DbInfo.h"
#include "profilewin/PagePane.h"
#include "shell/ListUtilities.h"
#include "shell/SaveQuestion.h"
#include "shell/ShellWidgets.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"
#include "skins/SkinRender.h"

namespace {

// Hands back the pointer with its own type, so a control is made, named and stored in one
// expression. The name is more than a label: control finds widgets by it, so it has to match the
// keys used by ProfileWindowLayout and ProfileTabControls.
template <typename W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// The range equals that of ReviewMark, 0 to 9. No colour is set here; that comes with SetBarColor
// once a value is in.
QProgressBar* reviewBar(QWidget* parent, const char* name) {
  auto* bar = named(new QProgressBar(parent), name);
  bar->setRange(0, 9);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

QLineEdit* readOnlyBox(QWidget* parent, const char* name) {
  auto* box = named(new QLineEdit(parent), name);
  box->setReadOnly(true);
  return box;
}

// The window's rectangle in twips: its frame's position and its inner size.
QRectF twipsOf(const QWidget* w) {
  // Position with the frame and size without it are what move and resize take in Form_Load, so a
  // stored place comes back unshifted.
  return QRectF(TwipsFromPixels(w->x()), TwipsFromPixels(w->y()), TwipsFromPixels(w->width()),
                TwipsFromPixels(w->height()));
}
}  // namespace

frmProfile::frmProfile(frmMain* main) : QWidget(main, Qt::Window), main_(main) {
  setObjectName(QStringLiteral("frmProfile"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Another database opened: the window shows its lists (Reload), not closes.
  MarkFollowsDatabase(this);
  setWindowTitle(QStringLiteral("Profile Information"));
  // The tab strip lies under every other control: it is made first.
  Tabs = named(new TabStrip(this), "Tabs");

  frameTags = named(new QGroupBox(QStringLiteral("Tags"), this), "frameTags");
  treeTags = named(new QTreeWidget(this), "treeTags");
  treeTags->setHeaderHidden(true);
  treeTags->setContextMenuPolicy(Qt::CustomContextMenu);
  treeTags->setEditTriggers(QAbstractItemView::NoEditTriggers);
  mTagTools = named(new QMenu(QStringLiteral("TagTools"), this), "mTagTools");
  mAddTag = mTagTools->addAction(QStringLiteral("Add Tag"));
  mAddTag->setObjectName(QStringLiteral("mAddTag"));
  mAddChildTag = mTagTools->addAction(QStringLiteral("Add Child Tag"));
  mAddChildTag->setObjectName(QStringLiteral("mAddChildTag"));
  mRemoveTag = mTagTools->addAction(QStringLiteral("Remove Tag"));
  mRemoveTag->setObjectName(QStringLiteral("mRemoveTag"));
  frameLocks = named(new QGroupBox(QStringLiteral("Locks"), this), "frameLocks");
  listLocks = named(new QListWidget(this), "listLocks");
  framePurchaseInfo = named(new QGroupBox(QStringLiteral("Purchase Information"), this), "framePurchaseInfo");
  textSRP = readOnlyBox(framePurchaseInfo, "textSRP");
  textPurchasePrice = readOnlyBox(framePurchaseInfo, "textPurchasePrice");
  textPurchasePlace = readOnlyBox(framePurchaseInfo, "textPurchasePlace");
  textPurchaseDate = readOnlyBox(framePurchaseInfo, "textPurchaseDate");
  {
    int i = 0;
    // The order here sets the places from top to bottom: SRP at 250, place at 630, date at 1010
    // and price at 1390 twips. It is the order of PriceCaptions, not that of the creation above.
    for (QLineEdit* box : {textSRP, textPurchasePlace, textPurchaseDate, textPurchasePrice})
      SetTwipsGeometry(box, 120, 250 + 380 * i++, 3360, 330);
  }
  listDiscs = named(new ReportList(this), "listDiscs");
  listDiscs->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listDiscs->setRootIsDecorated(false);

  Overview = named(new PagePane(PagePane::Text, this), "Overview");
  Notes = named(new PagePane(PagePane::Text, this), "Notes");
  Easteregg = named(new QPlainTextEdit(this), "Easteregg");
  Easteregg->setReadOnly(true);

  listEvents = named(new ReportList(this), "listEvents");
  listEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listEvents->setRootIsDecorated(false);
  listEvents->header()->setSectionsClickable(true);
  listUsers = named(new CheckList(this), "listUsers");
  dateEvent = named(new QDateEdit(this), "dateEvent");
  dateEvent->setCalendarPopup(true);
  dateEvent->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  comboEventType = named(new QComboBox(this), "comboEventType");
  comboEventType->setEditable(true);
  comboEventType->setInsertPolicy(QComboBox::NoInsert);
  cbAddEvent = named(new QPushButton(QStringLiteral("Add"), this), "cbAddEvent");
  cbUpdateEvent = named(new QPushButton(QStringLiteral("Update"), this), "cbUpdateEvent");
  cbRemoveEvent = named(new QPushButton(QStringLiteral("Remove"), this), "cbRemoveEvent");
  cbAddUser = named(new QPushButton(QStringLiteral("Add User..."), this), "cbAddUser");
  frameEventComment = named(new QGroupBox(QStringLiteral("Comment"), this), "frameEventComment");
  textEventComment = named(new QLineEdit(frameEventComment), "textEventComment");
  frameReview = named(new QGroupBox(QStringLiteral("Review"), this), "frameReview");
  labelFilm = named(new QLabel(QStringLiteral("Film/Episode"), frameReview), "labelFilm");
  labelVideo = named(new QLabel(QStringLiteral("Video"), frameReview), "labelVideo");
  labelAudio = named(new QLabel(QStringLiteral("Audio"), frameReview), "labelAudio");
  labelExtras = named(new QLabel(QStringLiteral("Extras"), frameReview), "labelExtras");
  ReviewFilm = reviewBar(frameReview, "ReviewFilm");
  ReviewVideo = reviewBar(frameReview, "ReviewVideo");
  ReviewAudio = reviewBar(frameReview, "ReviewAudio");
  ReviewExtras = reviewBar(frameReview, "ReviewExtras");
  {
    const QLabel* labels[] = {labelFilm, labelVideo, labelAudio, labelExtras};
    QProgressBar* bars[] = {ReviewFilm, ReviewVideo, ReviewAudio, ReviewExtras};
    // A pair takes 600 twips: the film label starts at 250 with its bar at 500, the extras label
    // at 2050 with its bar at 2300.
    for (int i = 0; i < 4; ++i) {
      SetTwipsGeometry(const_cast<QLabel*>(labels[i]), 120, 250 + 600 * i, 2300, 250);
      SetTwipsGeometry(bars[i], 120, 500 + 600 * i, 2000, 300);
    }
  }
  textReview = named(new QLineEdit(this), "textReview");
  // One character is enough for a mark from 0 to 9.
  textReview->setMaxLength(1);
  SetTwipsGeometry(textReview, 0, 0, 360, 330);
  textReview->hide();

  listInfoNames = named(new ReportList(this), "listInfoNames");
  listInfoNames->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listInfoNames->setRootIsDecorated(false);
  WebInfoValue = named(new PagePane(PagePane::Text, this), "WebInfoValue");
  ListSkins = named(new ReportList(this), "ListSkins");
  ListSkins->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListSkins->setRootIsDecorated(false);
  WebSkin = named(new PagePane(PagePane::SkinPreview, this), "WebSkin");

  connect(Tabs->bar(), &QTabBar::currentChanged, this, [this](int index) { tabClicked(index); });
  // The row carries its index into ShownInfos, because its text is translated and could not be
  // looked up there.
  connect(listInfoNames, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    if (item && !ShownInfos.empty()) showInfoValue(item->data(0, Qt::UserRole).toInt());
  });
  connect(ListSkins, &QTreeWidget::itemClicked, this, [this] { skinClicked(); });
  // One flag serves all columns and is flipped before sorting. ClearProfileInfos leaves it true,
  // so the first click after a record is shown sorts ascending; a following click sorts
  // descending, even on another column.
  connect(listEvents->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    sortDescending_ = !sortDescending_;
    listEvents->sortItems(column, sortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
  });

  connectCommands();
  resize(PixelsFromTwips(ProfileWindowDesignWidth), PixelsFromTwips(ProfileWindowDesignHeight));
  Form_Load();
}

frmProfile::~frmProfile() {
  // Closed with the main window (the unload did not run) or deleted after it.
  ProfileWindowOpen = false;
}

// The search by object name goes through nested widgets too, so controls inside the group boxes
// are found. An unknown name gives null, which Layout and EnableTab skip.
QWidget* frmProfile::control(const QString& name) const {
  if (name == QLatin1String("WebSkin")) return WebSkin;
  return findChild<QWidget*>(name);
}

// Meant to run once, from the constructor: it translates the captions the controls hold at that
// moment and appends the tabs, so a second run would translate translated text and double the
// tabs.
void frmProfile::Form_Load() {
  setWindowTitle(tr_("Profile Information"));
  for (QGroupBox* frame : {frameLocks, frameTags, framePurchaseInfo, frameReview, frameEventComment})
    frame->setTitle(Translate(frame->title()));
  for (QPushButton* b : {cbAddEvent, cbRemoveEvent, cbUpdateEvent, cbAddUser}) b->setText(Translate(b->text()));
  for (QLabel* l : {labelAudio, labelExtras, labelFilm, labelVideo}) l->setText(Translate(l->text()));
  for (QAction* a : {mAddTag, mAddChildTag, mRemoveTag}) a->setText(Translate(a->text()));
  // Screen readers read each list with its caption, and each review mark with
  // its label and value (a label names its buddy).
  treeTags->setAccessibleName(frameTags->title());
  listLocks->setAccessibleName(frameLocks->title());
  listDiscs->setAccessibleName(tr_("Discs"));
  listEvents->setAccessibleName(tr_("Events"));
  listUsers->setAccessibleName(tr_("Users"));
  dateEvent->setAccessibleName(tr_("Date"));
  Easteregg->setAccessibleName(tr_("Easter Eggs"));
  comboEventType->setAccessibleName(tr_("Event Type"));
  textReview->setAccessibleName(tr_("Review Mark"));
  Tabs->setAccessibleName(tr_("Profile Information"));
  mTagTools->setAccessibleName(frameTags->title());
  listInfoNames->setAccessibleName(tr_("Additional Infos"));
  ListSkins->setAccessibleName(tr_("Skins"));
  labelFilm->setBuddy(ReviewFilm);
  labelVideo->setBuddy(ReviewVideo);
  labelAudio->setBuddy(ReviewAudio);
  labelExtras->setBuddy(ReviewExtras);
  ProfileWindowOpen = true;
  for (PagePane* pane : {Notes, Overview, WebSkin}) pane->navigate(QStringLiteral("about:blank"));
  listInfoNames->setHeaderLabels({tr_("Info Name")});
  ListSkins->setHeaderLabels({tr_("Skin Name")});
  // The lists have no final size yet; Layout sets this width again after placing them.
  listInfoNames->setColumnWidth(0, qRound(listInfoNames->width() * 0.95));
  ListSkins->setColumnWidth(0, qRound(ListSkins->width() * 0.95));

  // Place: the stored one, else beside the main window's right edge.
  const QRectF mainTwips = main_ ? twipsOf(main_) : QRectF(0, 0, 0, 0);
  const QRectF place = ProfileWindowPlace(mainTwips);
  move(PixelsFromTwips(place.left()), PixelsFromTwips(place.top()));
  // Stored sizes can be any number, so zero or a negative one is raised to one pixel here; the
  // minimum size set below then applies.
  resize(std::max(1, PixelsFromTwips(place.width())), std::max(1, PixelsFromTwips(place.height())));

  QTabBar* bar = Tabs->bar();
  // Adding the first tab would report a change of tab and run tabClicked too early. The block
  // lasts to the end of this function, which is why tabClicked is called by hand after the stored
  // tab is chosen.
  const QSignalBlocker block(bar);
  for (const char* caption : {"Main", "Overview", "Notes", "Easter Eggs", "Events/Review", "Additional Infos", "Skins"})
    bar->addTab(tr_(caption));
  const int tab = ProfileTabFromSetting(ReadDbInfo(QStringLiteral("ProfileInfoLastTab"), QStringLiteral("1")));
  // The window is not made smaller than its controls need (the tab strip's
  // border and its bar come on top of the area inside).
  Tabs->setGeometry(rect());
  // Measured after the tabs are added, since the bar's height takes part in the area left inside.
  const QRect inside = Tabs->clientArea();
  // Window size minus inner size is what border and bar take. A window 700 pixels wide with 690
  // inside therefore needs 10 pixels more than the minimum client width.
  setMinimumSize(PixelsFromTwips(ProfileWindowMinimumClientWidth) + width() - inside.width(),
                 PixelsFromTwips(ProfileWindowMinimumClientHeight) + height() - inside.height());

  listDiscs->setHeaderLabels({tr_("#"), tr_("Description A"), tr_("Description B"), tr_("A"), tr_("B"), tr_("DS"), tr_("DLA"),
                              tr_("DLB"), tr_("F"), tr_("Location"), tr_("Slot")});
  {
    int i = 0;
    // Eleven widths for the eleven headers above, in the same order; a new column needs an entry
    // in both and a cell in ShownDiscRow.
    for (int width : {250, 1300, 1300, 300, 300, 400, 500, 500, 300, 800, 600})
      listDiscs->setColumnWidth(i++, PixelsFromTwips(width));
  }
  listEvents->setHeaderLabels({tr_("Timestamp"), tr_("Type"), tr_("User")});

  UpdateUserList();
  dateEvent->setDate(QDate::currentDate());
  comboEventType->addItems(EventTypeChoices(ReadDbInfo(QStringLiteral("EventTypes"))));
  // The box shows translated types, whereas events are stored with the untranslated one.
  comboEventType->setEditText(tr_("Watched"));

  // Stored tabs count from 1 and the bar from 0: a stored 5 selects index 4, "Events/Review".
  bar->setCurrentIndex(tab - 1);
  // Needed even without the block: for tab 1 the bar's index would not change, so no signal would
  // come and the other tabs' controls would stay visible.
  tabClicked(tab - 1);

  buildTagTree();
  fillSkins();
  Layout();
}

// Relies on BuildTagNodes giving a parent before its children, so that byKey already holds it. For
// a lone stored path "Bought/2010" the node "Bought" is made first and "2010" is hung below it.
// Ticks start empty; they belong to the shown record and are set by CheckTag.
void frmProfile::buildTagTree() {
  TagPaths.clear();
  treeTags->clear();
  if (!CurrentDatabase) return;
  QHash<QString, QTreeWidgetItem*> byKey;
  // Setting text, data and check states would otherwise report each node as changed, as if the
  // user had ticked it.
  const QSignalBlocker block(treeTags);
  for (const TagTreeNode& n : BuildTagNodes(StoredTagPaths())) {
    QTreeWidgetItem* parent = n.parentKey.isEmpty() ? nullptr : byKey.value(n.parentKey);
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(treeTags);
    node->setText(0, n.text);
    node->setData(0, NodeKeyRole, n.key);
    node->setData(0, NodeTagRole, n.path);
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
    node->setCheckState(0, Qt::Unchecked);
    node->setExpanded(true);
    byKey.insert(n.key, node);
    TagPaths.insert(n.path);
  }
}

void frmProfile::fillSkins() {
  ListSkins->clear();
  for (const QString& skin : ProfileWindowSkins()) new QTreeWidgetItem(ListSkins, QStringList{skin});
  // Selecting by code does not send itemClicked, so no preview is drawn here.
  if (QTreeWidgetItem* first = ListSkins->topLevelItem(0)) ListSkins->setCurrentItem(first);
}

// The ticks come from the stored "SelectedUsers", so ticks made since the last StoreSettings are
// replaced by the stored ones.
void frmProfile::UpdateUserList() {
  const QSignalBlocker block(listUsers);
  listUsers->clear();
  if (!CurrentDatabase) return;
  for (const UserEntry& u : UserListEntries(ReadDbInfo(QStringLiteral("SelectedUsers")))) {
    auto* item = new QListWidgetItem(u.userId, listUsers);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(u.ticked ? Qt::Checked : Qt::Unchecked);
  }
}

void frmProfile::EnableTags(bool enable) { treeTags->setEnabled(enable); }

// Writes to whichever database is current, so it has to run while the one the ticks belong to is
// still open. A database error is logged and not passed on, which lets the window close
// regardless.
void frmProfile::StoreSettings() {
  if (!CurrentDatabase) return;
  try {
    WriteDbInfo(QStringLiteral("ProfileInfoLastTab"), QString::number(CurrentTab));
    QStringList ticked;
    for (int i = 0; i < listUsers->count(); ++i)
      if (listUsers->item(i)->checkState() == Qt::Checked) ticked << listUsers->item(i)->text();
    // The same "|" separated form that UserListEntries is given on the next load.
    WriteDbInfo(QStringLiteral("SelectedUsers"), ticked.join(QLatin1Char('|')));
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("frmProfile.Form_Unload: ") + e.message(), TraceLevel::Error);
  }
}

// Empties the record first, since ShownID and the event IDs in the list belong to the previous
// database. Without a database the user list and tag tree stay empty and the type box offers just
// the three fixed types.
void frmProfile::Reload() {
  ShowNothing();
  UpdateUserList();
  {
    const QSignalBlocker block(comboEventType);
    comboEventType->clear();
    comboEventType->addItems(EventTypeChoices(CurrentDatabase ? ReadDbInfo(QStringLiteral("EventTypes")) : QString()));
    comboEventType->setEditText(tr_("Watched"));
  }
  textEventComment->clear();
  buildTagTree();
  fillSkins();
}

// The window deletes itself on closing, so its settings and place are read while the controls
// still exist.
void frmProfile::closeEvent(QCloseEvent* e) {
  Form_Unload();
  QWidget::closeEvent(e);
}

void frmProfile::Form_Unload() {
  // Settings, callback and place are handled a single time, even if the unload is called directly
  // and a close event follows.
  if (unloaded_) return;
  unloaded_ = true;
  ProfileWindowOpen = false;
  StoreSettings();
  if (onUnload) onUnload();
  // A minimized, maximized or full-screen size would otherwise come back as the normal size at the
  // next opening.
  if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
    StoreProfileWindowPlace(twipsOf(this));
}

// ---- tabs and layout ----

void frmProfile::tabClicked(int index) {
  // With no tab selected the bar reports -1; CurrentTab becomes 0 and EnableTab leaves the
  // controls alone.
  CurrentTab = index + 1;
  EnableTab(CurrentTab);
}

// Hides the other tabs' controls first and shows the chosen tab's afterwards, so a control listed
// under several tabs ends up visible. New controls have to be entered in ProfileTabControls, or
// switching tabs does not affect them.
void frmProfile::EnableTab(int tab) {
  if (tab < 1 || tab > 7) return;
  for (int t = 1; t <= 7; ++t)
    if (t != tab)
      for (const QString& name : ProfileTabControls(t))
        if (QWidget* w = control(name)) w->setVisible(false);
  for (const QString& name : ProfileTabControls(tab))
    if (QWidget* w = control(name)) w->setVisible(true);
}

void frmProfile::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Layout();
}

void frmProfile::Layout() {
  ProfileWindowOpen = true;
  Tabs->setGeometry(rect());
  // The client area is relative to the tab strip, but the controls are children of the window, so
  // it is moved into window coordinates before the conversion to twips.
  const QRect client = Tabs->clientArea().translated(Tabs->pos());
  const QRectF c(TwipsFromPixels(client.x()), TwipsFromPixels(client.y()), TwipsFromPixels(client.width()),
                 TwipsFromPixels(client.height()));
  const QHash<QString, QRectF> rects = ProfileWindowLayout(c);
  for (auto it = rects.begin(); it != rects.end(); ++it) {
    const QRectF& r = it.value();
    // Too small a window for this control: it stays as it was.
    if (r.width() < 0 || r.height() < 0) continue;
    if (QWidget* w = control(it.key())) SetTwipsGeometry(w, r.left(), r.top(), r.width(), r.height());
  }
  // Has to follow the loop, as the lists get their new widths there.
  listInfoNames->setColumnWidth(0, qRound(listInfoNames->width() * 0.98));
  ListSkins->setColumnWidth(0, qRound(ListSkins->width() * 0.98));
}

// ---- showing a record ----

void frmProfile::ShowTextHTML(PagePane* pane, const QString& text, const QString& name) {
  // The name becomes part of the file name: "Notes" is written as "HTMLTempNotes.html". Panes must
  // use different names, or one would overwrite the page another is showing. When the page cannot
  // be written the path is empty and the pane goes blank instead of keeping the last record's
  // text.
  const QString file = WriteTextPage(text, name);
  pane->navigate(file.isEmpty() ? QStringLiteral("about:blank") : file);
}

// Takes the colour from the bar's present value, so it must be called after setValue. The colour
// is also kept as the property "barColor", where it can be read without parsing the style sheet.
void frmProfile::SetBarColor(QProgressBar* bar) {
  const QColor c = ReviewBarColor(bar->value());
  bar->setProperty("barColor", c);
  bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: %1; }").arg(c.name()));
}

// Signals are blocked and settingTicks_ is raised while code changes the ticks, so that they are
// not taken for the user's own and written to the record.
void frmProfile::ClearTags() {
  const QSignalBlocker block(treeTags);
  settingTicks_ = true;
  for (QTreeWidgetItemIterator it(treeTags); *it; ++it) (*it)->setCheckState(0, Qt::Unchecked);
  settingTicks_ = false;
}

// Compares the full path, not the shown name: "Watched/2010" ticks neither "Bought/2010" nor its
// parent "Watched", which needs a path of its own in the record. A path without a node ticks
// nothing.
void frmProfile::CheckTag(const QString& path) {
  const QSignalBlocker block(treeTags);
  settingTicks_ = true;
  for (QTreeWidgetItemIterator it(treeTags); *it; ++it)
    if ((*it)->data(0, NodeTagRole).toString() == path) (*it)->setCheckState(0, Qt::Checked);
  settingTicks_ = false;
}

// Leaves tag ticks, review bars, window title and ShownInfos as they are; ClearTags and showRecord
// deal with those, so callers run all three.
void frmProfile::ClearProfileInfos() {
  Easteregg->clear();
  for (PagePane* pane : {Overview, Notes, WebSkin, WebInfoValue}) pane->navigate(QStringLiteral("about:blank"));
  listLocks->clear();
  listDiscs->clear();
  listEvents->clear();
  listInfoNames->clear();
  // A sort chosen by a column click ends here: the next events come oldest first.
  listEvents->setSortingEnabled(false);
  listEvents->header()->setSortIndicatorShown(false);
  // The click handler flips this before sorting, so true makes the next first click ascending.
  sortDescending_ = true;
  const auto captions = PriceCaptions();
  textSRP->setText(captions[0]);
  textPurchasePlace->setText(captions[1]);
  textPurchaseDate->setText(captions[2]);
  textPurchasePrice->setText(captions[3]);
  // Until showRecord finds a row, a click on a skin does nothing.
  shown_ = false;
}

void frmProfile::ShowNothing() {
  ClearProfileInfos();
  ClearTags();
  ShownID.clear();
  ShownIsEpisode = false;
  // A default record has found false, which makes showRecord reset the bars and the title.
  showRecord(ShownRecord{});
}

void frmProfile::GetProfileInfo(const QString& profileId) {
  // Keeps the part before the first "|": "P1|G2" gives "P1", while "|G2" gives an empty ID and so
  // the empty window.
  const QString id = profileId.section(QLatin1Char('|'), 0, 0);
  if (id.isEmpty()) {
    ShowNothing();
    return;
  }
  ClearProfileInfos();
  ClearTags();
  ShownID = id;
  ShownIsEpisode = false;
  showRecord(LoadShownRecord(id, false));
}

// The episode ID is used whole, without the cut at "|" made for profiles.
void frmProfile::GetEpisodeInfo(const QString& episodeId) {
  ClearTags();
  ShownID = episodeId;
  ShownIsEpisode = true;
  ClearProfileInfos();
  showRecord(LoadShownRecord(episodeId, true));
}

// Appends to the lists and adds ticks without removing old ones, so ClearProfileInfos and
// ClearTags must have run. ShownID and ShownIsEpisode must be set as well, because the skin
// preview at the end is drawn from them and not from the record.
void frmProfile::showRecord(const ShownRecord& r) {
  QProgressBar* bars[] = {ReviewFilm, ReviewVideo, ReviewAudio, ReviewExtras};
  // Emptied before the early return, so a record that is not found leaves no infos of the previous
  // one behind.
  ShownInfos.clear();
  if (!r.found) {
    // No such record: the empty window, not the last record's ticks and marks.
    for (QProgressBar* bar : bars) {
      bar->setValue(0);
      SetBarColor(bar);
    }
    setWindowTitle(tr_("Profile Information"));
    return;
  }
  Easteregg->setPlainText(r.easterEggs);
  ShowTextHTML(Overview, r.overview, QStringLiteral("Overview"));
  ShowTextHTML(Notes, r.notes, QStringLiteral("Notes"));
  for (const QString& path : r.tags) CheckTag(path);
  listLocks->addItems(r.locks);
  for (const ShownDiscRow& d : r.discs) {
    auto* row = new QTreeWidgetItem(listDiscs, d.cells);
    // Columns 3 and 4 are "A" and "B", counted from 0 in the header order set by Form_Load.
    row->setToolTip(3, d.tipA);
    row->setToolTip(4, d.tipB);
  }
  // Colouring comes after the rows are in, and depends on the main window's menu entry being
  // present and ticked.
  if (main_ && !r.discs.empty()) {
    QAction* colour = main_->menuItem(QStringLiteral("mcolorlist"));
    if (colour && colour->isChecked()) ColorListRows(listDiscs, false);
  }
  textSRP->setText(r.srp);
  textPurchasePlace->setText(r.purchasePlace);
  textPurchaseDate->setText(r.purchaseDate);
  textPurchasePrice->setText(r.purchasePrice);
  // A text longer than its box is read from its start.
  for (QLineEdit* box : {textSRP, textPurchasePlace, textPurchaseDate, textPurchasePrice}) box->setCursorPosition(0);
  // The rows arrive oldest first and stay so because ClearProfileInfos switched sorting off.
  for (const EventRow& e : r.events) addEventRow(e);
  for (int i = 0; i < 4; ++i) {
    bars[i]->setValue(r.reviews[i]);
    SetBarColor(bars[i]);
  }
  setWindowTitle(tr_("Profile Information") + QStringLiteral(" - ") + r.title);
  shown_ = true;
  // The copy is made before the rows, whose stored indexes point into it; reordering or shortening
  // ShownInfos alone would make clicks show the wrong value.
  ShownInfos = r.infos;
  for (int i = 0; i < static_cast<int>(ShownInfos.size()); ++i) {
    auto* item = new QTreeWidgetItem(listInfoNames, QStringList{Translate(ShownInfos[i].name)});
    item->setData(0, Qt::UserRole, i);
  }
  // Selecting the row by code sends no itemClicked, so the first value is shown by a direct call.
  if (QTreeWidgetItem* first = listInfoNames->topLevelItem(0)) {
    listInfoNames->setCurrentItem(first);
    showInfoValue(first->data(0, Qt::UserRole).toInt());
  }
  // Tab 7 is "Skins". On the other tabs the preview is not drawn, and its pane stays blank from
  // ClearProfileInfos.
  if (CurrentTab == 7 && ListSkins->currentItem())
    DisplaySkin(*WebSkin, ListSkins->currentItem()->text(0), ShownID, ShownIsEpisode);
}

// The visible texts are formatted or translated, so the values needed for editing are stored
// beside them: event ID and time stamp on column 0 under separate roles, the comment on column 1.
void frmProfile::addEventRow(const EventRow& e) {
  auto* row = new QTreeWidgetItem(listEvents, QStringList{e.text, e.type, e.userId});
  row->setData(0, Qt::UserRole, e.eventId);
  row->setData(0, TimestampRole, e.timestamp);
  row->setData(1, Qt::UserRole, e.comment);
}

void frmProfile::showInfoValue(int index) {
  // The index comes from item data, so one that no longer fits ShownInfos is ignored, as is any
  // index when the list is empty.
  if (index < 0 || index >= static_cast<int>(ShownInfos.size())) return;
  ShowTextHTML(WebInfoValue, InfoValueText(ShownInfos[index], main_ ? main_->urlIMDBStr : QString()),
               QStringLiteral("InfoValue"));
}

void frmProfile::skinClicked() {
  QTreeWidgetItem* item = ListSkins->currentItem();
  // With nothing shown there is nothing to preview (and nothing to make current).
  if (!item || !shown_) return;
  // Uses the shown record's ID and kind, so the click redraws the same record with another skin.
  DisplaySkin(*WebSkin, item->text(0), ShownID, ShownIsEpisode);
}
