#pragma once
// A title's lists live in child tables (genres, studios, subtitles, audio
// tracks, credits ...). Every reader of such a list reads it in the order it
// was stored: the import keeps a file's order and the editors keep the user's,
// so the first genre stays a title's primary genre wherever it is read. Where
// a table has a position column that column is the order, elsewhere the order
// in which the rows were written; events, whose IDs are drawn at random, stand
// in the order of their time.
#include "platform/Db.h"

#include <QString>

enum class ChildList {
  Genres,
  Studios,         // studios and media companies together
  StudiosOnly,     // the studios without the media companies
  MediaCompanies,  // the studios of type "Media Company"
  Subtitles,
  Audio,
  Regions,
  Features,
  Discs,
  Tags,
  Events,
  BoxSetContents,  // the children of a box set (the owner is the box set)
  Cast,
  Crew,
  EpisodeCast,     // the owner is an episode
  EpisodeCrew,
};

// The ORDER BY terms that read a child table's rows in stored order, for a
// reader that takes every row of a table by its name (a copy of a record).
QString ChildRowsOrder(const QString& table);

// The statement that reads one owner's rows of a list, the owner's ID as its
// one parameter. columns is a column list for the SELECT ("*" for all).
QString ChildRowsSql(ChildList list, const QString& columns = QStringLiteral("*"));

// The owner's rows of a list, in stored order.
Recordset OpenChildRows(Database& db, ChildList list, const QString& ownerId,
                        const QString& columns = QStringLiteral("*"));

// The text of one column of the owner's rows, in stored order.
QStringList ChildValues(Database& db, ChildList list, const QString& ownerId, const QString& column);
