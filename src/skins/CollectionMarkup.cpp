#include "skins/CollectionMarkup.h"

#include <gumbo.h>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

// Two stages read a text. The first reads it as the HTML tokenizer does
// (tags, attributes, comments, the raw text of script-like elements) and
// writes each piece anew: text with "<" escaped, each element it keeps as a
// plain tag with only the attributes that may be kept, every element closed
// explicitly and in order where the HTML5 tree builder would close it
// implicitly, and no element opened beyond a fixed depth. The second hands
// that text to Gumbo, an HTML5 parser in C packaged by Debian, for the
// character references and the tree, and writes the tree anew.
//
// Why the first stage: the tree builder of the HTML5 standard mends
// misnested markup by cloning the formatting elements that a closed element
// took with it, again each time text follows, and checks every new attribute
// against the tag's others; a few kilobytes of such markup cost it seconds and
// gigabytes. After the first stage nothing is left to mend. Where the first
// stage reads a text otherwise than a browser would, only the formatting of
// that text differs: the browser never reads the input, only what the writer
// makes of Gumbo's tree, and that is escaped text, kept elements and escaped
// values, which every HTML parser reads alike.

namespace {

// ---- the elements ----

enum MarkupFlag : unsigned {
  kMarkupKept = 1u << 0,
  kMarkupFormatting = 1u << 1,  // on the tree builder's list of active formatting elements
  kMarkupVoid = 1u << 2,
  kMarkupClosesP = 1u << 3,     // its start tag closes an open paragraph
  kMarkupSpecial = 1u << 4,     // the standard's "special" category
  kMarkupBoundary = 1u << 5,    // ends the default scope (table, caption and cells)
  kMarkupTablePart = 1u << 6,
  kMarkupHeading = 1u << 7,
};

const QHash<QByteArray, unsigned>& markupElementFlags() {
  static const QHash<QByteArray, unsigned> table = [] {
    QHash<QByteArray, unsigned> t;
    const auto add = [&t](const char* names, unsigned flags) {
      for (const QByteArray& n : QByteArray(names).split(' ')) t[n] |= flags | kMarkupKept;
    };
    add("b i u s strike em strong small big tt code font nobr a", kMarkupFormatting);
    add("sub sup kbd samp var dfn cite q abbr acronym del ins mark span", 0);
    add("br wbr img", kMarkupVoid | kMarkupSpecial);
    add("hr", kMarkupVoid | kMarkupSpecial | kMarkupClosesP);
    add("p div pre blockquote address center ul ol dl li dd dt", kMarkupClosesP | kMarkupSpecial);
    add("h1 h2 h3 h4 h5 h6", kMarkupClosesP | kMarkupSpecial | kMarkupHeading);
    add("table", kMarkupClosesP | kMarkupSpecial | kMarkupBoundary | kMarkupTablePart);
    add("caption td th", kMarkupSpecial | kMarkupBoundary | kMarkupTablePart);
    add("colgroup thead tbody tfoot tr", kMarkupSpecial | kMarkupTablePart);
    add("col", kMarkupSpecial | kMarkupTablePart | kMarkupVoid);
    return t;
  }();
  return table;
}

unsigned markupFlags(const QByteArray& name) { return markupElementFlags().value(name, 0); }

enum class MarkupRaw { None, Frame, Text, Code, Markup, Plain };

// Elements whose content goes with them: read as raw text up to their end tag
// (script and style run to the end of the text when never closed), or holding
// markup of their own (svg, math, objects, forms' lists, templates, frame
// sets). The frame of a page (html, head, body) has its tags dropped; the rest
// of the unknown and unwanted tags are dropped with their content kept.
MarkupRaw markupRawKind(const QByteArray& name) {
  static const QHash<QByteArray, MarkupRaw> table = [] {
    QHash<QByteArray, MarkupRaw> t;
    for (const char* n : {"html", "head", "body"}) t.insert(n, MarkupRaw::Frame);
    for (const char* n : {"title", "textarea", "xmp", "iframe", "noembed", "noframes", "noscript"})
      t.insert(n, MarkupRaw::Text);
    for (const char* n : {"script", "style"}) t.insert(n, MarkupRaw::Code);
    for (const char* n : {"svg", "math", "select", "object", "applet", "template", "frameset"})
      t.insert(n, MarkupRaw::Markup);
    t.insert("plaintext", MarkupRaw::Plain);
    return t;
  }();
  return table.value(name, MarkupRaw::None);
}

// The attributes that may be kept (the writer checks their values).
const QSet<QByteArray>& markupAttributeNames() {
  static const QSet<QByteArray> set = [] {
    QSet<QByteArray> s;
    const QByteArray names =
        "align valign width height border color bgcolor face size title alt dir lang class colspan rowspan nowrap "
        "cellpadding cellspacing start type value hspace vspace noshade clear span summary compact scope headers "
        "frame rules text link vlink alink reversed style href src target";
    for (const QByteArray& n : names.split(' ')) s.insert(n);
    return s;
  }();
  return set;
}

bool markupBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool markupLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char markupLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// ---- the tokenizer ----

struct MarkupAttr {
  QByteArray name;
  QByteArray value;  // as written, references not decoded
  bool hasValue = false;
};

struct MarkupTag {
  QByteArray name;  // ASCII letters in lower case
  bool end = false;
  std::vector<MarkupAttr> attrs;  // the first of each name that may be kept
  qsizetype stop = 0;             // just after its ">"
};

// Reads the tag whose "<" is at lt as the tokenizer's tag states do. False
// when the text ends inside the tag (the tokenizer then drops it).
bool markupReadTag(const QByteArray& in, qsizetype lt, MarkupTag& tag) {
  const qsizetype n = in.size();
  const char* s = in.constData();
  qsizetype i = lt + 1;
  if (s[i] == '/') {
    tag.end = true;
    ++i;
  }
  enum State { Name, BeforeName, AttrName, AfterName, BeforeValue, Unquoted, AfterQuoted, SelfClosing };
  State state = Name;
  QByteArray attrName;
  qsizetype attrStart = 0;
  MarkupAttr* current = nullptr;  // the kept attribute whose value comes next
  // A complete name: the first attribute of a name that may be kept is kept.
  const auto named = [&] {
    current = nullptr;
    if (tag.end || !markupAttributeNames().contains(attrName)) return;
    for (const MarkupAttr& a : tag.attrs)
      if (a.name == attrName) return;
    tag.attrs.push_back({attrName, QByteArray(), false});
    current = &tag.attrs.back();
  };
  const auto startName = [&](char c) {
    current = nullptr;
    attrName.clear();
    attrName += markupLower(c);
    state = AttrName;
  };
  while (i < n) {
    const char c = s[i];
    switch (state) {
      case Name:
        if (markupBlank(c)) state = BeforeName;
        else if (c == '/') state = SelfClosing;
        else if (c == '>') {
          tag.stop = i + 1;
          return true;
        } else tag.name += markupLower(c);
        ++i;
        break;
      case BeforeName:
        if (markupBlank(c)) {
          ++i;
        } else if (c == '/' || c == '>') {
          state = AfterName;
        } else {
          startName(c);  // "=" too begins a name here
          ++i;
        }
        break;
      case AttrName:
        if (markupBlank(c) || c == '/' || c == '>') {
          named();
          state = AfterName;
        } else if (c == '=') {
          named();
          state = BeforeValue;
          ++i;
        } else {
          attrName += markupLower(c);
          ++i;
        }
        break;
      case AfterName:
        if (markupBlank(c)) {
          ++i;
        } else if (c == '/') {
          state = SelfClosing;
          ++i;
        } else if (c == '=') {
          state = BeforeValue;
          ++i;
        } else if (c == '>') {
          tag.stop = i + 1;
          return true;
        } else {
          startName(c);
          ++i;
        }
        break;
      case BeforeValue:
        if (markupBlank(c)) {
          ++i;
        } else if (c == '"' || c == '\'') {
          const qsizetype close = in.indexOf(c, i + 1);
          if (close < 0) return false;
          if (current) {
            current->value = in.mid(i + 1, close - i - 1);
            current->hasValue = true;
          }
          i = close + 1;
          state = AfterQuoted;
        } else if (c == '>') {
          tag.stop = i + 1;
          return true;
        } else {
          attrStart = i;
          state = Unquoted;
        }
        break;
      case Unquoted:
        if (markupBlank(c) || c == '>') {
          if (current) {
            current->value = in.mid(attrStart, i - attrStart);
            current->hasValue = true;
          }
          if (c == '>') {
            tag.stop = i + 1;
            return true;
          }
          state = BeforeName;
        }
        ++i;
        break;
      case AfterQuoted:
        if (markupBlank(c)) {
          state = BeforeName;
          ++i;
        } else if (c == '/') {
          state = SelfClosing;
          ++i;
        } else if (c == '>') {
          tag.stop = i + 1;
          return true;
        } else {
          state = BeforeName;
        }
        break;
      case SelfClosing:
        if (c == '>') {
          tag.stop = i + 1;
          return true;
        }
        state = BeforeName;
        break;
    }
  }
  return false;
}

// ---- the first stage: the tags written anew, the nesting made explicit ----

// More nested elements than any collection text has; deeper start tags go.
constexpr int kMarkupMaxDepth = 100;
// More formatting elements open at once than any text has (the tree builder
// compares each new one with every open one).
constexpr int kMarkupMaxFormatting = 16;

class MarkupNesting {
 public:
  explicit MarkupNesting(QByteArray& out) : out_(out) {}

