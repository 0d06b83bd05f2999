#pragma once
// Stand-ins for the 7-Zip program: a shell script written for a test, and
// SevenZipProgram pointed at a program for the lifetime of an object.
#include <QFile>
#include <QString>

#include "core/Files.h"
#include "support/TestSupport.h"

struct PackerOverride {
  explicit PackerOverride(const QString& program) { SevenZipProgramOverride = program; }
  ~PackerOverride() { SevenZipProgramOverride.clear(); }
  PackerOverride(const PackerOverride&) = delete;
  PackerOverride& operator=(const PackerOverride&) = delete;
};

// Writes an executable "#!/bin/sh" script with body at path; returns path.
inline QString writeScript(const QString& path, const QByteArray& body) {
  writeBytes(path, "#!/bin/sh\n" + body + "\n");
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}
