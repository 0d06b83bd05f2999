/*
 * Splits a credited name into first, middle and last parts, maps names to their common name
 * through the Alias table, and builds headshot file paths from the result. The split is a word
 * heuristic in which titles, suffixes and short surname particles move the borders between the
 * parts. The headshot functions resolve names through GetCommonName, which queries the database on
 * each call unless a CommonNameCache has loaded the table into memory. That table is shared by all
 * callers and lives as long as the cache object that loaded it.
 */
#include "core/Name.h"

#include <QHash>
#include <memory>
#include <vector>

#include <QFileInfo>
#include <initializer_list>

using namespace Qt::StringLiterals;

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "platform/Db.h"

#include "core/Files.h"

namespace {

// A text in lower case, as QString::toLower() gives it; ASCII texts (nearly
// every name) are lowered in place, without an allocation.
class LowerText {
 public:
  explicit LowerText(QStringView text) {
    bool ascii = text.size() <= kMax;
    for (qsizetype i = 0; ascii && i < text.size(); ++i) ascii = text[i].unicode() < 0x80;
    if (ascii) {
      for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        buf_[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
      }
      view_ = QStringView(buf_, text.size());
    } else {
      heap_ = text.toString().toLower();
      view_ = heap_;
    }
  }
  QStringView view() const { return view_; }

 private:
  static constexpr qsizetype kMax = 64;
  char16_t buf_[kMax];
  QString heap_;
  // Points into buf_ or heap_ of this same object, so a copied object would still view the
  // original's buffer; use it as a local or a temporary.
  QStringView view_;
};

// The words must be given in lower case, since the comparison is exact.
bool isOneOf(QStringView lower, std::initializer_list<QLatin1StringView> words) {
  for (const QLatin1StringView w : words)
    if (lower == w) return true;
  return false;
}

bool isTitleWord(const QString& w) {
  return isOneOf(LowerText(w).view(),
                 {"sir"_L1, "lady"_L1, "madame"_L1, "de"_L1, "capt."_L1, "lt."_L1, "captain"_L1,
                  "mr."_L1, "miss"_L1, "mrs."_L1, "ms."_L1, "dr."_L1, "ssgt."_L1, "dr"_L1,
                  "corporal"_L1, "constable"_L1, "sergeant"_L1, "reverend"_L1, "professor"_L1, "prof."_L1, "dame"_L1,
                  "inspector"_L1, "senator"_L1, "sen."_L1, "queen"_L1, "king"_L1, "prince"_L1, "princess"_L1});
}

// Any word with an opening bracket counts as a suffix, so "(II)" stays with the last name.
bool isSuffixWord(const QString& w) {
  return w.contains(QLatin1Char('(')) ||
         isOneOf(LowerText(w).view(), {"jr."_L1, "sr."_L1, "sr"_L1, "jr"_L1, "junior"_L1, "senior"_L1, "ii"_L1, "iii"_L1});
}

// Guesses surname particles by shape: two or three characters with a typical beginning, so "van",
// "der" and "la" pass. "lee" has the shape too but is ruled out first.
bool isParticle(const QString& w) {
  const LowerText lower(w);
  const QStringView l = lower.view();
  if (l == QLatin1String("lee")) return false;
  if (l.size() < 2 || l.size() > 3) return false;
  if (l == QLatin1String("el")) return true;
  const QChar c = l[0];
  return c == QLatin1Char('s') || c == QLatin1Char('l') || c == QLatin1Char('n') || c == QLatin1Char('v') ||
         c == QLatin1Char('d') || l.startsWith(QLatin1String("mc")) || l.startsWith(QLatin1String("lo"));
}

}  // namespace