  void text(QByteArrayView t) {
    if (t.isEmpty()) return;
    // Text that is not blank ends a column group.
    if (!stack_.empty() && stack_.back() == "colgroup" &&
        std::any_of(t.begin(), t.end(), [](char c) { return !markupBlank(c); }))
      closeTo(stack_.size() - 1);
    for (const char c : t) {
      if (c == '<') out_ += "&lt;";
      else out_ += c;
    }
  }

  void start(const MarkupTag& tag) {
    const QByteArray& name = tag.name;
    const unsigned flags = markupFlags(name);
    for (int round = 0; round < 8; ++round) {  // each round closes or opens an element first
      const Mode m = mode();
      if (m == Mode::Table || m == Mode::Section || m == Mode::Row || m == Mode::ColumnGroup) {
        if (tableStart(tag, m)) continue;
        return;
      }
      if ((m == Mode::Cell || m == Mode::Caption) && (flags & kMarkupTablePart) && name != "table") {
        closeTo(nearest({"td", "th", "caption"}));
        continue;
      }
      bodyStart(tag, flags);
      return;
    }
  }

  void end(const QByteArray& name) {
    const unsigned flags = markupFlags(name);
    if (!(flags & kMarkupKept)) return;
    // Any end tag but its own ends a column group.
    if (!stack_.empty() && stack_.back() == "colgroup" && name != "col" && name != "colgroup")
      closeTo(stack_.size() - 1);
    const Mode m = mode();
    const bool inTable = m == Mode::Table || m == Mode::Section || m == Mode::Row || m == Mode::ColumnGroup;
    if (name == "br") {  // "</br>" is a break
      if (!inTable) out_ += "<br>";
      return;
    }
    if (name == "p") {
      const qsizetype p = inScope("p", 0);
      if (p >= 0) closeTo(p);
      else if (!inTable && depth() < kMarkupMaxDepth) out_ += "<p></p>";  // "</p>" alone is an empty paragraph
      return;
    }
    if (flags & kMarkupTablePart) {
      if (name == "col") return;
      if (name == "colgroup") {
        if (!stack_.empty() && stack_.back() == "colgroup") closeTo(stack_.size() - 1);
        return;
      }
      for (qsizetype k = depth() - 1; k >= 0; --k) {
        if (stack_[k] == name) {
          closeTo(k);
          return;
        }
        if (stack_[k] == "table") return;
      }
      return;
    }
    if (inTable) return;
    if (name == "li") {
      const qsizetype li = inScope("li", kListScope);
      if (li >= 0) closeTo(li);
    } else if (flags & kMarkupHeading) {
      for (qsizetype k = depth() - 1; k >= 0; --k) {
        if (flags_[k] & kMarkupHeading) {
          closeTo(k);
          return;
        }
        if (flags_[k] & kMarkupBoundary) return;
      }
    } else if (flags & (kMarkupSpecial | kMarkupFormatting)) {
      // Block elements close within their scope; a formatting element closes
      // what was opened inside it (the tree builder would move that out).
      const qsizetype k = inScope(name, 0);
      if (k >= 0) closeTo(k);
    } else {
      // Any other element closes unless a block element is open inside it.
      for (qsizetype k = depth() - 1; k >= 0; --k) {
        if (stack_[k] == name) {
          closeTo(k);
          return;
        }
        if (flags_[k] & kMarkupSpecial) return;
      }
    }
  }

