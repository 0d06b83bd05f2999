/*
 * Flattens XML into a list of strings that tests can compare, and cuts that list into one outline
 * per profile.
 */
#include "ExportFixture.h"

#include <QXmlStreamReader>

QStringList XmlOutline(const QByteArray& xml) {
  QStringList out;
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    switch (r.readNext()) {
      case QXmlStreamReader::StartElement: out << "<" + r.name().toString(); break;
      case QXmlStreamReader::EndElement: out << ">"; break;
      case QXmlStreamReader::Characters:
        if (!r.isWhitespace()) out << r.text().toString();
        break;
      default: break;
    }
  }
  // A parse error also ends the loop, so broken XML yields its outline up to there plus this
  // entry.
  if (r.hasError()) out << "ERROR " + r.errorString();
  return out;
}

QList<QStringList> ProfileOutlines(const QByteArray& xml) {
  QList<QStringList> profiles;
  const QStringList all = XmlOutline(xml);
  int depth = 0;
  QStringList* current = nullptr;
  for (const QString& t : all) {
    if (t == "<Profile" && !current) {
      profiles.append(QStringList());
      // The pointer stays valid because the list grows only while current is null; a nested
      // Profile joins the outer outline.
      current = &profiles.last();
      depth = 0;
    }
    if (current) {
      *current << t;
      if (t.startsWith('<')) ++depth;
      else if (t == ">" && --depth == 0) current = nullptr;
    }
  }
  return profiles;
}
