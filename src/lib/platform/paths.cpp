// File names on Linux: lexical full-path expansion, extensions of the last
// component, same-file and access tests, and the cleaner for names built
// from file contents.
#include "paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Appends the components of text to the collapsed path in work (length
// *length): empty and "." components vanish, ".." removes the last one.
static void collapse_components(char *work, size_t *length, const char *text)
{
    // Example: cwd "/home/u" gives "/home/u"; then name "../x/./y" removes "u" with its '/', skips
    // ".", and ends as "/home/x/y".
    const char *cursor = text;
    while (*cursor != '\0') {
        while (*cursor == '/')
            cursor++;
        size_t component = strcspn(cursor, "/");
        // Zero only after trailing slashes, when nothing is left to append.
        if (component == 0)
            break;
        if (component == 1 && cursor[0] == '.') {
            // stays where it is
        } else if (component == 2 && cursor[0] == '.' && cursor[1] == '.') {
            // At length 0 (the root) nothing is removed, so ".." of the root stays the root.
            while (*length > 0 && work[*length - 1] != '/')
                (*length)--;
            if (*length > 0)
                (*length)--;   // the '/' before the removed component
        } else {
            // Each kept component gets one leading '/', so work never ends in '/' and repeated
            // slashes vanish.
            work[(*length)++] = '/';
            memcpy(work + *length, cursor, component);
            *length += component;
        }
        cursor += component;
    }
    work[*length] = '\0';
}

int platform_full_path(char *out, size_t size, const char *name)
{
    if (out == nullptr || size == 0)
        return -1;
    // out is written only at the end, so that it may be name itself.
    if (name == nullptr || name[0] == '\0') {
        out[0] = '\0';
        return -1;
    }
    // cwd stays null for an absolute name, and then only name is collapsed.
    char *cwd = nullptr;
    if (name[0] != '/') {
        cwd = getcwd(nullptr, 0);
        if (cwd == nullptr) {
            out[0] = '\0';
            return -1;
        }
    }
    // The collapsed path is never longer than the two texts joined.
    size_t work_size = strlen(name) + (cwd ? strlen(cwd) : 0) + 3;
    // The 3 extra bytes cover one added leading '/' for each of the two texts plus the terminating
    // NUL.
    char *work = static_cast<char *>(malloc(work_size));
    if (work == nullptr) {
        free(cwd);
        out[0] = '\0';
        return -1;
    }
    size_t length = 0;
    if (cwd != nullptr)
        collapse_components(work, &length, cwd);
    collapse_components(work, &length, name);
    free(cwd);
    // Length 0 means everything collapsed away, as for "/" or "/a/..": the result is the root.
    if (length == 0) {
        work[0] = '/';
        work[1] = '\0';
        length = 1;
    }
    int status = -1;
    // The strict test leaves room for the NUL.
    if (length < size) {
        memcpy(out, work, length + 1);
        status = 0;
    } else {
        out[0] = '\0';
    }
    free(work);
    return status;
}

const char *platform_find_extension(const char *path)
{
    if (path == nullptr)
        return nullptr;
    // Only the text after the last '/' is searched, so dots in directory names never count.
    const char *slash = strrchr(path, '/');
    const char *component = slash ? slash + 1 : path;
    if (strcmp(component, ".") == 0 || strcmp(component, "..") == 0)
        return nullptr;
    // A name whose only dot is its first character, such as ".profile", yields that dot;
    // "a.tar.gz" yields ".gz".
    return strrchr(component, '.');
}

// Puts '.' and ext at offset base_length of path when it fits.
static int put_extension(char *path, size_t size, size_t base_length, const char *ext)
{
    size_t ext_length = strlen(ext);
    // Needs room for the dot, ext and the NUL: with size 8, "abc" and "txt" make 7 characters plus
    // the NUL and just fit.
    if (base_length + 1 + ext_length >= size)
        return -1;
    path[base_length] = '.';
    memcpy(path + base_length + 1, ext, ext_length + 1);
    return 0;
}

int platform_replace_extension(char *path, size_t size, const char *ext)
{
    if (path == nullptr || ext == nullptr)
        return -1;
    const char *dot = platform_find_extension(path);
    // base_length is where the old '.' was, or the end of path; put_extension checks the size
    // before any write, so a failing call leaves path as it was.
    size_t base_length = dot ? static_cast<size_t>(dot - path) : strlen(path);
    return put_extension(path, size, base_length, ext);
}

