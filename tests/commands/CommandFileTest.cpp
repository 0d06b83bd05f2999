// The command-file interpreter: keyword matching, arguments, failing lines,
// nesting and the refusal of a file that would run itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QEvent>
#include <QRegularExpression>
#include <QWidget>
#include <QTemporaryFile>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

#include "commands/CommandFile.h"
#include "core/Globals.h"
#include "core/NullMainWindow.h"
#include "platform/Prompts.h"
#include "support/TestSupport.h"

namespace {
// Gives the keywords back their own operations when the test ends: a test's
// operation captures the test's locals, which are gone by the next test.
struct RestoreCommands {
  QStringList keywords;
  ~RestoreCommands() {
    // A null operation removes the test's own one. A keyword without a built-in operation is then
    // simply unavailable.
    for (const QString& k : keywords) RegisterCommand(k, nullptr);
  }
};

// Records every call of the keywords it is installed for, while it lives.
struct Recorder {
  QStringList calls;
  // Declared after calls, so it is destroyed first and the operations are unregistered while the
  // list they write to still exists.
  RestoreCommands installed;
  // The operation captures this recorder, which must therefore stay in place while the keyword is
  // installed. Result and error are returned on each call, so false with a text plays a failing
  // command.
  void on(const QString& keyword, bool result = true, const QString& error = QString()) {
    installed.keywords << keyword;
    RegisterCommand(keyword, [this, keyword, result, error](const QString& arg, QString& err) {
      calls << keyword + "(" + arg + ")";
      err = error;
      return result;
    });
  }
};

// Takes raw bytes, so a test decides on line ends, byte order mark and encoding itself.
QString writeCommandFile(const TempUserData& user, const QString& name, const QByteArray& text) {
  writeBytes(user.file(name), text);
  return user.file(name);
}
}  // namespace

// A line is matched by how it begins, and the first fitting keyword wins. That makes the order
// part of the behaviour: exporttrovalancollectionfiles has to stand before
// exporttrovalancollection, or it would be read as the shorter keyword with the argument "files".
TEST(CommandFile, KeywordTableInTestOrder) {
  const QStringList expected = {
      "exportprofiler2database", "importawardfile", "exporttrovalancollectionfiles", "exporttrovalancollection",
      "importprofilerdatabase", "exportaliastofile", "importaliasfromfile", "exportsqltofile", "importsqlfromfile",
      "importtranslationfromfile", "exporttranslationtofile", "opendatabase", "close", "runcommandfile",
      "shellcommand", "exporttvasprofiler3dataseparated", "exporttvasprofiler3data", "createdatabase",
      "exportprofiler3database", "createhtmlcollection", "compactdatabase", "exportawardsfile", "setskin",
      "exportadditionalinfos", "importadditionalinfos", "exportallawards", "exportstoreit"};
  EXPECT_EQ(CommandKeywords(), expected);
  // Every keyword can be reached: none is shadowed by an earlier one that begins it.
  const QStringList& k = CommandKeywords();
  // Only earlier keywords are tried as prefixes. A longer one standing before its own prefix is in
  // order.
  for (int i = 0; i < k.size(); ++i)
    for (int j = 0; j < i; ++j) EXPECT_FALSE(k[i].startsWith(k[j])) << k[i].toStdString();
}

TEST(CommandFile, MatchingTable) {
  // No space is needed after a keyword, so "setskinDark Blue" yields "Dark Blue". Keywords that
  // take no argument drop the rest of the line, as "closeNow please" shows. Quotes are kept as
  // part of the argument, and a line that matches nothing gives two empty strings.
  const struct { QString line, keyword, argument; } cases[] = {
      {"  OpenDataBase   /Data/My Films.MDB   ", "opendatabase", "/Data/My Films.MDB"},
      {"opendatabase\"/data/x.mdb\"", "opendatabase", "\"/data/x.mdb\""},
      {"importprofilerdatabase \"/in/Collection File.xml\"", "importprofilerdatabase", "\"/in/Collection File.xml\""},
      {"exporttrovalancollectionfiles /out/files", "exporttrovalancollectionfiles", "/out/files"},
      {"ExportTrovalanCollection /out/all.xml", "exporttrovalancollection", "/out/all.xml"},
      {"exportTVasProfiler3DataSeparated /tv", "exporttvasprofiler3dataseparated", "/tv"},
      {"exporttvasprofiler3data /tv", "exporttvasprofiler3data", "/tv"},
      {"setskinDark Blue", "setskin", "Dark Blue"},
      {"closeNow please", "close", ""},
      {"exportallawards /ignored", "exportallawards", ""},
      {"shellcommand  tar -c \"a b\" ", "shellcommand", "tar -c \"a b\""},
      {"opendatabase\t/x.mdb\t", "opendatabase", "\t/x.mdb\t"},  // only spaces are stripped
      {"\topendatabase /x.mdb", "", ""},                        // a leading tab matches nothing
      {"", "", ""},
      {"   ", "", ""},
      {"rem opendatabase /x.mdb", "", ""},
      {"open database /x.mdb", "", ""},
      {"ſetskin x", "", ""},  // letters fold to ASCII keywords only
  };
  for (const auto& c : cases) {
    const CommandMatch m = MatchCommand(c.line);
    EXPECT_EQ(m.keyword, c.keyword) << c.line.toStdString();
    EXPECT_EQ(m.argument, c.argument) << c.line.toStdString();
  }
}

