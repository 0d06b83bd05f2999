/*
 * Turns an EAN or UPC code into bar modules as text or into a strip of images. Both outputs take
 * the same path: AcceptedEANCode cleans and checks the code, GetEANParityPattern picks a set for
 * each digit of the left half, and the digits are then written between the guards, the right half
 * in set R. The two must stay in step, since they describe the same bars.
 */
#include "skins/SkinBarcode.h"

#include <QStringList>

#include "core/Files.h"
#include "core/Globals.h"
#include "skins/SkinParser.h"

namespace {

// The seven-module codes of ISO/IEC 15420: sets A (L), B (G) and C (R).
const char* const kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                            "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const kG[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                            "0111001", "0000101", "0010001", "0001001", "0010111"};
// Each R code is the L code of the same digit with its bits inverted, and each G code is that R
// code reversed: 0 is 0001101 in L, 1110010 in R and 0100111 in G.
const char* const kR[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                            "1001110", "1010000", "1000100", "1001000", "1110100"};
// The parity of the left half of an EAN-13 code by its leading digit.
const char* const kParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                 "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// Other separators stay in the code and make AcceptedEANCode refuse it.
QString strip(const QString& code) {
  QString c = code;
  c.remove(QLatin1Char('-'));
  c.remove(QLatin1Char(' '));
  return c;
}

}  // namespace

QString AcceptedEANCode(const QString& code) {
  const QString c = strip(code);
  if (c.size() != 8 && c.size() != 12 && c.size() != 13) return QString();
  for (QChar ch : c)
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return QString();
  return c;
}

// Expects a code already stripped, as the length alone picks the pattern.
QString GetEANParityPattern(const QString& code) {
  if (code.size() == 12) return QStringLiteral("LLLLLL");
  if (code.size() == 8) return QStringLiteral("LLLL");
  if (code.size() == 13) {
    const int d = code.at(0).digitValue();
    // digitValue also knows the digits of other scripts; the test below 128 admits ASCII ones
    // only.
    if (d >= 0 && d <= 9 && code.at(0).unicode() < 128) return QString::fromLatin1(kParity[d]);
  }
  return QString();
}

QString EANDigitModules(QChar set, QChar digit) {
  const int d = digit.unicode() - '0';
  if (d < 0 || d > 9) return QString();
  switch (set.unicode()) {
    case 'L': return QString::fromLatin1(kL[d]);
    case 'G': return QString::fromLatin1(kG[d]);
    case 'R': return QString::fromLatin1(kR[d]);
    default: return QString();
  }
}

QString EncodeEANBars(const QString& code) {
  QString c = AcceptedEANCode(code);
  if (c.isEmpty()) return QString();
  const QString parity = GetEANParityPattern(c);
  // The leading digit of a 13-digit code has no bars of its own; the parity pattern taken before
  // this line carries it. 4006381333931 gives LGLLGG and leaves 006381333931, so its first two
  // zeros are written in L and then G. Codes of 12 and 8 digits stay whole, and half (6 or 4)
  // equals the length of the pattern.
  c = c.right(12);
  const int half = static_cast<int>(c.size()) / 2;
  QString out = QStringLiteral("101,");
  for (int i = 0; i < half; ++i) out += EANDigitModules(parity.at(i), c.at(i)) + QLatin1Char(',');
  out += QStringLiteral("01010,");
  for (int i = half; i < c.size(); ++i) out += EANDigitModules(QLatin1Char('R'), c.at(i)) + QLatin1Char(',');
  return out + QStringLiteral("101");
}

QString GetBarcode(const QString& tagText, const QString& code, bool exportMode) {
  QString c = AcceptedEANCode(code);
  const QString height = QStringLiteral(" HEIGHT=") + GetTagAttribute(tagText, QStringLiteral("HEIGHT"), QStringLiteral("120"));
  if (c.isEmpty()) return QString();
  const QString parity = GetEANParityPattern(c);
  QString folder = QStringLiteral("../common/");
  if (!exportMode) {
    QString program = ProgramFolder;
    // The image path is appended directly, so the folder must end in a slash.
    if (!program.endsWith(QLatin1Char('/'))) program += QLatin1Char('/');
    folder = PathToFileURL(program + QStringLiteral("html/images/"));
  }
  auto img = [&](const QString& name) {
    return QStringLiteral("<img src='") + folder + name + QStringLiteral(".png'") + height + QStringLiteral("/>");
  };
  // Only a 13-digit code shows its leading digit, through the first image: "B4" for a code that
  // starts with 4, a plain "B" otherwise.
  QString out = c.size() == 13 ? img(QStringLiteral("B") + c.at(0)) : img(QStringLiteral("B"));
  out += img(QStringLiteral("S"));
  c = c.right(12);
  const int half = static_cast<int>(c.size()) / 2;
  // An image is named by set and digit, such as "L0" or "G0"; these names must match those of
  // BarcodeImageNames.
  for (int i = 0; i < half; ++i) out += img(QString(parity.at(i)) + c.at(i));
  out += img(QStringLiteral("M"));
  for (int i = half; i < c.size(); ++i) out += img(QStringLiteral("R") + c.at(i));
  out += img(QStringLiteral("E")) + img(QStringLiteral("B"));
  return out;
}

QStringList BarcodeImageNames() {
  QStringList names{QStringLiteral("B"), QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("E")};
  // "B" with a digit is the leading-digit image of 13-digit codes; the other sets hold the bars.
  for (const char* set : {"B", "L", "G", "R"})
    for (int d = 0; d <= 9; ++d) names << QString::fromLatin1(set) + QString::number(d);
  return names;
}
