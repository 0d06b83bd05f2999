/*
 * Fills the main window's panes from the database for one record and handles the tab, cover and
 * lock actions around it. GetProfileInfos is the centre: it sets the globals CurrentID and
 * CurrentIDIsEpisode, reads the record and runs the Fill methods the current tab needs, so the
 * details and audio/video tabs are loaded when TabClicked switches to them. With no record to
 * show, ClearShownRecord blanks the panes instead. Locking takes two steps: ShowLockMenu notes the
 * lock name in pendingLock_, and the menu action later toggles that name for CurrentID.
 */
#include "display/ProfileDisplay.h"

#include <QAction>
#include <QCursor>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "core/XMLBasic.h"
#include "database/ChildRows.h"
#include "database/RecordOps.h"
#include "database/EpisodeOrder.h"
#include "database/TitleRules.h"
#include "display/Appearances.h"
#include "display/CreditCommands.h"
#include "display/CreditLists.h"
#include "display/DisplayText.h"
#include "display/DisplayWidgets.h"
#include "display/ProfileAV.h"
#include "display/ProfileDetails.h"
#include "display/frmCover.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"

namespace {
// Recognises either name of the audio lock, in any case of letters, so that callers can treat both
// as one.
bool isAudioLock(const QString& name) {
  return name.compare(QLatin1String("AudioTracks"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("AudioFormats"), Qt::CaseInsensitive) == 0;
}
}  // namespace

// Answers false without a database or a record, so it can be asked before anything is loaded. For
// the audio lock a row under either name is enough.
bool RecordHasLock(const QString& id, const QString& lockName) {
  if (!CurrentDatabase || id.isEmpty()) return false;
  if (isAudioLock(lockName)) return HasLock(id, QStringLiteral("AudioTracks")) || HasLock(id, QStringLiteral("AudioFormats"));
  return HasLock(id, lockName);
}

// Draws the badge in code: a rounded plate on a transparent 96 x 40 ground with the key itself as
// its text. An empty key gives a null pixmap, which ShowMediaIcon takes as "no icon".
QPixmap MediaIconPixmap(const QString& key) {
  if (key.isEmpty()) return QPixmap();
  QPixmap pm(96, 40);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // "BluRay" and "HDDVD" must match exactly, while DVD is tested as a prefix, so longer keys that
  // begin with it share its near-black. Everything else is grey.
  const QColor colour = key == QLatin1String("BluRay") ? QColor(0, 90, 170)
                        : key == QLatin1String("HDDVD") ? QColor(150, 0, 0)
                        : key.startsWith(QLatin1String("DVD")) ? QColor(20, 20, 20)
                                                              : QColor(90, 90, 90);
  p.setBrush(colour);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(1, 1, 94, 38), 8, 8);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setBold(true);
  // Longer keys get smaller letters so that they fit the plate: "HDDVD" has 5 characters and is
  // drawn at 20 pixels, "BluRay" has 6 and gets 15.
  f.setPixelSize(key.size() > 5 ? 15 : 20);
  p.setFont(f);
  p.drawText(pm.rect(), Qt::AlignCenter, key);
  return pm;
}

// Takes the first two dot-separated parts of AppVersion, so "A.B.C" ends up as "vA.B". value()
// yields an empty text for a part that is not there, where an index would fail.
QString ProfileDisplay::MainWindowTitle() {
  const QStringList v = AppVersion.split(QLatin1Char('.'));
  return QStringLiteral("Trovalan v%1.%2").arg(v.value(0), v.value(1));
}

// The main window is the QObject parent, so it deletes this object. The panes must exist before
// ReplaceDisplayPanes puts them into the window; the pointers kept here are what the fills write
// through.
ProfileDisplay::ProfileDisplay(frmMain& w) : QObject(&w), w_(w) {
  setObjectName(QStringLiteral("ProfileDisplay"));
  credits_ = new CreditLists(w_);
  appearances_ = new Appearances(w_);
  commands_ = new CreditCommands(w_);
  details_ = new ProfileDetails;
  av_ = new ProfileAV;
  w_.mainLayout().ReplaceDisplayPanes(details_, av_);
  w_.ui().picCover->installEventFilter(this);
  // While the main window is torn down its panes go first: the filter must not
  // reach them (or the window) any more.
  connect(&w_, &frmMain::tearingDown, this, [this] {
    detached_ = true;
    w_.ui().picCover->removeEventFilter(this);
  });
  // The tab bar counts from 0, while CurrentTab and EnableTab count from 1.
  connect(w_.ui().tabMain->bar(), &QTabBar::currentChanged, this, [this](int i) { TabClicked(i + 1); });
  if (QAction* lock = w_.menuItem(QStringLiteral("mLock")))
    connect(lock, &QAction::triggered, this, [this, lock](bool checkedNow) {
      // Qt has already flipped the check mark when triggered arrives. It is put back first,
      // because ToggleLockItem reads the mark as the state before the click and sets the new one
      // itself.
      lock->setChecked(!checkedNow);
      ToggleLockItem(lock);
    });
}

