/*
 * Builds the details pane in code, lays it out in twips, and turns mouse actions on it into quick
 * edits, lock popups, links and regrouping of the collection list. The constructor creates and
 * wires the controls; Layout then stretches them to the pane's width, there and on each resize. An
 * edit goes through UpdateProfileValue and its result is written back to the label, while a right
 * press ends in the main window's lock popup. Both act on the globals CurrentID and
 * CurrentIDIsEpisode, so these must name the shown record. The label texts are more than display:
 * whether one is empty, and its caption, decide what a click does.
 */
#include "display/ProfileDetails.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Translate.h"
#include "database/RecordOps.h"
#include "display/DisplayText.h"
#include "display/DisplayWidgets.h"
#include "shell/ShellWidgets.h"
#include "shell/Twips.h"

namespace {
// Creates a child of parent and gives it an object name, by which findChild can reach it. The
// parent owns the widget, so the pane deletes none of them by hand.
template <typename T>
T* makeDetail(QWidget* parent, const char* name) {
  T* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// Shared by the studios, genres and features lists. The size is a fraction of a point, hence
// setPointSizeF, as setPointSize takes whole points only.
QFont detailsListFont() {
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(8.25);
  return f;
}

// Copies the label's own font and changes just size and weight, so the family stays the inherited
// one. The position is relative to parent; Layout later widens most of these fields but keeps
// their place.
ClickLabel* valueField(QWidget* parent, const char* name, double l, double t, double w, double h) {
  auto* f = makeDetail<ClickLabel>(parent, name);
  QFont font = f->font();
  font.setPointSizeF(8.25);
  font.setBold(true);
  f->setFont(font);
  SetTwipsGeometry(f, l, t, w, h);
  return f;
}

// Makes one of the small coloured words at the foot of the info frame. The word is fixed and
// stands for a title that is not shown here, which is why FieldReleased leaves these labels as
// they are after an edit.
ClickLabel* smallField(QWidget* parent, const char* name, const char* text, QColor color, double l, double t,
                       double w, double h) {
  auto* f = makeDetail<ClickLabel>(parent, name);
  f->setText(QString::fromLatin1(text));
  QPalette p = f->palette();
  p.setColor(QPalette::WindowText, color);
  f->setPalette(p);
  QFont font = f->font();
  font.setPointSizeF(7);
  f->setFont(font);
  SetTwipsGeometry(f, l, t, w, h);
  return f;
}

// Filters right-button presses over a control (or its viewport) into the pane's lock popup.
class LockPressFilter : public QObject {
 public:
  // The control is the filter's QObject parent, so the filter is deleted along with it.
  LockPressFilter(ProfileDetails* pane, QWidget* control) : QObject(control), pane_(pane), control_(control) {}
  // Only a right-button press is consumed. Returning true stops it before the list sees it, so
  // opening the popup does not move the list's current row.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
      pane_->LockPressed(control_);
      return true;
    }
    return false;
  }

 private:
  ProfileDetails* pane_;
  QWidget* control_;
};

// The control is what LockPressed compares against, the surface is what receives the mouse. For a
// list the two differ, because a scroll area gets its mouse events on the viewport; a group box is
// its own surface.
void watchRightPress(ProfileDetails* pane, QWidget* control, QWidget* surface) {
  surface->installEventFilter(new LockPressFilter(pane, control));
}

// The English caption is exactly 18 characters long, so "Collection Number: 42" is cut to the bare
// caption before it is turned back into English and compared.
bool isNumberCaption(const QString& text) {
  return ReverseTranslate(text.left(18)) == QLatin1String("Collection Number:");
}

// Gives a field the same shape as the fill does: translated caption, one blank, value. An empty
// value still leaves the blank.
QString withCaption(const char* caption, const QString& value) {
  return Translate(QString::fromLatin1(caption)) + QLatin1Char(' ') + value;
}
}  // namespace

