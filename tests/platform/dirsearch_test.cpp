// Wildcard masks without regard to case, "*.*" for names without a dot,
// only regular files, sorted names.
#include "dirsearch.h"
#include "test_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Letters match without regard to case, '?' takes exactly one character and '*' any run, including
// none; the mask must cover the whole name, so "plot0001.vxg~" fails "*.vxg". "*.*" and "name.*"
// also accept a name with no dot.
TEST(PlatformDirSearch, WildcardTable)
{
    struct Case {
        const char *mask;
        const char *name;
        bool matches;
    };
    const Case cases[] = {
        {"*.vxg", "plot0001.vxg", true},
        {"*.vxg", "PLOT0001.VXG", true},
        {"*.VXG", "plot0001.vxg", true},
        {"*.vxg", "plot0001.vxg~", false},
        {"*.vxg", "plot0001", false},
        {"*.*", "noext", true},
        {"*.*", "a.b.c", true},
        {"*", "anything.x", true},
        {"plot????.vxg", "plot0012.vxg", true},
        {"plot????.vxg", "plot012.vxg", false},
        {"*.prt", "ev.prt", true},
        {"*.prt", ".prt", true},
        {"ev*.p?t", "EV1999.PRT", true},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"name.*", "name", true},
        {"name.*", "names", false},
        {"?", "", false},
        {"", "", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform_wildcard_match(c.mask, c.name), c.matches) << c.mask << " " << c.name;
}

// Copies the names in result order so a whole listing compares as one vector; it reads
// result.count entries, so it must run before platform_dir_search_free.
static std::vector<std::string> names_of(const DirSearchResult &result)
{
    std::vector<std::string> names;
    for (int i = 0; i < result.count; i++)
        names.emplace_back(result.entries[i].name);
    return names;
}

TEST(PlatformDirSearch, RegularFilesSortedWithSizes)
{
    ScratchDir scratch;
    scratch.write("plot0002.vxg", "22");
    scratch.write("PLOT0001.VXG", "1");
    scratch.write("plot0010.vxg", "");
    scratch.write("notes.txt", "x");
    scratch.write("README", "x");
    ASSERT_EQ(mkdir(scratch.file("dir.vxg").c_str(), 0700), 0);
    // A link to a regular file and a dangling link test whether the search follows links.
    ASSERT_EQ(symlink("plot0002.vxg", scratch.file("link.vxg").c_str()), 0);
    ASSERT_EQ(symlink("missing", scratch.file("dangling.vxg").c_str()), 0);

    DirSearchResult result;
    std::string pattern = scratch.path + "/*.vxg";
    // Of eight entries, four match: the directory and the dangling link are left out, while
    // link.vxg counts because its target is a regular file.
    ASSERT_EQ(platform_dir_search(pattern.c_str(), &result), 4);
    // Names sort in byte order, so upper case comes first: "PLOT0001.VXG" sorts before "link.vxg".
    EXPECT_EQ(names_of(result), (std::vector<std::string>{"PLOT0001.VXG", "link.vxg", "plot0002.vxg",
                                                          "plot0010.vxg"}));
    EXPECT_EQ(result.entries[0].size, 1);
    EXPECT_EQ(result.entries[2].size, 2);
    // Freeing resets the result to count 0 and null entries, as the next two checks show.
    platform_dir_search_free(&result);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(result.entries, nullptr);

    pattern = scratch.path + "/*.*";
    // "*.*" also takes README, which has no dot: five regular files plus link.vxg make six.
    ASSERT_EQ(platform_dir_search(pattern.c_str(), &result), 6);
    EXPECT_EQ(names_of(result)[0], "PLOT0001.VXG");
    // 'P' sorts before 'R', and both upper-case names sort before every lower-case one.
    EXPECT_EQ(names_of(result)[1], "README");
    platform_dir_search_free(&result);

    pattern = scratch.path + "/*.sud";
    // No match gives 0, not -1, and the result is still freed.
    EXPECT_EQ(platform_dir_search(pattern.c_str(), &result), 0);
    platform_dir_search_free(&result);
}

// platform_dir_search_any lists every matching entry with a regular flag; the plain search keeps
// only entries flagged regular.
TEST(PlatformDirSearch, EveryEntryWithItsKind)
{
    ScratchDir scratch;
    scratch.write("a.prt", "1");
    scratch.write("notes.txt", "x");
    ASSERT_EQ(mkdir(scratch.file("dir.prt").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(scratch.file("fifo.prt").c_str(), 0600), 0);
    ASSERT_EQ(symlink("a.prt", scratch.file("link.prt").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", scratch.file("null.prt").c_str()), 0);
    ASSERT_EQ(symlink("missing", scratch.file("dangling.prt").c_str()), 0);

    DirSearchResult result;
    const std::string pattern = scratch.path + "/*.prt";
    ASSERT_EQ(platform_dir_search_any(pattern.c_str(), &result), 6);
    EXPECT_EQ(names_of(result), (std::vector<std::string>{"a.prt", "dangling.prt", "dir.prt",
                                                          "fifo.prt", "link.prt", "null.prt"}));
    // The flag follows links: link.prt reaches a.prt and is regular; null.prt reaches a device,
    // and dangling.prt reaches nothing.
    const bool regular[] = {true, false, false, false, true, false};
    for (int i = 0; i < result.count; i++)
        EXPECT_EQ(result.entries[i].regular, regular[i]) << result.entries[i].name;
    platform_dir_search_free(&result);
    // The same mask through the plain search leaves a.prt and link.prt.
    ASSERT_EQ(platform_dir_search(pattern.c_str(), &result), 2);
    EXPECT_TRUE(result.entries[0].regular && result.entries[1].regular);
    platform_dir_search_free(&result);
}

TEST(PlatformDirSearch, CurrentDirectoryAndMissingDirectory)
{
    ScratchDir scratch;
    scratch.write("a.prt", "x");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(scratch.path.c_str()), 0);
    DirSearchResult result;
    // A mask with no directory searches the current one, and "*.PRT" finds a.prt regardless of
    // case.
    EXPECT_EQ(platform_dir_search("*.PRT", &result), 1);
    platform_dir_search_free(&result);
    ASSERT_EQ(chdir(saved), 0);

    std::string missing = scratch.path + "/nowhere/*.prt";
    // A missing directory gives -1 with count 0. An existing directory with no match gives 0, as
    // the root does below.
    EXPECT_EQ(platform_dir_search(missing.c_str(), &result), -1);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(platform_dir_search("/*.no-such-file-here", &result), 0);
    platform_dir_search_free(&result);
}
