#pragma once
// The profile editor's save: the edited row and the record's own lists, as
// the window shows them, written in one transaction. The window hands its
// controls over as values, so the save runs and is tested without a window.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <vector>

#include "editors/EditedRow.h"
#include "editors/ProfileEditorLoad.h"

struct ProfileEditorValues {
  std::array<EditorAudioRow, 16> audio;     // row n-1 is OrderPos n; as shown (translated)
  QStringList subtitles, genres, features;  // as shown
  std::vector<EditorStudioRow> studios;     // name as stored, type as shown
  QString aspectRatio;
  bool letterBox = false, panScan = false, fullFrame = false, anamorphic = false;
  enum class Standard { None, NTSC, PAL, HD } standard = Standard::None;
  QString hdDetail;
  QStringList offeredLocks;  // the stored names of every lock the editor lists
  QStringList checkedLocks;  // the shown captions of the ticked ones
  // Profiles only.
  std::array<bool, 9> regions{};
  QString srpValue, srpCurrency;
  QString price, priceCurrency, purchaseDate, purchasePlace;  // as typed
  bool operator==(const ProfileEditorValues&) const = default;
};

struct ProfileSaveResult {
  bool ok = false;
  // Why nothing was stored (already translated), with its message title.
  QString message, title;
  QString id;                // the record's key as stored
  QString seriesId, season;  // an episode's, for the main window's refresh
};

// What the editor showed once it was filled: a save writes only what differs.
struct ProfileEditorLoaded {
  std::vector<QVariant> row;   // the edited row's values
  ProfileEditorValues values;  // the lists and controls
};

// Stores the record. A new episode gets its key from the series, season and
// number it is stored with (each Save forms it again while it is not
// stored); a profile gets LastEdited and an empty MD5. Bad input (an empty
// episode number, a ratio the column cannot hold, an unreadable price or
// date) is named before anything is written; a refused write rolls
// everything back. On success row is the stored row.
// With loaded, a stored record is written only where it was edited: the row
// when a value of it (or of anything else) changed, each list and each group
// of controls only when it differs from loaded, each audio track on its own;
// rows of what was not edited stay exactly as they are stored, and a record
// with no edit at all is not written. Without loaded everything is written.
ProfileSaveResult SaveProfileEditor(EditedRow& row, bool isEpisode, const QString& originalId,
                                    const ProfileEditorValues& v, const ProfileEditorLoaded* loaded = nullptr);

// After a successful save: the main window shows the record and the audit
// trail hears of it ("Edit Episode", "Add/modify").
void ShowSavedRecord(const ProfileSaveResult& saved, bool isEpisode);
