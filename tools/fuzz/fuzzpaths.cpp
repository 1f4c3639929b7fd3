// The checkout's tests/data, where the seeds are. Only this file holds the path and it includes nothing,
// so in another checkout it alone misses the compiler cache, and costs next to nothing to compile again.
namespace tavrino::fuzz {
extern const char* const kTestDataDir;
const char* const kTestDataDir = TAVRINO_TEST_DATA;
}  // namespace tavrino::fuzz