// Numbers outside 1 to 3 are ignored. That covers the 0 which results when the tab bar has no
// current tab and reports -1.
void ProfileDisplay::EnableTab(int index) {
  TraceLog(QStringLiteral("EnableTab(%1)").arg(index), TraceLevel::Enter);
  if (index >= 1 && index <= 3) w_.mainLayout().EnableTab(index);
  TraceLog(QStringLiteral("EnableTab"), TraceLevel::Exit);
}

// Stores the tab first, since the fills choose what to load by CurrentTab. Tabs 2 and 3 are filled
// by GetProfileInfos, tab 1 gets its credits from the main window. While loading, or without a
// database, only the tab itself switches.
void ProfileDisplay::TabClicked(int index) {
  w_.CurrentTab = index;
  EnableTab(index);
  if (IsLoading || !CurrentDatabase) return;
  if (index == 2 || index == 3) {
    GetProfileInfos(CurrentID, CurrentIDIsEpisode, false);
  } else if (index == 1) {
    if (CurrentIDIsEpisode) mainWindow().UpdateTVCredits(QString(), QString(), QString(), CurrentID);
    else mainWindow().UpdateCredits(CurrentID);
    QAction* full = w_.menuItem(QStringLiteral("mShowFullBoxsetCredits"));
    // Runs after the record's own credits are updated. Through this call FillRelatedLists loads
    // the credits of the box set's children and of the episodes; false keeps it from loading the
    // list of children again.
    if (full && full->isChecked()) GetProfileInfos(CurrentID, CurrentIDIsEpisode, false);
  }
}

// Takes a list back to no rows and no columns, so that the next use can set up headers of its own.
void ProfileDisplay::ClearAppearences(QTreeWidget* list) {
  if (!list) return;
  StopAutoSort(list);
  QHeaderView* header = list->header();
  // This must come before the column count drops to 0, when no columns would be left to restore.
  // Going from left to right puts section i at place i: an order of 2, 0, 1 becomes 0, 2, 1 and
  // then 0, 1, 2.
  for (int i = 0; i < list->columnCount(); ++i) {
    list->setColumnHidden(i, false);
    header->moveSection(header->visualIndex(i), i);
  }
  list->clear();
  list->header()->setStretchLastSection(false);
  list->setColumnCount(0);
  list->setHeaderLabels({});
  // Only the main window's own list has a mode. Any value other than 2 makes the next fill for
  // appearances build its headers anew.
  if (list == w_.ui().listAppearences) w_.AppearancesListMode = 0;
}

// Empties the audio/video pane and puts its bare captions back. filledFor is emptied along with
// the rows, so that the pane does not claim a record whose tracks it no longer shows.
void ProfileDisplay::ClearProfileInfos() {
  TraceLog(QStringLiteral("ClearProfileInfos()"), TraceLevel::Enter);
  av_->listAudio()->clear();
  av_->listSubtitles()->clear();
  av_->filledFor.clear();
  for (QCheckBox* box : {static_cast<QCheckBox*>(av_->cPanScan()), static_cast<QCheckBox*>(av_->cFullFrame()),
                         static_cast<QCheckBox*>(av_->cAnamorph()), static_cast<QCheckBox*>(av_->cWidescreen())})
    box->setChecked(false);
  av_->textRatio()->setText(tr_("Ratio:"));
  av_->textVideoFormat()->setText(tr_("Format:"));
}

