// Two source files of one folder that keep a helper of one name each meet in
// one unit of the unity build, where the helpers overload each other. No
// folder of src/ may have such a pair; the reader finds them in the shapes
// this project writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "checks/FilePrivateHelpers.h"
#include "support/TestSupport.h"

namespace {

struct PrivateCase {
  const char* what;
  const char* source;
  QStringList expected;
};

class FilePrivateReading : public ::testing::TestWithParam<PrivateCase> {};

TEST_P(FilePrivateReading, FindsTheHelpersAFileKeepsToItself) {
  EXPECT_EQ(FilePrivateFunctions(QString::fromUtf8(GetParam().source)), GetParam().expected) << GetParam().what;
}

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
        PrivateCase{"functions defined in a class of the namespace",
                    "namespace {\nclass C { int isHeader(int) { return 0; } };\nbool isHeader(const QString&) { return {}; }\n}\n",
                    {"isHeader"}}));

// A folder with two files that each keep a helper named rows (and one that
// keeps a helper of its own) shows the one shared name with both files.
TEST(FilePrivateHelpers, AFolderWithASharedNameIsFound) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(writeBytes(dir.filePath("A.cpp"), "namespace {\nint rows(const char*) { return 1; }\n}\n"));
  ASSERT_TRUE(writeBytes(dir.filePath("B.cpp"), "static int rows(const QString&) { return 2; }\nint shared() { return 0; }\n"));
  ASSERT_TRUE(writeBytes(dir.filePath("C.cpp"), "namespace {\nint shared(int) { return 3; }\n}\n"));
  const auto shared = SharedFilePrivateNames(dir.path());
  ASSERT_EQ(shared.keys(), QStringList{"rows"});
  EXPECT_EQ(shared.value("rows"), (QStringList{"A.cpp", "B.cpp"}));
}

// Every folder of src/ builds one library as a few large units.
TEST(FilePrivateHelpers, NoFolderOfTheSourcesHasTwoFilePrivateHelpersOfOneName) {
  const QDir src(sourcePath("src"));
  ASSERT_TRUE(src.exists()) << src.path().toStdString();
  QStringList found;
  for (const QString& folder : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const auto shared = SharedFilePrivateNames(src.filePath(folder));
    for (auto it = shared.cbegin(); it != shared.cend(); ++it)
      found << QStringLiteral("src/%1: %2 in %3").arg(folder, it.key(), it.value().join(QStringLiteral(", ")));
  }
  EXPECT_TRUE(found.isEmpty()) << "Name each helper after its file, or share one helper:\n"
                               << found.join(u'\n').toStdString();
}

}  // namespace