// Covers four ways a line can go wrong: an operation that returns false, one that is not there,
// one that throws, and a line without a keyword. None of them may stop the lines below.
TEST(CommandFile, FailingLineIsReportedAndTheNextRuns) {
  TempUserData user;
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  Recorder rec;
  rec.on("opendatabase");
  rec.on("importsqlfromfile", false, "Invalid query file");
  // This keyword is registered without the recorder and needs its own cleanup.
  RestoreCommands restore{{"importawardfile"}};
  RegisterCommand("importawardfile", [](const QString&, QString&) -> bool { throw std::runtime_error("boom"); });
  RegisterCommand("exportstoreit", nullptr);
  rec.on("exportsqltofile");

  // Mixes what real files contain: a UTF-8 byte order mark, both kinds of line end, an empty line,
  // a byte that is not valid UTF-8 and a last line without an end.
  const QString file = writeCommandFile(user, "commands.txt",
                                        "\xEF\xBB\xBFopendatabase /data/films.mdb\r\n"
                                        "importsqlfromfile /in/queries.xml\r\n"
                                        "exportstoreit /out/storeit.txt\r\n"
                                        "importawardfile /in/awards.xml\r\n"
                                        "no keyword here\r\n"
                                        "\r\n"
                                        "setskin Caf\xE9\n"
                                        "exportsqltofile /out/q.xml");
  // True means that the file was run, not that its lines succeeded.
  ASSERT_TRUE(RunCommandFile(file));

  // The first entry also shows that the byte order mark was dropped, as otherwise the line would
  // not begin with its keyword.
  EXPECT_EQ(rec.calls, (QStringList{"opendatabase(/data/films.mdb)", "importsqlfromfile(/in/queries.xml)",
                                    "exportsqltofile(/out/q.xml)"}));
  // The single byte E9 cannot be UTF-8 before a line end and is read as one character of an 8-bit
  // encoding.
  EXPECT_EQ(CurrentSkin, QString::fromUtf8("Café"));
  // Three messages for eight lines: the line without a keyword goes to the trace alone, and the
  // empty line asks nothing. Each message ends with the line that failed, so the user can find it.
  ASSERT_EQ(p.asked.size(), 3u);
  EXPECT_EQ(p.asked[0].text, "Invalid query file\r\nimportsqlfromfile /in/queries.xml");
  EXPECT_EQ(p.asked[1].text, "\"exportstoreit\" is not available yet.\r\nexportstoreit /out/storeit.txt");
  EXPECT_EQ(p.asked[2].text, "boom\r\nimportawardfile /in/awards.xml");
  const QString trace = user.readTrace();
  EXPECT_TRUE(trace.contains("Invalid query file\r\nimportsqlfromfile /in/queries.xml"));
  EXPECT_TRUE(trace.contains("CallCommand: no keyword here"));
}

