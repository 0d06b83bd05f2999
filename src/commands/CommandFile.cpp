#include "commands/CommandFile.h"

#include <QFileInfo>
#include <QWidget>
#include <QRegularExpression>
#include <exception>
#include <map>

#include "core/Globals.h"
#include "core/LongJob.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/UniFunctions.h"
#include "database/DatabaseFiles.h"
#include "platform/Process.h"
#include "platform/Prompts.h"
#include "shell/SaveQuestion.h"

namespace {
// Tested in this order: where one keyword begins another, the longer one comes first.
const QStringList kKeywords = {
    "exportprofiler2database",
    "importawardfile",
    "exporttrovalancollectionfiles",
    "exporttrovalancollection",
    "importprofilerdatabase",
    "exportaliastofile",
    "importaliasfromfile",
    "exportsqltofile",
    "importsqlfromfile",
    "importtranslationfromfile",
    "exporttranslationtofile",
    "opendatabase",
    "close",
    "runcommandfile",
    "shellcommand",
    "exporttvasprofiler3dataseparated",
    "exporttvasprofiler3data",
    "createdatabase",
    "exportprofiler3database",
    "createhtmlcollection",
    "compactdatabase",
    "exportawardsfile",
    "setskin",
    "exportadditionalinfos",
    "importadditionalinfos",
    "exportallawards",
    "exportstoreit",
};

// Keywords whose operation takes no argument: the rest of the line is ignored.
bool takesNoArgument(const QString& keyword) {
  return keyword == QLatin1String("close") || keyword == QLatin1String("exportallawards");
}

std::map<QString, CommandOperation>& registry();

void registerBuiltins(std::map<QString, CommandOperation>& r) {
  r["runcommandfile"] = [](const QString& file, QString& error) { return RunCommandFile(file, &error); };
  r["shellcommand"] = [](const QString& commandLine, QString& error) {
    const ProcessResult result = ShellAndWait(commandLine, 2, true);
    if (!result.finished()) {
      error = result.error;
      return false;
    }
    if (result.exitCode != 0)
      TraceLog("shellcommand: ret=" + QString::number(result.exitCode), TraceLevel::Error);
    return true;
  };
  r["setskin"] = [](const QString& skin, QString&) {
    CurrentSkin = skin;
    return true;
  };
  // Unloading the main window runs the shutdown, which ends the program;
  // without a main window only the command files stop.
  r["close"] = [](const QString&, QString&) {
    if (QWidget* w = mainWindow().widget()) w->close();
    return true;
  };
  // The database operations show their own refusals; a file that cannot be
  // made raises, which fails the line.
  // Another collection opens as by File > "Switch Database...": the windows
  // on the open one's records close (asking about their changes) first.
  r["opendatabase"] = [](const QString& file, QString& error) {
    if (!LetGoOfCollection(mainWindow().widget(), &error)) return false;
    OpenDatabase(file);
    return true;
  };
  r["createdatabase"] = [](const QString& file, QString& error) {
    if (!LetGoOfCollection(mainWindow().widget(), &error)) return false;
    if (CreateDatabase(file)) OpenDatabase(file);
    return true;
  };
  r["compactdatabase"] = [](const QString& file, QString&) {
    CompactDatabase(file);
    return true;
  };
}

std::map<QString, CommandOperation>& registry() {
  static std::map<QString, CommandOperation> r = [] {
    std::map<QString, CommandOperation> m;
    registerBuiltins(m);
    return m;
  }();
  return r;
}

// The canonical paths of the command files that are running, outermost first.
QStringList& runStack() {
  static QStringList s;
  return s;
}

bool& stopped() {
  static bool s = false;
  return s;
}

// Strips the space character only; tabs stay.
QString stripBlanks(const QString& s) {
  qsizetype begin = 0, end = s.size();
  while (begin < end && s[begin] == QLatin1Char(' ')) ++begin;
  while (end > begin && s[end - 1] == QLatin1Char(' ')) --end;
  return s.mid(begin, end - begin);
}

// True when the line begins with the (lower-case ASCII) keyword, letters compared without case.
bool beginsWith(const QString& line, const QString& keyword) {
  if (line.size() < keyword.size()) return false;
  for (qsizetype i = 0; i < keyword.size(); ++i) {
    const char16_t c = line[i].unicode();
    const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if (lower != keyword[i].unicode()) return false;
  }
  return true;
}

void reportFailure(const QString& description, const QString& line) {
  const QString text = description + "\r\n" + line;
  prompts().message(text, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Trovalan"));
  TraceLog(text, TraceLevel::Error);
}
}  // namespace

const QStringList& CommandKeywords() { return kKeywords; }

bool RegisterCommand(const QString& keyword, CommandOperation op) {
  const QString k = keyword.toLower();
  if (!kKeywords.contains(k)) return false;
  if (op) {
    registry()[k] = std::move(op);
    return true;
  }
  // Back to the interpreter's own operation, where it has one.
  std::map<QString, CommandOperation> builtins;
  registerBuiltins(builtins);
  const auto own = builtins.find(k);
  if (own != builtins.end()) registry()[k] = std::move(own->second);
  else registry().erase(k);
  return true;
}

CommandMatch MatchCommand(const QString& line) {
  const QString stripped = stripBlanks(line);
  for (const QString& k : kKeywords) {
    if (!beginsWith(stripped, k)) continue;
    return {k, takesNoArgument(k) ? QString() : stripBlanks(stripped.mid(k.size()))};
  }
  return {};
}

void CallCommand(const QString& line) {
  const QString stripped = stripBlanks(line);
  TraceLog("CallCommand: " + stripped, TraceLevel::Enter);
  const CommandMatch m = MatchCommand(stripped);
  if (m.keyword.isEmpty()) return;

  QString error;
  bool ok = false;
  try {
    const auto it = registry().find(m.keyword);
    if (it == registry().end()) error = QStringLiteral("\"%1\" is not available yet.").arg(m.keyword);
    else ok = it->second(m.argument, error);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  } catch (...) {
    error = QStringLiteral("Unknown error.");
  }
  if (ok && m.keyword == QLatin1String("close")) stopped() = true;
  if (ok) return;
  const QString description = error.isEmpty() ? QStringLiteral("The command failed.") : error;
  // A line stopped because the program ends or another collection opens
  // once the run has ended: no message may hold that up; the trace keeps it.
  if (LongJobsStopRequested()) TraceLog(description + "\r\n" + stripped, TraceLevel::Error);
  else reportFailure(description, stripped);
}

bool RunCommandFile(const QString& file, QString* error) {
  const QFileInfo fi(file);
  if (!fi.exists()) return true;  // nothing to run, nothing to report
  const auto refuse = [&](const QString& why) {
    if (error) {
      *error = why;
    } else {
      // Started from the menu or at start-up: nobody else will say it.
      prompts().message(why, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Trovalan"));
      TraceLog(why, TraceLevel::Error);
    }
    return false;
  };
  const QString key = fi.canonicalFilePath();
  if (runStack().contains(key)) return refuse(QStringLiteral("The command file %1 is already running.").arg(file));
  QString text;
  if (!fi.isFile() || !TryReadTextFile(file, text))
    return refuse(QStringLiteral("The command file %1 cannot be read.").arg(file));

  if (runStack().isEmpty()) stopped() = false;
  runStack().push_back(key);
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
  for (const QString& line : text.split(lineBreak)) {
    if (TerminationSignal) stopped() = true;  // ended by the system: no further line
    // A close or a switch waits for the run (started from the menu) and
    // asked it to stop: no further line runs on the collection that goes.
    if (LongJobsStopRequested() && !stopped()) {
      TraceLog(QStringLiteral("RunCommandFile: stopped after the line that ran, before: ") + stripBlanks(line),
               TraceLevel::Info);
      stopped() = true;
    }
    if (stopped()) break;
    CallCommand(line);
  }
  runStack().removeLast();
  return true;
}

bool CommandFilesStopped() { return stopped(); }

void RunCommandFileFromMenu(QWidget* owner) {
  const QString file = prompts().openFile(Translate(QStringLiteral("Please select a command file")),
                                          QStringLiteral("command.txt"),
                                          Translate(QStringLiteral("Command File")) + QStringLiteral(" (*)"), owner);
  if (file.isEmpty()) return;
  // A long job: a close or a switch meanwhile stops it after the line that
  // runs (a shell command it waits for, an import) and goes on once it has
  // ended. Its own "opendatabase" lines change the collection between lines.
  const LongJob job(QStringLiteral("RunCommandFile"), true);
  RunCommandFile(file);
}

void RegisterDatabaseFileCommands(std::function<bool(const QString&)> openDatabase,
                                  std::function<bool(const QString&)> createDatabase,
                                  std::function<bool(const QString&)> compactDatabase) {
  if (openDatabase)
    RegisterCommand("opendatabase", [openDatabase](const QString& file, QString& error) {
      if (!LetGoOfCollection(mainWindow().widget(), &error)) return false;
      openDatabase(file);
      return true;
    });
  if (createDatabase && openDatabase)
    RegisterCommand("createdatabase", [createDatabase, openDatabase](const QString& file, QString& error) {
      if (!LetGoOfCollection(mainWindow().widget(), &error)) return false;
      if (createDatabase(file)) openDatabase(file);
      return true;
    });
  if (compactDatabase)
    RegisterCommand("compactdatabase", [compactDatabase](const QString& file, QString&) {
      compactDatabase(file);
      return true;
    });
}

void RegisterCloseCommand(std::function<void()> closeMainWindow) {
  if (!closeMainWindow) {
    RegisterCommand("close", nullptr);
    return;
  }
  RegisterCommand("close", [closeMainWindow](const QString&, QString&) {
    closeMainWindow();
    return true;
  });
}
