/*
 * Gathers the widgets that share the list font and gives them one family and size. SetFonts asks
 * FontControls for its targets on each call, and ParseFontSize checks stored text with
 * IsFontSizeInRange.
 */
#include "shell/ListFonts.h"

#include <QLocale>
#include <QListWidget>
#include <QTreeWidget>
#include <QWidget>

#include "shell/ShellWidgets.h"

#include "core/Globals.h"
#include "core/Trace.h"
#include "shell/frmMain.h"

QList<QWidget*> FontControls(frmMain& w) {
  const auto& u = w.ui();
  QList<QWidget*> controls;
  for (QWidget* c : std::initializer_list<QWidget*>{u.listSeries, u.listSeasons, u.listEpisodes, u.listAppearences,
                                                    u.ListCast, u.ListCrew, u.treeCrew, u.treeAwards})
    controls << c;
  // These lists are found by name inside their panes, because the panes can be replaced at run
  // time; a list that is not found is left out.
  for (const char* name : {"listSubtitles", "listAudio"})
    if (auto* c = u.AV->findChild<QWidget*>(QString::fromLatin1(name))) controls << c;
  for (const char* name : {"listGenres", "listStudios"})
    if (auto* c = u.Details->findChild<QWidget*>(QString::fromLatin1(name))) controls << c;
  return controls;
}

void SetFonts(frmMain& w, const QString& fontName, double fontSize) {
  QString size = QString::number(fontSize);
  size.replace(QLatin1Char('.'), DecimalSeparator);
  TraceLog(QStringLiteral("SetFonts (") + fontName + QStringLiteral(", ") + size + QLatin1Char(')'), TraceLevel::Enter);
  for (QWidget* c : FontControls(w)) {
    QFont f = c->font();
    f.setBold(false);
    // A size of zero or less, or an empty name, leaves that part of the font unchanged.
    if (fontSize > 0) f.setPointSizeF(fontSize);
    if (!fontName.isEmpty()) f.setFamily(fontName);
    c->setFont(f);
    c->update();
  }
}

double ParseFontSize(const QString& stored, double def) {
  QString text = stored.trimmed();
  // "8,25" is read as 8.25, but "1,234.5" becomes "1.234.5", which is no number and yields def.
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double size = QLocale::c().toDouble(text, &ok);
  return ok && IsFontSizeInRange(size) ? size : def;
}

bool IsFontSizeInRange(double size) { return size >= 6 && size <= 72; }
