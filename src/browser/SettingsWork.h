#pragma once
// What the settings dialog shows and stores, without the dialog: the values
// of the open database's settings, and the store of OK (globals, DbInfo and
// the parts of the main window that depend on them).
#include <QString>
#include <QStringList>

class frmMain;

struct SettingsValues {
  bool highlightHeadshots = true, doNotResizeHeadshots = true, showLoanDueOnStartUp = true;
  QString loanPeriod;  // as typed
  bool autoLock = false, includeMovies = true, includeTV = true, includeAssignedEpisodesOnly = false;
  bool showMediaIcon = true, additionalInfosInProfilerExport = false, awardsInProfilerExport = false;
  bool autoLockEvents = false, removeBirthYears = false, showProgressDetails = true, showMoreProgressDetails = false;
  bool showToolbar = false, useProfilerColTypes = true;
  QString headshotFolder, coverFolder;
  bool traceStrings = false, useUserDefinedStrings = false;
  QString fontName;
  QString fontSize;  // as shown: the user's decimal separator
  QStringList includeInOwned;  // marked collection types, untranslated, in list order
  bool operator==(const SettingsValues&) const = default;
};

// The values the dialog opens with (globals, toolbar, DbInfo).
SettingsValues CurrentSettingsValues(bool toolbarShown);
// The collection types the "Owned" tab may include: every stored type but
// "Owned" (and the empty one), untranslated, in order.
QStringList IncludeInOwnedChoices();
// A stored FontSize ("." as decimal point) as the user's locale writes it.
QString FontSizeShown(const QString& stored);
// A typed loan period as a whole number (halves to even); false for a text
// that is no number or lies outside -32768..32767.
bool ParseLoanPeriod(const QString& text, int* days);

// "" when the typed Headshot Folder may be stored, else what the user is
// told: a blank or relative folder would put the headshots wherever the
// program happens to be started, and a file or a missing folder holds none.
// The text is checked without the blanks around it, and stored so.
QString HeadshotFolderRefusal(const QString& typed);

// Stores every value (flags as "1"/"0") and applies them: the globals, the
// toolbar, the captions (translated or design texts), the tabs and the list
// fonts of w (w may be nullptr). A Headshot Folder that HeadshotFolderRefusal
// refuses leaves the one in force.
void StoreSettings(const SettingsValues& v, frmMain* w);