TEST(CommandFile, NestedFilesAndRecursionRefused) {
  TempUserData user;
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  Recorder rec;
  rec.on("exportsqltofile");
  const QString a = user.file("a.txt"), b = user.file("b.txt");
  // Two of these lines name no existing file: one path was not created, and the other keeps its
  // quotes. Both are passed over without a message.
  writeCommandFile(user, "a.txt",
                   ("exportsqltofile a1\n"
                    "runcommandfile " + b + "\n"
                    "runcommandfile " + user.file("missing.txt") + "\n"
                    "runcommandfile \"" + b + "\"\n"  // quotes kept: names no file
                    "exportsqltofile a2\n").toUtf8());
  // Tries to run its caller and then itself under another spelling. The second is caught only if
  // paths are compared after "/./" has been resolved.
  writeCommandFile(user, "b.txt",
                   ("exportsqltofile b1\n"
                    "runcommandfile " + a + "\n"
                    "runcommandfile " + user.path() + "/./b.txt\n"
                    "exportsqltofile b2\n").toUtf8());

  ASSERT_TRUE(RunCommandFile(a));
  // A nested file runs to its end before the caller's next line, so b1 and b2 stand between a1 and
  // a2. The refused lines stop neither file.
  EXPECT_EQ(rec.calls, (QStringList{"exportsqltofile(a1)", "exportsqltofile(b1)", "exportsqltofile(b2)",
                                    "exportsqltofile(a2)"}));
  ASSERT_EQ(p.asked.size(), 2u);
  EXPECT_EQ(p.asked[0].text, "The command file " + a + " is already running.\r\nruncommandfile " + a);
  EXPECT_TRUE(p.asked[1].text.startsWith("The command file " + user.path() + "/./b.txt is already running."));

  // Run again from the top: nothing of the earlier run is left on the stack.
  rec.calls.clear();
  // If a or b were still marked as running after the first run, this call would be refused and
  // would record nothing.
  ASSERT_TRUE(RunCommandFile(b));
  EXPECT_EQ(rec.calls.first(), "exportsqltofile(b1)");
  // A file that does not exist counts as success, unlike one that exists and cannot be read.
  EXPECT_TRUE(RunCommandFile(user.file("missing.txt")));

  // A file that cannot be read: the reason goes to the caller, or to the user.
  QString error;
  p.asked.clear();
  // A folder exists but has no content to read. With an error pointer the reason is returned and
  // nobody is asked; without one the same text goes to a prompt.
  EXPECT_FALSE(RunCommandFile(user.path(), &error));
  EXPECT_EQ(error, "The command file " + user.path() + " cannot be read.");
  EXPECT_TRUE(p.asked.empty());
  EXPECT_FALSE(RunCommandFile(user.path()));
  ASSERT_EQ(p.asked.size(), 1u);
  EXPECT_EQ(p.asked[0].text, error);
}

TEST(CommandFile, CloseEndsEveryRunningFile) {
  TempUserData user;
  Recorder rec;
  rec.on("exportsqltofile");
  int closed = 0;
  RestoreCommands restore{{"close"}};
  RegisterCloseCommand([&] { ++closed; });
  // The keyword is in capitals here, and i2 after it must not run.
  const QString inner = writeCommandFile(user, "inner.txt", "exportsqltofile i1\nCLOSE\nexportsqltofile i2\n");
  const QString outer = writeCommandFile(
      user, "outer.txt", ("exportsqltofile o1\nruncommandfile " + inner + "\nexportsqltofile o2\n").toUtf8());
  ASSERT_TRUE(RunCommandFile(outer));
  EXPECT_EQ(closed, 1);
  // o2 is absent as well: the close in the inner file also ended the outer one, while the
  // operation itself ran once.
  EXPECT_EQ(rec.calls, (QStringList{"exportsqltofile(o1)", "exportsqltofile(i1)"}));
}

TEST(CommandFile, ShellCommandRunsWithoutAShell) {
  TempUserData user;
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  const QString script = user.file("args.sh");
  // Writes each argument on a line of its own, which shows where one ends and the next begins. It
  // appends, so both runs stay visible, and exits with 5 to play a program that fails.
  writeBytes(script, "#!/bin/sh\nfor a; do printf '%s\\n' \"$a\"; done >> \"$TRV_ARGS_OUT\"\nexit 5\n");
  // The script is started directly as a program and needs the right to be executed.
  QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // The output path goes through the environment, which the started program inherits, and so stays
  // out of the arguments under test.
  qputenv("TRV_ARGS_OUT", user.file("args.txt").toLocal8Bit());
  const QString file = writeCommandFile(user, "cmd.txt",
                                        ("shellcommand " + script + " \"two words\" *.txt $HOME;x\n"
                                         "shellcommand " + user.file("no-such-program") + " arg\n"
                                         "shellcommand " + script + " again\n").toUtf8());
  ASSERT_TRUE(RunCommandFile(file));
  // Quotes hold "two words" together and are removed. The pattern, the variable and the semicolon
  // arrive unchanged because no shell expands them. The last line shows that neither the exit code
  // nor the program that could not start ended the file.
  EXPECT_EQ(readBytes(user.file("args.txt")), "two words\n*.txt\n$HOME;x\nagain\n");
  ASSERT_EQ(p.asked.size(), 1u);  // the program that cannot start; exit code 5 is traced only
  EXPECT_TRUE(p.asked[0].text.contains("could not be started"));
  EXPECT_TRUE(p.asked[0].text.endsWith("\r\nshellcommand " + user.file("no-such-program") + " arg"));
  EXPECT_TRUE(user.readTrace().contains("shellcommand: ret=5"));
}

