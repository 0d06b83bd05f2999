// Two source files of one folder that define functions of one name meet in
// one unit of the unity build, where a file-private helper overloads the other
// file's function. No folder of src/ or tests/ may have such a pair; the
// reader finds them in the shapes this project writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "checks/FilePrivateHelpers.h"
#include "support/TestSupport.h"

namespace {

// Tries the reader of file-private helpers on small texts, then on small folders, and last on the
// project's own folders. PrivateCase rows go through FilePrivateFunctions, which reads one source,
// and FolderCase rows through SharedFilePrivateNames, which reads the .cpp files of a folder and
// compares their names. The last test runs the folder reading over src and tests and expects no
// finding, which means something only because the earlier tests show that such pairs are found.
struct PrivateCase {
  const char* what;
  const char* source;
  // In the order of the definitions, each name once, however many overloads the source has.
  QStringList expected;
};

// Adds nothing of its own; it ties the rows below to the test body, so each row runs and fails as
// a separate test.
class FilePrivateReading : public ::testing::TestWithParam<PrivateCase> {};

TEST_P(FilePrivateReading, FindsTheHelpersAFileKeepsToItself) {
  EXPECT_EQ(FilePrivateFunctions(QString::fromUtf8(GetParam().source)), GetParam().expected) << GetParam().what;
}

// The rows follow the branches of the reader. In "braces in texts and comments" the literals, the
// comment and the #define are blanked first; otherwise a stray brace would close the namespace
// early and real would count as public. Braces inside parentheses are skipped, so "params = {}"
// opens no block. A head with "=" before its parameters, such as flagOf set from a lambda, defines
// no function, and TEST_F(A, B) is left out because no return type stands before the name.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FilePrivateReading,
    ::testing::Values(
        PrivateCase{"unnamed namespace",
                    "namespace {\nRecordset rows(const char* sql, const QString& id) { return x; }\n}\n", {"rows"}},
        PrivateCase{"static function", "static bool flagOf(const QVariant& v) noexcept\n{\n  return v.toBool();\n}\n",
                    {"flagOf"}},
        PrivateCase{"template and trailing return type",
                    "namespace {\ntemplate <typename T> auto tagOf(T t) -> QString { return {}; }\n}\n", {"tagOf"}},
        PrivateCase{"nested in a named namespace",
                    "namespace trv { namespace {\nint wholeNumber(const QString& s) { return s.toInt(); }\n} }\n",
                    {"wholeNumber"}},
        PrivateCase{"public functions and members are not private",
                    "QString Rows(int) { return {}; }\nvoid A::rows() {}\nstruct B { static int rows(int) { return 1; } };\n",
                    {}},
        PrivateCase{"declarations, variables, lambdas and macros are not definitions",
                    "namespace {\nint rows(int);\nconst auto flagOf = [](int x) { return x; };\n"
                    "const QStringList names{\"a\", \"b\"};\nTEST_F(A, B) {}\n}\n",
                    {}},
        PrivateCase{"braces in texts and comments",
                    "namespace {\n// namespace { int fake() {\nconst char* t = \"}\";\nchar c = '}';\n"
                    "auto r = R\"(} {)\";\n#define X }\nint real(int) { return 1; }\n}\nstatic int outside() { return 0; }\n",
                    {"real", "outside"}},
        PrivateCase{"default arguments with braces",
                    "namespace {\nstd::vector<Row> rows(Database& db, const QString& sql, const DbParams& params = {}) {\n"
                    "  return {};\n}\nQStringList infoChoices(const QString& sql, const DbParams& p = DbParams{1, {2}}) "
                    "{ return {}; }\n}\nstatic int spare(int a = int{3}) { return a; }\n",
                    {"rows", "infoChoices", "spare"}},
        PrivateCase{"braces passed to a call are no block",
                    "namespace {\nconst auto table = makeTable({{1, 2}, {3, 4}}, [](int x) { return x; });\n"
                    "int after(int) { return 0; }\n}\n",
                    {"after"}},
        PrivateCase{"functions defined in a class of the namespace",
                    "namespace {\nclass C { int isHeader(int) { return 0; } };\nbool isHeader(const QString&) { return {}; }\n}\n",
                    {"isHeader"}}));

// Public functions are told from members defined outside their class.
TEST(FilePrivateHelpers, PublicFunctionsAreThoseOutsideClasses) {
  // Each shape left out has its own reason: A::rows has "::" before its name, A::~A has "~",
  // operator== meets "=" before any parenthesis, and inside stands in a class block. In A::A() :
  // b_{1} {} the text after the parameters is neither a qualifier nor a return type, so the
  // constructor is dropped too.
  const DefinedFunctions defined = DefinedFunctionNames(
      "int Rows(int) { return 0; }\nnamespace trv {\nQString Shown(const QString& s = {}) { return s; }\n}\n"
      "A::A() : b_{1} {}\nA::~A() {}\nvoid A::rows() {}\nbool operator==(A, A) { return true; }\n"
      "struct B { int inside() { return 1; } };\nstatic int own() { return 2; }\n");
  // The extra parentheses are needed because the macro would take the comma within the braces as
  // the start of another argument.
  EXPECT_EQ(defined.external, (QStringList{"Rows", "Shown"}));
  EXPECT_EQ(defined.filePrivate, QStringList{"own"});
}

