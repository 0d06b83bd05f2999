/*
 * Builds a large XML export out of nothing but loop counters, so that two runs produce the same
 * bytes. One function does the work: it writes the prologue, then for each title assembles the
 * whole element in a string, turns it into single-byte text and writes it before starting the
 * next, which keeps memory use to one title at a time. People are picked by modular arithmetic so
 * that they recur across titles but not within one cast or crew list. Callers choose the path and
 * may call it repeatedly, since the work is done only when the path doesn't exist yet.
 */
#pragma once
// The benchmarks' DVD Profiler 3.x collection file: 10,000 titles with 60
// credits each (40 cast, 20 crew), genres, formats, studios, audio,
// subtitles, prices, a disc, purchase data and a tag, windows-1252 encoded.
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace bench {

// Together the three sizes give 400,000 cast and 200,000 crew entries. kCast has to stay above 20,
// because the divider that opens the "Supporting" group is written after actor index 20 while its
// end marker is written regardless.
inline constexpr int kTitles = 10000;
inline constexpr int kCast = 40;
inline constexpr int kCrew = 20;

// Writes the file once; an existing file is kept.
inline void WriteBenchCollection(const QString& path) {
  // Only existence is tested, not content. After a change to the sizes or the layout, a file left
  // at the same path would still be used, so it has to be deleted or the path changed.
  if (QFileInfo::exists(path)) return;
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<!--DVD Profiler Collection Export-->\r\n<Collection>\r\n");
  // Pairs of credit type and subtype. The crew loop picks a row with c % 6, so that divisor must
  // change together with the number of rows here.
  static const char* crewRoles[][2] = {{"Direction", "Director"}, {"Writing", "Screenwriter"},
                                       {"Production", "Producer"}, {"Cinematography", "Director of Photography"},
                                       {"Sound", "Sound Designer"}, {"Other", "Stunts: Stunt Coordinator"}};
  // Holds raw quotes and an ampersand on purpose: the text is escaped when it is inserted below,
  // so a reader has entities to decode in each title.
  const QString overview = QString("A long overview of the film, with \"quotes\" & ampersands. ").repeated(30);
  for (int t = 0; t < kTitles; ++t) {
    QString x;
    // Reserving up front saves repeated reallocation during the many appends; a longer title just
    // makes the string grow.
    x.reserve(20000);
    // Placeholders %1 and %3 occur twice, and arg() fills both places at once, so the UPC is the
    // ID with a leading zero and the title carries the collection number. For t = 71 the ID is
    // 100000000497, BluRay is False, the number is 72, the year 1951 and the running time 91. The
    // LL suffix is needed because the ID does not fit in 32 bits. The dash U+2013 gives every
    // title one character outside ASCII.
    x += QStringLiteral("  <DVD>\r\n    <ProfileTimestamp>2007-05-19T23:03:06.000Z</ProfileTimestamp>\r\n"
                        "    <ID>%1</ID>\r\n    <MediaTypes>\r\n      <DVD>True</DVD>\r\n      <HDDVD>False</HDDVD>\r\n"
                        "      <BluRay>%2</BluRay>\r\n    </MediaTypes>\r\n    <UPC>0%1</UPC>\r\n"
                        "    <CollectionNumber>%3</CollectionNumber>\r\n    <CollectionType>Owned</CollectionType>\r\n"
                        "    <Title>Film number %3 \u2013 the sequel</Title>\r\n    <DistTrait/>\r\n"
                        "    <OriginalTitle/>\r\n    <CountryOfOrigin>United States</CountryOfOrigin>\r\n"
                        "    <ProductionYear>%4</ProductionYear>\r\n    <Released>1998-10-20</Released>\r\n"
                        "    <RunningTime>%5</RunningTime>\r\n    <Rating>PG-13</Rating>\r\n"
                        "    <CaseType>Keep Case</CaseType>\r\n")
             .arg(100000000000LL + t * 7)
             .arg(t % 5 == 0 ? "True" : "False")
             .arg(t + 1)
             .arg(1950 + t % 70)
             .arg(80 + t % 60);
    // This block has no placeholders: an importer meets the same genres, studios and tracks in
    // each title and has to recognise them as repeats.
    x += "    <Genres>\r\n      <Genre>Action</Genre>\r\n      <Genre>Drama</Genre>\r\n    </Genres>\r\n"
         "    <Regions>\r\n      <Region>1</Region>\r\n    </Regions>\r\n"
         "    <Format>\r\n      <FormatAspectRatio>2.35</FormatAspectRatio>\r\n"
         "      <FormatVideoStandard>NTSC</FormatVideoStandard>\r\n      <FormatLetterBox>True</FormatLetterBox>\r\n"
         "      <FormatPanAndScan>False</FormatPanAndScan>\r\n      <FormatFullFrame>False</FormatFullFrame>\r\n"
         "      <Format16X9>True</Format16X9>\r\n    </Format>\r\n"
         "    <Features>\r\n      <FeatureSceneAccess>True</FeatureSceneAccess>\r\n"
         "      <FeatureCommentary>True</FeatureCommentary>\r\n      <FeatureTrailer>False</FeatureTrailer>\r\n"
         "      <OtherFeatures>Booklet</OtherFeatures>\r\n    </Features>\r\n"
         "    <Studios>\r\n      <Studio>Tristar Pictures</Studio>\r\n      <Studio>Canal+</Studio>\r\n    </Studios>\r\n"
         "    <MediaCompanies>\r\n      <MediaCompany>Artisan</MediaCompany>\r\n    </MediaCompanies>\r\n"
         "    <Audio>\r\n      <AudioTrack>\r\n        <AudioContent>English</AudioContent>\r\n"
         "        <AudioFormat>Dolby Digital 5.1</AudioFormat>\r\n        <AudioChannels>5.1</AudioChannels>\r\n"
         "      </AudioTrack>\r\n    </Audio>\r\n"
         "    <Subtitles>\r\n      <Subtitle>English</Subtitle>\r\n      <Subtitle>Spanish</Subtitle>\r\n"
         "    </Subtitles>\r\n"
         "    <SRP DenominationType=\"USD\" DenominationDesc=\"United States (Dollar)\" FormattedValue=\"$19.95\">19.95"
         "</SRP>\r\n    <Actors>\r\n";
    for (int a = 0; a < kCast; ++a) {
      // Within a title a * 101 stays below 60000, so the 40 actors differ. Across titles they
      // recur: title 101 starts at 101 * 37, which is actor 37 of title 0, so its first three
      // actors are the last three of title 0.
      const int person = (t * 37 + a * 101) % 60000;
      // Seven consecutive person numbers share a last name, and only numbers divisible by 3 get a
      // birth year; the others get 0. Person 111 becomes First111 Last15, born 1981. Both values
      // depend on the person number alone, so a person looks the same in every title.
      x += QStringLiteral("      <Actor FirstName=\"First%1\" MiddleName=\"\" LastName=\"Last%2\" BirthYear=\"%3\" "
                          "Role=\"Character %4\" CreditedAs=\"\" Voice=\"False\" Uncredited=\"False\"/>\r\n")
               .arg(person)
               .arg(person / 7)
               .arg(person % 3 == 0 ? 1930 + person % 60 : 0)
               .arg(a);
      // Comes after the 21st actor, leaving 19 inside the group, which the EndDiv element after
      // the loop closes.
      if (a == 20) x += "      <Divider Caption=\"Supporting\" Type=\"Group\"/>\r\n";
    }
    x += "      <Divider Type=\"EndDiv\"/>\r\n    </Actors>\r\n    <Credits>\r\n";
    for (int c = 0; c < kCrew; ++c) {
      // The largest step, 19 * 977, is below 60000, so a title's 20 crew members differ too. The
      // "Crew" and "Member" names keep them apart from the cast.
      const int person = (t * 13 + c * 977) % 60000;
      // With 20 credits and 6 roles, the first two roles are used four times and the other four
      // three times.
      const auto& role = crewRoles[c % 6];
      x += QStringLiteral("      <Credit FirstName=\"Crew%1\" MiddleName=\"\" LastName=\"Member%2\" BirthYear=\"0\" "
                          "CreditType=\"%3\" CreditSubtype=\"%4\" CreditedAs=\"\"/>\r\n")
               .arg(person)
               .arg(person / 11)
               .arg(role[0], role[1]);
    }
    // The disc ID is the title index added to 0x1000000 and printed in hexadecimal, which gives a
    // unique seven-digit value: title 10 gets 100000a.
    x += "    </Credits>\r\n    <Overview>" + overview.toHtmlEscaped() + "</Overview>\r\n"
         "    <Discs>\r\n      <Disc>\r\n        <DescriptionSideA>Feature</DescriptionSideA>\r\n"
         "        <DiscIDSideA>" + QString::number(0x1000000 + t, 16) + "</DiscIDSideA>\r\n"
         "        <DualSided>False</DualSided>\r\n        <DualLayeredSideA>True</DualLayeredSideA>\r\n"
         "      </Disc>\r\n    </Discs>\r\n"
         "    <PurchaseInfo>\r\n      <PurchasePrice DenominationType=\"USD\" DenominationDesc=\"United States (Dollar)\" "
         "FormattedValue=\"$9.99\">9.99</PurchasePrice>\r\n      <PurchasePlace>Target</PurchasePlace>\r\n"
         "      <PurchasePlaceType>L</PurchasePlaceType>\r\n      <PurchaseDate>2007-10-13</PurchaseDate>\r\n"
         "    </PurchaseInfo>\r\n    <Review Film=\"0\" Video=\"0\" Audio=\"0\" Extras=\"0\"/>\r\n"
         "    <Events/>\r\n    <LoanInfo>\r\n      <Loaned>False</Loaned>\r\n    </LoanInfo>\r\n"
         "    <Tags>\r\n      <Tag Name=\"Favourites\" FullName=\"Favourites\"/>\r\n    </Tags>\r\n  </DVD>\r\n";
    QByteArray bytes;
    bytes.reserve(x.size());
    // The en dash is byte 0x96 in windows-1252; other characters are cut to their low byte, which
    // is right for ASCII and for U+00A0 to U+00FF. A character outside those ranges added to the
    // text above needs its own mapping here, or it is written as a different one.
    for (QChar c : x) bytes.append(c == QChar(0x2013) ? char(0x96) : char(c.unicode()));
    f.write(bytes);
  }
  f.write("</Collection>\r\n");
}

}  // namespace bench