TEST(CommandFile, DatabaseFileCommands) {
  TempUserData user;
  QStringList calls;
  bool createResult = false;
  RestoreCommands restore{{"opendatabase", "createdatabase", "compactdatabase"}};
  // The operations capture by reference, so the test can change createResult between two commands.
  RegisterDatabaseFileCommands([&](const QString& f) { calls << "open " + f; return true; },
                               [&](const QString& f) { calls << "create " + f; return createResult; },
                               [&](const QString& f) { calls << "compact " + f; return false; });
  // A failed creation must not be followed by an open. After createResult becomes true the same
  // command gives two entries, "create" and "open", which makes five entries for four commands.
  CallCommand("createdatabase /db/new.mdb");
  createResult = true;
  CallCommand("CreateDatabase /db/new.mdb");
  CallCommand("compactdatabase /db/old.mdb");
  CallCommand("opendatabase /db/old.mdb");
  EXPECT_EQ(calls, (QStringList{"create /db/new.mdb", "create /db/new.mdb", "open /db/new.mdb",
                                "compact /db/old.mdb", "open /db/old.mdb"}));
}

#include "../database/DatabaseFilesFixture.h"

TEST(CommandFile, DatabaseLinesRunTheDatabaseOperations) {
  dbfiles_test::Env env;
  // The space in the folder's name checks that a path is taken whole without quotes.
  const QString folder = env.user.path() + "my films/";
  QDir().mkpath(folder);
  const QString path = folder + "New Films.mdb";
  // The single successful database line is the second. The others fail for the reasons beside
  // them, and setskin at the end proves that the file was run through.
  const QString file = writeCommandFile(env.user, "db.txt",
                                        ("compactdatabase " + path + "\n"          // not there yet
                                         "  CreateDataBase   " + path + "   \n"    // made and opened
                                         "createdatabase " + path + "\n"           // refused: exists
                                         "compactdatabase " + path + "\n"          // refused: open
                                         "opendatabase \"" + path + "\"\n"         // quotes name no file
                                         "setskin Dark\n").toUtf8());
  ASSERT_TRUE(RunCommandFile(file));
  ASSERT_TRUE(CurrentDatabase);
  // Still the database made by the second line: the refused commands after it neither closed nor
  // replaced it.
  EXPECT_EQ(QFileInfo(CurrentDatabase->path()).absoluteFilePath(), QFileInfo(path).absoluteFilePath());
  EXPECT_EQ(CurrentSkin, "Dark");
  // Every refusal was the operation's own message, none a failing line.
  EXPECT_GE(env.prompts.asked.size(), 3u);
  bool existsMessage = false;
  // A failing line would have its own text added after a line break, as in the tests above. The
  // pattern looks for that, since the operations have already told the user and a second report
  // would repeat them.
  for (const PromptRequest& r : env.prompts.asked) {
    EXPECT_FALSE(r.text.contains(QRegularExpression("\r\n\\s*(compact|create|open)database",
                                                    QRegularExpression::CaseInsensitiveOption)))
        << r.text.toStdString();
    existsMessage = existsMessage || r.text == "Database with this name already exists!";
  }
  EXPECT_TRUE(existsMessage);
}

namespace {
// A main window that counts the close events its widget gets, installed for
// the life of the object.
struct CountedMainWindow : NullMainWindow, QObject {
  QWidget w;
  int closes = 0;
  CountedMainWindow() {
    // Watching the widget from outside counts close events without a subclass of QWidget.
    w.installEventFilter(this);
    setMainWindow(this);
  }
  // Clears the global pointer before the object it points to is gone.
  ~CountedMainWindow() override { setMainWindow(nullptr); }
  QWidget* widget() override { return &w; }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Close) ++closes;
    // False lets the event go on to the widget, so it closes as usual.
    return false;
  }
};
}  // namespace

// With no replacement registered, close sends a close event to the main window's widget and ends
// the file, so the skin keeps its old value.
TEST(CommandFile, CloseUnloadsTheMainWindow) {
  TempUserData user;
  CountedMainWindow window;
  const QString file = writeCommandFile(user, "c.txt", "close\nsetskin After\n");
  CurrentSkin = "Before";
  ASSERT_TRUE(RunCommandFile(file));
  EXPECT_EQ(window.closes, 1);
  EXPECT_EQ(CurrentSkin, "Before");
}

