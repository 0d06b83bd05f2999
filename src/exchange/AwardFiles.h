#pragma once
// Award files: the rows of Awards as XML (root "Awards", grouped by award, year
// and category), as "|"-separated text of ten fields under a header line, or
// as a ".7z" archive holding the XML file; their writer and their readers.
//
// Every operation returns whether it succeeded. Where an operation takes an
// error text (command files), failures go there instead of to the user.
#include <QString>

class XmlNode;

// Writes one award (every year) or, for an empty award, all awards to file; an
// empty file asks for one with the save dialog (Cancel: false, nothing said).
// The form follows the extension: "xml" and "7z" XML, anything else text; all
// awards are written as XML only. Award names are written as stored (the
// other values trimmed), so that a file read back replaces that award alone.
bool ExportAward(const QString& award, const QString& file, QString* error = nullptr);
// ExportAward for every award name with its own save dialog; true when every
// offered award was written or skipped by the user.
bool ExportAllAwards(QString* error = nullptr);
// The file name proposed for an award: blanks become "_", then CleanFileName.
QString ProposedAwardFileName(const QString& award);

// Reads an award file by its extension: ".7z" (packed XML), ".xml" and ".tmp"
// (XML), anything else text.
bool ImportAwardFileByString(const QString& file, QString* error = nullptr);
// Reads a "|"-separated text award file: the award of the first data line is
// replaced in every year, later lines are added. A faulty line asks whether to
// go on (OK) or end (Cancel), naming the line and what is wrong with it; rows
// stored before stay. One transaction. A file that cannot be read or holds no
// data line says so (into *error when given, else shown; false).
bool ImportAwardFile(const QString& file, QString* error = nullptr);
// Reads the "Award" elements under the root "Awards" in one transaction: the
// first element of an award and year (names compared as the database compares
// them) replaces the stored rows of that award and year, later ones add
// theirs, so every row of the file is kept. Reports a step per award and a
// sub-step per year to progress(); stops after the current award once
// ProgressAborted is set. An element that lacks what it needs or cannot be
// stored ends the import with the reason; the elements before it stay.
bool ImportAwardXMLFile(const XmlNode& awardData, QString* error = nullptr);

// The nominee text with every name that is a known alias replaced by its
// common name (whole names only; a song or episode title and a role are not
// looked up; the birth year is not used).
QString SetCommonNameForNominees(const QString& nominees);
