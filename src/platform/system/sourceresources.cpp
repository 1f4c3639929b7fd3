// The checkout's resource folder, where the program reads its resources when it runs from the build
// folder. Only this file holds the path and it includes nothing, so in another checkout it alone misses
// the compiler cache, and costs next to nothing to compile again.
namespace tavrino::AppFolders {
extern const char* const kSourceResources;
const char* const kSourceResources = TAVRINO_SOURCE_RESOURCES;
}  // namespace tavrino::AppFolders
