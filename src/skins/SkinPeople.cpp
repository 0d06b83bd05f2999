/*
 * Turns the cast and crew rows of a profile or an episode into HTML lists, and single people into
 * links with an optional headshot. GetDPCast and GetDPCrew read the tag's attributes into
 * ListAttrs, walk the rows of SkinCreditRows and send each person through creditLink to
 * GetPersonLink, which asks GetHeadshotImageTag for the picture. Common names and file checks go
 * through a per-thread cache that keeps answers only while a SkinPersonScope is alive on that
 * thread. An export that does not link local files also has its headshots copied into the site by
 * CopyIntoExportFolder, one thread at a time.
 */
#include "skins/SkinPeople.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <cmath>
#include <mutex>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Name.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "database/ChildRows.h"
#include "database/CrewMapping.h"
#include "platform/Db.h"
#include "skins/SkinFiles.h"
#include "skins/SkinRender.h"

namespace {

// Answers of the lookups made during one render. depth counts the live SkinPersonScope objects of
// the thread; at 0 the lookup functions go straight to the source and store nothing, so no answer
// outlives a render.
struct PersonCache {
  int depth = 0;
  QHash<QString, QString> commonNames;
  QHash<QString, bool> headshots;  // HeadshotFileExists by name and year
  QHash<QString, bool> files;      // existence of headshot files by path
};
// Each thread renders its own pages (the export renders on several).
thread_local PersonCache cache;

// The control character keeps the two parts apart: without it the name "A1" with year "2" and the
// name "A" with year "12" would share the key "A12".
QString key(const QString& name, const QString& year) { return name + QChar(0x1F) + year; }

// Misses are remembered as well as hits, so a file that appears while a scope is alive is not
// noticed until the outermost scope ends.
bool fileExists(const QString& path) {
  if (cache.depth == 0) return QFileInfo(path).isFile();
  auto it = cache.files.constFind(path);
  if (it == cache.files.constEnd()) it = cache.files.insert(path, QFileInfo(path).isFile());
  return *it;
}


// T in a span of the class, or T itself without a class.
QString wrap(const QString& cssClass, const QString& text) {
  if (cssClass.isEmpty()) return text;
  return QStringLiteral("<SPAN CLASS=\"") + cssClass + QStringLiteral("\">") + text + QStringLiteral("</SPAN>");
}

// A numeric text rounded to a 16-bit integer; outside that range raises SkinTagError.
int rounded16(const QString& text) {
  QString t = text.trimmed();
  if (DecimalSeparator != QLatin1String(".")) t.replace(DecimalSeparator, QStringLiteral("."));
  // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The
  // range is tested after rounding, so 32767.4 passes as 32767 while 32767.5 becomes 32768 and
  // raises. The test must stay ahead of the cast, which is undefined for values an int cannot
  // hold.
  const double v = std::nearbyint(t.toDouble());
  if (v < -32768 || v > 32767) throw SkinTagError(QStringLiteral("Overflow"));
  return static_cast<int>(v);
}

// "MaxList": a number rounded to a 16-bit integer, 0 (everyone) for any other text.
int maxListOf(const QString& tag) {
  const QString text = SkinAttr(tag, "MaxList", "0");
  return IsNumericText(text) ? rounded16(text) : 0;
}

// What the cast and crew tags share.
struct ListAttrs {
  QString divider, roleDivider, nameClass, roleClass, dividerClass, headshotWidth;
  bool showRoles, rolesFirst, noDividers, colorNames, birthYears, headshot, headshotRight, commonNames;
  int maxList;
  // Reading MaxList can raise SkinTagError from this constructor, which is why both list functions
  // build the object inside their RecoveringTag callback. Common names are used when AsCredited is
  // switched off or UseCommonName is switched on; either one is enough.
  ListAttrs(const QString& tag, bool cast)
      : divider(SkinAttr(tag, "Divider", ", ")),
        roleDivider(SkinAttr(tag, "RoleDivider", cast ? " as " : "...")),
        nameClass(SkinAttr(tag, "NameClass", "")),
        roleClass(SkinAttr(tag, "RoleClass", "")),
        dividerClass(SkinAttr(tag, "DividerClass", "")),
        headshotWidth(SkinAttr(tag, "HeadshotWidth", "30")),
        showRoles(SkinFlag(tag, "ShowRoles", "NO")),
        rolesFirst(SkinFlag(tag, "RolesFirst", "NO")),
        noDividers(SkinFlag(tag, "ShowNoDividers", "NO")),
        colorNames(SkinFlag(tag, "ColorNames", "NO")),
        birthYears(SkinFlag(tag, "ShowBirthYears", "NO")),
        headshot(SkinFlag(tag, "ShowHeadshot", "NO")),
        headshotRight(SkinFlag(tag, "HeadshotRight", "NO")),
        commonNames(!SkinFlag(tag, "AsCredited", "YES") || SkinFlag(tag, "UseCommonName", "NO")),
        maxList(maxListOf(tag)) {}
};

// The person link of a credit row, in its name class.
QString creditLink(const Recordset& rs, const ListAttrs& a, bool exportMode, const SkinExportOptions& options) {
  // With commonNames on, the common name replaces the credited one before the link is built, so
  // the shown text, the link and the headshot search all use it. The year is needed as a number
  // for that lookup but is passed on as text.
  QString name = rs.text(QStringLiteral("Name"));
  const QString year = rs.text(QStringLiteral("BirthYear"));
  if (a.commonNames) name = SkinCommonName(name, SkinBirthYear(year));
  return wrap(a.nameClass, GetPersonLink(name, a.colorNames, a.headshot, a.headshotWidth, a.headshotRight, year,
                                         exportMode, a.birthYears, options));
}

// Only the two sides change places, the divider stays as it is: "Ann" and "Queen" with " as " give
// "Ann as Queen", or "Queen as Ann" with RolesFirst.
QString joinRole(const ListAttrs& a, const QString& item, const QString& role) {
  return a.rolesFirst ? role + a.roleDivider + item : item + a.roleDivider + role;
}

}  // namespace

