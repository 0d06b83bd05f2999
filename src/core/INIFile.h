#pragma once
#include <QString>

// One key of "Settings.ini". Sections and keys match without regard to case;
// the whole file is read on every call and rewritten whole on every write.
QString GetINIString(const QString& section, const QString& key, const QString& defaultValue, const QString& file);
bool WriteINIString(const QString& section, const QString& key, const QString& value, const QString& file);
