#pragma once
// Connects the main window's File-menu side-file commands and its editor
// openers to the frame's menu items, and holds the export lock the main
// window's EnableExport forwards to.
#include <QObject>

class frmMain;

class MainCommands : public QObject {
  Q_OBJECT
 public:
  explicit MainCommands(frmMain* window);
  void EnableExport(bool busy);

 private:
  frmMain* window_;
};
