#pragma once
// The shell's door to the translation of shown texts. Every caption of the
// shell's windows passes through ShellTranslate; the caption pass of the main
// window uses ShellCaptionTranslator. Both go to the translation table of the
// open database (Translate) unless a test installs its own table.
#include <QString>
#include <functional>

#include "shell/MenuCaptions.h"

QString ShellTranslate(const QString& text, bool reverse = false);
CaptionTranslator ShellCaptionTranslator();
// Replaces the translation (text, reverse) -> shown text; an empty function
// restores Translate.
void SetShellTranslator(CaptionTranslator t);
