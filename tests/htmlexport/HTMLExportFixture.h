#pragma once
// The HTML export tests' collection: an empty database in memory, a private
// user data folder with skins made on demand, and an export and cover folder.
#include <QDir>
#include <QStringList>
#include <ostream>

#include "core/Globals.h"
#include "core/NullMainWindow.h"
#include "core/UniFunctions.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "support/TestSupport.h"


// The View menu choices the options' defaults follow.
struct ViewMenuWindow : NullMainWindow {
  bool original = false, description = false;
  bool UseOriginalTitle() const override { return original; }
  bool ShowDescription() const override { return description; }
};

struct HTMLExportCollection {
  TempUserData user;
  std::unique_ptr<Database> old;
  QString oldSkin = CurrentSkin, oldCovers = CoverFolder;
  ViewMenuWindow window;

  HTMLExportCollection() {
    auto db = Database::openMemory();
    CreateSchema(*db);
    old = std::move(CurrentDatabase);
    CurrentDatabase = std::move(db);
    QDir().mkpath(user.path() + "Skins");
    QDir().mkpath(user.path() + "Covers");
    QDir().mkpath(exportFolder());
    CoverFolder = user.path() + "Covers/";
    setMainWindow(&window);
  }
  ~HTMLExportCollection() {
    setMainWindow(nullptr);
    CurrentDatabase = std::move(old);
    CurrentSkin = oldSkin;
    CoverFolder = oldCovers;
  }
  void exec(const QString& sql, const DbParams& p = {}) { CurrentDatabase->executeChecked(sql, p); }
  QString exportFolder() const { return user.path() + "site/"; }
  QString skinFolder(const QString& name) const { return user.path() + "Skins/" + name + "/"; }

  // A skin folder with its template (UTF-8 with a byte-order mark).
  void skin(const QString& name, const QString& html) {
    QDir().mkpath(skinFolder(name));
    WriteUTF8File(html, skinFolder(name) + "Skin.html");
  }
  void profile(const QString& id, const QString& title, const QVariant& colType = QStringLiteral("Owned"),
               const QVariant& medium = QStringLiteral("DVD")) {
    exec("INSERT INTO Profiles (ProfileID, Title, SortTitle, ColType, Medium) VALUES (?, ?, ?, ?, ?)",
         {id, title, title, colType, medium});
  }
  // The stored DbInfo value, or "<none>" without a row.
  QString stored(const QString& key) {
    Recordset rs = CurrentDatabase->openRecordset("SELECT InfoValue FROM DbInfo WHERE InfoName = ?", {key});
    return rs.eof() ? QStringLiteral("<none>") : rs.text("InfoValue");
  }
  void store(const QString& key, const QString& value) {
    exec("DELETE FROM DbInfo WHERE InfoName = ?", {key});
    exec("INSERT INTO DbInfo (InfoName, InfoValue) VALUES (?, ?)", {key, value});
  }
};
