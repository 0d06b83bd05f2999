#pragma once
// The command-file interpreter: one command per line, a keyword matched
// without regard to case at the start of the trimmed line (the longer keyword
// first where one begins another) and its argument, the rest of the line.
// Each subsystem registers the operations of its keywords here.
//
// A line is stripped of leading and trailing blanks (spaces only: a line that
// begins with a tab matches no keyword). The keywords are tested in their
// table order; the first whose letters begin the line wins, also when more
// letters follow it. The argument is the rest of the line after the whole
// keyword, stripped of blanks, in its own case, quotes kept. A line that
// begins with no keyword is ignored.
//
// A line fails when its operation returns false or raises: the failure's
// description, CR LF and the line are shown in a message box (on the offscreen
// platform: standard error) and traced at level 1, and the next line runs.
// Operations that report their own failures (most imports and exports) report
// them and return true. A keyword whose operation is not registered fails its
// line with "... is not available yet".
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// An operation returns true when the line succeeded; on failure it may fill error.
using CommandOperation = std::function<bool(const QString& argument, QString& error)>;

// Registers (or replaces) the operation of one of the interpreter's keywords.
// An empty operation undoes that: the keyword gets back the interpreter's own
// operation ("runcommandfile", "shellcommand", "setskin", "close" and the three
// database keywords), or none. False for a word that is no keyword.
bool RegisterCommand(const QString& keyword, CommandOperation op);

// Runs a command file to its end. A missing file is skipped without a word
// (true). False when the file exists but cannot be read, or when it is already
// running (directly or through other command files: a file never runs
// itself); the reason goes to error, or, without error, to the user and the
// trace log.
bool RunCommandFile(const QString& file, QString* error = nullptr);

// File > "Run Command File...": asks for a command file ("command.txt"
// offered) and runs it; Cancel does nothing.
void RunCommandFileFromMenu(QWidget* owner = nullptr);

// Runs one line of a command file.
void CallCommand(const QString& line);

// The keywords in the order in which they are tested.
const QStringList& CommandKeywords();

// The keyword a line begins with and its argument; keyword "" when none.
struct CommandMatch {
  QString keyword;
  QString argument;
};
CommandMatch MatchCommand(const QString& line);

// Registration helpers for the operations of other subsystems.
//
// "opendatabase" (file), "createdatabase" (file: create and, when that returns
// true, open) and "compactdatabase" (file). Each operation reports its own
// failures; an empty function leaves its keyword's operation as it is.
void RegisterDatabaseFileCommands(std::function<bool(const QString& file)> openDatabase,
                                  std::function<bool(const QString& file)> createDatabase,
                                  std::function<bool(const QString& file)> compactDatabase);
// "close": by default closes the main window (mainWindow().widget()), whose
// unload ends the program; this replaces that, and an empty function brings
// the default back. No line after "close" runs, in this command file nor in
// the files that ran it.
void RegisterCloseCommand(std::function<void()> closeMainWindow);

// True once a "close" line has run: every running command file stops.
bool CommandFilesStopped();
