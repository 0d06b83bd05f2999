#pragma once
// The dispatch table of the skin tags: one row per routine with the tag
// names it serves and whether it is empty on an episode page.
#include <QString>
#include <QStringList>
#include <vector>

#include "skins/SkinParser.h"

using SkinTagRoutine = QString (*)(const QString& tagText, const SkinContext& ctx);

struct SkinTagRow {
  QStringList names;   // upper case
  bool profileOnly;    // "" on an episode page, nothing read
  SkinTagRoutine routine;
};

const std::vector<SkinTagRow>& SkinDispatchTable();
// The row of an upper-case tag name, nullptr for an unknown name.
const SkinTagRow* FindSkinTagRow(const QString& name);