// Creates the controls, connects them, and calls Layout last, since that needs all of them to
// exist. Layout replaces the frame positions and many widths, but reads the x, y and height of the
// value fields back from what is set here.
ProfileDetails::ProfileDetails(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("Details"));
  setFrameShape(QFrame::NoFrame);
  mframeInfos = makeDetail<QGroupBox>(this, "frameInfos");
  SetTwipsGeometry(mframeInfos, 3960, 720, 3015, 3735);
  mUPC = makeDetail<LinkLabel>(mframeInfos, "UPC");
  SetTwipsGeometry(mUPC, 240, 240, 2295, 285);
  murlIMDB = makeDetail<LinkLabel>(mframeInfos, "urlIMDB");
  murlIMDB->setText(QStringLiteral("IMDb"));
  SetTwipsGeometry(murlIMDB, 2040, 240, 615, 285);
  mtextCollectionType = valueField(mframeInfos, "textCollectionType", 240, 600, 2295, 285);
  mtextCollectionNumber = valueField(mframeInfos, "textCollectionNumber", 240, 960, 2415, 285);
  mtextRuntime = valueField(mframeInfos, "textRuntime", 240, 1320, 2415, 285);
  mtextCaseType = valueField(mframeInfos, "textCaseType", 240, 1680, 2175, 285);
  mtextRating = valueField(mframeInfos, "textRating", 240, 2040, 2175, 285);
  mtextRegions = valueField(mframeInfos, "textRegions", 240, 2400, 2295, 285);
  mtextLocality = valueField(mframeInfos, "textLocality", 240, 2760, 2295, 285);
  mtextReleaseDate = valueField(mframeInfos, "textReleaseDate", 240, 3120, 2415, 285);
  mtextTitle = smallField(mframeInfos, "textTitle", "Title", QColor(0, 128, 0), 360, 3450, 480, 195);
  mtextSortTitle = smallField(mframeInfos, "textSortTitle", "STitle", QColor(0, 128, 0), 840, 3450, 495, 195);
  mtextOriginalTitle = smallField(mframeInfos, "textOriginalTitle", "OTitle", QColor(0, 0, 128), 1440, 3450, 495, 195);
  mtextOriginalSortTitle =
      smallField(mframeInfos, "textOriginalSortTitle", "OSTitle", QColor(0, 0, 128), 2040, 3450, 615, 195);

  mframeStudios = makeDetail<QGroupBox>(this, "frameStudios");
  mframeStudios->setTitle(QStringLiteral("Studios"));
  SetTwipsGeometry(mframeStudios, 840, 3120, 2295, 2055);
  mlistStudios = makeDetail<ReportList>(mframeStudios, "listStudios");
  mlistStudios->setFont(detailsListFont());
  mlistStudios->setRootIsDecorated(false);
  mlistStudios->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SetTwipsGeometry(mlistStudios, 120, 240, 2055, 1575);
  mlistStudios->setHeaderLabels({Translate(QStringLiteral("Studio")), Translate(QStringLiteral("Type"))});
  // The columns get 60% and 30% of the list's first width, 1233 and 616.5 twips of 2055. Layout
  // does not set them again, so they stay as they are when the list grows.
  mlistStudios->setColumnWidth(0, PixelsFromTwips(0.6 * 2055));
  mlistStudios->setColumnWidth(1, PixelsFromTwips(0.3 * 2055));

  mframeGenres = makeDetail<QGroupBox>(this, "frameGenres");
  mframeGenres->setTitle(QStringLiteral("Genres"));
  SetTwipsGeometry(mframeGenres, 240, 960, 1935, 1455);
  mlistGenres = makeDetail<QListWidget>(mframeGenres, "listGenres");
  mlistGenres->setFont(detailsListFont());
  SetTwipsGeometry(mlistGenres, 120, 240, 1695, 1110);

  mlistFeatures = makeDetail<ReportList>(this, "listFeatures");
  mlistFeatures->setFont(detailsListFont());
  mlistFeatures->setHeaderHidden(true);
  // Its hidden header is read too, with the list's name (not as "1"), before it is first shown.
  mlistFeatures->setHeaderLabels({Translate(QStringLiteral("Features"))});
  mlistFeatures->setRootIsDecorated(false);
  mlistFeatures->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SetTwipsGeometry(mlistFeatures, 240, 240, 1695, 615);

  // The regions field is wired too: FieldReleased makes no edit for it, but its right press opens
  // the Regions lock popup. f is captured by value, so each connection keeps its own label.
  for (ClickLabel* f : {mtextRuntime, mtextCaseType, mtextRating, mtextCollectionNumber, mtextCollectionType,
                        mtextLocality, mtextRegions, mtextOriginalTitle, mtextOriginalSortTitle, mtextReleaseDate,
                        mtextSortTitle, mtextTitle}) {
    connect(f, &ClickLabel::released, this, [this, f](Qt::MouseButton b) { FieldReleased(f, b); });
    connect(f, &ClickLabel::pressed, this, [this, f](Qt::MouseButton b) {
      if (b == Qt::RightButton) LockPressed(f);
    });
  }
  // Lists and group boxes have no pressed signal like ClickLabel's, so event filters catch their
  // right presses. The frames are watched as well, so that a press on a border or title opens the
  // same popup as one on the list inside.
  watchRightPress(this, mlistGenres, mlistGenres->viewport());
  watchRightPress(this, mframeGenres, mframeGenres);
  watchRightPress(this, mlistStudios, mlistStudios->viewport());
  watchRightPress(this, mframeStudios, mframeStudios);
  watchRightPress(this, mlistFeatures, mlistFeatures->viewport());
  // Any button works on the UPC, while the IMDb link reacts to the left one only.
  connect(mUPC, &ClickLabel::released, this, [this](Qt::MouseButton) { UpcReleased(); });
  connect(murlIMDB, &ClickLabel::released, this, [this](Qt::MouseButton b) {
    if (b == Qt::LeftButton) ImdbClicked();
  });
  // The signal's item is dropped: the handlers read the list's current item instead, which lets
  // them be called directly too.
  connect(mlistGenres, &QListWidget::itemDoubleClicked, this, [this] { GenreDoubleClicked(); });
  connect(mlistStudios, &QTreeWidget::itemDoubleClicked, this, [this] { StudioDoubleClicked(); });
  connect(mlistFeatures, &QTreeWidget::itemDoubleClicked, this, [this] { FeatureDoubleClicked(); });
  InstallListCopyKey(mlistStudios);
  Layout();
}

