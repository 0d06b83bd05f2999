#pragma once
// The cast and crew XML: a cast or crew list as one document that carries the
// list twice, as DVD Profiler's list element ("Actors"/"Credits", in the 3.x
// attribute layout or the 2.x element layout) and as the program's own credit
// records ("TRVCast"/"TRVCrew"), which keep every flag and divider as stored.
// Builders for stored credit rows, for the rows of the main window's cast and
// crew lists and for a whole TV season, and the clipboard copies.

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/XMLBasic.h"

class QXmlStreamWriter;
class Recordset;

// One list entry in the 3.x layout ("Divider", "Actor" or "Credit"), not yet
// attached. name is the name as credited (a divider's caption), role the role
// or the divider marker ("[Div..."), birthYear decimal text ("" for none).
// useCreditedName keeps the credited name even when a cross-link gives another
// common name (CreditedAs is then empty).
std::unique_ptr<XmlNode> AddCreditXMLNode(const QString& name, const QString& role, const QString& birthYear,
                                          bool isCast, bool isUncredited, bool isVoice, bool useCreditedName);
// The same entry through a streaming writer, as one empty element.
void WriteCreditSAXNode(QXmlStreamWriter& writer, const QString& name, const QString& role, const QString& birthYear,
                        bool isCast, bool isUncredited, bool isVoice, bool useCreditedName);

// Merges later duplicates of a person (same first, middle and last name, case
// counting) into the first entry of a 2.x document: cast roles joined with "/"
// (cut to 40 characters), crew entries of the same subtype dropped. Entries
// in the 3.x layout take no part. A text that does not parse comes back as it is.
QString MergeDuplicateCredits(const QString& xmlText, bool isCast);
void MergeDuplicateCredits(XmlDocument& doc, bool isCast);

// A stored credit (CastCrew or TVCastCrew row).
struct CreditRecord {
  QString name;
  QString role;
  QString birthYear;  // decimal text, "" for none
  bool isUncredited = false;
  bool isVoice = false;
  bool isCreditOnly = false;
  bool isRegular = false;  // episode credits only
};
// Reads the rows from the recordset's current position to its end.
std::vector<CreditRecord> ReadCreditRecords(Recordset& rs);

// A row of the main window's cast or crew list as the profile display fills it.
struct CreditListRow {
  QString text;      // the displayed name; a divider's translated caption
  QString tag;       // the stored name; a divider's role marker
  QString roleText;  // first sub-item: the role as shown, with its translated marks
  QString roleTag;   // first sub-item's tag: the birth year as text
  QString flagsTag;  // second sub-item's tag: "c" uncredited, "v" voice, "o" credit only, "r" regular
  bool isDivider() const { return tag.left(4) == QLatin1String("[Div"); }
};

// The cast or crew document of stored credit rows or of list rows, in the
// layout IsProfiler3Database asks for (2.x documents merged). The Ctrl key
// (prompts().ctrlHeld()) keeps the credited names.
QString GetCastXML(const std::vector<CreditRecord>& rows, const QString& title, bool isEpisode);
QString GetCrewXML(const std::vector<CreditRecord>& rows, const QString& title, bool isEpisode);
QString GetCastXML(Recordset& rs, const QString& title, bool isEpisode);
QString GetCrewXML(Recordset& rs, const QString& title, bool isEpisode);
QString GetCastListXML(const std::vector<CreditListRow>& rows, const QString& title);
QString GetCrewListXML(const std::vector<CreditListRow>& rows, const QString& title);

// Clipboard copies of the same.
void CopyCastRecordsToClipboard(Recordset& rs, const QString& title, bool isEpisode);
void CopyCrewRecordsToClipboard(Recordset& rs, const QString& title, bool isEpisode);
void CopyCastListToClipboard(const std::vector<CreditListRow>& rows, const QString& title);
void CopyCrewListToClipboard(const std::vector<CreditListRow>& rows, const QString& title);
// The cast or crew of the profile or episode shown in the main window (CurrentID).
void CopyCastToClipboard();
void CopyCrewToClipboard();

// A whole season's cast or crew in the 3.x layout: an episode divider before
// each episode's credits, with separated the regulars once under "Main Cast" /
// "Main Crew". Returns the root element (its XML text is what callers use).
std::unique_ptr<XmlNode> GetSeasonCreditsXML(const QString& seriesID, const QString& season, bool useOriginalTitle,
                                             bool isCast, bool separated, bool useCreditedName);
// XMLSerialize of GetSeasonCreditsXML.
QString GetSeasonCreditsXMLText(const QString& seriesID, const QString& season, bool useOriginalTitle, bool isCast,
                                bool separated, bool useCreditedName);
// The season's cast or crew file in the series folder: the season text made
// safe as a file name + "_Cast.xml" or "_Crew.xml". nullopt (with a message in
// *error) when the season gives no usable name or the file would leave the folder.
std::optional<QString> SeasonCreditsFilePath(const QString& seriesFolder, const QString& season, bool isCast,
                                             QString* error = nullptr);
