#pragma once
// The online data pool: two web folders, the TV pool (one series file per
// series) and the data pool (side files, program updates, tools, skins). Each
// holds "_server.txt" (candidate server folders, one a line) and, in the
// server folder, "_List.txt": a revision line ("Revision: 12") and one line
// per offered file, fields joined by "|". Loading a pool chooses its server,
// reads its list and ticks what changed since the last completed update of
// the open database. Only http and https addresses are fetched.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/Download.h"

// One entry of the TV data window's list.
struct TVDataItem {
  QString key;      // unique in the list ("" for none)
  QString text;     // first column
  QString sortText; // second column, used only for sorting
  QString tag;      // what the run reads: a URL, a kind, a position or an ID
  QString toolTip;  // plain text
  bool ticked = false;
};

enum class PoolKind { TV, Data };

// A pool's list as loaded: ok false when no list arrived or it was faulty
// (the user has been told), else its revision and its items in list order.
struct PoolList {
  bool ok = false;
  bool stopped = false;  // the user stopped the loading: nothing was told
  QString serverUrl;  // the folder the list came from (ends with "/")
  qint64 revision = 0;
  std::vector<TVDataItem> items;
};

// True for an http or https URL with a host; nothing else is fetched from a pool.
bool IsWebUrl(const QString& url);

// A pool fetch is given up when its server stays silent this long, and the
// user is told so in these words (PoolTimeoutText).
inline int PoolTimeoutMs = 30000;
// PoolTimeoutMs in whole seconds (at least 1), and the message that names it:
// "The server did not answer within N seconds."
int PoolTimeoutSeconds();
QString PoolTimeoutText();
// Asked while a pool fetch waits; true stops it (the user pressed Cancel or
// closed the progress window).
using PoolStop = std::function<bool()>;

// Downloads url from a pool into file: http and https only, at most
// maxBytes, given up after PoolTimeoutMs of silence or when stop says so.
DownloadEnd FetchFromPool(const QString& url, const QString& file, qint64 maxBytes, const PoolStop& stop = {});
// FetchFromPool for a pool's server and list files (a few megabytes at most).
bool FetchPoolFile(const QString& url, const QString& file);

// Compares two versions part by part as whole numbers ("0.2.0" is newer than
// "0.1.150"; a missing part counts 0): negative, 0 or positive.
int CompareVersions(const QString& a, const QString& b);

// The pool's base folder from "Settings.ini" [Main] key (def when missing),
// written back so that the key is present afterwards, with "/" appended.
QString PoolBaseUrl(const QString& key, const QString& def);

// The TV pool's server: the first candidate of "_server.txt" whose
// "_List.txt" arrives, else the base folder itself. A server file that
// times out or is stopped ends the choice with that end in *end (the base
// folder is the same server, so it is not asked again); a candidate that
// times out is passed over for the next.
QString ChooseTVServer(const QString& baseUrl, const PoolStop& stop = {}, DownloadEnd* end = nullptr);
// The data pool's server: the first line of "_server.txt" as it stands (a
// wrong one makes the list fetch fail), else the base folder; *end as above.
QString ChooseDataServer(const QString& baseUrl, const PoolStop& stop = {}, DownloadEnd* end = nullptr);

// Builds the items of a list file's lines (line 1 the revision line) as the
// list of serverUrl: TV items tick above storedRevision; data items also
// when they offer a "Program" newer than appVersion, which is told once per
// line. Lines without "|" are skipped; faulty item lines (too few fields, a
// revision or program version that is no whole number, a repeated key) are
// skipped and traced. ok false (nothing told) for a revision line without a
// whole number.
PoolList ParsePoolList(PoolKind kind, const QStringList& lines, const QString& serverUrl, qint64 storedRevision,
                       const QString& appVersion);

// Loads a pool for the TV data window: base URL, server, list, ticks. A list
// that cannot be fetched (a server that stays silent is given up after
// PoolTimeoutMs) is told to the user as a failed connection; an answer that
// is no list of the pool (no text, no revision line) is told as such and its
// first bytes are traced (ok false either way); a loading that stop ends
// says nothing (ok false, stopped true).
PoolList LoadTVPool(QString* baseUrl = nullptr, const PoolStop& stop = {});
PoolList LoadDataPool(QString* baseUrl = nullptr, const PoolStop& stop = {});

// "Error connecting to or downloading from", CR LF and url under the
// translated title, with an exclamation icon; a reason (PoolTimeoutText for
// a fetch that timed out) follows on a line of its own.
void ErrorConnecting(const QString& title, const QString& url, const QString& reason = QString());
// The reason ErrorConnecting gives for a fetch that ended so ("" for none).
QString FetchFailureReason(DownloadEnd end);
