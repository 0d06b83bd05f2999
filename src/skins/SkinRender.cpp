/*
 * Renders a title through a skin template into a page on disk, shows that page in a browser, and
 * interprets the navigations that start from it. DisplaySkin resolves the skin folder, parses the
 * template against the record and writes Temp.html into TempDataFolder, then sends the browser
 * there. The page's program links name blank.html in the same folder, and RouteSkinLink recognises
 * them by that path, so the link builders and the router must agree on both the path and the value
 * encoding. SelectSkin feeds back into display by changing CurrentSkin and asking the main window
 * to show its selection again.
 */
#include "skins/SkinRender.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/UniFunctions.h"
#include "database/TitleRules.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/frmSQLUserInput.h"
#include "skins/CollectionMarkup.h"
#include "skins/SkinFiles.h"
#include "skins/SkinParser.h"

QString ReadSkinTemplate(const QString& file) {
  switch (GetFileEncoding(file)) {
    case 2: return ReadUTF8File(file);
    case 1: return ReadUTF16File(file);
    default: {
      // In this branch a file that cannot be read gives an empty string, which a caller cannot
      // tell from an empty template.
      const std::optional<QByteArray> bytes = ReadRegularFile(file);
      return bytes ? AnsiBytesToString(*bytes) : QString();
    }
  }
}