 private:
  enum class Mode { Body, Table, Section, Row, Cell, Caption, ColumnGroup };
  static constexpr int kListScope = 1;

  qsizetype depth() const { return qsizetype(stack_.size()); }

  // The rules that hold: those of the innermost open part of a table.
  Mode mode() const {
    if (tableParts_.empty()) return Mode::Body;
    const QByteArray& e = stack_[size_t(tableParts_.back())];
    if (e == "table") return Mode::Table;
    if (e == "tbody" || e == "thead" || e == "tfoot") return Mode::Section;
    if (e == "tr") return Mode::Row;
    if (e == "td" || e == "th") return Mode::Cell;
    if (e == "caption") return Mode::Caption;
    return Mode::ColumnGroup;
  }

  // Where the element is open within the scope that the table, its caption
  // and its cells end (and lists, for list items); -1 when it is not.
  qsizetype inScope(const QByteArray& name, int extra) const {
    for (qsizetype k = depth() - 1; k >= 0; --k) {
      if (stack_[k] == name) return k;
      if (flags_[k] & kMarkupBoundary) return -1;
      if (extra == kListScope && (stack_[k] == "ul" || stack_[k] == "ol")) return -1;
    }
    return -1;
  }

  qsizetype nearest(std::initializer_list<const char*> names) const {
    for (qsizetype k = depth() - 1; k >= 0; --k)
      for (const char* n : names)
        if (stack_[k] == n) return k;
    return -1;
  }

  // Closes the element at k and every one opened inside it.
  void closeTo(qsizetype k) {
    if (k < 0) return;
    while (depth() > k) {
      out_ += "</" + stack_.back() + '>';
      if (flags_.back() & kMarkupFormatting) --formatting_;
      if (stack_.back() == "p") --paragraphs_;
      if (!tableParts_.empty() && tableParts_.back() == depth() - 1) tableParts_.pop_back();
      stack_.pop_back();
      flags_.pop_back();
    }
  }

  // Writes a start tag; false when it is one too deep.
  bool open(const QByteArray& name, const std::vector<MarkupAttr>& attrs = {}) {
    const unsigned flags = markupFlags(name);
    const bool isVoid = flags & kMarkupVoid;
    if (!isVoid && depth() >= kMarkupMaxDepth) return false;
    if ((flags & kMarkupFormatting) && formatting_ >= kMarkupMaxFormatting) return false;
    out_ += '<' + name;
    for (const MarkupAttr& a : attrs) {
      out_ += ' ' + a.name;
      if (!a.hasValue) continue;
      out_ += "=\"";
      for (const char c : a.value) {
        if (c == '"') out_ += "&quot;";
        else out_ += c;
      }
      out_ += '"';
    }
    out_ += '>';
    if (!isVoid) {
      if (flags & kMarkupTablePart) tableParts_.push_back(depth());
      if (name == "p") ++paragraphs_;
      stack_.push_back(name);
      flags_.push_back(flags);
      if (flags & kMarkupFormatting) ++formatting_;
    }
    return true;
  }

  // A start tag inside a table but outside its cells: the table's own parts
  // are opened (with the sections and rows the tree builder would add), all
  // else goes. True when the tag is to be read again.
  bool tableStart(const MarkupTag& tag, Mode m) {
    const QByteArray& name = tag.name;
    const bool cell = name == "td" || name == "th";
    switch (m) {
      case Mode::ColumnGroup:
        if (name == "col") {
          open(name, tag.attrs);
          return false;
        }
        closeTo(depth() - 1);
        return true;
      case Mode::Row:
        if (cell) {
          open(name, tag.attrs);
          return false;
        }
        if (markupFlags(name) & kMarkupTablePart) {
          closeTo(depth() - 1);
          return true;
        }
        return false;
      case Mode::Section:
        if (name == "tr") {
          open(name, tag.attrs);
          return false;
        }
        if (cell) return open("tr");
        if (markupFlags(name) & kMarkupTablePart) {
          closeTo(depth() - 1);
          return true;
        }
        return false;
      case Mode::Table:
        if (name == "caption" || name == "colgroup" || name == "tbody" || name == "thead" || name == "tfoot") {
          open(name, tag.attrs);
          return false;
        }
        if (name == "col") return open("colgroup");
        if (cell || name == "tr") return open("tbody");
        if (name == "table") {
          closeTo(depth() - 1);
          return true;
        }
        return false;
      default: return false;
    }
  }

  // A start tag where the body's rules hold (outside tables and in their cells).
  void bodyStart(const MarkupTag& tag, unsigned flags) {
    const QByteArray& name = tag.name;
    if (flags & kMarkupTablePart && name != "table") return;  // a cell outside a table
    if (name == "li" || name == "dd" || name == "dt") {
      for (qsizetype k = depth() - 1; k >= 0; --k) {
        const QByteArray& e = stack_[k];
        if (name == "li" ? e == "li" : (e == "dd" || e == "dt")) {
          closeTo(k);
          break;
        }
        if ((flags_[k] & kMarkupSpecial) && e != "address" && e != "div" && e != "p") break;
      }
    }
    if ((flags & kMarkupClosesP) && paragraphs_ > 0) closeTo(inScope("p", 0));
    if ((flags & kMarkupHeading) && !stack_.empty() && (flags_.back() & kMarkupHeading))
      closeTo(depth() - 1);
    if (name == "a") {
      for (qsizetype k = depth() - 1; k >= 0; --k) {
        if (stack_[k] == "a") {
          closeTo(k);
          break;
        }
        if (flags_[k] & kMarkupBoundary) break;
      }
    }
    if (name == "nobr") closeTo(inScope("nobr", 0));
    open(name, tag.attrs);
  }

