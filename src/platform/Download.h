#pragma once
// Copying a URL into a local file (HTTP, HTTPS and file URLs).
#include <QString>
#include <functional>

// Downloads url into file and returns true when the whole content arrived.
// Always fetches the newest version: no cache is read or written and the
// request asks every proxy for a fresh copy. An HTTP status other than 2xx, a
// network error or a write error returns false and leaves an existing file
// unchanged (no partial file is left behind). Waits in a local event loop, so
// window events and timers go on meanwhile. A resource larger than maxBytes
// (DownloadMaxBytes when negative) is refused as it arrives, also when the
// server announces no length.
bool DownloadFile(const QString& url, const QString& file, qint64 maxBytes = -1);

// How a download ended, for callers that tell the user more than "failed".
enum class DownloadEnd { Completed, Failed, TimedOut, Stopped };

// A caller's hold on one download: stop is asked about ten times a second
// while it waits and once more when the transfer is over (true gives the
// download up as Stopped, so a stop asked for in the meantime always
// counts); silenceMs, when above 0, replaces DownloadTransferTimeoutMs for
// this download and ends it as TimedOut. end tells how it ended.
struct DownloadControl {
  std::function<bool()> stop;
  int silenceMs = 0;
  DownloadEnd end = DownloadEnd::Failed;
};
// DownloadFile under the caller's control (nullptr: as above).
bool DownloadFile(const QString& url, const QString& file, qint64 maxBytes, DownloadControl* control);

// The largest resource DownloadFile copies unless the caller names a limit.
inline qint64 DownloadMaxBytes = qint64(2) << 30;  // 2 GB

// Gives up on a transfer that stays silent this long (milliseconds).
inline int DownloadTransferTimeoutMs = 60000;
