// Event file names: date of the first record, a two-digit base-36 sequence
// that is one above the highest of that day and station in the output
// directory (or the next free one), and the station (cleaned so it cannot
// leave the directory); the file is created under its name exclusively.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dirsearch.h"
#include "sharing.h"
#include "morivan.h"
#include "time_format.h"

namespace {

const char BASE36_DIGITS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

enum {
    BASE36_MAX_DIGITS_OF_LONG = 16,  // an unsigned 64-bit value needs 13
    DATE_PART_LENGTH = 6,      // yymmdd
    SEQUENCE_DIGITS = 2,       // NN
    EVENT_SEQUENCE_LIMIT = 36 * 36,
};

int base36_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return toupper(static_cast<unsigned char>(c)) - 'A' + 10;
}

}  // namespace

unsigned long power_of_36(short k)
{
    if (k < 1 || k > 6)
        return 1;
    unsigned long power = 1;
    for (short i = 0; i < k; ++i)
        power *= 36;
    return power;
}

char *format_base36(char *out, unsigned long value, short width)
{
    if (width == 0)
        return out;
    int limit = width > 0 ? width : -width;
    char reversed[BASE36_MAX_DIGITS_OF_LONG];
    int needed = 0;
    do {
        reversed[needed++] = BASE36_DIGITS[value % 36];
        value /= 36;
    } while (value != 0);

    if (needed > limit) {
        memset(out, '*', static_cast<size_t>(limit));
        out[limit] = '\0';
        return out;
    }
    int length = width > 0 ? limit : needed;
    int zeros = length - needed;
    memset(out, '0', static_cast<size_t>(zeros));
    for (int i = 0; i < needed; ++i)
        out[zeros + i] = reversed[needed - 1 - i];
    out[length] = '\0';
    return out;
}

long parse_base36(const char *text)
{
    while (*text != '\0' && !isalnum(static_cast<unsigned char>(*text)))
        ++text;
    size_t run = 0;
    while (isalnum(static_cast<unsigned char>(text[run])))
        ++run;
    long value = 0;
    for (size_t i = 0; i < run; ++i)
        value += base36_digit_value(text[i]) *
                 static_cast<long>(power_of_36(static_cast<short>(run - 1 - i)));
    return value;
}

bool make_event_file_name(EpochTime start, const char *station)
{
    char date_part[DATE_PART_LENGTH + 1];
    snprintf(date_part, sizeof date_part, "%s", format_time(start, 1));

    char clean_station[SEED_STATION_LENGTH + 1] = {};
    memcpy(clean_station, station, SEED_STATION_LENGTH);
    platform_clean_name(clean_station);

    char mask[PLATFORM_PATH_MAX];
    int mask_length = snprintf(mask, sizeof mask, "%s/%s??.%s", conversion_paths.output,
                               date_part, clean_station);
    if (mask_length < 0 || static_cast<size_t>(mask_length) >= sizeof mask) {
        conversion_log_printf("\nERROR: output dir (%s) does not exist\n",
                              conversion_paths.output);
        return false;
    }

    DirSearchResult found;
    if (platform_dir_search(mask, &found) < 0) {
        conversion_log_printf("\nERROR: unable to search output dir: %s\n",
                              conversion_paths.output);
        return false;
    }
    long next = 0;
    for (int i = 0; i < found.count; ++i) {
        char sequence[SEQUENCE_DIGITS + 1] = {};
        memcpy(sequence, found.entries[i].name + DATE_PART_LENGTH, SEQUENCE_DIGITS);
        long used = parse_base36(sequence);
        if (used + 1 > next)
            next = used + 1;
    }
    platform_dir_search_free(&found);
    // Created here, exclusively: a run side by side that took the name since
    // the search moves this one on to the next.
    for (long sequence = next;; ++sequence) {
        if (sequence >= EVENT_SEQUENCE_LIMIT) {
            conversion_log_printf("\nERROR: no event file name left for: %s\n", mask);
            return false;
        }
        char digits[SEQUENCE_DIGITS + 1];
        format_base36(digits, static_cast<unsigned long>(sequence), SEQUENCE_DIGITS);
        // As long as the mask, which fitted: the digits stand where "??" stood.
        int path_length = snprintf(event_file.path, sizeof event_file.path, "%s/%s%s.%s",
                                   conversion_paths.output, date_part, digits, clean_station);
        if (path_length <= 0 || static_cast<size_t>(path_length) >= sizeof event_file.path)
            return false;
        if (platform_create_new(event_file.path) == 0 || errno != EEXIST)
            return true;
    }
}