  QByteArray& out_;
  std::vector<QByteArray> stack_;   // the open elements, outermost first
  std::vector<unsigned> flags_;     // and their flags
  std::vector<qsizetype> tableParts_;  // where the open parts of tables are
  int formatting_ = 0;
  int paragraphs_ = 0;
};

// Whether an end tag of the name ("</name" and a blank, "/" or ">") begins at i.
bool markupEndTagAt(const QByteArray& in, qsizetype i, const QByteArray& name) {
  const qsizetype n = in.size();
  if (i + 2 + name.size() >= n || in[i] != '<' || in[i + 1] != '/') return false;
  for (qsizetype k = 0; k < name.size(); ++k)
    if (markupLower(in[i + 2 + k]) != name[k]) return false;
  const char after = in[i + 2 + name.size()];
  return markupBlank(after) || after == '/' || after == '>';
}

// The text with its tags written anew (see above).
QByteArray markupTagsAnew(const QByteArray& in) {
  const qsizetype n = in.size();
  // Where the last end tag of each element that goes with its content, or
  // frames a page, begins: a start tag after it is never closed.
  QHash<QByteArray, qsizetype> lastEnd;
  for (qsizetype i = in.indexOf("</"); i >= 0; i = in.indexOf("</", i + 2)) {
    qsizetype e = i + 2;
    QByteArray name;
    while (e < n && markupLetter(in[e]) && name.size() < 10) name += markupLower(in[e++]);
    if (markupRawKind(name) != MarkupRaw::None && markupEndTagAt(in, i, name)) lastEnd[name] = i;
  }
  // The first end tag of the name from `from` on, or -1.
  const auto endTag = [&](const QByteArray& name, qsizetype from) -> qsizetype {
    if (lastEnd.value(name, -1) < from) return -1;
    for (qsizetype i = in.indexOf("</", from); i >= 0; i = in.indexOf("</", i + 2))
      if (markupEndTagAt(in, i, name)) return i;
    return -1;
  };

  QByteArray out;
  out.reserve(n + n / 8);
  MarkupNesting nesting(out);
  qsizetype i = 0;
  while (i < n) {
    const qsizetype lt = in.indexOf('<', i);
    if (lt < 0) {
      nesting.text(QByteArrayView(in).sliced(i));
      break;
    }
    nesting.text(QByteArrayView(in).sliced(i, lt - i));
    i = lt;
    const char c1 = lt + 1 < n ? in[lt + 1] : '\0';
    const char c2 = lt + 2 < n ? in[lt + 2] : '\0';
    if (markupLetter(c1) || (c1 == '/' && markupLetter(c2))) {
      MarkupTag tag;
      if (!markupReadTag(in, lt, tag)) break;  // the text ends inside the tag: it goes
      i = tag.stop;
      if (tag.end) {
        nesting.end(tag.name);
        continue;
      }
      const MarkupRaw raw = markupRawKind(tag.name);
      if (raw == MarkupRaw::None) {
        if (markupFlags(tag.name) & kMarkupKept) nesting.start(tag);
        continue;
      }
      if (raw == MarkupRaw::Plain) {
        nesting.text(QByteArrayView(in).sliced(i));  // the rest of the text is text
        break;
      }
      const qsizetype close = raw == MarkupRaw::Frame ? lastEnd.value(tag.name, -1) : endTag(tag.name, i);
      if (close < 0 || close < i) {
        // Never closed: script and style take the rest of the text, the
        // others are the text they are.
        if (raw == MarkupRaw::Code) break;
        nesting.text(QByteArrayView(in).sliced(lt, tag.stop - lt));
        continue;
      }
      if (raw == MarkupRaw::Frame) continue;  // the frame of a whole page
      MarkupTag endOfIt;
      if (!markupReadTag(in, close, endOfIt)) break;
      i = endOfIt.stop;
    } else if (c1 == '!') {
      if (in.mid(lt + 2, 2) == "--") {
        // A comment: "<!-->", "<!--->", or up to "-->" or "--!>"; the rest of
        // the text when it never ends.
        const qsizetype from = lt + 4;
        if (from < n && in[from] == '>') {
          i = from + 1;
          continue;
        }
        if (from + 1 < n && in[from] == '-' && in[from + 1] == '>') {
          i = from + 2;
          continue;
        }
        qsizetype k = in.indexOf("--", from);
        for (; k >= 0; k = in.indexOf("--", k + 1)) {
          if (k + 2 < n && in[k + 2] == '>') {
            i = k + 3;
            break;
          }
          if (k + 3 < n && in[k + 2] == '!' && in[k + 3] == '>') {
            i = k + 4;
            break;
          }
        }
        if (k < 0) break;
      } else {
        const qsizetype close = in.indexOf('>', lt + 2);  // a declaration or CDATA: up to ">"
        if (close < 0) break;
        i = close + 1;
      }
    } else if (c1 == '?' || (c1 == '/' && c2 != '>' && lt + 2 < n)) {
      const qsizetype close = in.indexOf('>', lt + 2);  // up to ">"
      if (close < 0) break;
      i = close + 1;
    } else if (c1 == '/' && c2 == '>') {
      i = lt + 3;  // "</>" is nothing
    } else {
      nesting.text(QByteArrayView(in).sliced(lt, c1 == '/' ? 2 : 1));  // a "<" of the text
      i = lt + (c1 == '/' ? 2 : 1);
    }
  }
  return out;
}

// ---- the second stage: the tree written anew ----

const QSet<QString>& markupWrittenElements() {
  static const QSet<QString> set = [] {
    QSet<QString> s;
    for (auto it = markupElementFlags().cbegin(); it != markupElementFlags().cend(); ++it)
      s.insert(QString::fromLatin1(it.key()));
    return s;
  }();
  return set;
}

bool markupIsVoid(const QString& name) { return markupFlags(name.toLatin1()) & kMarkupVoid; }

// A value (character references already decoded by the parser) as an address
// parser sees its scheme: blanks and control characters, which it skips or
// strips, removed, in lower case.
QString markupAddressForm(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (const QChar c : value)
    if (c.unicode() > 0x20) out += c.toLower();
  return out;
}

// Whether a relative address (in address form) stays in the folder of the
// site from a page one folder below it, where the site's pages sit
// ("Profiles", "Episodes"): no ".." segment climbs above that folder. A
// percent-encoded dot, slash or backslash counts as what it encodes (servers
// and browsers read some of them so), a backslash as a slash; what follows
// "?" or "#" is no path.
bool markupAddressStaysInSite(const QString& v) {
  qsizetype end = v.size();
  for (qsizetype i = 0; i < v.size(); ++i)
    if (v[i] == u'?' || v[i] == u'#') {
      end = i;
      break;
    }
  QString path = v.left(end);
  path.replace(QLatin1String("%2f"), QLatin1String("/"));
  path.replace(QLatin1String("%5c"), QLatin1String("/"));
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  path.replace(QLatin1String("%2e"), QLatin1String("."));
  const QStringList segments = path.split(QLatin1Char('/'));
  int depth = 1;  // the page's folder, below the site's
  for (qsizetype k = 0; k < segments.size(); ++k) {
    if (segments[k] == QLatin1String("..")) {
      if (--depth < 0) return false;
    } else if (segments[k] != QLatin1String(".") && k + 1 < segments.size()) {
      ++depth;  // a folder
    }
  }
  return true;
}

bool markupKeepsTarget(const QString& value) { return markupAddressForm(value) == QLatin1String("_blank"); }

// The value an attribute is written with, or nothing when it goes.
std::optional<QString> markupKeptValue(const QString& element, const QString& name, const QString& value) {
  if (name == QLatin1String("style")) {
    QString style = StyleDeclarationsInPlace(value, element);
    if (style.isEmpty()) return std::nullopt;
    return style;
  }
  if (name == QLatin1String("href") || name == QLatin1String("target")) {
    if (element != QLatin1String("a")) return std::nullopt;
    if (name == QLatin1String("target") ? !markupKeepsTarget(value) : !AllowedTextAddress(value)) return std::nullopt;
    return value;
  }
  if (name == QLatin1String("src")) {
    if (element != QLatin1String("img") || !AllowedTextAddress(value)) return std::nullopt;
    return value;
  }
  if (!markupAttributeNames().contains(name.toLatin1())) return std::nullopt;
  return value;
}

// The input's "\r\n" goes to the parser as "\n\f": the parser would make it
// "\n" (the skins turn "\r\n" into breaks), and a form feed is a blank to the
// tokenizer wherever a line break is, so no tag reads differently. The text's
// own form feeds become blanks first, so every form feed after parsing is one
// of these marks.
QByteArray markupParserInput(const QString& text) {
  QString prepared = text;
  prepared.replace(QLatin1Char('\f'), QLatin1Char(' '));
  prepared.replace(QLatin1String("\r\n"), QLatin1String("\n\f"));
  return prepared.toUtf8();
}

// Text as element content: markup characters, both quotes and the backslash
// (which a script's string would read as an escape) as references.
void markupAppendText(QString& out, const QString& text) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    switch (c.unicode()) {
      case u'\n':
        if (i + 1 < n && text[i + 1] == u'\f') {
          out += QLatin1String("\r\n");
          ++i;
        } else {
          out += c;
        }
        break;
      case u'\f': break;  // a mark whose line break the parser took (a "<pre>"'s first)
      case u'\r': out += QLatin1String("&#13;"); break;
      case u'&': out += QLatin1String("&amp;"); break;
      case u'<': out += QLatin1String("&lt;"); break;
      case u'>': out += QLatin1String("&gt;"); break;
      case u'"': out += QLatin1String("&quot;"); break;
      case u'\'': out += QLatin1String("&#39;"); break;
      case u'\\': out += QLatin1String("&#92;"); break;
      case 0xA0: out += QLatin1String("&nbsp;"); break;
      default: out += c;
    }
  }
}