namespace {

struct Parts {
  QString first, middle, last;
};

Parts parseParts(const QString& fullName) {
  const LowerText lower(fullName);
  // Such texts are not split at all: the whole text becomes the first part. The test for a leading
  // "The " is case-sensitive, the one for " the " inside is not.
  if (fullName.startsWith(QLatin1String("The ")) || lower.view().contains(QLatin1String(" the ")) ||
      lower.view().contains(QLatin1String("==")))
    return {fullName, {}, {}};
  if (fullName.isEmpty()) return {};
  const QStringList w = fullName.split(QLatin1Char(' '));
  const int n = int(w.size());
  if (n == 1) return {w[0], {}, {}};
  if (n == 2) return {w[0], {}, w[1]};

  QString first = w[0];
  int mStart = 1;
  const bool title = isTitleWord(w[0]);
  // A title takes the next word with it: "Dr. John Smith" gives "Dr. John" and "Smith", with no
  // middle part.
  if (title) {
    first += QLatin1Char(' ') + w[1];
    mStart = 2;
  }
  QString last = w[n - 1];
  int mEnd = n - 2;
  // With three words, a title first and a suffix last, the middle word stays
  // with the title ("Sir Alan" / "Jr.").
  if (isSuffixWord(w[n - 1]) && !(title && n == 3)) {
    last = w[n - 2] + QLatin1Char(' ') + w[n - 1];
    mEnd = n - 3;
  }

  QString middle;
  bool inMiddle = false;
  // Walks from the surname back towards the first name. Particles and words ending in a comma join
  // the last name until one word belongs to the middle; from there on every word does. "Maria Anna
  // van der Berg" gives "Maria", "Anna" and "van der Berg". A word with a dot counts as an
  // initial, so "L." goes to the middle although it has a particle's shape; "v." and "St." are
  // exempt and can join the last name.
  for (int i = mEnd; i >= mStart; --i) {
    const QString& word = w[i];
    const bool initial = word.contains(QLatin1Char('.')) && word != QLatin1String("v.") &&
                         LowerText(word).view() != QLatin1String("st.");
    if (inMiddle || (!word.endsWith(QLatin1Char(',')) && !isParticle(word)) || initial) {
      inMiddle = true;
      middle = word + QLatin1Char(' ') + middle;
    } else {
      last = word + QLatin1Char(' ') + last;
    }
  }
  if (!middle.isEmpty()) middle.chop(1);
  return {first, middle, last};
}

}  // namespace

// Both bars are there even when parts are empty: "John Smith" gives "John||Smith".
QString Name::ParseName(const QString& fullName) {
  const Parts p = parseParts(fullName);
  return p.first + QLatin1Char('|') + p.middle + QLatin1Char('|') + p.last;
}

// Keeps the full name exactly as passed, whereas the setters of single parts rebuild it from the
// three parts.
void Name::SetFullName(const QString& fullName) {
  full_ = fullName;
  Parts p = parseParts(fullName);
  first_ = std::move(p.first);
  middle_ = std::move(p.middle);
  last_ = std::move(p.last);
}

void Name::SetFirstName(const QString& v) {
  first_ = v;
  BuildFullName();
}

void Name::SetMiddleName(const QString& v) {
  middle_ = v;
  BuildFullName();
}

void Name::SetLastName(const QString& v) {
  last_ = v;
  BuildFullName();
}

void Name::Clear() {
  full_.clear();
  first_.clear();
  middle_.clear();
  last_.clear();
}

void Name::BuildFullName() {
  full_ = first_;
  if (!middle_.isEmpty()) full_ += QLatin1Char(' ') + middle_;
  if (!last_.isEmpty()) full_ += QLatin1Char(' ') + last_;
}

// With the option on, "Maria Anna van der Berg" becomes "van der Berg, Maria Anna". A name with
// only a first part, such as one beginning with "The ", comes back unchanged.
QString FormatCreditName(const QString& name) {
  if (!mainWindow().ReverseCreditName()) return name;
  Name n;
  n.SetFullName(name);
  const bool f = !n.FirstName().isEmpty(), m = !n.MiddleName().isEmpty(), l = !n.LastName().isEmpty();
  if (f && !m && l) return n.LastName() + QStringLiteral(", ") + n.FirstName();
  if (f && m && l) return n.LastName() + QStringLiteral(", ") + n.FirstName() + QLatin1Char(' ') + n.MiddleName();
  if (f && !m && !l) return n.FirstName();
  return name;
}

