#pragma once
// The DVD Profiler 3.x collection file: UTF-8 XML, root "Collection", one
// "DVD" element per profile, in the form the collection import reads.
#include <QString>

class QXmlStreamWriter;
class Recordset;

// Writes the profiles of the chosen collection types (see
// ChooseCollectionTypeFilter) of CurrentDatabase to file, packed when the
// target ends in ".7z". True when the file is complete (and packed).
bool ExportProfiler3Database(const QString& file, const QString& filter);

// Writes the "DVD" element of the current row of profiles onto writer.
void ExportSingleProfiler3Data(QXmlStreamWriter& writer, const Recordset& profiles);
