#pragma once
// The file dialogs of the main window's File-menu commands, one table row per
// dialog: its filter (description and patterns, the first offered first), the
// file name it proposes, the extension a name typed without one gets, and its
// title. Each dialog starts from its own row, never from what an earlier
// dialog left behind.
#include <QString>
#include <utility>
#include <vector>

struct FileDialogSpec {
  const char* item;        // the menu item whose command asks
  bool save;               // a save dialog (asks before overwriting), else an open dialog
  std::vector<std::pair<const char*, const char*>> filters;  // English description, patterns split by ";"
  const char* fileName;    // proposed name, "" for none
  const char* defaultExt;  // given to a name typed without extension, "" for none
  const char* title;       // English title
};

const std::vector<FileDialogSpec>& FileDialogTable();
// The row of a menu item; nullptr for an item without a dialog.
const FileDialogSpec* FileDialogFor(const QString& item);
// The dialog's filter as shown: translated descriptions with their patterns,
// "Description (*.a *.b);;...".
QString FileDialogFilter(const FileDialogSpec& spec);
// Shows the item's dialog in the user data folder and returns the chosen file
// ("" after Cancel or for an item without a dialog).
QString AskFileFor(const QString& item);
