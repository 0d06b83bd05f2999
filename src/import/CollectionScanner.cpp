/*
 * Walks the decoded text tag by tag, counting nesting depth, and hands out one "DVD" element per
 * next() call. Text enters through readMore() into a buffer that find(), startsWith() and tagEnd()
 * extend on demand; positions are kept as indexes because the buffer can grow, and trim() shifts
 * them when it drops scanned text. After open() or openText(), the caller repeats next() until it
 * returns false, then reads the state to learn whether the root was closed or the file must go to
 * a parser. Optionally a skeleton of everything outside the elements is collected on the way.
 */
#include "import/CollectionScanner.h"

namespace {
// Removing the front of the buffer moves all the text behind it, so it is done once per 1,048,576
// scanned characters and not after each element.
constexpr qsizetype kScanTrimAfter = 1 << 20;  // characters behind the scan that start a trim

bool isNameEnd(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'/' || c == u'>'; }
}  // namespace

bool CollectionScanner::open(const QString& path) {
  fromFile_ = source_.open(path);
  if (!fromFile_) state_ = State::Broken;
  return fromFile_;
}

// With fromFile_ false, readMore() returns false at once, so every search ends at the end of this
// text.
void CollectionScanner::openText(const QString& document) {
  fromFile_ = false;
  buffer_ = document;
}

bool CollectionScanner::readMore() { return fromFile_ && source_.readInto(buffer_); }

// Returns false so that next() can set the final state and leave in one statement.
bool CollectionScanner::stop(State s) {
  state_ = s;
  elementStart_ = -1;
  return false;
}

qsizetype CollectionScanner::find(QChar needle, qsizetype from) {
  for (;;) {
    const qsizetype i = QStringView(buffer_).indexOf(needle, from);
    if (i >= 0) return i;
    from = buffer_.size();
    if (!readMore()) return -1;
  }
}

qsizetype CollectionScanner::find(QLatin1StringView needle, qsizetype from) {
  for (;;) {
    const qsizetype i = QStringView(buffer_).indexOf(needle, from);
    if (i >= 0) return i;
    // The needle may straddle two reads, so its possible beginning is searched again: with 10
    // characters held and "-->" wanted, the search resumes at 10 - 3 + 1 = 8. The maximum keeps it
    // from going back before the requested start.
    from = qMax(from, buffer_.size() - needle.size() + 1);
    if (!readMore()) return -1;
  }
}

bool CollectionScanner::startsWith(qsizetype at, QLatin1StringView text) {
  while (buffer_.size() < at + text.size())
    if (!readMore()) return false;
  return QStringView(buffer_).sliced(at, text.size()) == text;
}

qsizetype CollectionScanner::tagEnd(qsizetype from) {
  for (qsizetype i = from;; ++i) {
    while (i >= buffer_.size())
      if (!readMore()) return -1;
    const char16_t c = buffer_.constData()[i].unicode();
    if (c == u'>') return i;
    if (c == u'"' || c == u'\'') {
      // Continues behind the closing quote, since i then stands on that quote and the loop steps
      // over it.
      i = find(QChar(c), i + 1);  // a quoted value may hold ">"
      if (i < 0) return -1;
    } else if (c == u'<') {
      return -1;
    }
  }
}

// skeletonFrom_ advances even when no skeleton is kept, so trim() can subtract pos_ from it
// without going below zero.
void CollectionScanner::copySkeleton(qsizetype upTo) {
  if (keepSkeleton_ && upTo > skeletonFrom_) skeleton_ += QStringView(buffer_).sliced(skeletonFrom_, upTo - skeletonFrom_);
  skeletonFrom_ = qMax(skeletonFrom_, upTo);
}

bool CollectionScanner::readRootNamespaces(QStringView tag) {
  if (!tag.contains(QLatin1StringView("xmlns"))) return true;
  XmlInput input;
  input.openText(tag.toString());
  // The tag has no end tag, but the loop returns at the start element, before the parser can miss
  // it.
  while (input.readNext() != QXmlStreamReader::Invalid) {
    if (input.parser().isStartElement()) {
      namespaces_ = XmlNamespaceScope({}, input.parser().namespaceDeclarations());
      return true;
    }
  }
  return false;
}

qint64 CollectionScanner::lineAt(qsizetype at) {
  // Each character is counted once: the scan stays linear.
  line_ += QStringView(buffer_).sliced(linesCountedTo_, at - linesCountedTo_).count(u'\n');
  linesCountedTo_ = at;
  return line_;
}

// Runs only while no element is open, as elementStart_ would otherwise point at removed text. Line
// breaks and skeleton text must be taken before the removal; afterwards index 0 is the old pos_,
// already counted.
void CollectionScanner::trim() {
  if (pos_ < kScanTrimAfter) return;
  lineAt(pos_);
  linesCountedTo_ = 0;
  copySkeleton(pos_);
  buffer_.remove(0, pos_);
  skeletonFrom_ -= pos_;
  pos_ = 0;
}

