#pragma once
// Labels that act as links: the link colour (RGB 57/107/165), red and
// underlined while the mouse is over them; a click opens the link through the
// prompt interface. Only web, mail and existing local files ("App:" + path)
// open anything.
#include <QColor>
#include <QString>
#include <optional>

class QLabel;

inline QColor HyperlinkNormalColor() { return QColor(57, 107, 165); }
inline QColor HyperlinkHoverColor() { return QColor(255, 0, 0); }

// What a link opens: "http://", "https://" and "mailto:" links as they are,
// "www." with "http://" in front, "App:" + path as the file URL of an
// existing regular file that is not a program; nullopt for anything else
// (prefixes compare with letter case).
std::optional<QString> HyperlinkTarget(const QString& link);
// Opens the link's target; false when the link opens nothing or no program
// took it (traced).
bool OpenLink(const QString& link);

// Makes label a link: its text, the stored link, the normal look, the hover
// look on entering and the normal one on leaving, a click opens the link
// (an empty link leaves the click to the label's owner).
void InitHyperlink(QLabel* label, const QString& text, const QString& link);
// Gives label its normal look (link colour, no underline).
void SetHyperlinkStyle(QLabel* label);
// The hover (inside) or normal look.
void HyperlinkHover(QLabel* label, bool inside);
// The link stored with a label.
QString HyperlinkOf(const QLabel* label);
