#pragma once
// The command-file interpreter: one command per line, a keyword matched
// without regard to case at the start of the trimmed line (the longer keyword
// first where one begins another) and its argument, the rest of the line.
// Each subsystem registers the operations of its keywords here.
#include <QString>
#include <functional>

// An operation returns true when the line succeeded; on failure it may fill error.
using CommandOperation = std::function<bool(const QString& argument, QString& error)>;

void RegisterCommand(const QString& keyword, CommandOperation op);
// Runs a command file; false when the file cannot be read.
bool RunCommandFile(const QString& file);
