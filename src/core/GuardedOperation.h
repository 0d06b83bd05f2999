#pragma once
// One operation of the user (a menu command, a window's handler, a line of a
// command file) that raises stops there: the program goes on. What stopped it
// is traced and shown once; files the operation was writing stay as they
// were (they are written through QSaveFile).
#include <QString>
#include <functional>

// Runs work; an exception ends only work: it is traced at level 1 as
// "operation: reason" and shown to the user once. True when work ended
// normally.
bool RunGuarded(const QString& operation, const std::function<void()>& work);

// Traces and shows that operation stopped for reason (used where the
// exception was already caught).
void ReportStoppedOperation(const QString& operation, const QString& reason);
