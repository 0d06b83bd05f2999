#pragma once
// Finds XML readers made outside the one XML input (core/XmlInput.*): every
// XML the program reads is decoded, pre-scanned and parsed there, so that no
// file reaches a parser in another reading than the one its pre-scan saw.
//
// A reader is made where a reader type (Qt's stream reader, DOM document or
// SAX reader, libxml2's and expat's parsers, …) is declared as a variable or
// member, created with new or make_unique/make_shared, made as a temporary,
// derived from or given another name (using, typedef). References and
// pointers to one, its nested names ("QXmlStreamReader::TokenType"), forward
// declarations, includes, comments and texts make none. The reading is
// textual, which is enough for the way this project writes its sources.
#include <QString>
#include <QStringList>

// "line: type" for each reader made in one source text, in order.
QStringList XmlReadersMade(const QString& source);

// "path:line: type" for each reader made in a file under folder (its .h and
// .cpp files, in every subfolder), paths relative to folder; the files of the
// XML input itself are left out.
QStringList XmlReadersMadeOutsideTheInput(const QString& folder);

// The built code, read by its undefined symbols: the reader that a symbol
// makes (demangled, as "nm -u -C" prints it), "" for any other symbol. The C
// parsers' entrances (libxml2's reads, text readers, push parsers and their
// HTML kin, expat's parser creation) and Qt's readers and documents made or
// filled (a stream reader's constructor, a DOM document made, by itself or by
// QDomImplementation, or given content; a copy of a document makes none).
QString XmlReaderOfSymbol(const QString& symbol);
// Whether an object of the built code may make readers: the XML input's own
// (core's XmlInput, compiled as an object of its own).
bool ObjectMayMakeXmlReaders(const QString& objectPath);