// A value written unquoted: every character that would end it or that a
// parser reads as markup as a reference. (A backslash stays: the program's
// own addresses hold it, and a value never ends the text.)
void markupAppendValue(QString& out, const QString& value) {
  for (const QChar c : value) {
    switch (c.unicode()) {
      case u'\f': break;
      case u'\r': out += QLatin1String("&#13;"); break;
      case u'\n': out += QLatin1String("&#10;"); break;
      case u'\t': out += QLatin1String("&#9;"); break;
      case u' ': out += QLatin1String("&#32;"); break;
      case u'&': out += QLatin1String("&amp;"); break;
      case u'"': out += QLatin1String("&quot;"); break;
      case u'\'': out += QLatin1String("&#39;"); break;
      case u'<': out += QLatin1String("&lt;"); break;
      case u'>': out += QLatin1String("&gt;"); break;
      case u'=': out += QLatin1String("&#61;"); break;
      case u'`': out += QLatin1String("&#96;"); break;
      default: out += c;
    }
  }
}

// The text read in a page's body.
struct MarkupParse {
  GumboOutput* output = nullptr;
  explicit MarkupParse(const QByteArray& bytes) {
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    options.max_errors = 0;  // a list of the text's faults, which nobody reads, would cost time and memory
    output = gumbo_parse_with_options(&options, bytes.constData(), size_t(bytes.size()));
  }
  const GumboVector* top() const { return &output->root->v.element.children; }
  ~MarkupParse() { gumbo_destroy_output(&kGumboDefaultOptions, output); }
  MarkupParse(const MarkupParse&) = delete;
  MarkupParse& operator=(const MarkupParse&) = delete;
};

enum class MarkupKind { Keep, Drop, Unwrap };

// What the writer does with an element of the tree. The first stage leaves
// only kept elements; this holds whatever the parser makes.
MarkupKind markupClassify(const GumboNode* node, QString& name) {
  if (node->type == GUMBO_NODE_TEMPLATE) return MarkupKind::Drop;
  const GumboElement& el = node->v.element;
  if (el.tag_namespace != GUMBO_NAMESPACE_HTML) return MarkupKind::Drop;
  if (node->parse_flags & GUMBO_INSERTION_FROM_ISINDEX) return MarkupKind::Drop;
  name = el.tag == GUMBO_TAG_UNKNOWN ? QString() : QString::fromLatin1(gumbo_normalized_tagname(el.tag));
  if (const MarkupRaw raw = markupRawKind(name.toLatin1()); raw != MarkupRaw::None && raw != MarkupRaw::Frame)
    return MarkupKind::Drop;
  return markupWrittenElements().contains(name) ? MarkupKind::Keep : MarkupKind::Unwrap;
}

