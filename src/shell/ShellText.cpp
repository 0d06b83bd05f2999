/*
 * Sends shown text to the installed translator, or to Translate while none is set; the choice is
 * made per call, so translators handed out earlier follow a change.
 */
#include "shell/ShellText.h"

#include "core/Translate.h"

namespace {
CaptionTranslator& installed() {
  static CaptionTranslator t;
  return t;
}
}  // namespace

QString ShellTranslate(const QString& text, bool reverse) {
  return installed() ? installed()(text, reverse) : Translate(text, reverse);
}

CaptionTranslator ShellCaptionTranslator() {
  return [](const QString& text, bool reverse) { return ShellTranslate(text, reverse); };
}

void SetShellTranslator(CaptionTranslator t) { installed() = std::move(t); }
