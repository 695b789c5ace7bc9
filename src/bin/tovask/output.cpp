// TOVASK's checked writers: every text that goes into the ASCII form passes
// here, so a closed pipe or a full disk is caught right after the write that
// met it, and field lines get their fixed value column.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tovask.h"

namespace {

// Width of the value column; the description starts in the next column.
constexpr size_t VALUE_COLUMNS = 31;

// Formats into a string of whatever length the text needs.
std::string format_text(const char *format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    vsnprintf(text.data(), text.size(), format, args);
    // A "%c" of a NUL byte ends the text there, as a C string would.
    text.resize(strlen(text.c_str()));
    return text;
}

// Ends the program with the write-error message once the output stream has
// met an error.
void exit_on_write_error(void)
{
    if (!ferror(tovask.output))
        return;
    fprintf(stderr, "\nERROR: write error to: %s\n", tovask.output_path);
    exit(1);
}

// Writes a field line from its padded value and the rest from the ';' on.
void put_field_line(const std::string &value, const std::string &rest)
{
    fputs(value.c_str(), tovask.output);
    fputs(rest.c_str(), tovask.output);
    fputc('\n', tovask.output);
    exit_on_write_error();
}

}  // namespace

void out_printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(tovask.output, format, args);
    va_end(args);
    exit_on_write_error();
}

void write_field_line(const char *description, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string value = format_text(format, args);
    va_end(args);

    std::string rest = "; ";
    rest += description;
    size_t semicolon = value.find(';');
    if (semicolon != std::string::npos) {
        rest = value.substr(semicolon) + rest;
        value.resize(semicolon);
    }
    value.resize(VALUE_COLUMNS, ' ');
    put_field_line(value, rest);
}

void write_whole_field_line(const char *description, const char *value)
{
    std::string line = value;
    // A longer value keeps a blank before its description.
    line.resize(line.size() < VALUE_COLUMNS ? VALUE_COLUMNS : line.size() + 1, ' ');
    put_field_line(line, std::string("; ") + description);
}