// Writes the parsed tree anew. Without elements, only the text.
QString markupWrite(const GumboVector* top, bool elements) {
  QString out;
  struct Frame {
    const GumboVector* children;
    unsigned next;
    QString close;
  };
  std::vector<Frame> stack{{top, 0, QString()}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next >= frame.children->length) {
      out += frame.close;
      stack.pop_back();
      continue;
    }
    const GumboNode* node = static_cast<const GumboNode*>(frame.children->data[frame.next++]);
    switch (node->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
        if (!(node->parse_flags & GUMBO_INSERTION_FROM_ISINDEX))
          markupAppendText(out, QString::fromUtf8(node->v.text.text));
        break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        QString name;
        const MarkupKind kind = markupClassify(node, name);
        if (kind == MarkupKind::Drop) break;
        const GumboElement& el = node->v.element;
        QString close;
        if (elements && kind == MarkupKind::Keep) {
          out += QLatin1Char('<') + name;
          // Every link of a text is marked as the text's: the page's sheet
          // places only the others, the skin's own, above the texts.
          if (name == QLatin1String("a")) out += QLatin1Char(' ') + QLatin1String(kCollectionTextMark);
          for (unsigned i = 0; i < el.attributes.length; ++i) {
            const auto* a = static_cast<const GumboAttribute*>(el.attributes.data[i]);
            if (a->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE) continue;
            const QString attr = QString::fromUtf8(a->name);
            const std::optional<QString> value = markupKeptValue(name, attr, QString::fromUtf8(a->value));
            if (!value) continue;
            out += QLatin1Char(' ') + attr;
            if (value->isEmpty()) continue;
            out += QLatin1Char('=');
            markupAppendValue(out, *value);
          }
          out += QLatin1Char('>');
          if (!markupIsVoid(name)) close = QLatin1String("</") + name + QLatin1Char('>');
          // The parser drops a line break just after "<pre>": one more keeps the text's own.
          if (name == QLatin1String("pre") && el.children.length > 0) {
            const auto* first = static_cast<const GumboNode*>(el.children.data[0]);
            if (first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE) {
              const char* t = first->v.text.text;
              if (t[0] == '\f') ++t;  // the mark of a line break the parser took
              if (t[0] == '\n') out += t[1] == '\f' ? QLatin1String("\r\n") : QLatin1String("\n");
            }
          }
        }
        stack.push_back({&el.children, 0, close});
        break;
      }
      default: break;  // comments, CDATA, the document
    }
  }
  return out;
}

QString markupFilterOnce(const QString& text) {
  const MarkupParse parse(markupTagsAnew(markupParserInput(text)));
  return markupWrite(parse.top(), true);
}

// A text that the writer would give back unchanged: no markup, no reference,
// no quote, nothing the parser changes.
bool markupIsPlainText(const QString& text) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\r') {
      if (i + 1 < n && text[i + 1] == u'\n') continue;
      return false;
    }
    if (c == u'\n' || c == u'\t') continue;
    if (c < 0x20 || c == u'<' || c == u'>' || c == u'&' || c == u'"' || c == u'\'' || c == u'\\' || c == 0xA0 ||
        c == 0xFEFF || (c >= 0xD800 && c <= 0xDFFF))
      return false;
  }
  return true;
}

// ---- styles ----

const QSet<QString>& markupStyleProperties() {
  static const QSet<QString> set = [] {
    QSet<QString> s;
    const QString names = QStringLiteral(
        "color background background-color font-family font-size font-style font-weight font-variant text-align "
        "text-decoration text-decoration-line text-decoration-style text-decoration-color text-indent "
        "text-transform letter-spacing word-spacing line-height white-space vertical-align word-wrap "
        "overflow-wrap word-break width min-width min-height float clear list-style list-style-type "
        "list-style-position caption-side empty-cells table-layout border-collapse border-spacing");
    for (const QString& n : names.split(QLatin1Char(' '))) s.insert(n);
    for (const char* box : {"margin", "padding", "border"}) {
      const QString b = QString::fromLatin1(box);
      s.insert(b);
      for (const char* side : {"-top", "-right", "-bottom", "-left"}) s.insert(b + QLatin1String(side));
    }
    for (const char* side : {"", "-top", "-right", "-bottom", "-left"})
      for (const char* part : {"-width", "-style", "-color"})
        s.insert(QStringLiteral("border") + QLatin1String(side) + QLatin1String(part));
    return s;
  }();
  return set;
}

// What the lengths of a property may reach. Every length is held to a size
// that keeps a box next to its text: a box that reaches far beyond it (an
// inline link with a padding of 2000 pixels, a line higher than its font
// allows) covers what the page shows around the text and takes its clicks.
enum class StyleLengths {
  Free,        // no lengths to check (a font's family and weight)
  FontSize,    // up to 32px, and never larger than the parent's
  LineHeight,  // "normal" or a factor of 1.5 to 3 (a length would be inherited as it is, whatever the font)
  Box,         // margins, paddings, borders: up to 20px, on block elements and images only
  Size,        // widths and heights: up to 32px or 100% of the box around
  Indent,      // up to 32px
  Spacing,     // letter and word spacing: up to 8px
  Align,       // vertical alignment: up to 16px or 100%
  Other,       // any other length (a background's position, a line's thickness): up to 32px
};

StyleLengths markupStyleLengths(const QString& property) {
  if (property == QLatin1String("font-family") || property == QLatin1String("font-weight")) return StyleLengths::Free;
  if (property == QLatin1String("font-size")) return StyleLengths::FontSize;
  if (property == QLatin1String("line-height")) return StyleLengths::LineHeight;
  if (property == QLatin1String("text-indent")) return StyleLengths::Indent;
  if (property == QLatin1String("letter-spacing") || property == QLatin1String("word-spacing"))
    return StyleLengths::Spacing;
  if (property == QLatin1String("vertical-align")) return StyleLengths::Align;
  if (property.endsWith(QLatin1String("width")) && !property.startsWith(QLatin1String("border")))
    return StyleLengths::Size;
  if (property.endsWith(QLatin1String("height"))) return StyleLengths::Size;
  if (property.startsWith(QLatin1String("margin")) || property.startsWith(QLatin1String("padding")) ||
      (property.startsWith(QLatin1String("border")) && property != QLatin1String("border-collapse")))
    return StyleLengths::Box;
  return StyleLengths::Other;
}

