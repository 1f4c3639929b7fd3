// The one file of the tests that holds paths of this checkout and its build. It includes nothing, so in
// another checkout it alone misses the compiler cache, and costs next to nothing to compile again.
namespace tavrino::test::paths {
extern const char* const kSourceDir;
extern const char* const kTestOutput;
extern const char* const kLocaleDir;
extern const char* const kHelperPrograms[][2];
extern const int kHelperProgramCount;

const char* const kSourceDir = TAVRINO_SOURCE_DIR;
const char* const kTestOutput = TAVRINO_TEST_OUTPUT;
// The locales made for the tests (tests/CMakeLists.txt), for LOCPATH.
const char* const kLocaleDir = TAVRINO_LOCALE_DIR;
// The process tests' children, by target name.
const char* const kHelperPrograms[][2] = {
    {"waitchild", TAVRINO_WAITCHILD}, {"windowchild", TAVRINO_WINDOWCHILD}, {"lifechild", TAVRINO_LIFECHILD}};
const int kHelperProgramCount = sizeof(kHelperPrograms) / sizeof(kHelperPrograms[0]);
}  // namespace tavrino::test::paths
