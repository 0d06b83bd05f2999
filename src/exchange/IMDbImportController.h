#pragma once
// The main window's operation ImportIMDbData: File > Import > "IMDb Data..."
// hands the chosen list file to the IMDb list import.
#include <QString>

class IMDbImportController {
 public:
  // Imports the file (the import reports its own end and failures); true:
  // the import is attached to the main window.
  bool ImportIMDbData(const QString& file);
};
