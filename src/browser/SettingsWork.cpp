/*
 * Moves the open database's settings between their stored form and the form a user edits.
 * CurrentSettingsValues fills a SettingsValues from globals and DbInfo rows, and StoreSettings
 * takes one back, writing both and refreshing the main window. Text fields pass through small
 * checks on the way: ParseLoanPeriod, HeadshotFolderRefusal and the font size parsing. A text that
 * fails its check leaves the stored value in force, and StoreSettings reports nothing, so a caller
 * who wants to tell the user has to run the checks first.
 */
#include "browser/SettingsWork.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <QToolBar>

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/DbInfo.h"
#include "platform/Db.h"
#include "shell/FolderPicker.h"
#include "shell/ListFonts.h"
#include "shell/frmMain.h"

namespace {
QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// A number typed with the user's decimal separator; false for anything else.
bool parseUserNumber(const QString& text, double* value) {
  // With "," as the separator, "7,5" becomes "7.5" and reads as 7.5. A typed "." is refused there,
  // since "1.500" meant as a grouped 1500 would otherwise pass as 1.5.
  QString t = text.trimmed();
  if (t.isEmpty()) return false;
  if (DecimalSeparator != QLatin1String(".")) {
    if (t.contains(QLatin1Char('.'))) return false;
    t.replace(DecimalSeparator, QStringLiteral("."));
  }
  bool ok = false;
  *value = QLocale::c().toDouble(t, &ok);
  return ok;
}
}  // namespace

QString FontSizeShown(const QString& stored) {
  bool ok = false;
  const double size = QLocale::c().toDouble(stored.trimmed(), &ok);
  // A stored text that is no number shows as the default: 8.25, or "8,25" where the separator is a
  // comma.
  QString text = QString::number(ok ? size : 8.25);
  text.replace(QLatin1Char('.'), DecimalSeparator);
  return text;
}

bool ParseLoanPeriod(const QString& text, int* days) {
  double v = 0;
  if (!parseUserNumber(text, &v)) return false;
  const double rounded = std::nearbyint(v);
  // The range is tested after rounding: 32767.4 becomes 32767 and passes, while 32767.5 becomes
  // 32768 and is refused. On refusal *days keeps the caller's value.
  if (rounded < -32768 || rounded > 32767) return false;
  *days = int(rounded);
  return true;
}

QStringList IncludeInOwnedChoices() {
  QStringList types;
  if (!CurrentDatabase) return types;
  // Rows whose ColType is Null drop out here too, because in SQL a comparison with Null is not
  // true; the loop below skips empty texts.
  Recordset rs = CurrentDatabase->openRecordset(
      QStringLiteral("SELECT DISTINCT ColType FROM Profiles WHERE ColType <> 'Owned' ORDER BY ColType"));
  for (; !rs.eof(); rs.moveNext()) {
    const QString type = rs.text(QStringLiteral("ColType"));
    if (!type.isEmpty()) types << type;
  }
  return types;
}

SettingsValues CurrentSettingsValues(bool toolbarShown) {
  SettingsValues v;
  v.highlightHeadshots = HighlightHeadshots;
  v.doNotResizeHeadshots = DoNotResizeHeadshots;
  v.showLoanDueOnStartUp = ShowLoanDueOnStartUp;
  v.loanPeriod = QString::number(LoanDueDays);
  v.autoLock = AutoLock;
  v.includeMovies = IncludeMovies;
  v.includeTV = IncludeTV;
  v.includeAssignedEpisodesOnly = IncludeAssignedEpisodesOnly;
  v.showMediaIcon = ShowMediaIcon;
  v.additionalInfosInProfilerExport = AdditionalInfosInProfilerExport;
  v.awardsInProfilerExport = AwardsInProfilerExport;
  v.autoLockEvents = AutoLockEvents;
  v.removeBirthYears = RemoveBirthYears;
  v.showProgressDetails = ShowProgressDetails;
  v.showMoreProgressDetails = ShowMoreProgressDetails;
  v.showToolbar = toolbarShown;
  v.useProfilerColTypes = UseProfilerColTypes;
  v.headshotFolder = HeadshotFolder;
  v.coverFolder = CoverFolder;
  v.traceStrings = TraceStrings;
  v.useUserDefinedStrings = UseUserDefinedStrings;
  v.fontName = ReadDbInfo(QStringLiteral("FontName"), QStringLiteral("Arial"));
  v.fontSize = FontSizeShown(ReadDbInfo(QStringLiteral("FontSize"), QStringLiteral("8.25")));
  const QString owned = ReadDbInfo(QStringLiteral("IncludeInOwned"), QString());
  // Splitting an empty text would give a list with one empty entry, not an empty list, hence the
  // test. "A|B" gives two types.
  if (!owned.isEmpty()) v.includeInOwned = owned.split(QLatin1Char('|'));
  return v;
}