// Layout moves children only and never resizes the pane itself, so this cannot call itself again.
void ProfileDetails::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  Layout();
}

// Stacks the info frame, studios, genres and features from top to bottom, 200 twips apart. For a
// pane 4000 twips wide infoW is 3800 and fieldW 3500; the studios start at 4035, the genres at
// 6290 and the features at 7945, whatever the width.
void ProfileDetails::Layout() {
  const double W = WidthTwips(this), H = HeightTwips(this);
  // The lower bounds keep every width positive while the pane is tiny or has no size yet; below
  // 500 twips the frame stops shrinking.
  const double infoW = std::max(300.0, W - 200);
  SetTwipsGeometry(mframeInfos, 100, 100, infoW, 3735);
  const double fieldW = std::max(100.0, infoW - 300);
  // Only the width changes. x and y are turned from pixels back into twips because
  // SetTwipsGeometry takes all four values in twips.
  for (ClickLabel* f : {mtextCollectionNumber, mtextCaseType, mtextRegions, mtextCollectionType, mtextLocality,
                        mtextRuntime, mtextReleaseDate})
    SetTwipsGeometry(f, TwipsFromPixels(f->x()), TwipsFromPixels(f->y()), fieldW, HeightTwips(f));
  const double studiosTop = 100 + 3735 + 200;
  SetTwipsGeometry(mframeStudios, 100, studiosTop, infoW, 2055);
  SetTwipsGeometry(mlistStudios, 120, 240, std::max(100.0, infoW - 400), 1575);
  const double genresTop = studiosTop + 2055 + 200;
  SetTwipsGeometry(mframeGenres, 100, genresTop, infoW, 1455);
  SetTwipsGeometry(mlistGenres, 120, 240, std::max(100.0, infoW - 400), 1110);
  const double featuresTop = genresTop + 1455 + 200;
  // The features list takes the height that is left, but at least 15 twips: a pane 9000 high
  // leaves 1055, while in one 7000 high the list lies below the visible part.
  SetTwipsGeometry(mlistFeatures, 100, featuresTop, infoW, std::max(15.0, H - featuresTop));
  // These are pixels, not twips: the single column is 4 pixels narrower than the list.
  mlistFeatures->setColumnWidth(0, std::max(1, mlistFeatures->width() - 4));
  // Keeps the link 100 twips from the right edge of the info frame; with infoW 3800 its left side
  // is at 3085.
  SetTwipsGeometry(murlIMDB, std::max(0.0, infoW - 615 - 100), 240, 615, 285);
}

