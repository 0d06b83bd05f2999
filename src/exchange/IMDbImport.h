#pragma once
// The IMDb list import: one of IMDb's plain-text list files ("plot.list",
// "trivia.list", ..., plain or gzip-packed) gives the matching profiles an
// additional info per kind of list ("IMDbPlot", "IMDbTrivia", ...); the list
// of other names of people ("aka-names.list") gives cross-links instead. A
// profile matches an entry when its original title (its title when it has
// none) equals the entry's title as the database compares text, and its
// production year lies within one year of the entry's.
#include <QByteArray>
#include <QString>
#include <memory>

// The info name of a list from its first line (which names the file: the last
// of the known names found in it decides); "" for none.
QString IMDbListInfoName(const QString& firstLine);

// The line starts an entry: for the title lists ("IMDbTitles",
// "IMDbMovieLinks", "IMDbAKANames") a line that is not empty and does not
// begin with a blank; for the others a line beginning with "#", a double
// quote or "MV:".
bool IsIMDbEntryLine(const QString& line, const QString& listType);

// "title|year" of an entry line: " (TV)", " (V)", " (VG)", " (mini)" and an
// episode's "{...}" dropped, "(????)" read as year 0, a trailing article put
// in front ("Matrix, The" -> "The Matrix"), double quotes removed. Raises
// std::invalid_argument for a line that holds no title where its list puts
// one.
QString IMDbExtractTitle(const QString& line, const QString& listType);

// A name of the name list, written last name first, as first names, a blank
// and the last name ("Smith, John (II)" -> "John Smith"); "(aka ...)" lines
// give the other name.
QString ExtractName(const QString& entry);

// The case-folded form of a title: two titles have the same form exactly
// when the database's "=" holds between them (case ignored for every letter,
// accents kept).
QString IMDbMatchKey(const QString& title);

// Reads a list file line by line, plain or (".gz", any case) unpacked by zlib
// as it is read; nothing is written to disk. Lines end at LF (a CR before it
// is dropped); the last line needs no line end.
class IMDbListReader {
 public:
  IMDbListReader();
  ~IMDbListReader();
  IMDbListReader(const IMDbListReader&) = delete;
  IMDbListReader& operator=(const IMDbListReader&) = delete;

  // A packed file may unpack to at most maxUnpackedBytes.
  bool open(const QString& path, qint64 maxUnpackedBytes);
  // The next line's bytes; false at the end of the file or on an error.
  bool readLine(QByteArray& line);
  QString error() const;
  // Bytes of the file itself read so far and its size (for the progress bar).
  qint64 position() const;
  qint64 size() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// Imports one list file (File > Import > "IMDb Data..."): the main
// window is disabled and the progress window shows the share of the file
// read; closing it stops the import, keeping what was stored. Rows are
// written in transactions committed in batches. True when the file was read
// to its end.
bool ImportIMDbData(const QString& file);
