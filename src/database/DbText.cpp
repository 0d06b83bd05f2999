/*
 * Holds one translation function for the whole program, created empty on first use; while empty,
 * texts pass through unchanged.
 */
#include "database/DbText.h"

namespace {
std::function<QString(const QString&)>& installed() {
  static std::function<QString(const QString&)> t;
  return t;
}
}  // namespace

QString DbTranslate(const QString& text) { return installed() ? installed()(text) : text; }

void SetDbTranslator(std::function<QString(const QString&)> t) { installed() = std::move(t); }
