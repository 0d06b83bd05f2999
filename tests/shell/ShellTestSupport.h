#pragma once
// A fresh home folder for one start of the program: HOME points at a new
// folder, the program folder holds the given default "Settings.ini", and the
// start's services are recorded instead of opening real files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <functional>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "database/Schema.h"
#include "shell/Shutdown.h"
#include "shell/Startup.h"

struct FreshHome {
  QTemporaryDir home;
  QTemporaryDir program;
  QStringList opened, commandFiles;
  int choosersShown = 0;
  bool openSucceeds = true;

  explicit FreshHome(const QByteArray& defaultSettings = QByteArray(), bool withDefaults = true) {
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_DOCUMENTS_DIR");
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    ProgramFolder = program.path() + "/";
    if (withDefaults) {
      QFile f(ProgramFolder + "Settings.ini");
      f.open(QIODevice::WriteOnly);
      f.write(defaultSettings);
    }
    UserDataFolder.clear();
    SettingsFile.clear();
    CurrentDatabase.reset();
    auto& s = startupServices();
    s.openDatabase = [this](const QString& path) {
      opened << path;
      if (!openSucceeds) return false;
      CurrentDatabase = Database::openMemory();
      CreateSchema(*CurrentDatabase);
      return true;
    };
    s.showDatabaseChooser = [this](QWidget*) -> QWidget* {
      ++choosersShown;
      return nullptr;
    };
    s.runCommandFile = [this](const QString& file) { commandFiles << file; };
    EndProgram() = [](int) {};
  }
  ~FreshHome() {
    CurrentDatabase.reset();
    startupServices() = DefaultStartupServices();
  }
  QString documents() const { return home.path() + "/Documents/Trovalan/"; }
  QString ini(const QString& section, const QString& key, const QString& def = "<none>") const {
    return GetINIString(section, key, def, SettingsFile);
  }
  // An existing file whose name contains ".mdb", for the start to find.
  QString touch(const QString& name) const {
    const QString path = home.path() + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    return path;
  }
};

// Every "section/key" written in a settings file, in file order.
inline QStringList SettingsKeys(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList keys;
  QString section;
  for (QString line : QString::fromUtf8(f.readAll()).split('\n')) {
    line = line.trimmed();
    if (line.startsWith('[')) section = line.mid(1, line.size() - 2);
    else if (line.contains('=')) keys << section + "/" + line.section('=', 0, 0);
  }
  return keys;
}
