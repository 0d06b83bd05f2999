#pragma once
// The DVD Profiler collection import: reads a collection file (2.x or 3.x
// form, plain XML or packed in ".7z") into the open collection database, one
// "DVD" element per profile. Unchanged profiles (same digest of their element
// text) and profiles locked as a whole are left alone; changed ones are
// rewritten field by field and section by section, except what is locked.
#include <QString>

// Imports file; with an empty file the user picks it. True when the run went
// to its end with every profile written or left alone by the skip rule; false
// when it ended early (no database, cancelled, bad file, closed progress
// window) or single profiles failed (each reported in the progress window).
bool ImportProfilerData(const QString& file);

// The File menu's "DVD Profiler Collection File..." command.
void ImportProfilerDataFromMenu();

// The command file's "importprofilerdatabase" command: the argument names the file.
bool ImportProfilerDataCommand(const QString& argument, QString& error);

// A price text taken apart: its number, "|" and its currency symbol. The
// number's decimal point is the user locale's decimal separator.
QString SplitPrice(const QString& priceText);

// The country of a DVD Profiler ID's locality suffix (the number after its
// last "."): "United States" without a suffix, "" for an unknown one.
QString LocalityOfProfilerID(const QString& id);

// Moves every row that depends on a profile from oldId to newId (rows whose
// new key exists already stay behind). Runs as one unit.
void ConvertProfileData(const QString& oldId, const QString& newId);

// Clears every birth year of CastCrew and TVCastCrew that no other credit of
// the same name (or of an alias of it) needs to tell two people apart.
// Reports into the open progress window; stops when it is closed.
void RemoveUnneededBirthYears();

// How often the import commits its work: after this many profiles or this
// many milliseconds, whichever comes first (2,000 and 4,000 unless set; tests
// set smaller values).
void SetImportCommitInterval(int profiles, int milliseconds);
