/*
 * Builds the main window's widgets and places them whenever a split panel changes. The constructor
 * creates the widgets, nests the six split panels and connects each LayoutChanged signal to the
 * Resize method for the panes inside; those methods compute positions in twips and convert where
 * Qt wants pixels. EnableTab shows one of the three display panes by a number starting at 1.
 * Column widths of the cast and crew lists cannot be measured while their panel is hidden, so
 * creditColumnsPending_ carries that work from ResizeProfilePane to EnableTab.
 */
#include "shell/MainWindowLayout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/CoverPicture.h"
#include "shell/ShellWidgets.h"
#include "shell/SplitPanel.h"
#include "shell/Twips.h"

namespace {
// Creates a widget owned by parent. The object name matters beyond debugging: lists such as
// "listStudios" are later found by it through findChild, so renaming one here breaks its lookup.
template <typename T>
T* named(QWidget* parent, const char* name) {
  T* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QFrame* frame(QWidget* parent, const char* name) {
  QFrame* f = named<QFrame>(parent, name);
  f->setFrameShape(QFrame::NoFrame);
  return f;
}

// The labels also set the number of columns, so an empty string still produces a column, with a
// blank heading.
ReportList* reportList(QWidget* parent, const char* name, const QStringList& columns) {
  ReportList* l = named<ReportList>(parent, name);
  l->setHeaderLabels(columns);
  return l;
}

QGroupBox* group(QWidget* parent, const char* name, const char* title) {
  QGroupBox* g = named<QGroupBox>(parent, name);
  g->setTitle(QString::fromLatin1(title));
  return g;
}

// The details pane: the record's titles, identifiers, genres, studios and features.
QWidget* buildDetails(QWidget* parent) {
  QWidget* d = named<QWidget>(parent, "Details");
  auto* grid = new QGridLayout(d);
  grid->setContentsMargins(4, 4, 4, 4);
  QGroupBox* infos = group(d, "frameInfos", "");
  auto* ig = new QGridLayout(infos);
  auto* title = named<QLineEdit>(infos, "textTitle");
  title->setText(QStringLiteral("Title"));
  title->setReadOnly(true);
  auto* otitle = named<QLineEdit>(infos, "textOriginalTitle");
  otitle->setText(QStringLiteral("OTitle"));
  otitle->setReadOnly(true);
  auto* upc = named<QLabel>(infos, "UPC");
  auto* imdb = named<QLabel>(infos, "urlIMDB");
  ig->addWidget(title, 0, 0, 1, 2);
  ig->addWidget(otitle, 1, 0, 1, 2);
  ig->addWidget(upc, 2, 0);
  ig->addWidget(imdb, 2, 1);
  auto* features = named<QListWidget>(infos, "listFeatures");
  ig->addWidget(features, 3, 0, 1, 2);
  QGroupBox* genres = group(d, "frameGenres", "Genres");
  auto* gl = new QVBoxLayout(genres);
  gl->addWidget(named<QListWidget>(genres, "listGenres"));
  QGroupBox* studios = group(d, "frameStudios", "Studios");
  auto* sl = new QVBoxLayout(studios);
  sl->addWidget(reportList(studios, "listStudios", {QString(), QString()}));
  // The information group fills both rows on the left, with genres above studios on the right. The
  // stretch factors below divide the width about 3 to 2.
  grid->addWidget(infos, 0, 0, 2, 1);
  grid->addWidget(genres, 0, 1);
  grid->addWidget(studios, 1, 1);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);
  return d;
}

// The audio and video pane: audio formats, subtitles and the video format flags.
QWidget* buildAV(QWidget* parent) {
  QWidget* av = named<QWidget>(parent, "AV");
  auto* grid = new QGridLayout(av);
  grid->setContentsMargins(4, 4, 4, 4);
  QGroupBox* audio = group(av, "frameAudio", "Audio Formats");
  auto* al = new QVBoxLayout(audio);
  al->addWidget(named<QListWidget>(audio, "listAudio"));
  QGroupBox* subs = group(av, "frameSubtitles", "Subtitles");
  auto* sl = new QVBoxLayout(subs);
  sl->addWidget(named<QListWidget>(subs, "listSubtitles"));
  QGroupBox* video = group(av, "frameVideo", "Video Formats");
  auto* vl = new QVBoxLayout(video);
  // Each pair is an object name and a caption. "&&" shows as a single "&", since a lone one would
  // mark a shortcut letter.
  const char* checks[][2] = {{"cAnamorph", "anamorphic"},
                             {"cWidescreen", "Widescreen"},
                             {"cPanScan", "Pan && Scan"},
                             {"cFullFrame", "Full Frame"}};
  for (auto& c : checks) {
    auto* box = named<QCheckBox>(video, c[0]);
    box->setText(QString::fromLatin1(c[1]));
    // The boxes display the format flags and cannot be switched by the user.
    box->setEnabled(false);
    vl->addWidget(box);
  }
  vl->addStretch();
  grid->addWidget(audio, 0, 0);
  grid->addWidget(subs, 0, 1);
  grid->addWidget(video, 1, 0, 1, 2);
  return av;
}

QToolButton* historyButton(QToolBar* bar, const char* name, const QString& text, QStyle::StandardPixmap icon) {
  auto* b = named<QToolButton>(bar, name);
  b->setText(text);
  b->setToolTip(text);
  b->setIcon(bar->style()->standardIcon(icon));
  // In this mode the arrow part opens the menu, while a click on the button itself stays a
  // separate action.
  b->setPopupMode(QToolButton::MenuButtonPopup);
  b->setMenu(new QMenu(b));
  // The history as a screen reader reads it.
  b->menu()->setAccessibleName(text);
  // The button starts disabled. addWidget wraps it in a QAction of the toolbar, which
  // SetToolButtonVisible later looks for.
  b->setEnabled(false);
  bar->addWidget(b);
  return b;
}
}  // namespace

