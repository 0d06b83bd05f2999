#include "platform/SafeFile.h"

#include <QSaveFile>

bool CommitSaveFile(QSaveFile& f) {
  if (!f.isOpen()) return false;
  if (!f.flush() || f.error() != QFileDevice::NoError) {
    f.cancelWriting();
    f.commit();  // removes the temporary file
    return false;
  }
  return f.commit();
}
