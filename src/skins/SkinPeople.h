#pragma once
// People on skin pages: the cast and crew lists (CAST, ACTORS, CREW and the
// CREW_/CREDITS_ tags), the person link that opens a person's appearances in
// the web pane or the person's cross-link data in the exported site, and the
// headshot image beside a name (also the HEADSHOT_DISPLAY tag).
#include <QString>

#include "skins/SkinParser.h"

class Recordset;

// While a scope is alive (ParseSkin holds one for a whole page), common names
// and headshot files are looked up once per person, however many tags show
// that person. Scopes nest; the outermost one forgets what was looked up.
class SkinPersonScope {
 public:
  SkinPersonScope();
  ~SkinPersonScope();
  SkinPersonScope(const SkinPersonScope&) = delete;
  SkinPersonScope& operator=(const SkinPersonScope&) = delete;
};
// GetCommonName, remembered within the scope.
QString SkinCommonName(const QString& name, int birthYear);
// HeadshotFileExists, remembered within the scope.
bool SkinHeadshotFileExists(const QString& name, const QString& birthYear);
// A birth year given as text: "" reads as 0; a number is rounded; anything
// else, or a year outside the 16-bit range, raises SkinTagError.
int SkinBirthYear(const QString& text);

// The credit rows of a profile (CastCrew) or an episode (TVCastCrew), cast or
// crew, in credit order.
Recordset SkinCreditRows(const QString& id, bool isEpisode, bool cast);
// A divider row: its role begins "[Div".
bool IsDividerRow(const Recordset& rs);
// A credit as the script blocks write it: the common name, the credited name
// when it differs (exactly), whether the person has a headshot (only looked
// for while HighlightHeadshots is on) and the birth year text ("0" for none).
struct SkinScriptCredit {
  QString commonName;
  QString creditedAs;
  bool hasImage = false;
  QString birthYear;
};
SkinScriptCredit ScriptCreditOf(const Recordset& rs);

// One person as HTML: the name rebuilt from its parts (coloured when
// colorNames), the birth year when asked, a link (program mode: the person's
// appearances; export mode with cross-links: displayCrossLink of the common
// name's key; else none) and the headshot before or after it.
QString GetPersonLink(const QString& name, bool colorNames, bool showHeadshot, const QString& headshotWidth,
                      bool headshotRight, const QString& birthYear, bool exportMode, bool showBirthYears,
                      const SkinExportOptions& options = SkinExportOptions());
// The person's headshot element, "" when the person has no headshot file
// (looked for as the credits pane does, HeadshotSearchOrder). In
// export mode (unless local files are linked) the image points below
// "../Headshots/" and the file is copied into the export folder's
// "Headshots", once per export run. A failing copy raises FileError.
QString GetHeadshotImageTag(const QString& name, const QString& width, int birthYear, bool exportMode,
                            const SkinExportOptions& options = SkinExportOptions());
// Copies a picture into a folder of the exported site (subfolder "Covers" or
// "Headshots" of exportFolder, made when missing) under its own file name and
// gives the address a page of the site reaches it by ("../Covers/" and the
// name, percent-encoded). copied (may be null) holds what this export run has
// copied so far ("Covers/<name>"), so each file is copied once per run; a copy
// that holds the file's bytes already is left as it is. A target that is the
// picture itself (SameFile: the site's folder is, or leads to, the picture's
// folder) is no copy: nothing is written and nothing added to copied. A link
// of the name is replaced by the copy. Raises FileError when no export folder
// is set or the copy fails.
// A target that is no regular file is never replaced: it is added to
// notReplaced (when given) before FileError is raised.
QString CopyIntoExportFolder(const QString& file, const QString& subfolder, const QString& exportFolder,
                             QSet<QString>* copied, QStringList* notReplaced = nullptr);
// The CAST and ACTORS tags.
QString GetDPCast(const QString& tagText, const QString& id, bool isEpisode, bool exportMode,
                  const SkinExportOptions& options = SkinExportOptions());
// The crew tags: with fixedCategory the built-in role table decides a row's
// category (a role it lacks is "Other"), else the user's crew mapping. An
// empty category lists the whole crew.
QString GetDPCrew(const QString& category, const QString& tagText, const QString& id, bool fixedCategory,
                  bool isEpisode, bool exportMode, const SkinExportOptions& options = SkinExportOptions());
// A file name for a link of an exported page: every character other than
// letters, digits, "-", ".", "_" and "~" percent-encoded (UTF-8).
QString ExportLinkFileName(const QString& fileName);
// The address of a profile's exported page from any page of the site's page
// folders ("Profiles", "Episodes"): "../Profiles/<page>.html".
QString ExportProfileLink(const QString& profileId);