// A length in CSS pixels as a page of 16px text lays it out (a number
// without a unit is one in pixels, as in quirks mode); false for a unit
// outside those (vw, vh, ..., and exponents such as "2e3px").
bool markupStylePixels(double number, const QString& unit, double& pixels) {
  static const QHash<QString, double> units{
      {QString(), 1},           {QStringLiteral("px"), 1},         {QStringLiteral("pt"), 4.0 / 3},
      {QStringLiteral("pc"), 16}, {QStringLiteral("em"), 16},        {QStringLiteral("rem"), 16},
      {QStringLiteral("ex"), 8},  {QStringLiteral("ch"), 8},         {QStringLiteral("in"), 96},
      {QStringLiteral("cm"), 96 / 2.54}, {QStringLiteral("mm"), 96 / 25.4}};
  const auto it = units.constFind(unit);
  if (it == units.constEnd()) return false;
  pixels = number * *it;
  return true;
}

// Whether one number of a value (with its unit, in lower case) stays in the
// bounds of the property's lengths, and whether the element may have it.
bool markupStyleLengthInPlace(StyleLengths kind, double number, const QString& unit) {
  double px = 0;
  const bool percent = unit == QLatin1String("%");
  if (number == 0 && kind != StyleLengths::LineHeight) return percent || markupStylePixels(0, unit, px);
  switch (kind) {
    case StyleLengths::Free: return true;
    case StyleLengths::FontSize:
      // Relative sizes only make a text smaller: nested, larger ones would grow without end.
      if (percent) return number <= 100;
      if (unit == QLatin1String("em")) return number <= 1;
      if (unit == QLatin1String("ex") || unit == QLatin1String("ch")) return false;
      return markupStylePixels(number, unit, px) && px <= 32;
    case StyleLengths::LineHeight: return unit.isEmpty() && number >= 1.5 && number <= 3;
    case StyleLengths::Box: return !percent && markupStylePixels(number, unit, px) && px <= 20;
    case StyleLengths::Size:
      if (percent) return number <= 100;
      return markupStylePixels(number, unit, px) && px <= 32;
    case StyleLengths::Indent: return !percent && markupStylePixels(number, unit, px) && px <= 32;
    case StyleLengths::Spacing: return !percent && markupStylePixels(number, unit, px) && px <= 8;
    case StyleLengths::Align:
      if (percent) return number <= 100;
      return markupStylePixels(number, unit, px) && px <= 16;
    case StyleLengths::Other: return percent || (markupStylePixels(number, unit, px) && px <= 32);
  }
  return false;
}

// The words a property's value may hold besides its lengths (any, for the
// properties whose words are colours and styles).
bool markupStyleWordInPlace(StyleLengths kind, const QString& word) {
  static const QSet<QString> global{QStringLiteral("inherit"), QStringLiteral("initial"), QStringLiteral("unset"),
                                    QStringLiteral("revert")};
  if (global.contains(word)) return true;
  switch (kind) {
    case StyleLengths::FontSize: {
      static const QSet<QString> words{QStringLiteral("xx-small"), QStringLiteral("x-small"), QStringLiteral("small"),
                                       QStringLiteral("medium"),   QStringLiteral("large"),   QStringLiteral("x-large"),
                                       QStringLiteral("xx-large"), QStringLiteral("smaller")};
      return words.contains(word);
    }
    case StyleLengths::LineHeight:
    case StyleLengths::Spacing: return word == QLatin1String("normal");
    case StyleLengths::Size: return word == QLatin1String("auto") || word == QLatin1String("none");
    case StyleLengths::Indent: return false;
    case StyleLengths::Align: {
      static const QSet<QString> words{QStringLiteral("baseline"), QStringLiteral("sub"),      QStringLiteral("super"),
                                       QStringLiteral("top"),      QStringLiteral("text-top"), QStringLiteral("middle"),
                                       QStringLiteral("bottom"),   QStringLiteral("text-bottom")};
      return words.contains(word);
    }
    default: return true;
  }
}

// Whether every length and word of a value (one that passed the checks of
// its characters) stays in the property's bounds.
bool markupStyleLengthsInPlace(const QString& property, const QString& value) {
  const StyleLengths kind = markupStyleLengths(property);
  if (kind == StyleLengths::Free) return true;
  const QString v = value.toLower();
  const qsizetype n = v.size();
  qsizetype i = 0;
  int depth = 0;  // inside a colour function
  while (i < n) {
    const QChar c = v[i];
    if (c == u'(') ++depth;
    if (c == u')') --depth;
    if (depth > 0 || c == u' ' || c == u',' || c == u'(' || c == u')') {
      ++i;
      continue;
    }
    qsizetype end = i;
    while (end < n && v[end] != u' ' && v[end] != u',' && v[end] != u'(') ++end;
    const QString token = v.mid(i, end - i);
    // A function's name: its arguments are a colour's.
    const bool function = end < n && v[end] == u'(';
    i = end;
    if (function || token.startsWith(u'#')) continue;
    QString digits = token;
    if (digits.startsWith(u'+')) digits.remove(0, 1);
    if (!digits.isEmpty() && (digits[0].isDigit() || digits[0] == u'.')) {
      qsizetype k = 0;
      while (k < digits.size() && (digits[k].isDigit() || digits[k] == u'.')) ++k;
      bool ok = false;
      const double number = digits.left(k).toDouble(&ok);
      if (!ok || !markupStyleLengthInPlace(kind, number, digits.mid(k))) return false;
    } else if (!markupStyleWordInPlace(kind, token)) {
      return false;
    }
  }
  return true;
}

