#include "platform/Collation.h"

#include <QString>
#include <sqlite3.h>

namespace {
inline unsigned char asciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

int collateNoCase(void*, int n1, const void* p1, int n2, const void* p2) {
  const auto* a = static_cast<const unsigned char*>(p1);
  const auto* b = static_cast<const unsigned char*>(p2);
  const int n = n1 < n2 ? n1 : n2;
  // ASCII fast path: as long as both sides are plain ASCII, fold bytes.
  for (int i = 0; i < n; ++i) {
    const unsigned char x = a[i], y = b[i];
    if ((x | y) & 0x80) {
      const QString sa = QString::fromUtf8(reinterpret_cast<const char*>(a + i), n1 - i).toCaseFolded();
      const QString sb = QString::fromUtf8(reinterpret_cast<const char*>(b + i), n2 - i).toCaseFolded();
      const int c = sa.compare(sb, Qt::CaseSensitive);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const unsigned char lx = asciiLower(x), ly = asciiLower(y);
    if (lx != ly) return lx < ly ? -1 : 1;
  }
  return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

// LIKE with "%" and "_" (and an optional escape), folding case as the collation does.
bool likeMatch(const QString& pat, int pi, const QString& s, int si, QChar esc) {
  while (pi < pat.size()) {
    QChar pc = pat[pi];
    if (!esc.isNull() && pc == esc && pi + 1 < pat.size()) {
      if (si >= s.size() || s[si] != pat[pi + 1]) return false;
      pi += 2;
      ++si;
      continue;
    }
    if (pc == '%') {
      while (pi < pat.size() && pat[pi] == '%') ++pi;
      if (pi == pat.size()) return true;
      for (int k = si; k <= s.size(); ++k)
        if (likeMatch(pat, pi, s, k, esc)) return true;
      return false;
    }
    if (si >= s.size()) return false;
    if (pc != '_' && pc != s[si]) return false;
    ++pi;
    ++si;
  }
  return si == s.size();
}

void likeFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const QString pat = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))).toCaseFolded();
  const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[1]))).toCaseFolded();
  QChar esc;
  if (argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
    const QString e = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])));
    if (e.size() != 1) {
      sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      return;
    }
    esc = e[0];
  }
  sqlite3_result_int(ctx, likeMatch(pat, 0, s, 0, esc) ? 1 : 0);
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
