#pragma once
// Limits on what the program accepts from outside files, in one place.
#include <QtGlobal>

// Elements nested deeper than this below the element a reader works on (the
// "DVD" element of a collection file, the root of our other XML files) are
// refused with the line number. Real files nest a few levels; the limit keeps
// a hostile file from building element trees a million levels deep.
inline constexpr int kMaxXmlNesting = 256;

// The largest member of a ".7z" archive that is unpacked. A collection file
// of 10,000 profiles is a few hundred megabytes; an archive member above this
// is an archive bomb, not a collection. A member must also fit in the free
// space of the temporary folder.
inline constexpr qint64 kMaxArchiveMemberBytes = qint64(16) << 30;  // 16 GB

// Side files (additional infos, translations, saved queries, awards, aliases,
// IMDb links) hold a few megabytes at most: a file or archive member above
// this is refused before it is read or unpacked. The collection file and the
// database dump keep the limit above.
inline constexpr qint64 kMaxSideFileBytes = qint64(64) << 20;  // 64 MB