MainWindowLayout::MainWindowLayout(QMainWindow* w) : QObject(w), window_(w) {
  setObjectName(QStringLiteral("MainWindowLayout"));
  auto& u = ui_;
  u.toolMain = new QToolBar(w);
  u.toolMain->setObjectName(QStringLiteral("toolMain"));
  u.toolMain->setMovable(false);
  u.toolMain->setAccessibleName(QStringLiteral("Toolbar"));
  // The button that shows the tools a narrow window has no room for.
  if (auto* more = u.toolMain->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
    more->setAccessibleName(QStringLiteral("More Tools"));
  u.MoveBack = historyButton(u.toolMain, "MoveBack", QStringLiteral("Back"), QStyle::SP_ArrowBack);
  u.MoveForward = historyButton(u.toolMain, "MoveForward", QStringLiteral("Forward"), QStyle::SP_ArrowForward);
  w->addToolBar(Qt::TopToolBarArea, u.toolMain);
  u.toolMain->hide();

  u.Split1 = named<SplitPanel>(w, "Split1");
  w->setCentralWidget(u.Split1);
  u.Split2 = named<SplitPanel>(u.Split1, "Split2");
  u.Split3 = named<SplitPanel>(u.Split1, "Split3");
  u.Split4 = named<SplitPanel>(u.Split3, "Split4");
  u.Split5 = named<SplitPanel>(u.Split3, "Split5");
  u.Split6 = named<SplitPanel>(u.Split2, "Split6");

  // Collection pane
  u.Frame1_1 = frame(u.Split2, "Frame1_1");
  u.labelFilterCount = named<QLabel>(u.Frame1_1, "labelFilterCount");
  // Plain text keeps characters such as "<" from being read as markup.
  u.labelFilterCount->setTextFormat(Qt::PlainText);
  u.labelFilterCount->resize(200, u.labelFilterCount->fontMetrics().height() + 2);
  u.tabColList = named<TabStrip>(u.Frame1_1, "tabColList");
  u.listSeries = reportList(u.Frame1_1, "listSeries", {QStringLiteral("Title")});
  u.comboFilter = named<QComboBox>(u.Frame1_1, "comboFilter");
  u.comboFilter->setAccessibleName(QStringLiteral("Filter"));
  u.comboFilter->hide();
  // These siblings overlap, so their stacking counts: the list lies over the tab strip and the
  // filter box over the list.
  u.listSeries->raise();
  u.comboFilter->raise();

  // Profile display: the tab strip with its three panes over the client area
  u.tabMain = named<TabStrip>(u.Split3, "tabMain");
  for (const char* t : {"Cast/Crew", "Details", "Audio/Video"}) u.tabMain->bar()->addTab(QString::fromLatin1(t));
  u.Frame3_1 = frame(u.tabMain, "Frame3_1");
  u.Details = buildDetails(u.Frame3_1);
  u.AV = buildAV(u.Frame3_1);
  // Split4 joins Details and AV in one frame, so the three panes share the same area and EnableTab
  // can switch between them. setParent hides a widget, and the EnableTab call at the end shows
  // this one again.
  u.Split4->setParent(u.Frame3_1);
  u.ListCast = reportList(u.Split4, "ListCast", {QStringLiteral("Name"), QStringLiteral("Role")});
  u.FrameCrew = frame(u.Split4, "FrameCrew");
  u.ListCrew = reportList(u.FrameCrew, "ListCrew", {QStringLiteral("Name"), QStringLiteral("Role")});
  u.treeCrew = named<QTreeWidget>(u.FrameCrew, "treeCrew");
  u.treeCrew->setHeaderHidden(true);
  // ListCrew and treeCrew fill the same rectangle, so one of them has to be hidden; the tree is
  // the one shown at first.
  u.ListCrew->hide();

  // Appearances and awards
  u.listAppearences = reportList(u.Split5, "listAppearences", {QString()});
  u.FrameAwards = frame(u.Split5, "FrameAwards");
  u.labelAwards = named<QLabel>(u.FrameAwards, "labelAwards");
  u.labelAwards->setTextFormat(Qt::PlainText);  // it names titles and people of the collection
  u.labelAwards->resize(200, u.labelAwards->fontMetrics().height() + 2);
  u.treeAwards = named<QTreeWidget>(u.FrameAwards, "treeAwards");
  u.treeAwards->setHeaderHidden(true);

  // Seasons and episodes
  u.Frame4_1 = frame(u.Split6, "Frame4_1");
  u.listSeasons = named<QListWidget>(u.Frame4_1, "listSeasons");
  u.picMedium = named<QLabel>(u.Frame4_1, "picMedium");
  u.picMedium->hide();
  u.picActor = named<QLabel>(u.Frame4_1, "picActor");
  u.picActor->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  u.Frame4_2 = frame(u.Split6, "Frame4_2");
  u.listEpisodes = reportList(u.Frame4_2, "listEpisodes", {QStringLiteral("#"), QStringLiteral("Episode Title")});
  u.picCover = named<QLabel>(u.Frame4_2, "picCover");
  u.picCover->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  u.WebSkin = named<QWidget>(u.Split1, "WebSkin");
  u.WebSkin->hide();

  // The lists have no caption on screen: a screen reader reads these names
  // (translated with the window, MainPaneCaptions).
  for (const auto& [list, name] : {std::pair<QWidget*, const char*>{u.listSeries, "Collection"},
                                   {u.listSeasons, "Seasons"}, {u.listEpisodes, "Episodes"},
                                   {u.ListCast, "Cast"}, {u.ListCrew, "Crew"}, {u.treeCrew, "Crew"},
                                   {u.listAppearences, "Appearances"}, {u.treeAwards, "Awards"},
                                   {u.tabColList, "Collection Types"}, {u.tabMain, "Display"}})
    list->setAccessibleName(QString::fromLatin1(name));

  // The split panels as the start wires them.
  struct Wiring { SplitPanel* panel; bool stacked; QWidget* c1; QWidget* c2; };
  // Split1 divides the window between Split2 and Split3. Split2 holds the collection and, through
  // Split6, seasons and episodes; Split3 holds the display tabs and, through Split5, appearances
  // and awards. Split4 sits inside the first display tab with cast and crew.
  const Wiring wiring[] = {{u.Split1, false, u.Split2, u.Split3}, {u.Split2, false, u.Frame1_1, u.Split6},
                           {u.Split3, false, u.tabMain, u.Split5}, {u.Split4, true, u.ListCast, u.FrameCrew},
                           {u.Split5, true, u.listAppearences, u.FrameAwards},
                           {u.Split6, true, u.Frame4_1, u.Frame4_2}};
  for (const auto& wr : wiring) {
    wr.panel->setMinPanelSize(0);
    wr.panel->setHorizontal(wr.stacked);
    wr.panel->setControl1(wr.c1);
    wr.panel->setControl2(wr.c2);
  }
  u.Split2->setSnapToEdge(true);

  // The handlers are connected after the wiring, so they do not run while panels still lack their
  // controls. Split1 needs none, because both its sides are split panels with handlers of their
  // own.
  connect(u.Split2, &SplitPanel::LayoutChanged, this, [this] { ResizeCollectionPane(); });
  connect(u.Split3, &SplitPanel::LayoutChanged, this, [this] { ResizeProfilePane(); });
  connect(u.Split4, &SplitPanel::LayoutChanged, this, [this] { ResizeCrewPane(); });
  connect(u.Split5, &SplitPanel::LayoutChanged, this, [this] { ResizeAwardsPane(); });
  connect(u.Split6, &SplitPanel::LayoutChanged, this, [this] {
    ResizeSeasonPane();
    ResizeEpisodePane();
  });
  // The tab bar counts from 0 and EnableTab from 1.
  connect(u.tabMain->bar(), &QTabBar::currentChanged, this, [this](int i) { EnableTab(i + 1); });
  // The first tab became current before the connection existed, so its pane has to be chosen here.
  EnableTab(1);
}

// Panels are numbered 1 to 6, so DefaultShare(3) reads shares[2] and gives 0.4. A number outside
// that range gives an even split.
double MainWindowLayout::DefaultShare(int panel) {
  static const double shares[] = {0.45, 0.55, 0.4, 0.5, 0.5, 0.3};
  return panel >= 1 && panel <= 6 ? shares[panel - 1] : 0.5;
}

// The action is looked up on each call. While it does not exist the window counts as being in
// movies mode, whereas filterShown counts a missing action as off, so an early layout gets the
// movie arrangement without room for a filter.
bool MainWindowLayout::moviesMode() const {
  auto* a = window_->findChild<QAction*>(QStringLiteral("mMovies"));
  return !a || a->isChecked();
}

bool MainWindowLayout::filterShown() const {
  auto* a = window_->findChild<QAction*>(QStringLiteral("mShowFilter"));
  return a && a->isChecked();
}

void MainWindowLayout::ResizeCollectionPane() {
  auto& u = ui_;
  const int fw = WidthTwips(u.Frame1_1), fh = HeightTwips(u.Frame1_1);
  // The label as high as its font needs (the list font may be set larger).
  const int labelH = int(TwipsFromPixels(u.labelFilterCount->sizeHint().height()));
  SetTwipsGeometry(u.labelFilterCount, 100, 50, std::max(1, fw - 200), labelH);
  const int tabTop = 50 + labelH + 20;
  SetTwipsGeometry(u.tabColList, 0, tabTop, fw, std::max(15, fh - tabTop));
  // The client area is relative to the tab strip, but the list is a child of the frame. The
  // strip's top is therefore added to y, while x needs nothing because the strip starts at 0.
  const QRect c = u.tabColList->clientArea();
  const double cl = TwipsFromPixels(c.x()), ct = tabTop + TwipsFromPixels(c.y());
  const double cw = TwipsFromPixels(c.width()), ch = TwipsFromPixels(c.height());
  // With a client height of 5000 the list gets 4700, or 4200 when the filter shows in movies mode.
  // The filter box then starts at 4300, which is 100 below the end of the list. It is placed even
  // while hidden, so it is in position when shown.
  double listH = ch - 300;
  if (filterShown() && moviesMode()) listH = ch - 800;
  SetTwipsGeometry(u.listSeries, cl, ct, cw, listH);
  SetTwipsGeometry(u.comboFilter, cl, ct + (ch - 300) - 400, cw, HeightTwips(u.comboFilter));
  u.listSeries->setColumnWidth(0, TitleColumnWidth(u.listSeries));
}

int MainWindowLayout::TitleColumnWidth(const QTreeWidget* list) {
  // 0.78 of the list, but the collection number beside it (up to seven digits,
  // in the list's font) stays in view, also with a vertical scroll bar.
  const int number = list->fontMetrics().horizontalAdvance(QStringLiteral("8888888")) +
                     2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
  const int shown = list->width() - 2 * list->frameWidth() -
                    list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
  // The smaller of two limits wins. In a list 200 pixels wide with 182 usable and 60 needed for
  // the number, the share would be about 156, but the title gets 122. The lower bound of 1 keeps a
  // very narrow list from producing a zero or negative width.
  return std::max(1, std::min(PixelsFromTwips(0.78 * WidthTwips(list)), shown - number));
}

void MainWindowLayout::ResizeSeasonPane() {
  auto& u = ui_;
  const double fw = WidthTwips(u.Frame4_1), fh = HeightTwips(u.Frame4_1);
  const double lw = 0.4 * fw;
  SetTwipsGeometry(u.listSeasons, 0, 50, lw, fh - 100);
  const QPixmap medium = u.picMedium->pixmap();
  // The width test also protects the division below. The badge takes the width of the season list
  // and keeps its proportions: a picture of 100 by 50 at a width of 2000 becomes 1000 high.
  if (!medium.isNull() && medium.width() > 0) {
    SetTwipsGeometry(u.picMedium, 10, 50, lw, lw * medium.height() / medium.width());
    // TV mode shows the season list in the badge's place.
    u.picMedium->setVisible(moviesMode());
  } else {
    // Without a picture the label keeps its height and its visibility is left alone.
    SetTwipsGeometry(u.picMedium, 10, 50, lw, HeightTwips(u.picMedium));
  }
  const double left = lw + 50;
  double pw = fw - lw - 100;
  // The portrait is 1.4 times as high as wide, up to the height of the frame. A frame 5000 wide
  // gives the list 2000 and the portrait 2900 by 4060.
  double ph = 1.4 * pw;
  if (fw - left - 50 < pw) pw = fw - left - 50;
  if (ph > fh) ph = fh;
  SetTwipsGeometry(u.picActor, left, 50, pw, ph);
}

void MainWindowLayout::ResizeEpisodePane() {
  auto& u = ui_;
  const double fw = WidthTwips(u.Frame4_2), fh = HeightTwips(u.Frame4_2);
  double listTop = 50, listH = fh - 100;
  double coverH = 1.4 * fw;
  if (coverH > fh) coverH = fh;
  SetTwipsGeometry(u.picCover, 0, 50, fw, coverH);
  FitPicture(u.picCover, true);  // a cover loaded while the pane was narrower follows its width
  if (moviesMode()) {
    // In movies mode the list goes under the cover. A pane of 3000 by 6000 has a cover 4200 high,
    // so the list starts at 4300 and is 1700 high. If the cover leaves no room, the list keeps the
    // height of fh - 100, which avoids a negative one. In the other mode the list starts at 50 and
    // uses nearly the whole pane.
    listTop = coverH + 50 + 50;
    if (fh - listTop > 0) listH = fh - listTop;
  }
  SetTwipsGeometry(u.listEpisodes, 0, listTop, fw, listH);
  // Read after the list has its new geometry, because the columns are shares of the current width.
  const double w = WidthTwips(u.listEpisodes);
  u.listEpisodes->setColumnWidth(0, PixelsFromTwips(0.15 * w));
  u.listEpisodes->setColumnWidth(1, PixelsFromTwips(0.8 * w));
}

void MainWindowLayout::ResizeProfilePane() {
  auto& u = ui_;
  // Frame3_1 is a child of the tab strip, so the client area applies without a shift, unlike in
  // ResizeCollectionPane.
  u.Frame3_1->setGeometry(u.tabMain->clientArea());
  for (QWidget* pane : {u.AV, u.Details, static_cast<QWidget*>(u.Split4)})
    pane->setGeometry(0, 0, u.Frame3_1->width(), u.Frame3_1->height());
  // A hidden pane has not laid its lists out yet: their columns are sized when it is shown.
  if (u.Split4->isVisible()) SizeCreditColumns();
  else creditColumnsPending_ = true;
  // Found by name because ReplaceDisplayPanes can swap the pane; a pane without this list is
  // simply skipped.
  if (auto* studios = u.Details->findChild<QTreeWidget*>(QStringLiteral("listStudios"))) {
    const double w = WidthTwips(studios);
    studios->setColumnWidth(0, PixelsFromTwips(0.6 * w));
    studios->setColumnWidth(1, PixelsFromTwips(0.3 * w));
  }
}

// Gives each of the two columns 46 percent of its list and clears the pending flag, so EnableTab
// does not repeat the work. ListCrew is sized as well while the tree is shown in its place.
void MainWindowLayout::SizeCreditColumns() {
  auto& u = ui_;
  creditColumnsPending_ = false;
  for (ReportList* l : {u.ListCast, u.ListCrew}) {
    const int cw = PixelsFromTwips(0.46 * WidthTwips(l));
    l->setColumnWidth(0, cw);
    l->setColumnWidth(1, cw);
  }
}

// Both crew views get the full frame, so switching between them needs no new layout.
void MainWindowLayout::ResizeCrewPane() {
  auto& u = ui_;
  const QRect r(0, 0, u.FrameCrew->width(), u.FrameCrew->height());
  u.treeCrew->setGeometry(r);
  u.ListCrew->setGeometry(r);
}

void MainWindowLayout::ResizeAwardsPane() {
  auto& u = ui_;
  const double fw = WidthTwips(u.FrameAwards), fh = HeightTwips(u.FrameAwards);
  const double labelH = TwipsFromPixels(u.labelAwards->sizeHint().height());
  SetTwipsGeometry(u.labelAwards, 20, 20, fw - 100, labelH);
  // The tree starts at 220 at the earliest and moves down for a taller label: a height of 180
  // gives 220, a height of 300 gives 340.
  const double top = 20 + std::max(200.0, labelH + 20);
  SetTwipsGeometry(u.treeAwards, 25, top, fw - 100, fh - top - 100);
}

// Takes 1 for cast and crew, 2 for details and 3 for audio and video; another number hides all
// three. isVisible below is also false while a parent is hidden, so the repairs wait until the
// panel is really on screen.
void MainWindowLayout::EnableTab(int index) {
  auto& u = ui_;
  u.Split4->setVisible(index == 1);
  u.Details->setVisible(index == 2);
  u.AV->setVisible(index == 3);
  // The cast and crew panel was hidden when the stored positions were checked at start.
  if (index == 1 && u.Split4->isVisible() && u.Split4->Collapses(u.Split4->Position())) {
    // A stored position that would collapse one side is replaced by the default share: with an
    // extent of 600 the divider goes to 300.
    u.Split4->setPosition(NearestInt(DefaultShare(4) * u.Split4->extent()));
    u.Split4->Layout();
  }
  if (index == 1 && creditColumnsPending_ && u.Split4->isVisible()) {
    // The layout comes first, since the column widths are taken from the current widths of the
    // lists.
    u.Split4->Layout();
    SizeCreditColumns();
  }
}

// Swaps in new details and audio/video panes, which the frame then owns. Both must be non-null and
// must not be the current panes, because those are deleted first. Pointers to the old panes or to
// lists inside them are invalid afterwards.
void MainWindowLayout::ReplaceDisplayPanes(QWidget* details, QWidget* av) {
  auto& u = ui_;
  // Remembered so that EnableTab can bring back the same tab: the new panes are hidden by
  // setParent, and none of them has a size until ResizeProfilePane runs.
  const int tab = u.tabMain->bar()->currentIndex() + 1;
  delete u.Details;
  delete u.AV;
  u.Details = details;
  u.AV = av;
  details->setParent(u.Frame3_1);
  av->setParent(u.Frame3_1);
  ResizeProfilePane();
  EnableTab(tab);
}

void MainWindowLayout::SetToolButtonVisible(QToolButton* button, bool visible) {
  // The toolbar enables the button again when its action changes: the button keeps its own state.
  const bool enabled = button->isEnabled();
  // The toolbar lays out actions and not bare widgets, so the action wrapping the button has to
  // change for its space to appear or close up. A button outside this toolbar matches no action
  // and changes only its own visibility.
  for (QAction* a : ui_.toolMain->actions())
    if (ui_.toolMain->widgetForAction(a) == button) a->setVisible(visible);
  button->setVisible(visible);
  // Restored last, after the calls that may have altered it.
  button->setEnabled(enabled);
}
