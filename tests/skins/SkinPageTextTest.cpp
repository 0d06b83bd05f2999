// The page written from the skin's tree keeps the skin's own text as the skin
// wrote it around the values: "noscript" in a script, a comment, an attribute
// or a raw text stays "noscript", and a value right after the skin's "&" and
// letters is written whole.
#include <gtest/gtest.h>

#include "skins/SkinFixture.h"

TEST(SkinPageText, TheSkinsTextAroundValuesIsWrittenAsTheSkinWroteIt) {
  struct Case {
    const char* skin;      // "@" stands for the title's tag
    const char* expected;  // what the written page holds
  };
  const Case cases[] = {
      // noscript where it is no tag: a script's string, a comment, an
      // attribute, a title, a style, a srcdoc page's script.
      {"<script>var s = '<noscript>x</NoScript>';</script><p>@</p>",
       "<script>var s = '<noscript>x</NoScript>';</script>"},
      {"<script>var s = '<NOSCRIPT/>'; // </noscript >\r\nvar t = '@';</script>",
       "<script>var s = '<NOSCRIPT/>'; // </noscript >\nvar t = 'First\\u0020Blood';</script>"},
      {"<!-- <NoScript> --><p>@</p>", "<!-- <NoScript> --><html>"},
      {"<p>@</p><!-- </noscript> -->", "<p>First Blood</p><!-- </noscript> -->"},
      {"<a title=\"<noscript>x</noscript>\" href=\"#<noscript>\">@</a>",
       "<a title=\"&lt;noscript&gt;x&lt;/noscript&gt;\" href=\"#&lt;noscript&gt;\">First Blood</a>"},
      {"<title><noscript>@</title>", "<title>&lt;noscript&gt;First Blood</title>"},
      {"<style>p::before { content: '</noscript>' }</style>@", "<style>p::before { content: '</noscript>' }</style>"},
      {"<iframe srcdoc=\"<script>s='<noscript>'</script>@\"></iframe>",
       "&lt;script&gt;s=&#39;&lt;noscript&gt;&#39;&lt;/script&gt;"},
      {"<svg><script>s='<noscript>'; t='@'</script></svg>", "<svg><script>s='<noscript>'; t='First Blood'</noscript></script></svg>"},
      // A noscript element stays one, its text raw; a longer name is no noscript.
      {"<NoScript><p title=x>@</p></NoScript>", "<noscript><p title=x>First Blood</p></noscript>"},
      {"<noscript-x>@</noscript-x>", "<noscript-x>First Blood</noscript-x>"},
      {"<p <NoScript>@</p>", "<p <noscript=\"\">First Blood</p>"},
      // A value right after the skin's "&" and letters, digits or "#".
      {"<p>AT&no@</p>", "<p>AT&amp;noFirst Blood</p>"},
      {"<p>AT&cen@</p>", "<p>AT&amp;cenFirst Blood</p>"},
      {"<p>AT&not@</p>", "<p>AT\u00acFirst Blood</p>"},
      {"<p>AT&amp@ and &#@ and &#x@ and &@</p>",
       "<p>AT&amp;First Blood and &amp;#First Blood and &amp;#xFirst Blood and &amp;First Blood</p>"},
      {"<p title=\"AT&no@ AT&not@\">x</p>", "<p title=\"AT&amp;noFirst Blood AT&amp;notFirst Blood\">x</p>"},
      {"<title>AT&cen@</title>", "<title>AT&amp;cenFirst Blood</title>"},
      {"<svg><text>AT&no@</text></svg>", "<svg><text>AT&amp;noFirst Blood</text></svg>"},
  };
  SkinCollection c;
  c.exec("UPDATE Profiles SET Title = 'First Blood' WHERE ProfileID = 'Key_1'");
  for (const Case& k : cases) {
    const QString page = c.renderExact(QString::fromUtf8(k.skin).replace("@", "<DP NAME=\"TITLE\"/>"));
    EXPECT_TRUE(page.contains(QString::fromUtf8(k.expected))) << k.skin << "\n" << page.toStdString();
    EXPECT_FALSE(page.contains("trv", Qt::CaseInsensitive) || page.contains("noframes", Qt::CaseInsensitive))
        << k.skin << "\n" << page.toStdString();
  }
}
