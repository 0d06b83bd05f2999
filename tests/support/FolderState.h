#pragma once
// What a folder holds, for comparing before and after an operation: every
// entry below it (links are not followed) with its kind, and a regular file
// with a checksum of its bytes. A pipe or device is named, never read.
#include <QMap>
#include <QString>

// Path below folder -> "file <md5>", "link to <target>", "folder", "pipe",
// "device" or "socket".
QMap<QString, QString> FolderState(const QString& folder);
// The entries whose state differs between two FolderState results, one line
// each ("path: before -> after"), for a failure message.
QString FolderStateChanges(const QMap<QString, QString>& before, const QMap<QString, QString>& after);