// Works in two steps. The chain of comparisons picks the column, the lock name, the query for
// choices and the way to show the result; then one UpdateProfileValue call does the edit and the
// switch redraws the label. Column and lock name are kept apart because they can differ, as with
// Runtime and RunningTime. A field without a list of known values passes an empty query.
void ProfileDetails::FieldReleased(ClickLabel* field, Qt::MouseButton button) {
  const bool left = button == Qt::LeftButton;
  const bool hasText = !field->text().isEmpty();
  const bool episode = CurrentIDIsEpisode;
  QString column, choices, lockName;
  enum class Shows { Unchanged, Caption, Runtime, Number, Priority, Date } shows = Shows::Unchanged;
  const char* caption = "";
  if (field == mtextTitle) {
    if (!left) return;
    // Episodes keep their title in a column of their own, but the lock has one name for both kinds
    // of record.
    column = episode ? QStringLiteral("EpisodeTitle") : QStringLiteral("Title");
    lockName = QStringLiteral("Title");
  } else if (field == mtextSortTitle) {
    // The fill empties this label for an episode, and the text test then keeps the edit off. The
    // same test guards the other fields that are blanked for episodes.
    if (!left || !hasText) return;
    column = QStringLiteral("SortTitle");
    lockName = column;
  } else if (field == mtextOriginalTitle) {
    column = episode ? QStringLiteral("EpisodeOriginalTitle") : QStringLiteral("OriginalTitle");
    lockName = QStringLiteral("OriginalTitle");
  } else if (field == mtextOriginalSortTitle) {
    if (!left || !hasText) return;
    column = QStringLiteral("OriginalSortTitle");
    lockName = column;
  } else if (field == mtextReleaseDate) {
    if (!left || !hasText) return;
    column = episode ? QStringLiteral("Airdate") : QStringLiteral("Released");
    lockName = episode ? QStringLiteral("Airdate") : QStringLiteral("ReleaseDate");
    caption = episode ? "Original Airdate:" : "Release Date:";
    shows = Shows::Date;
  } else if (field == mtextRuntime) {
    column = QStringLiteral("Runtime");
    lockName = QStringLiteral("RunningTime");
    shows = Shows::Runtime;
  } else if (field == mtextCaseType) {
    if (!left || !hasText) return;
    column = QStringLiteral("CaseType");
    choices = QStringLiteral("SELECT DISTINCT CaseType FROM Profiles ORDER BY CaseType");
    lockName = column;
    caption = "Case Type:";
    shows = Shows::Caption;
  } else if (field == mtextRating) {
    if (!left || !hasText) return;
    column = QStringLiteral("Rating");
    // The choices come from the table of the shown kind of record, so an episode is offered
    // ratings already used for episodes.
    choices = episode ? QStringLiteral("SELECT DISTINCT Rating FROM Episodes ORDER BY Rating")
                      : QStringLiteral("SELECT DISTINCT Rating FROM Profiles ORDER BY Rating");
    lockName = column;
    caption = "Rating:";
    shows = Shows::Caption;
  } else if (field == mtextCollectionNumber) {
    if (!left || !hasText) return;
    // One label serves two columns: the fill writes a priority into it for a wish-list record and
    // the number otherwise. The caption on the label decides which one is edited, so the label
    // must have been filled for CurrentID.
    if (isNumberCaption(field->text())) {
      column = QStringLiteral("ColNo");
      lockName = QStringLiteral("CollectionNumber");
      caption = "Collection Number:";
      shows = Shows::Number;
    } else {
      column = QStringLiteral("WishListPriority");
      lockName = column;
      shows = Shows::Priority;
    }
  } else if (field == mtextCollectionType) {
    if (!left || !hasText) return;
    column = QStringLiteral("ColType");
    choices = QStringLiteral("SELECT DISTINCT ColType FROM Profiles ORDER BY ColType");
    lockName = QStringLiteral("CollectionType");
    caption = "Collection Type:";
    shows = Shows::Caption;
  } else if (field == mtextLocality) {
    if (!left || !hasText) return;
    column = QStringLiteral("Locality");
    choices = QStringLiteral("SELECT DISTINCT Locality FROM Profiles ORDER BY Locality");
    lockName = column;
    caption = "Locality:";
    shows = Shows::Caption;
  } else {
    return;  // the regions have no quick edit
  }

  // The label is redrawn from the returned value alone; the pane is not filled again after a quick
  // edit.
  const QString value = UpdateProfileValue(column, CurrentID, episode, mainWindow().widget(), choices, lockName);
  switch (shows) {
    case Shows::Unchanged:
      break;
    case Shows::Caption:
      field->setText(withCaption(caption, value));
      break;
    case Shows::Date:
      field->setText(withCaption(caption, DisplayDate(value)));
      break;
    case Shows::Runtime:
      field->setText(RuntimeText(value));
      break;
    case Shows::Priority:
      field->setText(WishListPriorityText(value));
      break;
    case Shows::Number:
      field->setText(withCaption(caption, value));
      // The collection list shows the number in its second column, so the selected row is changed
      // in place instead of loading the list again. A current row can be unselected, hence both
      // tests.
      if (QWidget* w = mainWindow().widget())
        if (auto* list = w->findChild<QTreeWidget*>(QStringLiteral("listSeries")))
          if (QTreeWidgetItem* row = list->currentItem(); row && row->isSelected())
            row->setText(1, CollectionNumberCell(value));
      break;
  }
}