// Also empties the seasons and episodes, which ClearShownRecord leaves alone. GetProfileInfos uses
// the narrower method, so an ID without a record does not take those lists away.
void ProfileDisplay::ClearAllProfileInfos() {
  TraceLog(QStringLiteral("ClearAllProfileInfos()"), TraceLevel::Enter);
  ClearShownRecord();
  w_.ui().listSeasons->clear();
  w_.ui().listEpisodes->clear();
}

// Blanks what belongs to the shown record and puts bare captions back on the fields. The captions
// matter to the details pane, which goes by them on a click: "Collection Number:" also takes the
// field back from a wish-list priority. CurrentID is not changed here.
void ProfileDisplay::ClearShownRecord() {
  const auto& u = w_.ui();
  details_->UPC()->InitHyperlink(QString(), QString());
  details_->urlIMDB()->InitHyperlink(QString(), QString());
  w_.SetCaption(MainWindowTitle());
  details_->listGenres()->clear();
  u.ListCast->clear();
  u.ListCrew->clear();
  u.treeCrew->clear();
  u.picCover->clear();
  u.picActor->clear();
  QTreeWidget* apps = u.listAppearences;
  // In mode 2 the three columns for appearances are already there and only the rows need to go.
  // From any other mode the old columns are removed and new ones get 20%, 20% and 60% of the
  // width.
  if (w_.AppearancesListMode != 2) {
    ClearAppearences(apps);
    apps->setHeaderLabels({tr_("Series"), tr_("Season"), tr_("Episode Title")});
    const double width = WidthTwips(apps);
    apps->setColumnWidth(0, PixelsFromTwips(0.2 * width));
    apps->setColumnWidth(1, PixelsFromTwips(0.2 * width));
    apps->setColumnWidth(2, PixelsFromTwips(0.6 * width));
  }
  apps->clear();
  u.labelAwards->setText(tr_("Awards"));
  // Has to follow ClearAppearences, which sets the mode of this list to 0.
  w_.AppearancesListMode = 2;
  apps->setAccessibleName(Translate(QStringLiteral("Appearances")));
  ClearProfileInfos();
  details_->listFeatures()->clear();
  details_->listStudios()->clear();
  details_->textRuntime()->setText(tr_("Runtime:"));
  details_->textCaseType()->setText(tr_("Case Type:"));
  details_->textRating()->setText(tr_("Rating:"));
  details_->textCollectionNumber()->setText(tr_("Collection Number:"));
  details_->textCollectionType()->setText(tr_("Collection Type:"));
  details_->textReleaseDate()->setText(tr_("Release Date:"));
  details_->textRegions()->setText(tr_("Regions:"));
  details_->textLocality()->setText(tr_("Locality:"));
  u.treeAwards->clear();
}

void ProfileDisplay::ShowMediaIcon(const QString& medium) {
  QLabel* pic = w_.ui().picMedium;
  // The leading :: reaches the global setting of the same name as this method. With the setting
  // off the picture is cleared, so that none is left over from another record.
  if (!::ShowMediaIcon) {
    pic->clear();
    return;
  }
  const QPixmap pm = MediaIconPixmap(MediaIconKey(medium));
  if (pm.isNull()) {
    pic->clear();
    return;
  }
  pic->setPixmap(pm);
  pic->setScaledContents(true);
  // Keeps the label's width and fits its height to the pixmap: 96 x 40 makes a label 120 wide 50
  // high. These are integers, so the multiplication must come first; 40 / 96 alone would be 0. A
  // label without a width yet is not resized.
  if (pic->width() > 0) pic->resize(pic->width(), pic->width() * pm.height() / pm.width());
  pic->show();
}