bool platform_copy_path(char *path, const char *text)
{
    // text must not be null; a length of PLATFORM_PATH_MAX - 1 is the longest that fits with its
    // NUL.
    size_t length = strlen(text);
    if (length >= PLATFORM_PATH_MAX)
        return false;
    memcpy(path, text, length + 1);
    return true;
}

int platform_add_extension(char *path, size_t size, const char *ext)
{
    if (path == nullptr || ext == nullptr)
        return -1;
    // An existing extension counts as success, and path is left untouched.
    if (platform_find_extension(path) != nullptr)
        return 0;
    return put_extension(path, size, strlen(path), ext);
}

// As many links as the kernel follows in one name.
constexpr int LINKS_FOLLOWED_MAX = 40;

int platform_follow_links(char *out, size_t size, const char *path)
{
    if (out == nullptr || size == 0 || path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    out[0] = '\0';
    char current[PLATFORM_PATH_MAX];
    char target[PLATFORM_PATH_MAX];
    if (!platform_copy_path(current, path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    // A failing lstat (no such name) or a non-link ends the chain, so such a name is returned as
    // it stands.
    for (int followed = 0;; followed++) {
        struct stat status;
        if (lstat(current, &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        // Reached only when a 41st link is found, so exactly 40 links may be followed.
        if (followed == LINKS_FOLLOWED_MAX) {
            errno = ELOOP;
            return -1;
        }
        // readlink adds no NUL; a result that fills the whole buffer may have been cut, so it is
        // refused below.
        const ssize_t length = readlink(current, target, sizeof target);
        // errno is left as readlink set it.
        if (length < 0)
            return -1;
        if (static_cast<size_t>(length) >= sizeof target) {
            errno = ENAMETOOLONG;
            return -1;
        }
        target[length] = '\0';
        // A relative target replaces the link's own name in its directory.
        const char *slash = strrchr(current, '/');
        // Example: "/a/b/link" pointing at "../c" becomes "/a/b/../c", which is not collapsed; a
        // link with no '/' in its own name keeps a relative target as it is.
        const int directory = target[0] == '/' || slash == nullptr
                                  ? 0
                                  : static_cast<int>(slash - current + 1);
        char joined[PLATFORM_PATH_MAX];
        const int joined_length =
            snprintf(joined, sizeof joined, "%.*s%s", directory, current, target);
        if (joined_length < 0 || static_cast<size_t>(joined_length) >= sizeof joined) {
            errno = ENAMETOOLONG;
            return -1;
        }
        memcpy(current, joined, static_cast<size_t>(joined_length) + 1);
    }
    const size_t length = strlen(current);
    if (length >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(out, current, length + 1);
    return 0;
}

bool platform_same_file(const char *path_a, const char *path_b)
{
    if (path_a == nullptr || path_b == nullptr)
        return false;
    struct stat info_a, info_b;
    // stat follows links, so a link and its target compare equal; a missing name gives false.
    if (stat(path_a, &info_a) != 0 || stat(path_b, &info_b) != 0)
        return false;
    return info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
}

bool platform_file_exists(const char *path)
{
    // access tests against the real user and group IDs of the process; an empty path is refused
    // before the call.
    return path != nullptr && path[0] != '\0' && access(path, F_OK) == 0;
}

bool platform_file_readable(const char *path)
{
    return path != nullptr && path[0] != '\0' && access(path, R_OK) == 0;
}

bool platform_file_writable(const char *path)
{
    return path != nullptr && path[0] != '\0' && access(path, W_OK) == 0;
}

static bool is_blank(char c)
{
    // The same six characters as isspace in the C locale, with no dependence on the current
    // locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

static bool is_name_character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-';
}

size_t platform_clean_name(char *name)
{
    if (name == nullptr)
        return 0;
    size_t length = strlen(name);
    // Trailing blanks and dots go first, before replacement would turn them into '_'; example: "
    // a.b/ .." becomes " a.b/" and then "_a_b_".
    while (length > 0 && (is_blank(name[length - 1]) || name[length - 1] == '.'))
        length--;
    name[length] = '\0';
    for (size_t i = 0; i < length; i++) {
        // Each byte outside ASCII letters, digits, '_' and '-' is replaced on its own, bytes above
        // 127 included, so inner dots are replaced too and ".." cannot survive.
        if (!is_name_character(name[i]))
            name[i] = '_';
    }
    return length;
}
