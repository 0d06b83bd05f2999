#pragma once
// The shell's door to the translation of shown texts. Every caption of the
// shell's windows passes through ShellTranslate; the caption pass of the main
// window uses ShellCaptionTranslator. Until the translation table is wired in
// (SetShellTranslator), texts are shown as written.
#include <QString>
#include <functional>

#include "shell/MenuCaptions.h"

QString ShellTranslate(const QString& text, bool reverse = false);
CaptionTranslator ShellCaptionTranslator();
// Installs the program's translation (text, reverse) -> shown text; an empty
// function shows texts as written.
void SetShellTranslator(CaptionTranslator t);
