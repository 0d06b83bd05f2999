#pragma once
// What the profile editor shows of a profile or an episode, read in one go
// from the collection: the edited row (a new one with its defaults when the
// record does not exist yet), the record's lists, its locks, regions, price
// and purchase, and the suggestion lists of the combo boxes. Values meant to
// be shown are already translated; nothing here writes to the database.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "core/MainWindowHooks.h"
#include "editors/EditedRow.h"

struct EditorAudioRow {
  QString content, encoding, channels;  // Language, Compression, Channels, translated
  bool empty() const { return content.isEmpty() && encoding.isEmpty() && channels.isEmpty(); }
  bool operator==(const EditorAudioRow&) const = default;
};

struct EditorStudioRow {
  QString studio;  // translated
  QString type;    // as stored
  bool operator==(const EditorStudioRow&) const = default;
};

struct EditorLock {
  QString caption;  // untranslated caption ("Audio Tracks")
  QString name;     // stored lock name ("AudioTracks")
  bool ticked = false;
};

struct ProfileEditorData {
  EditedRow row;
  bool isNew = false;
  // A new episode with no series selected: nothing is filled and Save stays off.
  bool noSeries = false;

  std::array<EditorAudioRow, 16> audio;  // row n-1 holds the track of OrderPos n
  QStringList subtitles, genres, features;  // translated, in stored order
  std::vector<EditorStudioRow> studios;     // in stored order

  bool hasVideoFormat = false;
  QString aspectRatio;
  QString videoStandard;  // "NTSC", "PAL", or the HD detail (any other text)
  bool letterBox = false, panScan = false, fullFrame = false, anamorphic = false;

  std::vector<EditorLock> locks;  // the editor's captions in their order

  // Profiles only.
  std::array<bool, 9> regions{};  // region r ticked
  QStringList currencies;
  bool hasSRP = false;
  QString srpValue, srpCurrency;
  QStringList purchaseTypes;
  QString price, priceCurrency;
  QString purchaseDate;           // "" for no date; today for a new profile
  QString purchaseType, purchasePlace;
  QStringList purchasePlaces;     // retailers of purchaseType

  // Suggestions of the add boxes.
  QStringList subtitleChoices, studioChoices, studioTypeChoices, genreChoices, featureChoices;
};

// Reads everything the editor shows of the record id (an EpisodeID when
// isEpisode; "" for a new episode). facts: the main window's selection, used
// only for the defaults of a new record.
ProfileEditorData LoadProfileEditorData(const QString& id, bool isEpisode, const ProfileEditorFacts& facts);

// The collection number after the highest numeric ColNo of every profile
// (fractions count by their whole part taken downwards); 1 when none is numeric.
QString NextCollectionNumber();
// The retailers of a type, in the order the table gives them.
QStringList PurchasePlacesOfType(const QString& type);
// The stored lock name of a lock caption the editor shows, or of a lock as
// stored, in the one form both compare in: without blanks, lower case, the
// audio and additional-info locks under one name each.
QString LockKey(const QString& lockName);