namespace {

// The cross-link table by alias name, compared as the database compares
// text (case folded letter by letter, accents kept); each name's rows in the
// order of its index (by birth year).
struct AliasTable {
  QHash<QString, std::vector<std::pair<int, QString>>> byName;
};
std::unique_ptr<AliasTable>& aliasCache() {
  static std::unique_ptr<AliasTable> t;
  return t;
}

QString foldedKey(const QString& text) {
  // ASCII letters fold to lower case.
  {
    QString key(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
      const char16_t c = text[i].unicode();
      if (c >= 0x80) break;
      out[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    }
    if (i == text.size()) return key;
  }
  // A character outside ASCII discards the first attempt and folds the text again by whole code
  // points, because those above U+FFFF take two QChars.
  QString key;
  key.reserve(text.size());
  for (const char32_t cp : text.toUcs4()) {
    const char32_t f = QChar::toCaseFolded(cp);
    if (QChar::requiresSurrogates(f)) {
      key += QChar(QChar::highSurrogate(f));
      key += QChar(QChar::lowSurrogate(f));
    } else {
      key += QChar(static_cast<char16_t>(f));
    }
  }
  return key;
}

}  // namespace

CommonNameCache::CommonNameCache() {
  // Caches may nest: only the one that finds no table loads and owns it, and the inner ones use it
  // and leave it alone. Changes to Alias made meanwhile are not seen until the owner is gone.
  if (aliasCache() || !CurrentDatabase) return;
  auto table = std::make_unique<AliasTable>();
  for (Recordset rs = CurrentDb().openRecordset(
           QStringLiteral("SELECT AliasName, BirthYear, CommonName FROM Alias ORDER BY AliasName, BirthYear"));
       !rs.eof(); rs.moveNext())
    table->byName[foldedKey(rs.value(0).toString())].emplace_back(rs.value(1).toInt(), rs.value(2).toString());
  // Installed only after the last row, so an exception while reading leaves no partial table
  // behind.
  aliasCache() = std::move(table);
  owner_ = true;
}

CommonNameCache::~CommonNameCache() {
  if (owner_) aliasCache().reset();
}

QString GetCommonName(const QString& name, int birthYear) {
  if (!CurrentDatabase) throw DbError(QStringLiteral("No database is open."));
  if (const AliasTable* cache = aliasCache().get()) {
    const auto it = cache->byName.constFind(foldedKey(name));
    if (it == cache->byName.cend()) return name;
    // Birth year 0 matches any row, and the rows are sorted by year, so the one with the lowest
    // year wins.
    for (const auto& [year, common] : *it)
      if (birthYear == 0 || year == birthYear) return common;
    return name;
  }
  QVariant v;
  if (birthYear == 0)
    v = CurrentDb().scalar(QStringLiteral("SELECT CommonName FROM Alias WHERE AliasName = ? LIMIT 1"), {name});
  else
    v = CurrentDb().scalar(
        QStringLiteral("SELECT CommonName FROM Alias WHERE AliasName = ? AND BirthYear = ? LIMIT 1"),
        {name, birthYear});
  return v.isValid() ? v.toString() : name;
}

// For "Jane Doe", 1950 and alternative 2 the name ends in "(1950)_2.jpg"; a zero year or
// alternative adds nothing.
QString HeadshotFileName(const QString& commonName, int birthYear, int alternative) {
  QString f = CleanFileName(commonName);
  if (birthYear != 0) f += QLatin1Char('(') + QString::number(birthYear) + QLatin1Char(')');
  if (alternative > 0) f += QLatin1Char('_') + QString::number(alternative);
  return f + QStringLiteral(".jpg");
}

QStringList HeadshotSearchOrder(const QString& creditedName, int birthYear, int alternative) {
  const QString common = GetCommonName(creditedName, birthYear);
  QStringList out;
  auto add = [&](const QString& file) {
    const QString path = HeadshotFolder + file;
    if (!out.contains(path)) out << path;
  };
  // Tries the numbered pictures first, then the unnumbered ones; within each round the common
  // name, the credited name, then the common name without its year. Alternative 0 would make both
  // rounds the same, so the loop stops after one.
  for (int alt : {alternative, 0}) {
    add(HeadshotFileName(common, birthYear, alt));
    add(HeadshotFileName(creditedName, birthYear, alt));
    if (birthYear != 0) add(HeadshotFileName(common, 0, alt));
    if (alternative == 0) break;
  }
  return out;
}

QString FindHeadshotFile(const QString& creditedName, int birthYear, int alternative) {
  for (const QString& p : HeadshotSearchOrder(creditedName, birthYear, alternative))
    if (QFileInfo(p).isFile()) return p;
  return QString();
}

// Counts up from the unnumbered name to the first free path. Nothing is created, so a second call
// before the file is written returns the same path.
QString NewHeadshotFile(const QString& creditedName, int birthYear) {
  const QString common = GetCommonName(creditedName, birthYear);
  for (int n = 0;; ++n) {
    const QString path = HeadshotFolder + HeadshotFileName(common, birthYear, n);
    if (!QFileInfo::exists(path)) return path;
  }
}

// Looks only for unnumbered pictures under the common name, first without the year, then with it.
// A year that is empty, "0" or not a number counts as unknown.
bool HeadshotFileExists(const QString& name, const QString& birthYear) {
  const bool hasYear = !birthYear.isEmpty() && birthYear != QLatin1String("0");
  const int y = hasYear ? birthYear.toInt() : 0;
  const QString base = HeadshotFolder + CleanFileName(GetCommonName(name, y));
  if (QFileInfo(base + QStringLiteral(".jpg")).isFile()) return true;
  return y != 0 && QFileInfo(base + QLatin1Char('(') + birthYear + QStringLiteral(").jpg")).isFile();
}
