// The start with an old database: No to the upgrade question ends the program
// at once, without the chooser and without writing the shutdown settings.
#include <gtest/gtest.h>

#include "database/DatabaseFiles.h"
#include "database/SchemaUpgrade.h"
#include "platform/Prompts.h"
#include "shell/frmMain.h"
#include "support/SchemaFixture.h"
#include "support/TestSupport.h"
#include "ShellTestSupport.h"

TEST(StartupUpgrade, NoToTheQuestionEndsTheStartWithoutSaving) {
  FreshHome h;
  startupServices().openDatabase = DefaultStartupServices().openDatabase;
  InstallSchemaUpgrade();
  const QString path = h.home.path() + "/Old.mdb";
  MakeOldSchemaDatabase(path, 60);
  const QByteArray before = readBytes(path);
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  prompts.button(MsgResult::No);
  BareMainWindow w;
  EXPECT_FALSE(Form_Load(w, path));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].title, "Delete old data");
  EXPECT_EQ(h.choosersShown, 0);
  EXPECT_FALSE(CurrentDatabase);
  EXPECT_EQ(readBytes(path), before);
  const QStringList keys = SettingsKeys(SettingsFile);
  EXPECT_FALSE(keys.contains("Main/LastDatabase"));
  EXPECT_FALSE(keys.contains("Window/Height"));
  RemoveTempDataFolder();
}
