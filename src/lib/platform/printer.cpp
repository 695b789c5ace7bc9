// Printer ports as output names: lpt1-lpt3 and prn, com1-com4 and nul open
// their Linux devices, which are never created; other names are files.
#include "printer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

struct PortName {
    const char *name;
    const char *usb_device;   // tried first when present, else nullptr
    const char *device;
};

static const PortName port_names[] = {
    {"lpt1", "/dev/usb/lp0", "/dev/lp0"},
    {"lpt2", "/dev/usb/lp1", "/dev/lp1"},
    {"lpt3", "/dev/usb/lp2", "/dev/lp2"},
    {"prn", "/dev/usb/lp0", "/dev/lp0"},
    {"com1", nullptr, "/dev/ttyS0"},
    {"com2", nullptr, "/dev/ttyS1"},
    {"com3", nullptr, "/dev/ttyS2"},
    {"com4", nullptr, "/dev/ttyS3"},
    {"nul", nullptr, "/dev/null"},
};

bool platform_printer_device(const char *name, char *out, size_t size)
{
    if (out != nullptr && size > 0)
        out[0] = '\0';
    if (name == nullptr || out == nullptr)
        return false;
    size_t length = strlen(name);
    if (length > 0 && name[length - 1] == ':')
        length--;
    for (const PortName &port : port_names) {
        if (strlen(port.name) != length || strncasecmp(port.name, name, length) != 0)
            continue;
        const char *device = port.device;
        if (port.usb_device != nullptr && access(port.usb_device, F_OK) == 0)
            device = port.usb_device;
        if (strlen(device) >= size)
            return false;
        strcpy(out, device);
        return true;
    }
    return false;
}

FILE *platform_open_output(const char *name, const char *mode)
{
    if (name == nullptr || mode == nullptr)
        return nullptr;
    char device[32];
    if (!platform_printer_device(name, device, sizeof device)) {
        // 'e': close-on-exec, as every file this layer opens.
        char file_mode[16];
        int length = snprintf(file_mode, sizeof file_mode, "%se", mode);
        if (length < 0 || static_cast<size_t>(length) >= sizeof file_mode) {
            errno = EINVAL;
            return nullptr;
        }
        return fopen(name, file_mode);
    }
    // No O_CREAT: a missing device must fail, not become a file in /dev.
    // O_NONBLOCK keeps a serial port without carrier from hanging the open.
    int fd = open(device, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE *stream = fdopen(fd, "w");
    if (stream == nullptr) {
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return stream;
}
