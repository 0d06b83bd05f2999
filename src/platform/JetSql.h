#pragma once
// Jet SQL from users and files (saved queries, the query window, filters,
// query files) and the Jet functions that SQL may call.
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>
struct sqlite3;

// Registers the Jet functions on a connection: YEAR, MONTH, DAY, HOUR, MINUTE,
// SECOND, WEEKDAY, DatePart, DateAdd, DateDiff, DateSerial, DateValue, CDate,
// Now, Date (no arguments), Switch, Mid, Left and Right (as jet_left and
// jet_right: LEFT and RIGHT are SQLite keywords, the translator renames them),
// Len, InStr, UCase, LCase, Nz, IsNull (as jet_isnull), Format, Val, CStr,
// CInt, CLng, CDbl, CBool, Int, Fix, Chr, Asc, Space. IIf, Trim, LTrim, RTrim
// and Replace are SQLite's own.
void registerJetFunctions(sqlite3* db);

// The one reading of Jet SQL text: its tokens in order, which together are
// the whole text. The translation, the statement end, the variables of a
// saved query and the first word of a statement all read a text through it,
// so that they agree on where its literals, quoted names and comments are.
struct JetToken {
  enum class Kind {
    Space,
    Word,      // a name or keyword; a "$" right after it belongs to it (Mid$)
    Number,
    SString,   // '...' with '' inside
    DString,   // "...", a text literal in Jet, with "" inside
    Bracket,   // [name]
    Backtick,  // `name` with `` inside
    DateLit,   // #date#
    Punct,     // an operator or other sign: ";", "(", "<>", "$" ...
    Comment,   // -- to the line's end, or /* ... */
    Param      // ?, ?1, :name, @name
  };
  Kind kind;
  QString text;
  qsizetype start = 0;  // where the token starts in the text
  bool open = false;    // a literal, quoted name or block comment the text ends inside
  bool is(Kind k, QLatin1String t) const { return kind == k && text == t; }
  // A literal or a quoted name, whose text is its own.
  bool quoted() const {
    return kind == Kind::SString || kind == Kind::DString || kind == Kind::Bracket || kind == Kind::Backtick;
  }
};
std::vector<JetToken> jetTokens(const QString& text);
// The first word of a statement past blanks, comments and opening brackets,
// in capitals ("" when the statement starts otherwise).
QString jetFirstKeyword(const QString& text);

// Turns Jet SQL into SQLite SQL:
//  - "*", "?" and "[*]", "[?]", "[#]" in the text literals of a LIKE pattern
//    become "%", "_" and the plain character;
//  - #date# literals (#2004-05-01#, US #5/1/2004#, with an optional time)
//    become the stored form '2004-05-01 00:00:00';
//  - "..." is a text literal as in Jet and becomes '...';
//  - [bracketed names] become "quoted" identifiers, `backtick` names stay;
//  - a literal or quoted name left open stays open (SQLite refuses it);
//  - "&" becomes "||" with each operand that may be Null wrapped in
//    ifnull(..., '') (Jet joins Null as "" and binds "&" looser than
//    arithmetic), Mod becomes "%";
//  - SELECT TOP n becomes LIMIT n at the end of that SELECT;
//  - DISTINCTROW becomes DISTINCT; True/Yes become 1, False/No 0;
//  - DELETE * FROM and DELETE t.* FROM become DELETE FROM;
//  - Left(, Right(, IsNull( and the "$" forms (Mid$( ...) of the functions
//    are renamed to the registered functions.
// Text inside literals and comments is left alone.
QString translateJetSql(const QString& jetSql);
// The statement without what follows its last token: blanks, comments (a
// block comment left open included) and semicolons, so that it can stand
// inside brackets as a subquery.
QString jetStatementBody(const QString& jetSql);
// Where the first statement of a text ends: at its first ";" outside
// literals, quoted names and comments (end: the position of that ";"; -1
// when there is none and the whole text is one statement); leftOpen when
// that statement ends inside a literal, a quoted name or a block comment
// (none of which a ";" then ends).
struct JetStatementEnd {
  qsizetype end = -1;
  bool leftOpen = false;
};
JetStatementEnd jetFirstStatementEnd(const QString& text);
// Whether the statement has TOP, LIMIT or OFFSET anywhere but in literals,
// comments and quoted names: its rows may be some of the rows it reads.
bool jetStatementLimitsRows(const QString& jetSql);
// The wildcards of a Jet LIKE pattern ("*", "?", "[*]" ...) as SQLite's, for a
// pattern that goes in as a bound value rather than as a literal.
QString jetLikePattern(const QString& pattern);

// Reads a date as the Jet functions see it: the stored form
// "yyyy-MM-dd HH:mm:ss", ISO forms, "yyyy-MM-dd", US "M/d/yyyy" with an
// optional time, or a time alone (on 1899-12-30). nullopt when unreadable.
std::optional<QDateTime> parseJetDate(const QString& text);
