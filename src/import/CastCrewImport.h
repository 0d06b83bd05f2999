#pragma once
// The cast and crew list readers shared by the collection import, the TV
// import and the paste of cast and crew lists. Each call replaces the cast
// (or the crew) of one profile (CastCrew) or one episode (TVCastCrew) with the
// credits listed under node, in DVD Profiler's attribute form ("Actor",
// "Credit", "Divider") or the program's own element form ("CastMember",
// "CrewMember"); the form is decided per child element.
#include <QString>
#include <functional>

class XmlNode;

// node may be nullptr: the owner's rows of that kind are removed and none written.
// ownFormat tells which form the caller found; the readers leave it unchanged.
// ownerHasRows false: the caller knows the owner has no credits stored yet, so
// there is nothing to remove. A name or role longer than its column holds is
// cut to it (traced); cut, when given, counts the cut values. pump, when
// given, is called once for each credit written (it counts them to look at
// Stop now and then, and may throw to stop the work).
void ImportCastList(const XmlNode* node, const QString& id, bool isEpisode, bool& ownFormat, bool ownerHasRows = true,
                    int* cut = nullptr, const std::function<void()>& pump = {});
void ImportCrewList(const XmlNode* node, const QString& id, bool isEpisode, bool& ownFormat, bool ownerHasRows = true,
                    int* cut = nullptr, const std::function<void()>& pump = {});

// "True"/"False" in any case, "Yes"/"No", or a number (non-zero is true).
bool FlagFromText(const QString& text);
