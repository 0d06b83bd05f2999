/*
 * Passes the file to the import and drops the import's result.
 */
#include "exchange/IMDbImportController.h"

#include "exchange/IMDbImport.h"

bool IMDbImportController::ImportIMDbData(const QString& file) {
  ::ImportIMDbData(file);
  return true;
}
