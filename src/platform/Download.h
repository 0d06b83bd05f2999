#pragma once
// Copying a URL into a local file (HTTP, HTTPS and file URLs).
#include <QString>

// Downloads url into file and returns true when the whole content arrived.
// Always fetches the newest version: no cache is read or written and the
// request asks every proxy for a fresh copy. An HTTP status other than 2xx, a
// network error or a write error returns false and leaves an existing file
// unchanged (no partial file is left behind). Waits in a local event loop, so
// window events and timers go on meanwhile.
bool DownloadFile(const QString& url, const QString& file);

// Gives up on a transfer that stays silent this long (milliseconds).
inline int DownloadTransferTimeoutMs = 60000;