struct FolderCase {
  const char* what;
  // File name and content of each source to write; the order here does not affect the result.
  std::vector<std::pair<const char*, const char*>> files;
  // Sorted by function name, and within a line by file name, as the map and the folder listing
  // give them.
  QStringList expected;  // "name: files"
};

class SharedNames : public ::testing::TestWithParam<FolderCase> {};

// Each folder is written afresh and read as a whole.
TEST_P(SharedNames, AreFoundWithTheirFiles) {
  // A fresh folder for each row, removed with its files when dir goes out of scope, so no row sees
  // the sources of another.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const auto& [name, text] : GetParam().files) ASSERT_TRUE(writeBytes(dir.filePath(name), text));
  // Has to follow the writing of all files, since the folder is listed and read within this call.
  const auto shared = SharedFilePrivateNames(dir.path());
  QStringList lines;
  for (auto it = shared.cbegin(); it != shared.cend(); ++it) lines << it.key() + ": " + it.value().join(", ");
  EXPECT_EQ(lines, GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SharedNames,
    ::testing::Values(
        FolderCase{"two private helpers of one name; a private and a public one; two public overloads",
                   {{"A.cpp", "namespace {\nint rows(const char*) { return 1; }\nint info(int) { return 0; }\n}\n"},
                    {"B.cpp", "static int rows(const QString&) { return 2; }\nint shared() { return 0; }\n"
                              "int info(const QString&, const DbParams& p = {}) { return 1; }\n"},
                    {"C.cpp", "namespace {\nint shared(int) { return 3; }\n}\nint overload(int) { return 4; }\n"},
                    {"D.cpp", "namespace trv {\nint overload(const QString&) { return 5; }\n}\n"}},
                   {"info: A.cpp, B.cpp (public)", "rows: A.cpp, B.cpp", "shared: B.cpp (public), C.cpp"}},
        FolderCase{"a private helper with a default argument beside another file's helper",
                   {{"SchemaSteps.cpp", "namespace {\nstd::vector<Row> rows(Database& db, const QString& sql,\n"
                                        "                      const DbParams& params = {}) {\n  return {};\n}\n}\n"},
                    {"Other.cpp", "namespace {\nQStringList rows(int n) { return {}; }\n}\n"}},
                   {"rows: Other.cpp, SchemaSteps.cpp"}},
        FolderCase{"test files of one program",
                   {{"PaneTest.cpp", "namespace {\nQColor colourAt(const QImage& i, QPoint p) { return i.pixel(p); }\n}\n"
                                     "TEST(Pane, Colours) { EXPECT_EQ(colourAt({}, {}), QColor()); }\n"},
                    {"SkinTest.cpp", "namespace {\nclass SkinFixture : public ::testing::Test {};\n"
                                     "QColor colourAt(const QWidget* w, int x, int y) { return {}; }\n}\n"
                                     "TEST_F(SkinFixture, Colours) { EXPECT_TRUE(colourAt(nullptr, 1, 2).isValid()); }\n"}},
                   {"colourAt: PaneTest.cpp, SkinTest.cpp"}}));

// Every folder of src/ builds one library and every folder of tests/ one
// test program, each as a few large units.
TEST(FilePrivateHelpers, NoFolderOfTheSourcesOrTestsHasAHelperWhoseNameAnotherFileDefines) {
  QStringList found;
  for (const char* root : {"src", "tests"}) {
    const QDir top(sourcePath(QString::fromLatin1(root)));
    // A missing folder lists no entries and would pass as sound, so a wrong source path has to
    // fail here.
    ASSERT_TRUE(top.exists()) << top.path().toStdString();
    // Leaving out "." and ".." keeps the scan from reading the root itself and its parent as if
    // they were folders of sources.
    for (const QString& folder : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
      // Names are compared within one folder only, and only among the .cpp files directly in it;
      // helpers of one name in two folders are no finding.
      const auto shared = SharedFilePrivateNames(top.filePath(folder));
      for (auto it = shared.cbegin(); it != shared.cend(); ++it)
        found << QStringLiteral("%1/%2: %3 in %4").arg(root, folder, it.key(), it.value().join(QStringLiteral(", ")));
    }
  }
  // Findings from both roots are gathered before this check, so one failure shows them all.
  EXPECT_TRUE(found.isEmpty()) << "Name each helper after its file, or share one helper:\n"
                               << found.join(u'\n').toStdString();
}

}  // namespace
