#pragma once
// The BARCODE tag: an EAN-13, UPC-A or EAN-8 code drawn as a row of small
// images (html/images), and its bar modules as text for the UPC tag.
#include <QString>
#include <QStringList>

// The code without "-" and blanks when it is 8, 12 or 13 digits, else "".
QString AcceptedEANCode(const QString& code);
// One letter (L or G) per left-half digit: "LLLLLL" for 12 digits, "LLLL" for
// 8, the EAN-13 parity of the leading digit for 13; "" otherwise.
QString GetEANParityPattern(const QString& code);
// The seven modules of a digit in set 'L', 'G' or 'R' ("" for anything else).
QString EANDigitModules(QChar set, QChar digit);
// "101," the left-half groups each with ",", "01010," the right-half groups
// each with ",", "101"; "" for a code that is not accepted.
QString EncodeEANBars(const QString& code);
// The image strip: "<img src='<folder><name>.png' HEIGHT=<h>/>" per image,
// the folder "../common/" in export mode, else the file URL of the program's
// html/images/. "" for a code that is not accepted.
QString GetBarcode(const QString& tagText, const QString& code, bool exportMode);
// The names of the 44 strip images (without ".png").
QStringList BarcodeImageNames();