// ---- people looked up once per render ----

SkinPersonScope::SkinPersonScope() { ++cache.depth; }
// Only the step from 1 to 0 clears the cache, so the scope inside GetDPCast leaves the answers of
// an enclosing page scope alone. A scope must end on the thread that began it, because the counter
// is thread-local.
SkinPersonScope::~SkinPersonScope() {
  if (--cache.depth == 0) {
    cache.commonNames.clear();
    cache.headshots.clear();
    cache.files.clear();
  }
}

// The year is part of the key, so namesakes born in different years keep separate answers.
QString SkinCommonName(const QString& name, int birthYear) {
  if (cache.depth == 0) return GetCommonName(name, birthYear);
  const QString k = key(name, QString::number(birthYear));
  auto it = cache.commonNames.constFind(k);
  if (it == cache.commonNames.constEnd()) it = cache.commonNames.insert(k, GetCommonName(name, birthYear));
  return *it;
}

// The year goes into the key as the text given, so "" and "0" are two entries and each is looked
// up once.
bool SkinHeadshotFileExists(const QString& name, const QString& birthYear) {
  if (cache.depth == 0) return HeadshotFileExists(name, birthYear);
  const QString k = key(name, birthYear);
  auto it = cache.headshots.constFind(k);
  if (it == cache.headshots.constEnd()) it = cache.headshots.insert(k, HeadshotFileExists(name, birthYear));
  return *it;
}

int SkinBirthYear(const QString& text) {
  // Blank text is settled before the numeric test, so a credit without a birth year reads as 0 and
  // cannot raise the type mismatch.
  if (text.trimmed().isEmpty()) return 0;
  if (!IsNumericText(text)) throw SkinTagError(QStringLiteral("Type mismatch"));
  return rounded16(text);
}

Recordset SkinCreditRows(const QString& id, bool isEpisode, bool cast) {
  const ChildList list =
      isEpisode ? (cast ? ChildList::EpisodeCast : ChildList::EpisodeCrew) : (cast ? ChildList::Cast : ChildList::Crew);
  return OpenChildRows(CurrentDb(), list, id);
}

// A prefix test, so it covers "[DivGroup]" as well as other roles beginning "[Div"; the comparison
// is case-sensitive.
bool IsDividerRow(const Recordset& rs) { return rs.text(QStringLiteral("Role")).startsWith(QLatin1String("[Div")); }

