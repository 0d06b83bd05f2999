#pragma once
// The skin parser. A skin is an HTML page with skin tags such as
//   <DP NAME="TITLE" ShowDesc="YES"/>   or   <TRV Name="CAST" Divider="BREAK">
// ParseSkin replaces every tag by the text it stands for; GetSkinTagValue
// looks the tag's name up in the dispatch table (SkinDispatch.cpp) and runs
// its routine. The same parser serves the program's web pane (program mode:
// program links, file URLs) and the offline HTML export (export mode:
// relative links, copied files); the export hands its choices in through
// SkinExportOptions, so no tag reads another window's controls.
#include <QString>
#include <QStringList>
#include <QSet>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "skins/SkinValuePlaces.h"

class Recordset;

// A tag that cannot be computed (an attribute that must be a Boolean or a
// number and is not, a routine that does not recover by itself). It ends the
// parse of the page and reaches the caller of ParseSkin.
class SkinTagError : public std::runtime_error {
 public:
  explicit SkinTagError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }
 private:
  QString message_;
};

// What the HTML export chose; export-mode tags read these.
struct SkinExportOptions {
  enum class CoverSource {
    CopyLocal,   // "Copy local cover scans"
    Thumbnails,  // "Use MyProfiler thumbnails from Invelos"
    LinkLocal    // "Link local cover scans and headshots (for offline use only)"
  };
  CoverSource cover = CoverSource::CopyLocal;
  bool generateCrosslinks = false;  // "Generate Crosslinks"
  QString exportFolder;             // with a trailing "/"
  bool useOriginalTitle = false;
  bool useCustomTitle = false;
  // "Generate Episode HTML": the EPISODES tag has each episode's page written
  // through writeEpisodePage (the episode's ID).
  bool episodePages = false;
  std::function<void(const QString& episodeId)> writeEpisodePage;
  // The headshots copied into the export folder so far: one options object
  // serves a whole export run, so each file is copied once per run.
  std::shared_ptr<QSet<QString>> copiedHeadshots = std::make_shared<QSet<QString>>();
  // The cover scans copied into the export folder so far, likewise.
  std::shared_ptr<QSet<QString>> copiedCovers = std::make_shared<QSet<QString>>();
  // The copies' targets that are no regular file (a folder, a device, a
  // pipe) and were not replaced, for the run's message.
  std::shared_ptr<QStringList> notReplaced = std::make_shared<QStringList>();
};

// The skin of the page being rendered ("" for a preview of unsaved text).
inline QString ActiveSkinName;

// The export's episode-page flag as the export sets it; ParseSkin callers
// that pass no options get it in their default options.
void SetGenerateEpisodeHTML(bool on);
bool GenerateEpisodeHTML();

// What every tag routine gets besides its tag text.
struct SkinContext {
  Recordset& record;
  bool isEpisode;
  bool exportMode;
  const SkinExportOptions& options;
  QString id;  // the record's EpisodeID or ProfileID
};

// The page written from the tree the parser builds of the skin, each tag's
// value written into its node for its place (SkinValuePlaces.h). With a BackID the page is wrapped
// into a frameset whose first row holds a Back button to that profile.
// Failures of tags that do not recover (SkinTagError, DbError) reach the caller.
QString ParseSkin(const QString& skinText, Recordset& record, bool isEpisode, const QString& backId,
                  bool exportMode, const SkinExportOptions& options = SkinExportOptions());
// The page's values' places as ParseSkin reads them: the tags of the page
// (TRV and DP tags) and their places, read once for a page's text and kept
// for the next pages of the same skin (a site export renders thousands).
struct SkinPagePlaces {
  std::vector<std::pair<qsizetype, qsizetype>> tags;  // start, length
  std::vector<SkinValuePlace> places;
  SkinPageText text;  // the page written from its tree, a slot for each value
};
std::shared_ptr<const SkinPagePlaces> SkinPlacesOfPage(const QString& page);
// Every tag text of the page in order, repeats included.
QStringList GetSkinTags(const QString& text);
// The attribute's value (name in any case, not inside a longer name), or def;
// then "yes" -> "true", "no" -> "false", "BREAK" -> "<br/>" (any case). An
// empty value ("") counts as absent.
QString GetTagAttribute(const QString& tagText, const QString& attrName, const QString& def);
// GetTagAttribute read as a Boolean: "true"/"false" in any case, or a number
// (not 0 is true). Raises SkinTagError for anything else.
bool GetTagBool(const QString& tagText, const QString& attrName, const QString& def);
// A text read as a Boolean under the same rule (raises SkinTagError).
bool SkinTextToBool(const QString& text);
// The two readings above with the attribute name and default as Latin-1
// literals, as the tag routines write them.
QString SkinAttr(const QString& tagText, const char* attrName, const char* def);
bool SkinFlag(const QString& tagText, const char* attrName, const char* def);
// A yes/no column of a row; null counts as no.
bool FlagColumn(const Recordset& rs, const QString& column);
inline bool FlagColumn(const Recordset& rs, const char* column) { return FlagColumn(rs, QString::fromLatin1(column)); }
// The rows of sql with its bound values, read from the current collection
// (the export thread's own while a parallel export runs).
Recordset SkinRows(const QString& sql, const std::vector<QVariant>& params);
// Translate(text) when the tag's attribute "Translate" is true (default "NO").
QString TranslateIfSet(const QString& tagText, const QString& text);
// The text that replaces one tag: the dispatch table's routine for the upper-
// case name, "" for a name not in the table and for profile-only tags on an
// episode page.
QString GetSkinTagValue(const QString& tagName, const QString& tagText, Recordset& record, bool isEpisode,
                        bool exportMode, const SkinExportOptions& options = SkinExportOptions());

// ---- helpers of the tag routines ----

// A value from the database or a translation as HTML text ("&", "<", ">",
// both quotes and the backslash as references). ParseSkin then writes each
// tag's value for the place where the skin puts it (SkinValueForPlace: a
// handler, a script address, a style, a script, an attribute, text).
QString HtmlText(const QString& text);
// A column of the record as text: "" for null, dates as GeneralDateText,
// numbers in their usual form. Raises DbError for a column the record lacks.
QString ColumnText(const Recordset& record, const QString& column);
// A number as the program writes it in text: no fixed decimals, the locale's
// decimal separator.
QString NumberText(double value);
// Every CR LF written "<br/>".
QString LineBreaksAsHtml(QString text);
// Drops the divider's length of characters from the end of a non-empty list.
QString CutDivider(const QString& list, const QString& divider);

// The one sink for failures that a tag routine recovers from: in program mode
// a message box (exclamation icon, the untranslated title naming the tag),
// in export mode a line in the progress window; in both modes the trace line
// "<logName>: <description>" at level 1.
void ReportTagFailure(const QString& title, const QString& logName, const QString& description, bool exportMode);
// The description of a failure as the message shows it.
QString FailureDescription(const std::exception& e);

// Runs build(out) and reports a failure through ReportTagFailure; returns what
// was built up to the failure.
template <class Build>
QString RecoveringTag(bool exportMode, const QString& title, const QString& logName, Build build) {
  QString out;
  try {
    build(out);
  } catch (const std::exception& e) {
    ReportTagFailure(title, logName, FailureDescription(e), exportMode);
  }
  return out;
}

// The record a skin renders: the whole Profiles row, or the Episodes row with
// its title, original title and air date also under the profile names Title,
// OriginalTitle and Released. At end of file when the ID is unknown.
Recordset OpenSkinRecord(const QString& id, bool isEpisode);