// Maps the control to a lock name for the main window's popup. Genres, studios, features and the
// collection number return early and skip the text test below. A control that matches nothing
// leaves the name empty, and no popup opens.
void ProfileDetails::LockPressed(QWidget* control) {
  QString lockName;
  // A control that is not a label has no text to look at and counts as having some.
  const bool hasText = [control] {
    auto* l = qobject_cast<QLabel*>(control);
    return !l || !l->text().isEmpty();
  }();
  if (control == mtextTitle) lockName = QStringLiteral("Title");
  else if (control == mtextSortTitle) lockName = QStringLiteral("SortTitle");
  else if (control == mtextOriginalTitle) lockName = QStringLiteral("OriginalTitle");
  else if (control == mtextOriginalSortTitle) lockName = QStringLiteral("OriginalSortTitle");
  else if (control == mtextReleaseDate) lockName = CurrentIDIsEpisode ? QStringLiteral("AirDate") : QStringLiteral("ReleaseDate");
  else if (control == mtextRuntime) lockName = QStringLiteral("RunningTime");
  else if (control == mtextCaseType) lockName = QStringLiteral("CaseType");
  else if (control == mtextRating) lockName = QStringLiteral("Rating");
  else if (control == mtextCollectionNumber) {
    // Same test as in FieldReleased, so the lock offered belongs to the column a left click would
    // edit.
    if (isNumberCaption(mtextCollectionNumber->text())) {
      // The collection number needs no text of its own to be locked.
      mainWindow().ShowLockMenu(QStringLiteral("CollectionNumber"));
      return;
    }
    lockName = QStringLiteral("WishListPriority");
  } else if (control == mtextCollectionType) lockName = QStringLiteral("CollectionType");
  else if (control == mtextLocality) lockName = QStringLiteral("Locality");
  else if (control == mtextRegions) lockName = QStringLiteral("Regions");
  else if (control == mlistGenres || control == mframeGenres) {
    mainWindow().ShowLockMenu(QStringLiteral("Genres"));
    return;
  } else if (control == mlistStudios || control == mframeStudios) {
    mainWindow().ShowLockMenu(QStringLiteral("Studios"));
    return;
  } else if (control == mlistFeatures) {
    mainWindow().ShowLockMenu(QStringLiteral("Features"));
    return;
  }
  if (lockName.isEmpty()) return;
  // A field the fill has blanked, such as the case type of an episode, opens no popup.
  if (control != mtextTitle && !hasText) return;
  mainWindow().ShowLockMenu(lockName);
}