TEST(CommandFile, AnEmptyOperationBringsBackTheInterpretersOwn) {
  TempUserData user;
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  CountedMainWindow window;
  int replacedCloses = 0;
  // The replacement is withdrawn at once by an empty function. The close at the end must reach the
  // window and leave this counter at 0.
  RegisterCloseCommand([&] { ++replacedCloses; });
  RegisterCloseCommand({});
  RegisterCommand("setskin", [](const QString&, QString&) { return true; });
  CurrentSkin = "Before";
  // The replacement does nothing, so an unchanged skin proves that it ran in place of the built-in
  // operation.
  CallCommand("setskin Replaced");
  EXPECT_EQ(CurrentSkin, "Before");
  // Registering ignores case just as matching does. The result tells whether the keyword is known,
  // and "nokeyword" gives false below.
  EXPECT_TRUE(RegisterCommand("SetSkin", nullptr));
  // A keyword the interpreter has no operation of is left without one.
  RegisterCommand("exportstoreit", [](const QString&, QString&) { return true; });
  RegisterCommand("exportstoreit", nullptr);

  ASSERT_TRUE(RunCommandFile(writeCommandFile(user, "own.txt", "setskin Own\nexportstoreit /x.txt\nclose\n")));
  EXPECT_EQ(CurrentSkin, "Own");
  EXPECT_EQ(window.closes, 1);
  EXPECT_EQ(replacedCloses, 0);
  ASSERT_EQ(p.asked.size(), 1u);
  // For exportstoreit there is no built-in operation to return to, so the line is reported as not
  // available.
  EXPECT_EQ(p.asked[0].text, "\"exportstoreit\" is not available yet.\r\nexportstoreit /x.txt");
  EXPECT_FALSE(RegisterCommand("nokeyword", nullptr));
}

// Standard error is pointed at a temporary file while the command file runs, because the messages
// are written to the process's stream and cannot be taken from a prompt object.
TEST(CommandFile, HeadlessRunReportsFailingLinesOnStandardError) {
  TempUserData user;
  setPrompts(nullptr);  // offscreen: prompts are answered by default and written to stderr
  RegisterCommand("exportstoreit", nullptr);
  const QString file = writeCommandFile(user, "h.txt", "exportstoreit /out/x.txt\nsetskin Next\n");

  QTemporaryFile err;
  ASSERT_TRUE(err.open());
  // Flushed before the switch so that older output does not land in the file, and again before
  // switching back so that the new output does.
  std::fflush(stderr);
  // Keeps a second descriptor of the real stream, which is the way back after dup2() has replaced
  // it.
  const int saved = dup(STDERR_FILENO);
  dup2(err.handle(), STDERR_FILENO);
  const bool ran = RunCommandFile(file);
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  // The duplicated descriptor shares its position with the file, which stands at the end after
  // writing.
  err.seek(0);
  const QString out = QString::fromLocal8Bit(err.readAll());

  EXPECT_TRUE(ran);
  EXPECT_TRUE(out.contains("\"exportstoreit\" is not available yet.")) << out.toStdString();
  EXPECT_TRUE(out.contains("exportstoreit /out/x.txt")) << out.toStdString();
  EXPECT_EQ(CurrentSkin, "Next");
  EXPECT_TRUE(user.readTrace().contains("\"exportstoreit\" is not available yet.\r\nexportstoreit /out/x.txt"));
}

TEST(CommandFile, MenuAsksForTheFileAndRunsIt) {
  TempUserData user;
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  const QString file = writeCommandFile(user, "menu.txt", "setskin FromMenu\n");
  CurrentSkin = "Before";
  // The cancelled dialog uses the first queued reply, and no file may be run. The second call gets
  // the path.
  p.cancel();
  RunCommandFileFromMenu();
  EXPECT_EQ(CurrentSkin, "Before");
  p.answer(file);
  RunCommandFileFromMenu();
  EXPECT_EQ(CurrentSkin, "FromMenu");
  // Both calls opened the dialog, the cancelled one included, and the first is checked for its
  // kind, title and suggested name.
  ASSERT_EQ(p.asked.size(), 2u);
  EXPECT_EQ(p.asked[0].kind, PromptRequest::OpenFile);
  EXPECT_EQ(p.asked[0].title, "Please select a command file");
  EXPECT_EQ(p.asked[0].defaultValue, "command.txt");
}
