#pragma once
// Tools > "Search for new headshots": fills the headshot folder from the
// online headshot pool. The pool (URLHeadshots) offers "_server.txt" (the
// server folder, optionally "|" and the letter-folders flag), and in the
// server folder "_LastUpdate.txt" (a stamp) and "_List.txt" (one image file
// name a line). Every listed image that the headshot folder lacks is fetched;
// a name that a link holds, also one that leads nowhere, is not lacked: it is
// skipped and named in the closing message; the names fetched in a run are appended to "DownloadedHeadshots.log" in the
// user data folder.
#include <QString>

// Where the images come from, as the first line of "_server.txt" says.
struct HeadshotServer {
  QString url;                // ends with "/"
  bool letterFolders = false;
  bool disabled = false;      // the pool is switched off ("disabled" in the URL)
};

// The server of a pool whose base is baseUrl. line: the first line of
// "_server.txt", or a null string when it could not be fetched. An empty
// line, or a first field that is no http or https address, leaves the base
// URL; a flag that is no Boolean is false.
HeadshotServer ParseHeadshotServer(const QString& line, const QString& baseUrl);

// The folder of an image with letter folders: its upper-case first character
// when that is "A" to "Z", else "_".
QString HeadshotLetterFolder(const QString& fileName);

// Whether a listed name may become a file of the headshot folder: one plain
// name (no "/" or "\", not "." or "..") that CleanFileName leaves unchanged,
// without blanks at either end, not hidden (no leading ".") and not blank
// before its ".jpg".
bool IsPlainListedName(const QString& name);

// The address of a listed image: the server URL, the letter folder and "/"
// when the server uses them, and the name percent-encoded.
QString HeadshotImageUrl(const HeadshotServer& server, const QString& name);

// The path of the download log.
QString HeadshotLogFile();

// The whole command: asks, shows the progress window (closing it cancels),
// logs and reports. Nothing while another headshot fetch waits.
void CheckForNewHeadshots();