// Shows one record or the empty display. The two globals are set before anything is filled, since
// later steps go by them. The header is written whatever the tab, the details and audio/video only
// for their own tab, and locality and awards come at the end. withRelated also reloads the box
// set's profiles and resets the appearances on tab 2; TabClicked passes false, as the record is
// the same then.
void ProfileDisplay::GetProfileInfos(const QString& rawId, bool isEpisode, bool withRelated) {
  TraceLog(QStringLiteral("GetProfileInfos(%1, %2, %3)").arg(rawId, BoolToText(isEpisode), BoolToText(withRelated)),
           TraceLevel::Enter);
  const auto& u = w_.ui();
  EnableTab(u.tabMain->bar()->currentIndex() + 1);
  // An ID can carry more text after a bar: "A|B" becomes "A". Only the first part is kept in
  // CurrentID and used in the queries.
  const QString id = rawId.section(QLatin1Char('|'), 0, 0);
  CurrentID = id;
  CurrentIDIsEpisode = isEpisode;
  // In TV mode a profile is not filled in here; only its ID is remembered.
  if (!isEpisode && w_.IsTVMode()) return;
  // Nothing (or nothing that exists) is shown anywhere: the panes, the
  // caption and the profile window name no record; the lists of seasons and
  // episodes stay as they are.
  auto showNothing = [this] {
    ClearShownRecord();
    // The media icon too (which the empty display otherwise keeps): it would
    // name the medium of a record that is not shown.
    w_.ui().picMedium->clear();
    w_.SetCaption(MainWindowTitle());
    mainWindow().ProfileWindowClear();
  };
  if (id.isEmpty() || !CurrentDatabase) {
    showNothing();
    return;
  }
  Database& db = *CurrentDatabase;
  Recordset record = isEpisode ? db.openRecordset(QStringLiteral("SELECT * FROM Episodes WHERE EpisodeID = ?"), {id})
                               : db.openRecordset(QStringLiteral("SELECT * FROM Profiles WHERE ProfileID = ?"), {id});
  if (record.eof()) {
    // No such record: the empty display, not the previous record's values
    // beside a CurrentID that names another record.
    showNothing();
    return;
  }
  const int tab = w_.CurrentTab;

  // Header
  if (isEpisode) {
    // The UPC and the medium are shown for profiles only. Both are emptied here, as those of the
    // profile shown before would otherwise stay beside an episode.
    details_->UPC()->InitHyperlink(QString(), QString());
    w_.SetCaption(GetEpisodeListText(record));
    u.picMedium->clear();
  } else {
    details_->UPC()->InitHyperlink(FormatUPC(record.text(QStringLiteral("UPC"))),
                                   UpcLinkAddress(record.text(QStringLiteral("ProfileID")), IsProfiler3Database));
    w_.SetCaption(GetProfileListText(record));
    ShowMediaIcon(record.text(QStringLiteral("Medium")));
  }

  if (tab == 2) {
    FillDetailsFirstHalf(id);
    // Must run before FillRelatedLists, which hands the new episodes to the main window's list;
    // clearing listEpisodes after that would drop them again.
    if (!isEpisode && withRelated) {
      QTreeWidget* apps = u.listAppearences;
      if (w_.AppearancesListMode != 2) {
        ClearAppearences(apps);
        apps->setHeaderLabels({tr_("Series"), tr_("Season"), tr_("Episode Title")});
        const double width = WidthTwips(apps);
        apps->setColumnWidth(0, PixelsFromTwips(0.2 * width));
        apps->setColumnWidth(1, PixelsFromTwips(0.2 * width));
        apps->setColumnWidth(2, PixelsFromTwips(0.6 * width));
      }
      apps->clear();
      u.listEpisodes->clear();
      w_.AppearancesListMode = 2;
      apps->setAccessibleName(Translate(QStringLiteral("Appearances")));
    }
  }
  // Episodes skip this, so the list of episodes they were picked from stays as it is.
  if (!isEpisode) FillRelatedLists(id, withRelated);
  if (tab == 3) FillAudioVideo(id);
  if (tab == 2) FillDetailsSecondHalf(id, isEpisode, record);

  // Locality and awards, whatever the tab.
  if (isEpisode) {
    details_->textLocality()->setText(QString());
    Recordset series = db.openRecordset(QStringLiteral("SELECT OriginalTitle, Title FROM TVSeries WHERE SeriesID = ?"),
                                        {record.text(QStringLiteral("SeriesID"))});
    // The original title is preferred and the plain one steps in when it is empty. A series that
    // is not found leaves the name empty, and the awards are asked for all the same.
    QString seriesTitle;
    if (!series.eof()) {
      seriesTitle = series.text(QStringLiteral("OriginalTitle"));
      if (seriesTitle.isEmpty()) seriesTitle = series.text(QStringLiteral("Title"));
    }
    QString episodeTitle = record.text(QStringLiteral("EpisodeOriginalTitle"));
    if (episodeTitle.isEmpty()) episodeTitle = record.text(QStringLiteral("EpisodeTitle"));
    mainWindow().GetEpisodeAwards(seriesTitle, episodeTitle);
  } else {
    details_->textLocality()->setText(tr_("Locality:") + QLatin1Char(' ') +
                                      Translate(record.text(QStringLiteral("Locality"))));
    QString title = record.text(QStringLiteral("OriginalTitle"));
    if (title.isEmpty()) title = record.text(QStringLiteral("Title"));
    mainWindow().GetAwards(title, record.text(QStringLiteral("ProdYear")));
  }
  mainWindow().ProfileWindowFollow(CurrentID, isEpisode);
  // The menu entry follows the episode list, which FillRelatedLists shows only for a profile with
  // episodes. isHidden tells whether the list itself was hidden; isVisible would also be false
  // whenever a parent is not on screen.
  if (QAction* edit = w_.menuItem(QStringLiteral("mEditTVEpisode"))) edit->setVisible(!u.listEpisodes->isHidden());
  TraceLog(QStringLiteral("GetProfileInfos()"), TraceLevel::Exit);
}

