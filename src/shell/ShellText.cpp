#include "shell/ShellText.h"

namespace {
CaptionTranslator& installed() {
  static CaptionTranslator t;
  return t;
}
}  // namespace

QString ShellTranslate(const QString& text, bool reverse) {
  return installed() ? installed()(text, reverse) : text;
}

CaptionTranslator ShellCaptionTranslator() {
  return [](const QString& text, bool reverse) { return ShellTranslate(text, reverse); };
}

void SetShellTranslator(CaptionTranslator t) { installed() = std::move(t); }