// The address depends on the record, on Ctrl being held alone and on the kind of database; an
// empty one means there is nothing to open. It is stored in the label first and read back from
// there.
void ProfileDetails::UpcReleased() {
  const QString address = UpcClickAddress(CurrentID, CtrlAloneHeld(), IsProfiler3Database);
  if (address.isEmpty()) return;
  mUPC->InitHyperlink(mUPC->text(), address);
  OpenHyperlink(mUPC->target());
}

// A target equal to the bare base address means that the record has no IMDb number yet, as the
// fill sets it so. SetIMDbLink then gets its turn, and false from it ends the click. The target is
// read again afterwards, so a link set meanwhile is the one that opens.
void ProfileDetails::ImdbClicked() {
  if (murlIMDB->target() == urlIMDBStr) {
    if (!mainWindow().SetIMDbLink()) return;
  }
  OpenHyperlink(murlIMDB->target());
}

// Regroups the collection list by genre, then jumps to the header of the clicked one. The item
// holds the translated name, so it is turned back into the stored one first and an unusable result
// stops here. The list is looked up only after the regrouping, as its rows may be new by then.
void ProfileDetails::GenreDoubleClicked() {
  QListWidgetItem* item = mlistGenres->currentItem();
  if (!item || !item->isSelected()) return;
  const QString genre = ReverseTranslate(item->text());
  if (genre.isEmpty()) return;
  mainWindow().SpecialProfileOrder(QStringLiteral("Genre"));
  QWidget* w = mainWindow().widget();
  auto* list = w ? w->findChild<QTreeWidget*>(QStringLiteral("listSeries")) : nullptr;
  if (!list || list->topLevelItemCount() == 0) return;
  // If no header matches below, the list stays scrolled to its last row.
  list->scrollToItem(list->topLevelItem(list->topLevelItemCount() - 1));
  // The genre's header row; a genre without one (episodes only) selects nothing.
  const QString header = Translate(genre);
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    if (row->text(0) == header) {
      list->setCurrentItem(row);
      list->scrollToItem(row, QAbstractItemView::PositionAtTop);
      return;
    }
  }
}

// Only regroups the list; unlike the genre handler it does not go on to look for the matching row.
void ProfileDetails::StudioDoubleClicked() {
  QTreeWidgetItem* row = mlistStudios->currentItem();
  if (row && row->isSelected() && !row->text(0).isEmpty()) mainWindow().SpecialProfileOrder(QStringLiteral("Studio"));
}

// Follows the studio handler: a selected row with text is needed, and its text does not affect the
// grouping asked for.
void ProfileDetails::FeatureDoubleClicked() {
  QTreeWidgetItem* row = mlistFeatures->currentItem();
  if (row && row->isSelected() && !row->text(0).isEmpty()) mainWindow().SpecialProfileOrder(QStringLiteral("Feature"));
}
