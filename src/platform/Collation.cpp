#include "platform/Collation.h"

#include <QChar>
#include <QList>
#include <cstdint>
#include <cstring>
#include <QString>
#include <sqlite3.h>
#include <vector>

namespace {
inline unsigned char asciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Reads one code point of UTF-8 at p (p < end) and advances p. A byte that
// does not start a valid sequence reads as itself, so every input has one
// consistent order.
inline char32_t readUtf8(const unsigned char*& p, const unsigned char* end) {
  const unsigned char c = *p;
  if (c < 0x80) { ++p; return c; }
  int extra = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
  else { ++p; return 0xDC00 + c; }
  if (end - p <= extra) { ++p; return 0xDC00 + c; }
  for (int k = 1; k <= extra; ++k) {
    if ((p[k] & 0xC0) != 0x80) { ++p; return 0xDC00 + c; }
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  p += extra + 1;
  return cp;
}

inline char32_t fold(char32_t cp) { return cp < 0x80 ? asciiLower(static_cast<unsigned char>(cp)) : QChar::toCaseFolded(cp); }

// Compares case-folded code points: accents count, case does not. This is
// the second level of the collation and what "=" means.
int compareFolded(const unsigned char* a, const unsigned char* ae, const unsigned char* b, const unsigned char* be) {
  while (a < ae && b < be) {
    const unsigned char x = *a, y = *b;
    if (!((x | y) & 0x80)) {
      if (x != y) {
        const unsigned char lx = asciiLower(x), ly = asciiLower(y);
        if (lx != ly) return lx < ly ? -1 : 1;
      }
      ++a;
      ++b;
      continue;
    }
    const char32_t cx = fold(readUtf8(a, ae));
    const char32_t cy = fold(readUtf8(b, be));
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  if (a < ae) return 1;
  if (b < be) return -1;
  return 0;
}

// The first level: the letters without accents and case, as a dictionary
// orders them ("Ärger" beside "Arger"). Below U+3000 every code point maps to
// at most three units (its compatibility decomposition without marks, case
// folded; a few letters that have no decomposition spelt out: "ß" as "ss").
constexpr char32_t kBaseLimit = 0x3000;
struct BaseForm {
  char16_t unit[3];
  unsigned char n;
};

const BaseForm* baseForms() {
  static const std::vector<BaseForm> table = [] {
    std::vector<BaseForm> t(kBaseLimit);
    for (char32_t cp = 0; cp < kBaseLimit; ++cp) {
      BaseForm& f = t[cp];
      f.n = 0;
      if (cp < 0x80) {
        f.unit[0] = asciiLower(static_cast<unsigned char>(cp));
        f.n = 1;
        continue;
      }
      if (cp >= 0xD800 && cp < 0xE000) {  // stands for a byte that is no UTF-8
        f.unit[0] = static_cast<char16_t>(cp);
        f.n = 1;
        continue;
      }
      QString spelt;
      switch (cp) {
        case 0x00DF: spelt = QStringLiteral("ss"); break;
        case 0x00C6: case 0x00E6: spelt = QStringLiteral("ae"); break;
        case 0x0152: case 0x0153: spelt = QStringLiteral("oe"); break;
        case 0x00D8: case 0x00F8: spelt = QStringLiteral("o"); break;
        case 0x0110: case 0x0111: spelt = QStringLiteral("d"); break;
        case 0x0141: case 0x0142: spelt = QStringLiteral("l"); break;
        case 0x00DE: case 0x00FE: spelt = QStringLiteral("th"); break;
        case 0x0131: spelt = QStringLiteral("i"); break;
        default: {
          const QString decomposed = QString(QChar(cp)).normalized(QString::NormalizationForm_KD);
          for (QChar c : decomposed) {
            const auto cat = c.category();
            if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
              continue;
            spelt += QChar(static_cast<char16_t>(c.toCaseFolded().unicode()));
          }
        }
      }
      if (spelt.size() > 3) spelt = QString(QChar(static_cast<char16_t>(fold(cp))));
      for (QChar c : spelt) f.unit[f.n++] = c.unicode();
    }
    return t;
  }();
  return table.data();
}

// Reads the first-level units of a UTF-8 text one by one.
class BaseReader {
 public:
  BaseReader(const unsigned char* p, const unsigned char* end, const BaseForm* forms) : p_(p), end_(end), forms_(forms) {}
  bool next(char32_t& out) {
    while (i_ >= n_) {
      if (p_ >= end_) return false;
      if (*p_ < 0x80) {
        out = asciiLower(*p_++);
        return true;
      }
      const char32_t cp = readUtf8(p_, end_);
      i_ = 0;
      if (cp < kBaseLimit) {
        const BaseForm& f = forms_[cp];
        n_ = f.n;
        for (int k = 0; k < f.n; ++k) buf_[k] = f.unit[k];
      } else {
        n_ = 1;
        buf_[0] = fold(cp);
      }
    }
    out = buf_[i_++];
    return true;
  }

 private:
  const unsigned char* p_;
  const unsigned char* end_;
  const BaseForm* forms_;
  char32_t buf_[3] = {};
  int n_ = 0, i_ = 0;
};

int compareBase(const unsigned char* a, const unsigned char* ae, const unsigned char* b, const unsigned char* be) {
  BaseReader ra(a, ae, baseForms()), rb(b, be, baseForms());
  for (;;) {
    char32_t x = 0, y = 0;
    const bool hx = ra.next(x), hy = rb.next(y);
    if (!hx || !hy) return hx ? 1 : hy ? -1 : 0;
    if (x != y) return x < y ? -1 : 1;
  }
}

// Dictionary order: first the letters without accents and case, then the
// accents. Texts that differ only in case are equal (keys, "=", GROUP BY).
int collateNoCase(void*, int n1, const void* p1, int n2, const void* p2) {
  const auto* a = static_cast<const unsigned char*>(p1);
  const auto* b = static_cast<const unsigned char*>(p2);
  const auto* ae = a + n1;
  const auto* be = b + n2;
  // Plain ASCII compares byte by byte (both levels agree there); the first
  // non-ASCII byte hands the rest to the two levels. Equal ASCII runs (keys
  // often share a long start) are passed over eight bytes at a time.
  while (ae - a >= 8 && be - b >= 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y || ((x | y) & 0x8080808080808080ull)) break;
    a += 8;
    b += 8;
  }
  while (a < ae && b < be) {
    const unsigned char x = *a, y = *b;
    if ((x | y) & 0x80) break;
    if (x != y) {
      const unsigned char lx = asciiLower(x), ly = asciiLower(y);
      if (lx != ly) return lx < ly ? -1 : 1;
    }
    ++a;
    ++b;
  }
  if (a == ae || b == be) return (a < ae) ? 1 : (b < be) ? -1 : 0;
  if (const int base = compareBase(a, ae, b, be)) return base;
  return compareFolded(a, ae, b, be);
}

// Decodes and folds a whole text for LIKE.
void foldInto(std::u32string& out, const unsigned char* p, int n) {
  out.clear();
  const unsigned char* end = p + n;
  while (p < end) out.push_back(*p < 0x80 ? asciiLower(*p++) : fold(readUtf8(p, end)));
}
std::u32string foldedCodePoints(const unsigned char* p, int n) {
  std::u32string out;
  foldInto(out, p, n);
  return out;
}

// LIKE with "%" and "_" and an optional escape character, folding case as the
// collation does. Backtracks only to the last "%", so the work stays
// proportional to pattern length times text length.
bool likeMatch(const std::u32string& pat, const std::u32string& s, char32_t esc, bool hasEsc) {
  size_t pi = 0, si = 0;
  size_t starP = std::u32string::npos, starS = 0;
  while (si < s.size()) {
    if (pi < pat.size()) {
      char32_t pc = pat[pi];
      if (hasEsc && pc == esc && pi + 1 < pat.size()) {
        if (pat[pi + 1] == s[si]) { pi += 2; ++si; continue; }
      } else if (pc == U'%') {
        starP = ++pi;
        starS = si;
        continue;
      } else if (pc == U'_' || pc == s[si]) {
        ++pi;
        ++si;
        continue;
      }
    }
    if (starP == std::u32string::npos) return false;
    pi = starP;
    si = ++starS;
  }
  while (pi < pat.size() && pat[pi] == U'%') ++pi;
  return pi == pat.size();
}

void likeFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto* pt = sqlite3_value_text(argv[0]);
  const int pn = sqlite3_value_bytes(argv[0]);
  const auto* st = sqlite3_value_text(argv[1]);
  const int sn = sqlite3_value_bytes(argv[1]);
  char32_t esc = 0;
  bool hasEsc = false;
  if (argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
    const std::u32string e = foldedCodePoints(sqlite3_value_text(argv[2]), sqlite3_value_bytes(argv[2]));
    if (e.size() != 1) {
      sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      return;
    }
    esc = e[0];
    hasEsc = true;
  }
  // The pattern is usually the same for every row: keep its folded form.
  auto* pattern = static_cast<std::u32string*>(sqlite3_get_auxdata(ctx, 0));
  if (!pattern) {
    pattern = new std::u32string(foldedCodePoints(pt, pn));
    sqlite3_set_auxdata(ctx, 0, pattern, [](void* p) { delete static_cast<std::u32string*>(p); });
    // SQLite may drop it at once (a pattern that is not constant): read it again.
    pattern = static_cast<std::u32string*>(sqlite3_get_auxdata(ctx, 0));
  }
  // One buffer per thread, reused from row to row.
  thread_local std::u32string text;
  foldInto(text, st, sn);
  const bool match = pattern ? likeMatch(*pattern, text, esc, hasEsc)
                             : likeMatch(foldedCodePoints(pt, pn), text, esc, hasEsc);
  sqlite3_result_int(ctx, match ? 1 : 0);
}
}  // namespace

int compareNoCase(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8(), y = b.toUtf8();
  return collateNoCase(nullptr, x.size(), x.constData(), y.size(), y.constData());
}

void registerNoCaseCollation(sqlite3* db) {
  sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, collateNoCase, nullptr);
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunc, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunc, nullptr, nullptr, nullptr);
}

QString NoCaseKey(const QString& text) {
  // Most keys are ASCII (IDs): folded in place, or shared as they are where
  // no letter is upper case.
  qsizetype upper = -1;
  bool ascii = true;
  for (qsizetype i = 0; i < text.size() && ascii; ++i) {
    const char16_t c = text[i].unicode();
    ascii = c < 0x80;
    if (upper < 0 && c >= u'A' && c <= u'Z') upper = i;
  }
  if (ascii) {
    if (upper < 0) return text;
    QString key = text;
    for (QChar* c = key.data() + upper, *end = key.data() + key.size(); c != end; ++c)
      if (c->unicode() >= u'A' && c->unicode() <= u'Z') *c = QChar(char16_t(c->unicode() + (u'a' - u'A')));
    return key;
  }
  QList<uint> units = text.toUcs4();
  for (uint& u : units) u = fold(char32_t(u));
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(units.constData()), units.size());
}
