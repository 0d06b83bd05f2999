// The skin editor's colours of a skin text and the skin tag under the caret.
#include <gtest/gtest.h>

#include "skins/SkinTextColours.h"

namespace {

// Walks the runs in list order and takes the first whose half-open range [start, start + length)
// holds the index. If none does, the result is qRgb(1, 2, 3), which name() turns into "none", so a
// gap in the runs fails any expected colour.
QRgb colourAt(const QString& text, int index) {
  for (const SkinColourRun& run : SkinTextColourRuns(text))
    if (index >= run.start && index < run.start + run.length) return run.colour;
  return qRgb(1, 2, 3);
}

// Colours become words so that a failed comparison prints something readable. The case labels need
// the SkinColour values to be distinct compile-time constants.
const char* name(QRgb c) {
  switch (c) {
    case SkinColour::Text: return "black";
    case SkinColour::HtmlTag: return "blue";
    case SkinColour::SkinTag: return "green";
    case SkinColour::Comment: return "grey";
    case SkinColour::AttributeName: return "red";
    default: return "none";
  }
}

}  // namespace

TEST(SkinTextColours, TagsCommentsAndAttributes) {
  // Each case: a text, a piece of it (its first occurrence, or the one after
  // `after`), and the colour every character of the piece has.
  const struct {
    const char* text;
    const char* piece;
    const char* colour;
    // Rows with three values leave this empty; the search for the piece then starts at index 0.
    const char* after = "";
  } cases[] = {
      {"<DP NAME=\"TITLE\">", "<DP ", "green"},
      {"<DP NAME=\"TITLE\">", "NAME", "red"},
      {"<DP NAME=\"TITLE\">", "=", "black"},
      {"<DP NAME=\"TITLE\">", "TITLE", "black"},
      {"<DP NAME=\"TITLE\">", "\">", "green"},
      {"x <b>bold</b> y", "<b>", "blue"},
      {"x <b>bold</b> y", "bold", "black"},
      {"x <b>bold</b> y", "</b>", "blue"},
      {"a <!-- note --> b", "<!-- note -->", "grey"},
      {"a <!-- note\nmore --> b", "<!-- note", "black"},
      {"a <!-- note\nmore --> b", "more -->", "black"},
      {"<DP NAME=\"CAST\" ShowRoles=\"YES\" Divider=\", \">", "ShowRoles", "red"},
      {"<DP NAME=\"CAST\" ShowRoles=\"YES\" Divider=\", \">", "YES", "black"},
      {"<DP NAME=\"CAST\" ShowRoles=\"YES\" Divider=\", \">", "Divider", "red"},
      {"<DP NAME=\"CAST\" ShowRoles=\"YES\" Divider=\", \">", ", ", "black", "Divider"},
      {"<DP NAME=\"CAST\" ShowRoles=\"YES\" Divider=\", \">", "\" ", "green", "YES"},
      {"<DP NAME=\"CAST\" ShowRoles=\"YES\" Divider=\", \">", "\">", "green", "Divider"},
      {"<dp name=\"title\"/>", "<dp ", "green"},
      {"<a href=\"x.html\">", "href", "red"},
      {"<a href=\"x.html\">", "<a ", "blue"},
      {"<!-- <b class=\"c\"> -->", "class", "red"},
      {"<!-- <b class=\"c\"> -->", "\"> -->", "grey", "class=\"c"},
      {"<!-- <b class=\"c\"> -->", "c", "black", "class=\""},
      {"plain < text > here", "< text >", "black"},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    // The search starts just past `after`. For the piece `" ` after YES, YES is at 27, so from is
    // 30 and the match is the quote closing YES, not the one at 14 closing CAST. qstrlen counts
    // bytes while indexOf counts UTF-16 units, so pieces and `after` texts have to stay ASCII.
    const int from = text.indexOf(QString::fromUtf8(c.after)) + int(qstrlen(c.after));
    const int start = text.indexOf(QString::fromUtf8(c.piece), from);
    // A piece that isn't found gives -1; stopping here keeps the loop from asking for the colour
    // of index -1.
    ASSERT_GE(start, 0) << c.text << " / " << c.piece;
    for (int i = start; i < start + int(qstrlen(c.piece)); ++i)
      EXPECT_STREQ(name(colourAt(text, i)), c.colour) << c.text << " / " << c.piece << " at " << i;
  }
}

TEST(SkinTextColours, RunsCoverTheTextInOrder) {
  const QString text = "<p>\n<DP NAME=\"TITLE\" ShowDesc=\"NO\"> <!-- c -->\n";
  int next = 0;
  for (const SkinColourRun& run : SkinTextColourRuns(text)) {
    // Each run must begin where the one before ended, which rules out gaps and overlaps alike.
    // Together with the length check and the final comparison with text.size(), this puts every
    // character in exactly one run.
    EXPECT_EQ(run.start, next);
    EXPECT_GT(run.length, 0);
    next = run.start + run.length;
  }
  EXPECT_EQ(next, text.size());
  EXPECT_TRUE(SkinTextColourRuns(QString()).isEmpty());
}

TEST(SkinTextColours, TheSkinTagUnderTheCaret) {
  // "|" marks the caret; it is taken out of the text.
  const struct {
    const char* text;
    // A caret directly before "<" or directly after ">" is outside the tag, while one between the
    // last quote and ">" is inside. A DP tag without a NAME does not count either.
    bool inTag;
    const char* tag;
    const char* insertAfter;  // the attribute position is right after this text
  } cases[] = {
      {"<dp name=\"title\" show|desc=\"NO\">", true, "TITLE", "<dp name=\"title\""},
      {"<p><TRV NAME=\"Custom_Title\" |></p>", true, "CUSTOM_TITLE", "<p><TRV NAME=\"Custom_Title\""},
      {"<DP NAME=\"CAST\"|>", true, "CAST", "<DP NAME=\"CAST\""},
      {"<DP NAME=\"TITLE\">|", false, "", ""},
      {"<DP NAME=\"TITLE\">x|", false, "", ""},
      {"<DP ShowDesc=\"N|O\">", false, "", ""},
      {"|<DP NAME=\"TITLE\">", false, "", ""},
      {"<DP NAME=\"TITLE\" |", false, "", ""},  // never closed
      {"<b>|</b>", false, "", ""},
      {"<DP NAME=\"CAST\">\n<DP NAME=\"GENRES\" Divider=\",|\">", true, "GENRES", "<DP NAME=\"CAST\">\n<DP NAME=\"GENRES\""},
  };
  for (const auto& c : cases) {
    QString text = QString::fromUtf8(c.text);
    // The caret is read before the marker is removed, so it is already the right offset in the
    // remaining text: in <DP NAME="CAST"|> it is 15, where ">" ends up. Only the first "|" is
    // treated as the marker.
    const int caret = text.indexOf('|');
    text.remove(caret, 1);
    const SkinCaretContext context = SkinCaretTagContext(text, caret);
    EXPECT_EQ(context.inTag, c.inTag) << c.text;
    EXPECT_EQ(context.tagName, QString(c.tag)) << c.text;
    // The expected position is the length of the text before it, 15 for <DP NAME="CAST". Rows
    // outside a tag have an empty text and so expect 0.
    EXPECT_EQ(context.attributeInsertPos, int(QString::fromUtf8(c.insertAfter).size())) << c.text;
  }
}