// First part of the details tab: the IMDb link, genres and studios, which need the ID but not the
// record. What comes from the record follows in FillDetailsSecondHalf.
void ProfileDisplay::FillDetailsFirstHalf(const QString& id) {
  Database& db = *CurrentDatabase;
  // Three cases follow: "n/a" hides the link, an empty number leaves the bare base address, and
  // any other gives the address of the title. ImdbClicked knows the second case by comparing the
  // target with urlIMDBStr, so both must be set from the same string.
  const QString number =
      db.scalar(QStringLiteral("SELECT InfoValue FROM AdditionalInfo WHERE ProfileID = ? AND InfoName = 'IMDb'"), {id})
          .toString();
  details_->urlIMDBStr = w_.urlIMDBStr;
  details_->urlIMDB()->setVisible(number != QLatin1String("n/a"));
  details_->urlIMDB()->InitHyperlink(QStringLiteral("IMDb"),
                                     number.isEmpty() ? w_.urlIMDBStr : ImdbAddress(w_.urlIMDBStr, number));
  QListWidget* genres = details_->listGenres();
  genres->clear();
  for (Recordset rs = OpenChildRows(db, ChildList::Genres, id); !rs.eof();
       rs.moveNext())
    genres->addItem(Translate(rs.text(QStringLiteral("Genre"))));
  ReportList* studios = details_->listStudios();
  studios->clear();
  for (Recordset rs = OpenChildRows(db, ChildList::Studios, id);
       !rs.eof(); rs.moveNext()) {
    // With the list as its parent the row is added at once and is owned by the list.
    auto* row = new QTreeWidgetItem(studios);
    const QString studio = Translate(rs.text(QStringLiteral("Studio")));
    const QString type = rs.text(QStringLiteral("Type"));
    row->setText(0, studio);
    // The tool tip repeats the text, which a narrow column can cut short.
    row->setToolTip(0, PlainToolTip(studio));
    row->setText(1, type);
    row->setToolTip(1, PlainToolTip(type));
  }
}