QString HeadshotFolderRefusal(const QString& typed) {
  const QString folder = typed.trimmed();
  if (folder.isEmpty()) return Translate(QStringLiteral("The Headshot Folder cannot be empty."));
  // Tested before existence, because a relative name could match a folder under the current
  // directory and pass the checks that follow.
  if (!QDir::isAbsolutePath(WithTrailingSlash(folder)))
    return Translate(QStringLiteral("The Headshot Folder needs its full path, beginning with \"/\":")) +
           QLatin1Char(' ') + typed;
  const QFileInfo info(folder);
  if (!info.exists())
    return Translate(QStringLiteral("The Headshot Folder does not exist:")) + QLatin1Char(' ') + folder;
  if (!info.isDir())
    return Translate(QStringLiteral("The Headshot Folder is no folder:")) + QLatin1Char(' ') + folder;
  return QString();
}

void StoreSettings(const SettingsValues& v, frmMain* w) {
  TraceLog(QStringLiteral("frmSettings.cbOK_Click()"), TraceLevel::Enter);
  // Takes the global by reference, so that the running program and the DbInfo row under key change
  // together.
  auto store = [](const char* key, bool& global, bool value) {
    global = value;
    WriteDbInfo(QString::fromLatin1(key), flagText(value));
  };
  store("HighlightHeadshots", HighlightHeadshots, v.highlightHeadshots);
  store("DoNotResizeHeadshots", DoNotResizeHeadshots, v.doNotResizeHeadshots);
  store("ShowLoanDueOnStartUp", ShowLoanDueOnStartUp, v.showLoanDueOnStartUp);
  int days = 0;
  if (ParseLoanPeriod(v.loanPeriod, &days)) {
    LoanDueDays = days;
    WriteDbInfo(QStringLiteral("LoanDue"), QString::number(days));
  }
  store("AutoLock", AutoLock, v.autoLock);
  store("IncludeMovies", IncludeMovies, v.includeMovies);
  store("IncludeTV", IncludeTV, v.includeTV);
  store("IncludeAssignedEpisodesOnly", IncludeAssignedEpisodesOnly, v.includeAssignedEpisodesOnly);
  store("ShowMediaIcon", ShowMediaIcon, v.showMediaIcon);
  store("AdditionalInfosInProfilerExport", AdditionalInfosInProfilerExport, v.additionalInfosInProfilerExport);
  store("AwardsInProfilerExport", AwardsInProfilerExport, v.awardsInProfilerExport);
  store("AutoLockEvents", AutoLockEvents, v.autoLockEvents);
  store("RemoveBirthYears", RemoveBirthYears, v.removeBirthYears);
  store("ShowProgressDetails", ShowProgressDetails, v.showProgressDetails);
  store("ShowMoreProgressDetails", ShowMoreProgressDetails, v.showMoreProgressDetails);
  if (w) w->ui().toolMain->setVisible(v.showToolbar);
  WriteDbInfo(QStringLiteral("ShowToolbar"), flagText(v.showToolbar));
  store("UseProfilerColTypes", UseProfilerColTypes, v.useProfilerColTypes);
  // Folders are kept with their final "/": the picture paths are the folder followed by the file name.
  // What is stored is what was checked: the text without the blanks around it.
  auto folder = [](const QString& typed) {
    const QString trimmed = typed.trimmed();
    // A blank text stays empty and never reaches WithTrailingSlash.
    return trimmed.isEmpty() ? QString() : WithTrailingSlash(trimmed);
  };
  if (HeadshotFolderRefusal(v.headshotFolder).isEmpty()) {
    HeadshotFolder = folder(v.headshotFolder);
    WriteDbInfo(QStringLiteral("HeadshotPath"), HeadshotFolder);
  }
  // Unlike the headshot folder, this one is stored without a check, and a blank text clears it.
  CoverFolder = folder(v.coverFolder);
  WriteDbInfo(QStringLiteral("CoverPath"), CoverFolder);
  store("TraceStrings", TraceStrings, v.traceStrings);
  store("UseUserDefinedStrings", UseUserDefinedStrings, v.useUserDefinedStrings);
  // Runs after the store above, so the captions follow the newly chosen flag.
  mainWindow().TranslateMainWindow(UseUserDefinedStrings);
  mainWindow().LoadTabs();
  WriteDbInfo(QStringLiteral("FontName"), v.fontName);
  QString sizeText = v.fontSize.trimmed().isEmpty() ? QStringLiteral("8.25") : v.fontSize.trimmed();
  double size = 0;
  // The default is accepted in this spelling under any locale; with a decimal comma,
  // parseUserNumber would refuse its point.
  if (!sizeText.isEmpty() && sizeText == QLatin1String("8.25")) {
    size = 8.25;
    WriteDbInfo(QStringLiteral("FontSize"), sizeText);
  } else if (parseUserNumber(sizeText, &size) && IsFontSizeInRange(size)) {
    // Stored with a point whatever the locale, as FontSizeShown expects: a typed "9,5" is kept as
    // "9.5".
    WriteDbInfo(QStringLiteral("FontSize"), QString(sizeText).replace(DecimalSeparator, QStringLiteral(".")));
  } else {
    // An unreadable or out-of-range size leaves the row alone, and the size already stored is
    // applied with the new font name.
    size = ParseFontSize(ReadDbInfo(QStringLiteral("FontSize"), QStringLiteral("8.25")));
  }
  if (w) SetFonts(*w, v.fontName, size);
  WriteDbInfo(QStringLiteral("IncludeInOwned"), v.includeInOwned.join(QLatin1Char('|')));
}