SkinScriptCredit ScriptCreditOf(const Recordset& rs) {
  SkinScriptCredit c;
  const QString name = rs.text(QStringLiteral("Name"));
  c.birthYear = rs.text(QStringLiteral("BirthYear"));
  // The default must be set before the lookups below, since the headshot search is given this
  // text.
  if (c.birthYear.isEmpty()) c.birthYear = QStringLiteral("0");
  c.commonName = SkinCommonName(name, SkinBirthYear(c.birthYear));
  if (name != c.commonName) c.creditedAs = name;
  // The headshot is sought under the common name, not the credited one. HighlightHeadshots is
  // tested first so that no file lookup is made while it is off.
  c.hasImage = HighlightHeadshots && SkinHeadshotFileExists(c.commonName, c.birthYear);
  return c;
}

// ---- person link and headshot ----

QString ExportLinkFileName(const QString& fileName) { return QString::fromLatin1(QUrl::toPercentEncoding(fileName)); }

QString ExportProfileLink(const QString& profileId) {
  return QStringLiteral("../Profiles/") + ExportLinkFileName(ExportPageName(profileId)) + QStringLiteral(".html");
}

QString GetHeadshotImageTag(const QString& name, const QString& width, int birthYear, bool exportMode,
                            const SkinExportOptions& options) {
  // The person's file as the credits pane finds it: with the birth year, then
  // without (where the headshot tools store a new image).
  QString file;
  // The first candidate that exists wins, so the order of HeadshotSearchOrder decides between a
  // file with the year and one without.
  for (const QString& candidate : HeadshotSearchOrder(name, birthYear))
    if (fileExists(candidate)) {
      file = candidate;
      break;
    }
  if (file.isEmpty()) return QString();
  // Program pages and exports that link local files point straight at the file on disk; only the
  // remaining exports need a copy inside the site.
  if (!exportMode || options.cover == SkinExportOptions::CoverSource::LinkLocal)
    return QStringLiteral("<IMG SRC='") + PathToFileURL(file) + QStringLiteral("' WIDTH=") + width + QLatin1Char('>');
  return QStringLiteral("<IMG SRC='") +
         CopyIntoExportFolder(file, QStringLiteral("Headshots"), options.exportFolder, options.copiedHeadshots.get(),
                              options.notReplaced.get()) +
         QStringLiteral("' WIDTH=") + width + QLatin1Char('>');
}

QString CopyIntoExportFolder(const QString& file, const QString& subfolder, const QString& exportFolder,
                             QSet<QString>* copied, QStringList* notReplaced) {
  const QString fileName = QFileInfo(file).fileName();
  const QString address = QStringLiteral("../") + subfolder + QLatin1Char('/') + ExportLinkFileName(fileName);
  // The export renders pages on several threads: one at a time looks for and
  // makes a copy.
  static std::mutex copying;
  // Held to the end of the function, so it also guards copied and notReplaced, which the export's
  // threads may share. The early return for a copied file has to stay below it.
  const std::lock_guard<std::mutex> guard(copying);
  // The key holds the subfolder and the file name, not the source path, so a cover and a headshot
  // of the same name are tracked apart.
  const QString key = subfolder + QLatin1Char('/') + fileName;
  if (copied && copied->contains(key)) return address;
  QString folder = exportFolder;
  if (folder.isEmpty()) throw FileError(Translate(QStringLiteral("No export folder is chosen.")));
  if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
  folder += subfolder + QLatin1Char('/');
  CreateFolderPath(folder);
  const QString target = folder + fileName;
  // The site's folder may be the picture's own folder, or lead to it: a file
  // is never copied onto itself, and what was not copied is not listed (a
  // later run would remove the original).
  if (SameFile(file, target)) return address;
  // A copy that holds the file's bytes already stays as it is, so an
  // unchanged site is not written again (and a read-only one takes the run).
  // A link of the name is replaced by the copy; what it leads to stays.
  if (!IsPlainFile(target) || !SameFileBytes(file, target)) {
    QFile in;
    QString error;
    // Asked before the source is opened, so a target that may not be replaced is left untouched.
    // The target is listed once, however many pages run into it.
    if (const auto reason = NotReplaceableReason(target, LinkAtTarget::Replace)) {
      if (notReplaced && !notReplaced->contains(target)) notReplaced->append(target);
      throw FileError(*reason);
    }
    if (!OpenRegularFile(in, file, &error) || !ReplaceFileFrom(in, target, LinkAtTarget::Replace, &error))
      throw FileError(Translate(QStringLiteral("Cannot copy the file ")) + file + QStringLiteral(": ") + error);
  }
  // Reached only when the copy succeeded or the target already held the same bytes. After a
  // FileError the key stays out, so the next page that needs the picture tries again.
  if (copied) copied->insert(key);
  return address;
}