// A value that formats only: words, numbers, colours and the colour
// functions; quoted names only for a font family; nothing negative.
bool markupStyleValueInPlace(const QString& property, const QString& value) {
  if (value.isEmpty() || value.size() > 200) return false;
  // Not even the words of what loads or runs something.
  const QString lower = value.toLower();
  for (const char* word : {"url", "image", "expression", "import", "binding", "behavior", "javascript"})
    if (lower.contains(QLatin1String(word))) return false;
  const bool family = property == QLatin1String("font-family");
  QChar quote;
  bool inFunction = false;
  QString word;  // the letters just before a "("
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      else if (!(c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_')) return false;
      continue;
    }
    if ((c == u'"' || c == u'\'') && family) {
      quote = c;
      continue;
    }
    if (c.unicode() < 128 && (c.isLetter() || c == u'-')) {
      if (c == u'-') {
        // A minus before a number is a negative value; in a word it is a hyphen.
        const QChar next = i + 1 < value.size() ? value[i + 1] : QChar();
        const bool starts = word.isEmpty();
        if (starts && (next.isDigit() || next == u'.')) return false;
      }
      word += c;
      continue;
    }
    if (c == u'(') {
      const QString f = word.toLower();
      if (inFunction || !(f == QLatin1String("rgb") || f == QLatin1String("rgba") || f == QLatin1String("hsl") ||
                          f == QLatin1String("hsla")))
        return false;
      inFunction = true;
    } else if (c == u')') {
      if (!inFunction) return false;
      inFunction = false;
    } else if (!(c.unicode() < 128 && (c.isDigit() || c == u' ' || c == u'#' || c == u'%' || c == u'.' || c == u',' ||
                                       c == u'+'))) {
      return false;
    }
    if (!c.isDigit() && c != u'.' && c != u'%') word.clear();
  }
  if (!quote.isNull() || inFunction) return false;
  return markupStyleLengthsInPlace(property, value);
}

// Whether an element lays its box out in the lines of its text: vertical
// margins, paddings and borders of such a box take no room in the lines, so
// they cover the lines above and below it.
bool markupInlineBox(const QString& element) {
  if (element == QLatin1String("img")) return false;  // its box is the room it takes
  return !(markupFlags(element.toLatin1()) & (kMarkupClosesP | kMarkupTablePart));
}

}  // namespace

QString StyleDeclarationsInPlace(const QString& style, const QString& element) {
  const bool inlineBox = markupInlineBox(element.toLower());
  QStringList kept;
  for (const QString& declaration : style.split(QLatin1Char(';'))) {
    const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
    if (colon < 0) continue;
    const QString property = declaration.left(colon).trimmed().toLower();
    QString value = declaration.mid(colon + 1).trimmed();
    if (!markupStyleProperties().contains(property)) continue;
    // Boxes and sizes of an inline element: none (a width or height does not apply to it).
    const StyleLengths kind = markupStyleLengths(property);
    if (inlineBox && (kind == StyleLengths::Box || kind == StyleLengths::Size || kind == StyleLengths::Indent))
      continue;
    // An importance is dropped: it changes no place.
    if (value.endsWith(QLatin1String("important"), Qt::CaseInsensitive)) {
      QString rest = value.chopped(9).trimmed();
      if (rest.endsWith(QLatin1Char('!'))) value = rest.chopped(1).trimmed();
    }
    if (!markupStyleValueInPlace(property, value)) continue;
    kept << property + QStringLiteral(": ") + value;
  }
  return kept.join(QStringLiteral("; "));
}

bool AllowedTextAddress(const QString& address) {
  const QString v = markupAddressForm(address);
  // A path from a root, or a host of its own ("//host", "\\server").
  if (v.startsWith(u'/') || v.startsWith(u'\\')) return false;
  const qsizetype colon = v.indexOf(u':');
  bool inPath = colon < 0;
  for (qsizetype i = 0; i < colon && !inPath; ++i)
    inPath = v[i] == u'/' || v[i] == u'?' || v[i] == u'#' || v[i] == u'\\';  // the colon is in a path
  if (inPath) return markupAddressStaysInSite(v);
  const QString scheme = v.left(colon);
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
  // "http:../x" is read against an http page as the path it holds: only a host may follow.
  const QString rest = v.mid(colon + 1);
  const auto slash = [&rest](qsizetype k) { return k < rest.size() && (rest[k] == u'/' || rest[k] == u'\\'); };
  return slash(0) && slash(1);
}

QString SkinLinksAboveTexts(const QString& page) {
  // The sheet goes first, after the doctype if the page has one (before it,
  // the page would be laid out in quirks mode): blanks, comments and an XML
  // declaration may come before the doctype.
  qsizetype at = 0;
  const qsizetype n = page.size();
  for (;;) {
    while (at < n && (page[at].isSpace() || page[at] == QChar(0xFEFF))) ++at;
    if (QStringView(page).mid(at).startsWith(QLatin1String("<!--"))) {
      const qsizetype end = page.indexOf(QLatin1String("-->"), at + 4);
      if (end < 0) break;
      at = end + 3;
    } else if (QStringView(page).mid(at).startsWith(QLatin1String("<?"))) {
      const qsizetype end = page.indexOf(QLatin1Char('>'), at + 2);
      if (end < 0) break;
      at = end + 1;
    } else {
      break;
    }
  }
  qsizetype insert = 0;
  if (QStringView(page).mid(at).startsWith(QLatin1String("<!doctype"), Qt::CaseInsensitive)) {
    const qsizetype end = page.indexOf(QLatin1Char('>'), at);
    if (end >= 0) insert = end + 1;
  }
  static const QString sheet = QStringLiteral(
                                   "<style>:where(a:not([%1]),button,input,select,textarea)"
                                   "{position:relative;z-index:1}</style>")
                                   .arg(QLatin1String(kCollectionTextMark));
  return page.left(insert) + sheet + page.mid(insert);
}

QString AllowedMarkup(const QString& html) {
  if (markupIsPlainText(html)) return html;
  // A tree that the parser would build otherwise from its own writing is read
  // again until it stays; the result is then its own result.
  QString once = markupFilterOnce(html);
  for (int i = 0; i < 4; ++i) {
    QString again = markupFilterOnce(once);
    if (again == once) return once;
    once = std::move(again);
  }
  const MarkupParse parse(markupTagsAnew(markupParserInput(once)));
  return markupWrite(parse.top(), false);
}