// The first "ID", "Title" or "UPC" child counts. Its text is taken as it
// stands when it is plain: no reference, no line break to normalise, nothing
// but text up to its own end tag. Anything else leaves the fields to a parse.
void CollectionScanner::readField(qsizetype nameStart, qsizetype nameEnd, qsizetype tagClose, bool selfClosing,
                                  ScannedElement& e) {
  // A copy and not a view, because find() below may read on and reallocate the buffer.
  const QString name = buffer_.sliced(nameStart, nameEnd - nameStart);
  if (e.fields.contains(name)) return;
  if (selfClosing) {
    e.fields.insert(name, QString());
    return;
  }
  const qsizetype lt = find(u'<', tagClose + 1);
  // For "ID" with "<" at lt, the name must fill lt + 2 and lt + 3, and ">" must stand at lt + 4.
  // If the buffer happens to end inside the end tag, nothing more is read: the field counts as not
  // plain, which costs a parse but gives no wrong value.
  const bool closes = lt >= 0 && startsWith(lt, QLatin1StringView("</")) &&
                      buffer_.size() > lt + 2 + name.size() &&
                      QStringView(buffer_).sliced(lt + 2, name.size()) == name &&
                      buffer_.at(lt + 2 + name.size()) == u'>';
  if (!closes) {
    e.fieldsPlain = false;
    return;
  }
  const QStringView content = QStringView(buffer_).sliced(tagClose + 1, lt - tagClose - 1);
  if (content.contains(u'&') || content.contains(u'\r')) {
    e.fieldsPlain = false;
    return;
  }
  e.fields.insert(name, content.toString());
}

bool CollectionScanner::next(ScannedElement& e) {
  if (state_ != State::Scanning) return false;
  for (;;) {
    if (elementStart_ < 0) trim();
    const qsizetype lt = find(u'<', pos_);
    if (lt < 0) return stop(State::Broken);
    while (buffer_.size() < lt + 2)
      if (!readMore()) return stop(State::Broken);
    const char16_t c = buffer_.at(lt + 1).unicode();
    if (c == u'!') {
      qsizetype end = -1;
      if (startsWith(lt, QLatin1StringView("<!--"))) {
        // Starts behind the opening "<!--", so that its own dashes cannot serve as the end in
        // "<!-->".
        end = find(QLatin1StringView("-->"), lt + 4);
        if (end < 0) return stop(State::Broken);
        pos_ = end + 3;
      } else if (startsWith(lt, QLatin1StringView("<![CDATA["))) {
        end = find(QLatin1StringView("]]>"), lt + 9);
        if (end < 0) return stop(State::Broken);
        pos_ = end + 3;
      } else {
        return stop(State::Declined);  // a document type (entities the scan cannot know)
      }
      continue;
    }
    if (c == u'?') {
      const qsizetype end = find(QLatin1StringView("?>"), lt + 2);
      if (end < 0) return stop(State::Broken);
      pos_ = end + 2;
      continue;
    }
    if (c == u'/') {
      const qsizetype end = find(u'>', lt + 2);
      if (end < 0) return stop(State::Broken);
      pos_ = end + 1;
      // End tags are matched by depth alone, not by name. Inside the root depth_ is 1 and inside a
      // "DVD" 2, so "</DVD>" brings it from 2 to 1.
      --depth_;
      if (depth_ == 1 && elementStart_ >= 0) {
        e.text = buffer_.sliced(elementStart_, pos_ - elementStart_);
        elementStart_ = -1;
        skeletonFrom_ = pos_;
        ++found_;
        return true;
      }
      if (depth_ <= 0) {
        // The skeleton also keeps what follows the root, which the parser
        // must see: only blanks, comments and processing instructions may.
        if (keepSkeleton_)
          while (readMore()) {
          }
        copySkeleton(keepSkeleton_ ? buffer_.size() : pos_);
        return stop(State::Done);
      }
      continue;
    }
    const qsizetype end = tagEnd(lt + 1);
    if (end < 0) return stop(State::Broken);
    const bool selfClosing = buffer_.at(end - 1) == u'/' && end - 1 > lt;
    pos_ = end + 1;
    if (depth_ <= 2) {
      // The root, its children and theirs: here names decide.
      qsizetype nameEnd = lt + 1;
      while (nameEnd < end && !isNameEnd(buffer_.at(nameEnd).unicode())) ++nameEnd;
      const QStringView name = QStringView(buffer_).sliced(lt + 1, nameEnd - lt - 1);
      if (name.contains(u':')) return stop(State::Declined);  // a prefixed name
      if (depth_ == 0 && !readRootNamespaces(QStringView(buffer_).sliced(lt, end + 1 - lt)))
        return stop(State::Declined);
      if (depth_ == 1 && name == QLatin1StringView("DVD")) {
        // The text up to the element is copied, then the placeholder; skeletonFrom_ jumps past the
        // element at its end, so its own text never gets in.
        copySkeleton(lt);
        if (keepSkeleton_) skeleton_ += QLatin1StringView("<DVD/>");
        elementStart_ = lt;
        e.fields.clear();
        e.fieldsPlain = true;
        e.line = lineAt(lt);
        if (selfClosing) {
          e.text = buffer_.sliced(lt, pos_ - lt);
          elementStart_ = -1;
          skeletonFrom_ = pos_;
          ++found_;
          return true;
        }
      } else if (depth_ == 2 && elementStart_ >= 0 &&
                 (name == QLatin1StringView("ID") || name == QLatin1StringView("Title") ||
                  name == QLatin1StringView("UPC"))) {
        // Only looks ahead: pos_ stays behind the start tag, so the loop meets the field's end tag
        // itself and depth_ stays balanced.
        readField(lt + 1, nameEnd, end, selfClosing, e);
      }
    }
    if (!selfClosing) ++depth_;
  }
}
