#pragma once
// The tag filter without its window: the tag tree built from the tag paths,
// and the profiles of the tab that carry all (AND), any (OR) or none (NOT) of
// the checked tags.
#include <QString>
#include <QStringList>
#include <vector>

#include "browser/CollectionRows.h"
#include "browser/GroupedViews.h"

struct TagNode {
  QString key;        // "t" + the path down to this level
  QString text;       // the level's name
  QString tag;        // the full name of the tag row that made the node
  QString parentKey;  // "" for a root
};
// One node per level of every tag path, in the order of the sorted paths; a
// path's one trailing blank is dropped.
std::vector<TagNode> BuildTagNodes();

enum class TagMode { And, Or, Not };
// The rows for the checked tags (each tag counted once, however many nodes
// carry it). singleNode lists every profile of the one tag (NOT still applies).
// No tag: every profile of the tab. Keys "ProfileID|n" from 1.
std::vector<CollectionRow> TagFilterRows(const QStringList& checkedTags, TagMode mode, bool singleNode,
                                         const ViewScope& scope);
