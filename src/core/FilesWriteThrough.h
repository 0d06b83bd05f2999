#pragma once
// The file module (core/Files.h): the file that a whole-file replacement of a
// named file writes.
#include <QString>
#include <optional>

#include "core/Files.h"

// The path that a replacement of the file at path under rule writes: path
// itself (absolute), or for LinkAtTarget::WriteThrough and a link to a regular
// file, the real path of that file, so that its new copy is made in the
// file's own folder and renamed over the file, leaving the link a link.
// nullopt, with NotReplaceableReason's message in *error when given, when the
// file at path may not be replaced.
std::optional<QString> ReplacedFilePath(const QString& path, LinkAtTarget rule, QString* error = nullptr);