QString GetPersonLink(const QString& name, bool colorNames, bool showHeadshot, const QString& headshotWidth,
                      bool headshotRight, const QString& birthYear, bool exportMode, bool showBirthYears,
                      const SkinExportOptions& options) {
  Name parts;
  parts.SetFullName(name);
  // Converted even when neither a link nor a headshot needs the number, so a birth year that is
  // not numeric raises SkinTagError for any use of this function.
  const int year = SkinBirthYear(birthYear);
  QString text;
  // Joins the name parts with single blanks and skips empty ones, so a person without a middle
  // name gets no double blank.
  auto add = [&](const QString& part, QLatin1String colour) {
    if (part.isEmpty()) return;
    if (!text.isEmpty()) text += QLatin1Char(' ');
    if (colorNames)
      text += QStringLiteral("<FONT COLOR='") + colour + QStringLiteral("'>") + HtmlText(part) + QStringLiteral("</FONT>");
    else
      text += HtmlText(part);
  };
  add(parts.FirstName(), QLatin1String("#000080"));
  add(parts.MiddleName(), QLatin1String("#800000"));
  add(parts.LastName(), QLatin1String("#008000"));
  if (showBirthYears && !birthYear.isEmpty() && birthYear != QLatin1String("0"))
    text += QStringLiteral(" (") + HtmlText(birthYear) + QLatin1Char(')');
  if (!exportMode) {
    text = QStringLiteral("<A HREF=\"") + ActorLink(name, birthYear) + QStringLiteral("\">") + text + QStringLiteral("</A>");
  } else if (options.generateCrosslinks) {
    // The key is made from the common name, so credits under different names of one person open
    // the same cross-link entry.
    const QString k = GetCrosslinkKey(SkinCommonName(name, year));
    // The order of the two escapes matters: the browser undoes the HTML escape of the attribute
    // first and then reads the result as script.
    text = QStringLiteral("<a href=\"#\" onclick=\"displayCrossLink('person-") + HtmlText(EscapeJavaScript(k)) +
           QStringLiteral("'); return false;\">") + text + QStringLiteral("</a>");
  }
  // Added after the link is closed, so the image stands beside the link and is not part of it.
  if (showHeadshot) {
    const QString img = GetHeadshotImageTag(name, headshotWidth, year, exportMode, options);
    text = headshotRight ? text + QLatin1Char(' ') + img : img + QStringLiteral("  ") + text;
  }
  return text;
}

// ---- lists ----