// Fills the third tab: subtitles, audio slots and video format. Each part is emptied or
// overwritten even when the record has no rows for it, so nothing of the record before stays.
void ProfileDisplay::FillAudioVideo(const QString& id) {
  Database& db = *CurrentDatabase;
  QListWidget* subs = av_->listSubtitles();
  subs->clear();
  for (Recordset rs = OpenChildRows(db, ChildList::Subtitles, id);
       !rs.eof(); rs.moveNext())
    subs->addItem(Translate(rs.text(QStringLiteral("Subtitle"))));
  ReportList* audio = av_->listAudio();
  audio->clear();
  // All 16 slots exist from the start, because a row's place is its slot number: OrderPos 3 goes
  // to row 2, and a slot without a track stays blank. StoreAudioSlots relies on this and refuses a
  // list of any other length.
  for (int i = 0; i < 16; ++i) new QTreeWidgetItem(audio, QStringList{QString(), QString(), QString()});
  for (Recordset rs = OpenChildRows(db, ChildList::Audio, id);
       !rs.eof(); rs.moveNext()) {
    const qlonglong pos = rs.integer(QStringLiteral("OrderPos"));
    if (pos < 1 || pos > 16) continue;  // no row to show it in; it stays stored
    QTreeWidgetItem* row = audio->topLevelItem(static_cast<int>(pos - 1));
    row->setText(0, Translate(rs.text(QStringLiteral("Language"))));
    row->setText(1, Translate(rs.text(QStringLiteral("Compression"))));
    row->setText(2, Translate(rs.text(QStringLiteral("Channels"))));
  }
  // Set only once the slots are filled, so the ID does not stand beside the rows of another
  // record.
  av_->filledFor = id;
  av_->textVideoFormat()->setText(tr_("Format:"));
  Recordset video = db.openRecordset(QStringLiteral("SELECT * FROM VideoFormat WHERE ProfileID = ?"), {id});
  if (!video.eof()) {
    const QString ratio = video.text(QStringLiteral("AspectRatio"));
    // A stored "1.78" is shown as "1.78:1"; an empty ratio shows the translated "n/a".
    av_->textRatio()->setText(tr_("Ratio:") + QLatin1Char(' ') + (ratio.isEmpty() ? tr_("n/a") : ratio + QStringLiteral(":1")));
    av_->textVideoFormat()->setText(tr_("Format:") + QLatin1Char(' ') + video.text(QStringLiteral("VideoStandard")));
    av_->cWidescreen()->setChecked(BoolToInt(video.value(QStringLiteral("LetterBox"))));
    av_->cPanScan()->setChecked(BoolToInt(video.value(QStringLiteral("PanAndScan"))));
    av_->cFullFrame()->setChecked(BoolToInt(video.value(QStringLiteral("FullFrame"))));
    av_->cAnamorph()->setChecked(BoolToInt(video.value(QStringLiteral("F16X9"))));
  } else {
    // Without a VideoFormat row the ratio goes back to its bare caption and the boxes are cleared,
    // or they would keep the values of the record shown before.
    av_->textRatio()->setText(tr_("Ratio:"));
    for (QCheckBox* box : {static_cast<QCheckBox*>(av_->cWidescreen()), static_cast<QCheckBox*>(av_->cPanScan()),
                           static_cast<QCheckBox*>(av_->cFullFrame()), static_cast<QCheckBox*>(av_->cAnamorph())})
      box->setChecked(false);
  }
}

// Second part of the details tab. The record must stand on the row of id: for an episode it comes
// from Episodes, otherwise from Profiles, so columns that only one kind is read for stay inside
// their own branch.
void ProfileDisplay::FillDetailsSecondHalf(const QString& id, bool isEpisode, const Recordset& record) {
  Database& db = *CurrentDatabase;
  ReportList* features = details_->listFeatures();
  features->clear();
  for (Recordset rs = OpenChildRows(db, ChildList::Features, id);
       !rs.eof(); rs.moveNext()) {
    auto* row = new QTreeWidgetItem(features, QStringList{Translate(rs.text(QStringLiteral("Feature")))});
    // Setting a check state makes the list draw a box in front of the feature; with
    // ItemIsUserCheckable taken away a click cannot tick it.
    row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Unchecked);
  }
  auto set = [](QLabel* l, const QString& s) { l->setText(s); };
  set(details_->textRuntime(), RuntimeText(record.value(QStringLiteral("Runtime"))));
  set(details_->textRating(), tr_("Rating:") + QLatin1Char(' ') + record.text(QStringLiteral("Rating")));
  details_->textRating()->setToolTip(PlainToolTip(record.text(QStringLiteral("RatingDetails"))));
  QString medium;
  if (isEpisode) {
    // These fields are not used for an episode. They get an empty text rather than a bare caption,
    // because that is what makes the details pane ignore clicks on them.
    for (QLabel* l : {static_cast<QLabel*>(details_->textCaseType()), static_cast<QLabel*>(details_->textCollectionNumber()),
                      static_cast<QLabel*>(details_->textCollectionType()), static_cast<QLabel*>(details_->textSortTitle()),
                      static_cast<QLabel*>(details_->textOriginalSortTitle())})
      l->clear();
    set(details_->textReleaseDate(),
        tr_("Original Airdate:") + QLatin1Char(' ') + DisplayDate(record.value(QStringLiteral("Airdate"))));
  } else {
    // For an episode medium stays empty, and RegionsText at the end is given that empty text.
    medium = record.text(QStringLiteral("Medium"));
    set(details_->textCaseType(), tr_("Case Type:") + QLatin1Char(' ') + Translate(record.text(QStringLiteral("CaseType"))));
    const QString colType = record.text(QStringLiteral("ColType"));
    // A wish-list record shows a priority in place of a number. The details pane later tells the
    // two apart by the caption written here.
    if (colType == QLatin1String("WishList"))
      set(details_->textCollectionNumber(), WishListPriorityText(record.value(QStringLiteral("WishListPriority"))));
    else
      set(details_->textCollectionNumber(), tr_("Collection Number:") + QLatin1Char(' ') + record.text(QStringLiteral("ColNo")));
    set(details_->textCollectionType(), tr_("Collection Type:") + QLatin1Char(' ') + Translate(colType));
    set(details_->textSortTitle(), tr_("STitle"));
    set(details_->textOriginalSortTitle(), tr_("OSTitle"));
    set(details_->textReleaseDate(),
        tr_("Release Date:") + QLatin1Char(' ') + DisplayDate(record.value(QStringLiteral("Released"))));
  }
  QStringList regions;
  for (Recordset rs = OpenChildRows(db, ChildList::Regions, id);
       !rs.eof(); rs.moveNext())
    regions << rs.text(QStringLiteral("Region"));
  set(details_->textRegions(), RegionsText(regions, medium));
}

