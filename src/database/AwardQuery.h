#pragma once
// The one award query of a title or an episode. The awards pane, the
// collection exports and the skins' header variables all read a title's
// awards through it.
#include <QString>

#include "platform/Db.h"

// Every column of the Awards rows of the title, ordered by Award, Category,
// Year and Nominee, first row current.
//  - byNominee false: yearOrEpisode is the title's year. A row matches year Y
//    when its MovieYear is Y, or its Year lies from Y - 1 to Y + 2 and its
//    MovieYear is Null, 0 or its Year, or its Year is 0. "", "0" and a text
//    that is not a whole number match every row of the title. When nothing
//    matches and the title holds a ":", the part before the last ":" is
//    tried once more.
//  - byNominee true: yearOrEpisode is an episode title looked for inside the
//    Nominee text ("%" and "_" in it match only themselves).
// Runs on CurrentDatabase unless a database is given; throws DbError without one.
Recordset GetMovieAwards(const QString& title, const QString& yearOrEpisode, bool byNominee);
Recordset GetMovieAwards(Database& db, const QString& title, const QString& yearOrEpisode, bool byNominee);
