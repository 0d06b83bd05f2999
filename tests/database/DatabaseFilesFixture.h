#pragma once
// Shared by the database-file and chooser tests: a user data folder with a
// database folder, a recording main window, scripted prompts and a recording
// audit hook.
#include <gtest/gtest.h>

#include <QDir>

#include "core/Globals.h"
#include "core/NullMainWindow.h"
#include "database/CrewMapping.h"
#include "database/AuditHooks.h"
#include "database/DatabaseFiles.h"
#include "database/DbInfo.h"
#include "platform/Prompts.h"
#include "support/TestSupport.h"

namespace dbfiles_test {

// Records the main window's operations as the database open calls them.
class RecordingMainWindow : public NullMainWindow {
 public:
  QStringList calls;
  void LoadDatabaseSettings() override {
    // The crew mapping is loaded before the settings.
    calls << QStringLiteral("LoadDatabaseSettings crew=%1").arg(CrewCategories.size());
    ShowLoanDueOnStartUp = ReadDbInfoBool("ShowLoanDueOnStartUp", false);
  }
  void TranslateMainWindow(bool toUser) override { calls << QStringLiteral("TranslateMainWindow %1").arg(toUser); }
  void EnableDBMenues(bool enable) override { calls << QStringLiteral("EnableDBMenues %1").arg(enable); }
  void SetFilterCountToolTip(const QString& path) override {
    calls << QStringLiteral("SetFilterCountToolTip %1 file=%2").arg(path, CurrentDatabaseFile);
  }
  void GetLastSelectedItem() override { calls << "GetLastSelectedItem"; }
  void FitCollectionListColumn() override { calls << "FitCollectionListColumn"; }
  void ShowLoansDue(bool showAlways) override { calls << QStringLiteral("ShowLoansDue %1").arg(showAlways); }
  void ClearAllProfileInfos() override { calls << "ClearAllProfileInfos"; }
};

struct Env {
  TempUserData user;
  RecordingMainWindow window;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  QStringList audit;
  Env() {
    setMainWindow(&window);
    SetAuditHook([this](const QString& kind, const QString& name, const QString&) { audit << kind + " " + name; });
    DatabaseFolder = user.path() + "db";
    QDir().mkpath(DatabaseFolder);
    qputenv("USER", "filmfan");
  }
  ~Env() {
    CurrentDatabase.reset();
    setMainWindow(nullptr);
    SetAuditHook({});
  }
  QString db(const QString& name) const { return DatabaseFolder + "/" + name; }
  QString lastMessage() const { return prompts.asked.empty() ? QString() : prompts.asked.back().text; }
  // A database made and closed again, ready to be opened.
  QString makeDatabase(const QString& name) {
    const QString path = db(name);
    EXPECT_TRUE(CreateDatabase(path));
    CurrentDatabase.reset();
    window.calls.clear();
    prompts.asked.clear();
    audit.clear();
    return path;
  }
};

}  // namespace dbfiles_test
