#pragma once
// The per-database view settings of the main window, kept in the open
// database's DbInfo table: the program-wide flags, the View menu's check
// marks, the toolbar and the folders of covers and headshots.
#include <QLocale>
#include <functional>

class frmMain;

// The user's language that a new database's LocalLanguage is taken from;
// tests replace it. An empty function restores the system locale's language.
void SetUserLanguageSource(std::function<QLocale::Language()> source);

// Applies the settings of CurrentDatabase; called by the database open.
void LoadDatabaseSettings(frmMain& w);
// Writes the settings the user changes through the main window; nothing
// without an open database.
void SaveDatabaseSettings(frmMain& w);