// Loads what hangs on a profile: the box set's profiles on request, then its episodes. On the
// credits tab, with the entry for full box-set credits checked, the credits of the children and
// then of the episodes are loaded as well.
void ProfileDisplay::FillRelatedLists(const QString& id, bool withRelated) {
  const auto& u = w_.ui();
  Database& db = *CurrentDatabase;
  if (withRelated) mainWindow().GetBoxsetProfiles(id);
  // A missing menu entry counts as switched off.
  const bool full = [this] {
    QAction* a = w_.menuItem(QStringLiteral("mShowFullBoxsetCredits"));
    return a && a->isChecked();
  }();
  const bool castTab = w_.CurrentTab == 1;
  if (castTab && full && u.listAppearences->topLevelItemCount() > 0) {
    // Grouping by all the selected columns plus the sort title drops repeats: the same name, role
    // and position twice in one child gives one row, while the same credit in two children with
    // different sort titles gives two. The order is by child, then by position.
    Recordset children = db.openRecordset(
        QStringLiteral("SELECT c.Name, c.Role, c.Position, c.IsCast, c.IsUncredited, c.IsVoice, c.BirthYear, c.IsCreditOnly "
                       "FROM Profiles p, BoxSet b INNER JOIN CastCrew c ON c.ProfileID = b.ChildID WHERE b.BoxSetID = ? "
                       "AND p.ProfileID = c.ProfileID GROUP BY c.Name, c.Role, c.Position, c.IsCast, p.SortTitle, "
                       "c.IsUncredited, c.IsVoice, c.BirthYear, c.IsCreditOnly ORDER BY p.SortTitle, c.Position"),
        {id});
    credits_->UpdateCreditControls(children, false, false, false);
  }
  Recordset episodes = db.openRecordset(
      QStringLiteral("SELECT e.EpisodeTitle, e.EpisodeOriginalTitle, e.SeriesID, e.Season, s.OriginalTitle, e.EpisodeNo, "
                     "s.Title, e.EpisodeID FROM Episodes e, Profile2Episodes p, TVSeries s WHERE p.ProfileID = ? AND "
                     "e.EpisodeID = p.EpisodeID AND s.SeriesID = e.SeriesID ORDER BY s.SortTitle, ") +
          EpisodeOrderSql(QStringLiteral("e")),
      {id});
  // Read before the recordset is passed on, as UpdateEpisodeList may move it off its first row.
  const bool any = !episodes.eof();
  mainWindow().UpdateEpisodeList(episodes);
  u.listEpisodes->setVisible(any);
  if (any && castTab && full) {
    // The grouping includes the episode, so repeats are merged within one episode but not across
    // them: someone credited in three episodes yields three rows.
    Recordset credits = db.openRecordset(
        QStringLiteral("SELECT c.Name, c.Role, c.Position, c.IsCast, c.IsUncredited, c.IsVoice, c.BirthYear, c.IsRegular, "
                       "c.IsCreditOnly FROM Profile2Episodes p INNER JOIN TVCastCrew c ON c.EpisodeID = p.EpisodeID "
                       "WHERE p.ProfileID = ? GROUP BY c.Name, c.Role, c.Position, c.IsCast, c.EpisodeID, c.IsUncredited, "
                       "c.IsVoice, c.BirthYear, c.IsRegular, c.IsCreditOnly ORDER BY c.EpisodeID, c.Position"),
        {id});
    credits_->UpdateCreditControls(credits, false, true, true);
  }
}

