#pragma once
// The one font of the main window's lists and trees, chosen per database
// (DbInfo "FontName" and "FontSize").
#include <QList>
#include <QString>

class frmMain;
class QWidget;

// The twelve lists and trees that take the font, in their order: the
// collection, season, episode, appearance, cast and crew lists, the crew and
// awards trees, the subtitle and audio lists of the Audio/Video pane and the
// genre and studio lists of the Details pane.
QList<QWidget*> FontControls(frmMain& w);
// Applies the font to them, none bold, and redraws them.
void SetFonts(frmMain& w, const QString& fontName, double fontSize);
// The list font sizes the program accepts: 6 to 72 points.
bool IsFontSizeInRange(double size);
// A stored FontSize ("." as decimal point, also "," is read); def for a text
// that is no size in that range.
double ParseFontSize(const QString& stored, double def = 8.25);