QString GetDPCast(const QString& tagText, const QString& id, bool isEpisode, bool exportMode,
                  const SkinExportOptions& options) {
  const SkinPersonScope people;
  return RecoveringTag(exportMode, QStringLiteral("CAST"), QStringLiteral("GetDPCast"), [&](QString& out) {
    const ListAttrs a(tagText, true);
    const bool divIfBlank = SkinFlag(tagText, "RoleDivIfBlank", "NO");
    const bool roleTypes = SkinFlag(tagText, "RoleTypes", "YES");
    bool inGroup = false;
    QString groupCaption;
    // Starts at 1 and is raised after each person: with MaxList 2 it is 2 after the first, which
    // goes on, and 3 after the second, which stops. Divider rows never reach the counter.
    int count = 1;
    for (Recordset rs = SkinCreditRows(id, isEpisode, true); !rs.eof(); rs.moveNext()) {
      const QString role = rs.text(QStringLiteral("Role"));
      if (role.startsWith(QLatin1String("[Div"))) {
        // Skipping here leaves inGroup and groupCaption unset, so without dividers no one gets the
        // "* " mark either.
        if (a.noDividers) continue;
        const QString caption = rs.text(QStringLiteral("Name"));
        // Only the exact role "[DivGroup]" opens a group. Another "[Div" row ends it, as inGroup
        // turns false and the caption is emptied.
        inGroup = role == QLatin1String("[DivGroup]");
        groupCaption = inGroup ? caption : QString();
        out += QStringLiteral("<NOBREAK>") + wrap(a.dividerClass, HtmlText(caption)) + QStringLiteral("</NOBREAK>") +
               a.divider;
        continue;
      }
      QString item = creditLink(rs, a, exportMode, options);
      if (a.showRoles) {
        // Inside a group a role that merely repeats the caption is dropped: under the caption
        // "Band", the role "Band" is blank and "Singer" stays.
        QString shown = role == groupCaption ? QString() : HtmlText(role);
        if (roleTypes) {
          const bool voice = FlagColumn(rs, "IsVoice"), uncredited = FlagColumn(rs, "IsUncredited");
          auto note = [&](const char* text) { shown += QLatin1Char(' ') + HtmlText(Translate(QString::fromLatin1(text))); };
          if (voice && uncredited) {
            note("(voice, uncredited)");
          } else {
            if (voice) note("(voice)");
            if (uncredited) note("(uncredited)");
            if (FlagColumn(rs, "IsCreditOnly")) note("(credit only)");
          }
        }
        // Tested after the notes are added, so a person without a role but marked uncredited still
        // gets the role divider and the note. A blank role gets the divider only with
        // RoleDivIfBlank.
        if (!shown.isEmpty() || divIfBlank) item = joinRole(a, item, wrap(a.roleClass, shown));
      }
      out += QStringLiteral("<NOBREAK>") + (inGroup ? QStringLiteral("* ") : QString()) + item +
             QStringLiteral("</NOBREAK>") + a.divider;
      if (a.maxList != 0 && ++count > a.maxList) break;
    }
    out = CutDivider(out, a.divider);
  });
}

QString GetDPCrew(const QString& category, const QString& tagText, const QString& id, bool fixedCategory,
                  bool isEpisode, bool exportMode, const SkinExportOptions& options) {
  const SkinPersonScope people;
  return RecoveringTag(
      exportMode, QStringLiteral("CREW_") + category, QStringLiteral("GetDPCrew(") + category + QLatin1Char(')'),
      [&](QString& out) {
        const ListAttrs a(tagText, false);
        const QString prefix = SkinAttr(tagText, "Prefix", ""), suffix = SkinAttr(tagText, "Suffix", "");
        int count = 1;
        for (Recordset rs = SkinCreditRows(id, isEpisode, false); !rs.eof(); rs.moveNext()) {
          const QString role = rs.text(QStringLiteral("Role"));
          // Dividers are handled before the category test, so they appear whichever category the
          // tag asks for.
          if (role.startsWith(QLatin1String("[Div"))) {
            if (!a.noDividers)
              out += QStringLiteral("<NOBREAK>") + wrap(a.dividerClass, HtmlText(rs.text(QStringLiteral("Name")))) +
                     QStringLiteral("</NOBREAK>") + a.divider;
            continue;
          }
          if (!category.isEmpty()) {
            const QString rowCategory = fixedCategory ? DefaultCrewCategories.value(role, QStringLiteral("Other"))
                                                      : GetCrewCategory(role);
            // Rows of other categories are left out before the counter, so they do not use up
            // MaxList.
            if (rowCategory.compare(category, Qt::CaseInsensitive) != 0) continue;
          }
          QString item = creditLink(rs, a, exportMode, options);
          if (a.showRoles) item = joinRole(a, item, wrap(a.roleClass, HtmlText(role)));
          out += QStringLiteral("<NOBREAK>") + item + QStringLiteral("</NOBREAK>") + a.divider;
          // For a negative MaxList the bound becomes 1, so the list stops after one person.
          if (a.maxList != 0 && ++count > std::max(a.maxList, 1)) break;
        }
        // Prefix and suffix are added only when something was listed, so an empty category leaves
        // no stray heading on the page.
        if (!out.isEmpty()) out = prefix + CutDivider(out, a.divider) + suffix;
      });
}
