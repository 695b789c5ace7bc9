// Scratch directories for the platform tests.
#include "test_dir.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <unistd.h>

ScratchDir::ScratchDir()
{
    // mkdtemp fills in the six X's in place, so the pattern has to be a writable array rather than
    // a string literal.
    char pattern[] = "/tmp/platform_test_XXXXXX";
    const char *made = mkdtemp(pattern);
    // If mkdtemp fails, path stays empty: the destructor then removes nothing.
    path = made ? made : "";
}

// nftw calls this once for each entry; a nonzero return from remove stops the walk.
static int remove_entry(const char *name, const struct stat *, int, struct FTW *)
{
    return remove(name);
}

ScratchDir::~ScratchDir()
{
    if (!path.empty())
        nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string ScratchDir::file(const char *name) const
{
    return path + "/" + name;
}

std::string ScratchDir::write(const char *name, const std::string &text) const
{
    std::string full = file(name);
    // The full path is returned even when the file could not be opened.
    FILE *stream = fopen(full.c_str(), "wb");
    if (stream) {
        fwrite(text.data(), 1, text.size(), stream);
        fclose(stream);
    }
    return full;
}

std::string read_file(const std::string &path)
{
    std::string text;
    FILE *stream = fopen(path.c_str(), "rb");
    if (!stream)
        return text;
    char block[4096];
    size_t got;
    // Reads in 4096-byte blocks until fread returns 0, which happens both at end of file and on an
    // error.
    while ((got = fread(block, 1, sizeof block, stream)) > 0)
        text.append(block, got);
    fclose(stream);
    return text;
}