// Prepares the one lock entry that all fields share. It shows the present state and keeps the name
// for ToggleLockItem, which is given only the action. Either audio name is kept as AudioTracks, so
// a new audio lock is toggled under that name. The name is noted even if item is null.
void ProfileDisplay::SetLockInMenu(const QString& lockName, QAction* item) {
  TraceLog(QStringLiteral("SetLockInMenu(%1)").arg(lockName), TraceLevel::Enter);
  if (item) {
    item->setCheckable(true);
    item->setChecked(RecordHasLock(CurrentID, lockName));
  }
  pendingLock_ = isAudioLock(lockName) ? QStringLiteral("AudioTracks") : lockName;
}

// The mark and name must be set before the menu opens. popup returns at once, so the toggle itself
// happens later, when the action's triggered signal arrives.
void ProfileDisplay::ShowLockMenu(const QString& lockName) {
  SetLockInMenu(lockName, w_.menuItem(QStringLiteral("mLock")));
  if (QMenu* menu = w_.menu(QStringLiteral("mLockTools"))) menu->popup(QCursor::pos());
}

// Expects the item to show the state from before the click. ToggleLock works on the local copy,
// which is then taken as the new state and put back on the item. Without a record, a noted name or
// a database nothing happens.
void ProfileDisplay::ToggleLockItem(QAction* item) {
  if (!item || CurrentID.isEmpty() || pendingLock_.isEmpty() || !CurrentDatabase) return;
  bool checked = item->isChecked();
  ToggleLock(checked, pendingLock_);
  // Removing the audio lock removes it under either of its names.
  if (!checked && isAudioLock(pendingLock_))
    CurrentDatabase->execute(QStringLiteral("DELETE FROM Locks WHERE ProfileID = ? AND LockName = 'AudioFormats'"),
                             {CurrentID});
  item->setChecked(checked);
}

bool ProfileDisplay::eventFilter(QObject* o, QEvent* e) {
  // Tested before anything else, since the next line already reaches into the window's controls.
  if (detached_) return false;
  if (o == w_.ui().picCover && e->type() == QEvent::MouseButtonPress) {
    CoverPressed(static_cast<QMouseEvent*>(e)->button());
    // A press on the cover is used up here, so the picture label does not handle it as well.
    return true;
  }
  return QObject::eventFilter(o, e);
}

// The left button turns the cover over through the global ShowFrontCover and redraws the small
// picture; the right button opens the separate cover window.
void ProfileDisplay::CoverPressed(Qt::MouseButton button) {
  if (button == Qt::LeftButton) {
    ShowFrontCover = !ShowFrontCover;
    mainWindow().ShowCover(QString(), w_.ui().picCover, false);
    // An open cover window is reloaded too, so that both show the same side. Called with false,
    // CoverWindow may return null, hence the test.
    if (frmCover* cover = CoverWindow(&w_, false); cover && cover->isVisible()) cover->Reload();
  } else if (button == Qt::RightButton) {
    frmCover* cover = CoverWindow(&w_, true);
    // The same window can come back on a later press, so a property on it records that the signal
    // is connected. Without it each right press would add a connection, and one flip would redraw
    // the cover several times.
    if (!cover->property("trvConnected").toBool()) {
      connect(cover, &frmCover::sideFlipped, this,
              [this] { mainWindow().ShowCover(QString(), w_.ui().picCover, false); });
      cover->setProperty("trvConnected", true);
    }
    cover->show();
    cover->raise();
    cover->Reload();
  }
}

// Returns null unless the cover window exists and is visible, so the caller must test the result.
QLabel* ProfileDisplay::CoverWindowPicture() const {
  frmCover* cover = CoverWindow(nullptr, false);
  return cover && cover->isVisible() ? cover->picCover() : nullptr;
}
