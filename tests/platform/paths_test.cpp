// Full-path expansion, extensions, same-file and access tests, name cleaner.
#include "paths.h"
#include "test_dir.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Runs the body of a test with the current directory set to dir.
struct InDirectory {
    // Holds the directory to return to. An empty string marks a failed getcwd, and the destructor
    // then stays where it is.
    char saved[PLATFORM_PATH_MAX];
    explicit InDirectory(const std::string &dir)
    {
        if (getcwd(saved, sizeof saved) == nullptr)
            saved[0] = '\0';
        // A failed chdir is recorded as a test failure, and the body then runs on in the old
        // directory.
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~InDirectory()
    {
        // Returning on destruction keeps later tests from running in the directory this test moved
        // into.
        if (saved[0] != '\0' && chdir(saved) != 0)
            ADD_FAILURE() << "cannot return to " << saved;
    }
};

TEST(PlatformPaths, FullPathExpansionTable)
{
    ScratchDir scratch;
    ASSERT_EQ(mkdir(scratch.file("sub").c_str(), 0700), 0);
    // Declared after scratch, so it is destroyed first and leaves the directory before scratch's
    // own destructor runs.
    InDirectory in(scratch.file("sub"));
    const std::string here = scratch.file("sub");
    const std::string up = scratch.path;
    struct Case {
        const char *name;
        std::string expected;
    };
    // Relative names start from sub. Dot segments collapse as text, and components need not exist,
    // as "missing/dir/" shows. Repeated slashes merge and a trailing slash is dropped. ".." at the
    // root stays at the root, so "/../../tmp/./x" traces to "/tmp/x".
    const Case cases[] = {
        {"ev.sud", here + "/ev.sud"},
        {"./ev.sud", here + "/ev.sud"},
        {".", here},
        {"./", here},
        {"..", up},
        {"../ev.sud", up + "/ev.sud"},
        {"a/b/../c/./d.x", here + "/a/c/d.x"},
        {"missing/dir/", here + "/missing/dir"},
        {"a//b", here + "/a/b"},
        {"/", "/"},
        {"/..", "/"},
        {"/../../tmp/./x", "/tmp/x"},
        {"/usr/lib/", "/usr/lib"},
        {"//usr///lib", "/usr/lib"},
    };
    char out[PLATFORM_PATH_MAX];
    for (const Case &c : cases) {
        ASSERT_EQ(platform_full_path(out, sizeof out, c.name), 0) << c.name;
        EXPECT_EQ(std::string(out), c.expected) << c.name;
    }
}

TEST(PlatformPaths, LinksAreNotResolved)
{
    ScratchDir scratch;
    ASSERT_EQ(mkdir(scratch.file("real").c_str(), 0700), 0);
    ASSERT_EQ(symlink(scratch.file("real").c_str(), scratch.file("link").c_str()), 0);
    // The ".." removes the link's own name as text, so the result is scratch.path + "/x".
    std::string name = scratch.file("link") + "/../x";
    char out[PLATFORM_PATH_MAX];
    ASSERT_EQ(platform_full_path(out, sizeof out, name.c_str()), 0);
    EXPECT_EQ(std::string(out), scratch.path + "/x");
}

TEST(PlatformPaths, OverlongPathIsRefusedNotCut)
{
    char out[PLATFORM_PATH_MAX];
    // This is PLATFORM_PATH_MAX + 1 characters, two bytes over the buffer with its terminator. The
    // call must return -1 and clear out rather than truncate.
    std::string name = "/" + std::string(PLATFORM_PATH_MAX, 'a');
    strcpy(out, "old");
    EXPECT_EQ(platform_full_path(out, sizeof out, name.c_str()), -1);
    EXPECT_STREQ(out, "");

    // The longest path that fits, and one more character.
    std::string longest = "/" + std::string(PLATFORM_PATH_MAX - 2, 'b');
    // longest is PLATFORM_PATH_MAX - 1 characters, which with the terminator fills out exactly.
    // One more character needs one byte more.
    EXPECT_EQ(platform_full_path(out, sizeof out, longest.c_str()), 0);
    EXPECT_EQ(std::string(out), longest);
    EXPECT_EQ(platform_full_path(out, sizeof out, (longest + "c").c_str()), -1);

    // Long on the way, short once collapsed: accepted.
    std::string collapsing = "/" + std::string(6000, 'c') + "/../tmp";
    // The length that counts is the one after collapsing: ".." removes the 6000-character
    // component and leaves "/tmp".
    EXPECT_EQ(platform_full_path(out, sizeof out, collapsing.c_str()), 0);
    EXPECT_STREQ(out, "/tmp");

    // Expanded in place.
    char in_place[PLATFORM_PATH_MAX] = "/usr/./lib/../bin";
    // The same buffer is passed as source and destination, and the result must still come out
    // collapsed.
    EXPECT_EQ(platform_full_path(in_place, sizeof in_place, in_place), 0);
    EXPECT_STREQ(in_place, "/usr/bin");

    // A small caller buffer refuses too.
    char small[8];
    // "/tmp/abcd" is nine characters and needs ten bytes, over small's eight. "/tmp/ab" is seven
    // and fits with its terminator.
    EXPECT_EQ(platform_full_path(small, sizeof small, "/tmp/abcd"), -1);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(platform_full_path(small, sizeof small, "/tmp/ab"), 0);
    // Empty and null names are refused with -1 rather than taken as the current directory.
    EXPECT_EQ(platform_full_path(out, sizeof out, ""), -1);
    EXPECT_EQ(platform_full_path(out, sizeof out, nullptr), -1);

    // A copy keeps the longest path that fits and refuses one more character.
    EXPECT_TRUE(platform_copy_path(out, longest.c_str()));
    EXPECT_EQ(std::string(out), longest);
    EXPECT_FALSE(platform_copy_path(out, (longest + "c").c_str()));
    EXPECT_EQ(std::string(out), longest);
}

TEST(PlatformPaths, ExtensionOfTheLastComponentOnly)
{
    struct Case {
        const char *path;
        const char *extension;   // text from the dot, or nullptr
        const char *replaced;    // with "gse"
        const char *added;       // with "vxg"
    };
    // Only a dot in the last component counts, and "." and ".." have none. Replacing drops the old
    // text from the dot onward. Adding leaves any name that already has an extension alone, so
    // "name." counts as having one. "dir/." becomes "dir/..gse".
    const Case cases[] = {
        {"ev.sud", ".sud", "ev.gse", "ev.sud"},
        {"dir.x/name", nullptr, "dir.x/name.gse", "dir.x/name.vxg"},
        {"/a.b/c.d.e", ".e", "/a.b/c.d.gse", "/a.b/c.d.e"},
        {"name.", ".", "name.gse", "name."},
        {"..", nullptr, "...gse", "...vxg"},
        {"dir/.", nullptr, "dir/..gse", "dir/..vxg"},
        {"plain", nullptr, "plain.gse", "plain.vxg"},
    };
    for (const Case &c : cases) {
        const char *found = platform_find_extension(c.path);
        if (c.extension == nullptr)
            EXPECT_EQ(found, nullptr) << c.path;
        else
            EXPECT_STREQ(found, c.extension) << c.path;
        char buffer[64];
        strcpy(buffer, c.path);
        EXPECT_EQ(platform_replace_extension(buffer, sizeof buffer, "gse"), 0);
        EXPECT_STREQ(buffer, c.replaced) << c.path;
        strcpy(buffer, c.path);
        EXPECT_EQ(platform_add_extension(buffer, sizeof buffer, "vxg"), 0);
        EXPECT_STREQ(buffer, c.added) << c.path;
    }
    // tight holds six characters, and "ab.xyz" fills it. "ab.long" would need eight bytes, so the
    // call returns -1 and the buffer stays unchanged.
    char tight[7] = "ab.cd";
    EXPECT_EQ(platform_replace_extension(tight, sizeof tight, "xyz"), 0);
    EXPECT_STREQ(tight, "ab.xyz");
    EXPECT_EQ(platform_replace_extension(tight, sizeof tight, "long"), -1);
    EXPECT_STREQ(tight, "ab.xyz");
}

TEST(PlatformPaths, SameFileWhateverTheSpelling)
{
    ScratchDir scratch;
    std::string input = scratch.write("in.sud", "data");
    std::string other = scratch.write("other.sud", "data");
    ASSERT_EQ(link(input.c_str(), scratch.file("hard.sud").c_str()), 0);
    ASSERT_EQ(symlink("in.sud", scratch.file("soft.sud").c_str()), 0);
    // Hard and symbolic links match the original, and so do spellings through "./" or through the
    // parent directory. A missing file or a null name gives false.
    InDirectory in(scratch.path);

    EXPECT_TRUE(platform_same_file(input.c_str(), "hard.sud"));
    EXPECT_TRUE(platform_same_file(input.c_str(), "soft.sud"));
    EXPECT_TRUE(platform_same_file("in.sud", "./in.sud"));
    // Climbs to the parent and comes back down by the scratch directory's last component, so
    // in.sud is named by a longer path.
    std::string roundabout = "../" + scratch.path.substr(scratch.path.rfind('/') + 1) + "/in.sud";
    EXPECT_TRUE(platform_same_file("in.sud", roundabout.c_str()));
    EXPECT_FALSE(platform_same_file(input.c_str(), other.c_str()));
    EXPECT_FALSE(platform_same_file(input.c_str(), "missing.sud"));
    EXPECT_FALSE(platform_same_file(nullptr, input.c_str()));
    char message[256];
    // The message has one %s slot, which takes the file name.
    snprintf(message, sizeof message, PLATFORM_SAME_FILE_MESSAGE, "x.asc");
    EXPECT_STREQ(message, "ERROR: Output file is the same as input file: x.asc");
}

// Links are followed to the file they lead to, relative ones from their own
// directory; a name that is no link comes back as it is; a loop and a
// result that does not fit are refused with an empty result.
TEST(PlatformPaths, FollowLinksToTheirFile)
{
    ScratchDir scratch;
    mkdir(scratch.file("data").c_str(), 0700);
    std::string real = scratch.write("data/real.evn", "x");
    ASSERT_EQ(symlink("data/real.evn", scratch.file("relative").c_str()), 0);
    ASSERT_EQ(symlink(scratch.file("relative").c_str(), scratch.file("absolute").c_str()), 0);
    ASSERT_EQ(symlink("../data/missing.evn", scratch.file("data/dangling").c_str()), 0);
    ASSERT_EQ(symlink("loop", scratch.file("loop").c_str()), 0);
    // A relative target is joined to the link's own directory without collapsing "..", as
    // "data/../data/missing.evn" shows for the dangling link. Names that are no link come back
    // unchanged. A relative name stays relative.
    const struct {
        std::string name, expected;
    } rows[] = {
        {scratch.file("relative"), scratch.path + "/data/real.evn"},
        {scratch.file("absolute"), scratch.path + "/data/real.evn"},
        {scratch.file("data/dangling"), scratch.path + "/data/../data/missing.evn"},
        {real, real},
        {scratch.file("none"), scratch.file("none")},
        {"relative", "data/real.evn"},   // from the current directory
    };
    InDirectory in(scratch.path);
    char out[PLATFORM_PATH_MAX];
    for (const auto &row : rows) {
        ASSERT_EQ(platform_follow_links(out, sizeof out, row.name.c_str()), 0) << row.name;
        EXPECT_EQ(std::string(out), row.expected) << row.name;
    }
    // loop points to itself, so following it must stop with ELOOP and leave out empty.
    EXPECT_EQ(platform_follow_links(out, sizeof out, "loop"), -1);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_STREQ(out, "");
    char small[8];
    // The result "data/real.evn" needs fourteen bytes, more than small's eight, and is reported as
    // ENAMETOOLONG.
    EXPECT_EQ(platform_follow_links(small, sizeof small, "relative"), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_STREQ(small, "");
}

TEST(PlatformPaths, ExistenceAndAccess)
{
    ScratchDir scratch;
    std::string readable = scratch.write("r.txt", "x");
    std::string locked = scratch.write("none.txt", "x");
    // 0400 allows only the owner to read; 0000 allows nothing.
    ASSERT_EQ(chmod(readable.c_str(), 0400), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0000), 0);
    EXPECT_TRUE(platform_file_exists(readable.c_str()));
    // A directory counts as existing, not only a regular file.
    EXPECT_TRUE(platform_file_exists(scratch.path.c_str()));
    EXPECT_FALSE(platform_file_exists(scratch.file("missing").c_str()));
    EXPECT_FALSE(platform_file_exists(""));
    EXPECT_TRUE(platform_file_readable(readable.c_str()));
    EXPECT_FALSE(platform_file_readable(scratch.file("missing").c_str()));
    if (geteuid() != 0) {   // root may read and write anything
        EXPECT_FALSE(platform_file_writable(readable.c_str()));
        EXPECT_FALSE(platform_file_readable(locked.c_str()));
    }
    ASSERT_EQ(chmod(readable.c_str(), 0600), 0);
    // Adding owner write permission with 0600 makes the writable check pass.
    EXPECT_TRUE(platform_file_writable(readable.c_str()));
}

TEST(PlatformPaths, CleanedNamesStayInTheirDirectory)
{
    struct Case {
        const char *raw;
        const char *clean;
    };
    // Trailing spaces and dots are dropped, so "AB. ." becomes "AB" and ".." empties. Every other
    // character outside letters, digits, '_' and '-' becomes one '_'. Each byte above 127, a slash
    // and a leading dot are replaced, so "../etc" becomes "___etc" and ".hidden" becomes
    // "_hidden".
    const Case cases[] = {
        {"ABC1", "ABC1"},
        {"BHZ_-1", "BHZ_-1"},
        {"ABC  ", "ABC"},
        {"AB. .", "AB"},
        {"A B", "A_B"},
        {"../etc", "___etc"},
        {"..", ""},
        {"a/b", "a_b"},
        {"x\x01y", "x_y"},
        {"\xe9t\xe9", "_t_"},
        {".hidden", "_hidden"},
        {"*?:\\", "____"},
        {"", ""},
    };
    for (const Case &c : cases) {
        char buffer[32];
        strcpy(buffer, c.raw);
        // The return value is the cleaned length. In every row the clean text is no longer than
        // the raw, so it fits buffer.
        EXPECT_EQ(platform_clean_name(buffer), strlen(c.clean)) << c.raw;
        EXPECT_STREQ(buffer, c.clean) << c.raw;
    }
}
