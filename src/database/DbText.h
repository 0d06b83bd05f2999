#pragma once
// The collection database's door to the translation of shown texts. Messages,
// captions and list headers of this library pass through DbTranslate; until
// the program installs its translation (SetDbTranslator), texts are shown as
// written.
#include <QString>
#include <functional>

QString DbTranslate(const QString& text);
// Installs the program's translation; an empty function shows texts as written.
void SetDbTranslator(std::function<QString(const QString&)> t);