QStringList SkinNames() {
  return QDir(SkinsFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// An exact match wins over the scan without regard to case, so two folders that differ only in
// case stay distinct on a case-sensitive file system. When neither is found the path is still
// returned, naming a folder that does not exist yet; SelectSkin tests for this to decide whether
// to create the skin.
QString SkinFolder(const QString& skinName) {
  if (!IsValidSkinName(skinName)) return QString();
  const QString exact = SkinsFolder() + skinName;
  if (QFileInfo(exact).isDir()) return exact + QLatin1Char('/');
  for (const QString& name : SkinNames())
    if (name.compare(skinName, Qt::CaseInsensitive) == 0) return SkinsFolder() + name + QLatin1Char('/');
  return exact + QLatin1Char('/');
}

bool DisplaySkin(SkinBrowser& browser, const QString& skinNameArg, const QString& idArg, bool isEpisode,
                 const QString& backIdArg, const QString& skinText) {
  // Copies: callers pass globals (CurrentSkin, CurrentID) that this sets.
  const QString skinName = skinNameArg, id = idArg, backId = backIdArg;
  TraceLog(QStringLiteral("DisplaySkin(%1, %2)").arg(skinName, id), TraceLevel::Enter);
  ActiveSkinName = skinName;
  // The pane is blanked first, so the early returns below do not leave the previous title's page
  // on show.
  browser.navigate(QStringLiteral("about:blank"));
  if (skinName.isEmpty()) {
    // Nothing is rendered by this call even after a successful choice: SelectSkin itself asks the
    // main window to show the selection again.
    if (!SelectSkin()) mainWindow().EnableWebSkin(false);
    return false;
  }
  const QString folder = SkinFolder(skinName);
  bool result = false;
  QString text;
  if (skinText.isEmpty()) {
    if (folder.isEmpty() || !QFileInfo::exists(folder + QStringLiteral("Skin.html"))) {
      prompts().message(Translate(QStringLiteral("Skin")) + QLatin1Char(' ') + skinName + QLatin1Char(' ') +
                            Translate(QStringLiteral("does not exist!")),
                        MsgButtons::OK, MsgIcon::Exclamation, Translate(QStringLiteral("Skin.html missing")),
                        std::nullopt, mainWindow().widget());
      browser.hideBrowser();
      // The ordinary panes take the pane's place again.
      mainWindow().EnableWebSkin(false);
      return false;
    }
    // A pipe would stop the program until something writes to it, a device
    // such as /dev/zero never ends: only a regular file is read.
    if (const auto special = NotRegularFileReason(folder + QStringLiteral("Skin.html"))) {
      TraceLog(QStringLiteral("DisplaySkin: ") + *special, TraceLevel::Error);
      prompts().message(*special, MsgButtons::OK, MsgIcon::Exclamation, Translate(QStringLiteral("Select Skin")),
                        std::nullopt, mainWindow().widget());
      browser.hideBrowser();
      mainWindow().EnableWebSkin(false);
      return false;
    }
    result = true;
    text = ReadSkinTemplate(folder + QStringLiteral("Skin.html"));
  } else {
    text = skinText;
  }
  // The replacement runs on the template before parsing, so the same characters in a title's own
  // data are left alone.
  if (!folder.isEmpty()) text.replace(QStringLiteral("$DPIMAGES."), PathToFileURL(folder + QStringLiteral("Images/")));

  // The page starts as the unparsed template, which is what gets written if anything in the try
  // block throws.
  QString page = text;
  try {
    if (!CurrentDatabase) throw DbError(QStringLiteral("No database is open."));
    Recordset record = OpenSkinRecord(id, isEpisode);
    if (!isEpisode && !record.eof()) mainWindow().SetCaption(GetProfileListText(record));
    CurrentID = id;
    CurrentIDIsEpisode = isEpisode;
    page = ParseSkin(text, record, isEpisode, backId, false);
  } catch (const std::exception& e) {
    // The exception may have come before the assignments above, for example when no database is
    // open, so they are repeated here: the current title changes even if its page fails.
    CurrentID = id;
    CurrentIDIsEpisode = isEpisode;
    TraceLog(QStringLiteral("DisplaySkin: %1: %2").arg(id, FailureDescription(e)), TraceLevel::Error);
  }
  // The skin's links keep their clicks whatever the collection's texts lay out.
  page = SkinLinksAboveTexts(page);
  QString temp = TempDataFolder;
  if (!temp.endsWith(QLatin1Char('/'))) temp += QLatin1Char('/');
  try {
    CreateFolderPath(temp);
  } catch (const FileError& e) {
    // A failure here is only traced; the write that follows decides whether there is a page to
    // show.
    TraceLog(QStringLiteral("DisplaySkin: ") + e.message(), TraceLevel::Error);
  }
  if (!WriteUTF8File(page, temp + QStringLiteral("Temp.html"))) {
    // Never leave the last page standing as if it were this one.
    TraceLog(QStringLiteral("DisplaySkin: cannot write ") + temp + QStringLiteral("Temp.html"), TraceLevel::Error);
    browser.navigate(QStringLiteral("about:blank"));
    return false;
  }
  browser.navigate(temp + QStringLiteral("Temp.html"));
  WriteUTF8File(QStringLiteral("<HTML></HTML>"), temp + QStringLiteral("blank.html"));
  // For the skin's own file this is true even when parsing failed, as long as the page could be
  // written.
  return result;
}

bool SelectSkin() {
  const QString answer = InputCombo(Translate(QStringLiteral("Select Skin. Enter new name to create skin.")),
                                    Translate(QStringLiteral("Select Skin")), SkinNames().join(QLatin1Char('|')),
                                    mainWindow().widget(), CurrentSkin);
  const QString name = CleanFileName(answer).trimmed();
  if (name.isEmpty() || !IsValidSkinName(name)) return false;
  const QString folder = SkinFolder(name);
  if (folder.isEmpty()) return false;
  // An existing folder is simply selected; only a name without one goes through CreateNewSkin.
  if (!QFileInfo(folder).isDir()) {
    try {
      if (!CreateNewSkin(name)) return false;
    } catch (const FileError& e) {
      prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, Translate(QStringLiteral("Select Skin")),
                        std::nullopt, mainWindow().widget());
      return false;
    }
  }
  // Set only once the folder is known to exist or has been created, and before the selection is
  // shown again. The name keeps the letter case that was typed: "modern" stays so for a folder
  // "Modern", and SkinFolder finds it without regard to case.
  CurrentSkin = name;
  mainWindow().EnableWebSkin(true);
  mainWindow().ShowSelectionAgain();
  return true;
}

QString SkinLinkBase() {
  QString temp = TempDataFolder;
  if (!temp.endsWith(QLatin1Char('/'))) temp += QLatin1Char('/');
  return PathToFileURL(temp + QStringLiteral("blank.html"));
}

// Made on the first call and kept until the program ends. The Id128 form is hex digits without
// braces or hyphens, so the token survives URL encoding unchanged and cannot contain the "|" that
// ends it in a link.
QString SkinLinkToken() {
  static const QString token = QUuid::createUuid().toString(QUuid::Id128);
  return token;
}

QString SkinLinkValue(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// A bar inside the name is encoded and the separator is not: "A|B" born 1950 gives "A%7CB|1950".
// With no birth year the value ends in "|0".
QString ActorLink(const QString& name, const QString& birthYear) {
  return QStringLiteral("blank.html?actorid=") + SkinLinkValue(name) + QLatin1Char('|') +
         SkinLinkValue(birthYear.isEmpty() ? QStringLiteral("0") : birthYear);
}

SkinLinkAction RouteSkinLink(const QUrl& url, bool userClick) {
  TraceLog(QStringLiteral("WebSkin_BeforeNavigate2(") + url.toString() + QLatin1Char(')'), TraceLevel::Enter);
  SkinLinkAction action;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("about") || scheme == QLatin1String("data")) return action;
  if (scheme != QLatin1String("file")) {
    // Web addresses never load in the pane. The user's clicks on them come
    // back as "openurl" links from the pane's own click script.
    action.kind = SkinLinkAction::Cancel;
    return action;
  }
  QString temp = TempDataFolder;
  if (!temp.endsWith(QLatin1Char('/'))) temp += QLatin1Char('/');
  // Both paths are cleaned before comparing, so different spellings of the same path still match.
  // Other local files return here with the default Proceed.
  if (QDir::cleanPath(url.toLocalFile()) != QDir::cleanPath(temp + QStringLiteral("blank.html"))) return action;
  action.kind = SkinLinkAction::Cancel;
  // The query is split while still encoded and each part is decoded once afterwards; decoding
  // first would turn an encoded "=" or "%" inside a value into syntax.
  const QString query = url.query(QUrl::FullyEncoded);
  const int eq = query.indexOf(QLatin1Char('='));
  if (eq < 0) return action;
  const QString parameter = query.left(eq);
  const QString value = query.mid(eq + 1);
  auto decode = [](const QString& part) { return QUrl::fromPercentEncoding(part.toLatin1()); };
  if (parameter == QLatin1String("actorid")) {
    // The last bar separates, because the birth year comes last and the name may hold bars itself.
    // The separator may arrive raw (one character) or as "%7C" (three), so the later of the two is
    // taken: in "A%7CB|1950" the raw one at 5 beats the encoded one at 1, leaving "A%7CB" and
    // "1950".
    int bar = value.lastIndexOf(QLatin1Char('|'));
    int width = 1;
    const int encodedBar = value.lastIndexOf(QLatin1String("%7C"), -1, Qt::CaseInsensitive);
    if (encodedBar > bar) { bar = encodedBar; width = 3; }
    action.kind = SkinLinkAction::Actor;
    if (bar < 0) {
      action.name = decode(value);
      action.birthYear = QStringLiteral("0");
    } else {
      action.name = decode(value.left(bar));
      action.birthYear = decode(value.mid(bar + width));
    }
  } else if (parameter == QLatin1String("profileid")) {
    action.kind = SkinLinkAction::Profile;
    action.id = decode(value);
  } else if (parameter == QLatin1String("openurl") && userClick) {
    // "<token>|<url>": only the pane's click script knows the token.
    int bar = value.indexOf(QLatin1Char('|')), width = 1;
    const int encodedBar = value.indexOf(QLatin1String("%7C"), 0, Qt::CaseInsensitive);
    if (encodedBar >= 0 && (bar < 0 || encodedBar < bar)) { bar = encodedBar; width = 3; }
    const QString target = bar < 0 ? QString() : decode(value.mid(bar + width));
    const QString scheme2 = QUrl(target).scheme().toLower();
    // With a wrong token or another scheme, such as file or javascript, the action stays Cancel.
    if (bar > 0 && value.left(bar) == SkinLinkToken() &&
        (scheme2 == QLatin1String("http") || scheme2 == QLatin1String("https") || scheme2 == QLatin1String("mailto"))) {
      action.kind = SkinLinkAction::OpenExternal;
      action.url = target;
    }
  } else if (parameter == QLatin1String("episodeid")) {
    action.kind = SkinLinkAction::Episode;
    action.id = decode(value);
  }
  // A profile or episode link without an id has nothing to open, so it is stopped like an unknown
  // parameter.
  if ((action.kind == SkinLinkAction::Profile || action.kind == SkinLinkAction::Episode) && action.id.isEmpty())
    action.kind = SkinLinkAction::Cancel;
  // Like web links, program links act only on the user's own click.
  if (!userClick && (action.kind == SkinLinkAction::Actor || action.kind == SkinLinkAction::Profile ||
                     action.kind == SkinLinkAction::Episode)) {
    TraceLog(QStringLiteral("Web pane: a program link without a click is ignored: ") + url.toString(), TraceLevel::Info);
    action.kind = SkinLinkAction::Cancel;
  }
  return action;
}
