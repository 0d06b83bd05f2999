#pragma once
// The skin editor's reading aids on a skin text (line breaks as "\n"): the
// colour of every character (HTML tags blue, skin tags green, one-line
// comments grey, attribute names inside them red and their "=" and values
// black, everything else black), and the skin tag the caret stands in.
#include <QList>
#include <QRgb>
#include <QString>

namespace SkinColour {
constexpr QRgb Text = qRgb(0, 0, 0);
constexpr QRgb HtmlTag = qRgb(0, 0, 255);
constexpr QRgb SkinTag = qRgb(0, 128, 0);
constexpr QRgb Comment = qRgb(128, 128, 128);
constexpr QRgb AttributeName = qRgb(255, 0, 0);
}  // namespace SkinColour

// One colour for a run of characters; runs cover the text without gaps, in order.
struct SkinColourRun {
  int start = 0;
  int length = 0;
  QRgb colour = SkinColour::Text;
};
// The colours of the text: HTML tags, then skin tags, then comments, each
// pass over the earlier ones, with the attributes inside every match.
QList<SkinColourRun> SkinTextColourRuns(const QString& text);

// Where the caret stands: inside a skin tag ("<DP " or "<TRV ", any case)
// whose NAME attribute comes first, the tag's name in upper case and the
// position right after the closing quote of that name (where new attributes
// go); elsewhere inTag is false and the position 0.
struct SkinCaretContext {
  bool inTag = false;
  QString tagName;
  int attributeInsertPos = 0;
};
SkinCaretContext SkinCaretTagContext(const QString& text, int caret);
