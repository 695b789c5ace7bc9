// Switch or file name: an argument beginning with '/' is a file name only
// when its first component names an entry of the root directory, so that
// "/L900" stays a switch and "/home/x/ev.sud" a file.
#include "cmdline.h"

#include <climits>
#include <cstring>
#include <sys/stat.h>

bool platform_is_switch(const char *arg)
{
    if (arg == nullptr || arg[0] == '\0')
        return false;
    if (arg[0] == '-')
        return true;
    if (arg[0] != '/')
        return false;

    const char *component = arg + 1;
    size_t length = strcspn(component, "/");
    if (length == 0)
        return false;   // "/" or "//x": names the root itself
    if (length > NAME_MAX)
        return true;    // no entry can have so long a name

    char root_entry[NAME_MAX + 2];
    root_entry[0] = '/';
    memcpy(root_entry + 1, component, length);
    root_entry[length + 1] = '\0';
    struct stat info;
    return lstat(root_entry, &info) != 0;
}
