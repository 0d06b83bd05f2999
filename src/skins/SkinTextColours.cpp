/*
 * Computes two things from a skin text without changing it: a colour for each character, and the
 * skin tag around a caret position. The colouring paints into one array with an entry per
 * character; later passes overwrite earlier ones, so their order decides which colour wins, and
 * the array is then folded into runs. The caret lookup is separate: it searches back from the
 * caret for an opening tag, then forward for its end.
 */
#include "skins/SkinTextColours.h"

#include <QRegularExpression>
#include <QVector>
#include <algorithm>

namespace {

void paint(QVector<QRgb>& colours, qsizetype start, qsizetype length, QRgb colour) {
  for (qsizetype i = start; i < start + length && i < colours.size(); ++i) colours[i] = colour;
}

// Every match of the pattern in its colour, with the attribute names inside
// it red and each attribute's "=" and value black.
void colourMatches(const QString& text, QVector<QRgb>& colours, const QRegularExpression& pattern, QRgb colour) {
  // Group 1 is the name, 2 the "=", 3 the value, which ends at the next double quote.
  static const QRegularExpression attribute(QStringLiteral("\\b(\\w+)(=)\"(.*?)\""),
                                            QRegularExpression::CaseInsensitiveOption);
  auto tags = pattern.globalMatch(text);
  while (tags.hasNext()) {
    const QRegularExpressionMatch tag = tags.next();
    paint(colours, tag.capturedStart(), tag.capturedLength(), colour);
    auto attributes = attribute.globalMatch(tag.captured());
    while (attributes.hasNext()) {
      const QRegularExpressionMatch a = attributes.next();
      // Positions in the attribute match count from the start of the tag, so the tag's own start
      // is added.
      const qsizetype base = tag.capturedStart() + a.capturedStart();
      const qsizetype nameLength = a.capturedLength(1);
      paint(colours, base, nameLength, SkinColour::AttributeName);
      paint(colours, base + nameLength, 1, SkinColour::Text);
      // Skips the "=" and the opening quote, so both quotes keep the tag's colour: in Name="x" the
      // name takes 0 to 3, "=" is 4 and the value starts at 6.
      paint(colours, base + nameLength + 2, a.capturedLength(3), SkinColour::Text);
    }
  }
}

}  // namespace

QList<SkinColourRun> SkinTextColourRuns(const QString& text) {
  // "." stops at a line feed, so no tag or comment reaches across lines.
  static const QRegularExpression html(QStringLiteral("</?\\w+( .+?)?/?>"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression skin(QStringLiteral("<(TRV|DP) Name=\".*?\"\\s*/?>"),
                                       QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression comment(QStringLiteral("<!--.*?-->"), QRegularExpression::CaseInsensitiveOption);
  QVector<QRgb> colours(text.size(), SkinColour::Text);
  // A skin tag also matches the HTML pattern, so it is painted blue first and green after.
  // Comments come last and cover tags inside them.
  colourMatches(text, colours, html, SkinColour::HtmlTag);
  colourMatches(text, colours, skin, SkinColour::SkinTag);
  colourMatches(text, colours, comment, SkinColour::Comment);
  QList<SkinColourRun> runs;
  // Colours black, black, blue give the runs {0, 2} and {2, 1}; an empty text gives no runs.
  for (int i = 0; i < colours.size();) {
    int j = i + 1;
    while (j < colours.size() && colours[j] == colours[i]) ++j;
    runs.append({i, j - i, colours[i]});
    i = j;
  }
  return runs;
}

SkinCaretContext SkinCaretTagContext(const QString& text, int caret) {
  // Letter case is ignored in place, so that positions stay those of the text.
  constexpr auto ci = Qt::CaseInsensitive;
  SkinCaretContext context;
  const int p = std::clamp(caret, 0, int(text.size()));
  const QStringView before = QStringView(text).left(p);
  const int lastClose = int(before.lastIndexOf(QLatin1Char('>')));
  int start = int(before.lastIndexOf(QLatin1String("<dp "), ci));
  // A ">" between the tag's start and the caret means that tag has already ended.
  if (start < 0 || lastClose > start) {
    start = int(before.lastIndexOf(QLatin1String("<trv "), ci));
    if (start < 0 || lastClose > start) return context;
  }
  const int close = int(text.indexOf(QLatin1Char('>'), std::max(p - 1, 0)));
  if (close < 0) return context;
  const QStringView tag = QStringView(text).mid(start, close - start + 1);
  int nameAt = int(tag.indexOf(QLatin1String("<dp name=\""), 0, ci));
  // The length of the searched text up to and including the opening quote, 10 here and 11 for the
  // other tag.
  int lead = 10;
  if (nameAt < 0) {
    nameAt = int(tag.indexOf(QLatin1String("<trv name=\""), 0, ci));
    lead = 11;
  }
  if (nameAt < 0) return context;
  const int nameStart = nameAt + lead;
  const int nameEnd = int(tag.indexOf(QLatin1Char('"'), nameStart));
  if (nameEnd < 0) return context;
  context.inTag = true;
  context.tagName = tag.mid(nameStart, nameEnd - nameStart).toString().toUpper();
  // For <DP NAME="TITLE"> at position 0 the name starts at 10, its closing quote is at 15 and the
  // result is 16.
  context.attributeInsertPos = start + nameEnd + 1;
  return context;
}
