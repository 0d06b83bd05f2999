#pragma once
// The folder the pictures go to: TRV_SCREENSHOT_DIR, set by
// scripts/screenshots.sh. These programs make pictures for looking at by eye
// and for the README; they are no tests and the test suite does not run them.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>

inline QString shotFolder() {
  const QString out = qEnvironmentVariable("TRV_SCREENSHOT_DIR");
  if (out.isEmpty()) ADD_FAILURE() << "TRV_SCREENSHOT_DIR names no folder: run scripts/screenshots.sh";
  else QDir().mkpath(out);
  return out;
}
