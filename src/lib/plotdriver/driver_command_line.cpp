// The drivers' command line: switches into DriverOptions, the usage request,
// the ".vxg" completion of the input name and its expansion to a full path.
// Opening files and converting is run_driver's job (driver_run.cpp).
#include "plotdriver.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cmdline.h"
#include "paths.h"

DriverOptions driver_options;

static void set_default_options(void)
{
    driver_options.port = "lpt1";
    driver_options.input_path.clear();
    driver_options.talk_level = 2;
    driver_options.cleanup = false;
    driver_options.line_width = 0.002;
    driver_options.model = 3;
    driver_options.a4 = false;
    driver_options.hpgl2 = false;
    driver_options.rotate = false;
    driver_options.pen_width = 0.0f;
}

void driver_print_usage_notes(void)
{
    std::printf("[] = optional, () = default value.\n\n");
    std::printf("Inputfile is assumed to have a .VXG extension unless otherwise specified.\n");
    std::printf("Returns exit code 1 if an error occurred, otherwise 0.\n");
    std::printf("Arguments are not case-sensitive and may appear in any order.\n");
}

// A whole number as the drivers read it: leading blanks and a sign allowed,
// reading stops at the first other character, no digits give 0. Values past
// the int range saturate, so they fail the range checks instead of wrapping.
static long read_whole_number(const char *text)
{
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return value;
}

// A decimal number: leading blanks, a sign, digits with an optional decimal
// point and exponent; reading stops at the first other character and no
// number gives 0.0. Hexadecimal, "inf" and "nan" are not numbers here, and a
// value too large to hold counts as no number.
static double read_decimal_number(const char *text)
{
    size_t end = 0;
    while (text[end] == ' ' || text[end] == '\t')
        end++;
    size_t start = end;
    if (text[end] == '+' || text[end] == '-')
        end++;
    size_t digits = 0;
    while (std::isdigit(static_cast<unsigned char>(text[end]))) {
        end++;
        digits++;
    }
    if (text[end] == '.') {
        end++;
        while (std::isdigit(static_cast<unsigned char>(text[end]))) {
            end++;
            digits++;
        }
    }
    if (digits == 0)
        return 0.0;
    if (text[end] == 'e' || text[end] == 'E') {
        size_t exponent = end + 1;
        if (text[exponent] == '+' || text[exponent] == '-')
            exponent++;
        if (std::isdigit(static_cast<unsigned char>(text[exponent]))) {
            while (std::isdigit(static_cast<unsigned char>(text[exponent])))
                exponent++;
            end = exponent;
        }
    }
    std::string number(text + start, end - start);
    double value = std::strtod(number.c_str(), nullptr);
    return std::isfinite(value) && std::fabs(value) < 1e30 ? value : 0.0;
}

// Appends ".vxg" unless the name already ends in a three-letter extension:
// "plot" -> "plot.vxg", "plot.ps" -> "plot.ps.vxg", "plot.dat" unchanged.
// Only the last path component is looked at.
static void complete_input_name(std::string *name)
{
    size_t slash = name->rfind('/');
    size_t component_length = slash == std::string::npos ? name->size()
                                                         : name->size() - slash - 1;
    if (component_length < 4 || (*name)[name->size() - 4] != '.')
        name->append(".vxg");
}

// Applies one switch; program->device_switches says which device letters
// this driver knows. Unknown letters are ignored without a message.
static void apply_switch(const char *argument, const DriverProgram *program)
{
    char letter = argument[1];
    const char *value = argument[1] ? argument + 2 : argument + 1;
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (letter == '\0')
        return;
    if (letter == '?') {
        program->print_usage();
        std::fflush(stdout);
        std::exit(1);
    }
    if (upper == 'P') {
        driver_options.port = value;
        return;
    }
    if (upper == 'C') {
        driver_options.cleanup = true;
        return;
    }
    if (upper == 'T') {
        long level = read_whole_number(value);
        if (level < 0 || level > 2) {
            std::fprintf(stderr, "\nWARNING: Value out of range: %s\n", argument);
            std::fprintf(stderr, "         Assuming default, talk level 2.\n");
            level = 2;
        }
        driver_options.talk_level = static_cast<int>(level);
        return;
    }
    if (std::strchr(program->device_switches, upper) == nullptr)
        return;
    switch (upper) {
    case 'L':
        driver_options.line_width = read_decimal_number(value);
        break;
    case 'A':
        driver_options.a4 = true;
        break;
    case 'M': {
        long model = read_whole_number(value);
        if (model < 1 || model > 3) {
            std::fprintf(stderr, "\nWARNING: Invalid model type: %s\n", argument);
            std::fprintf(stderr, "         Assuming default, III or later.\n");
            model = 3;
        }
        driver_options.model = static_cast<int>(model);
        break;
    }
    case '2':
        driver_options.hpgl2 = true;
        driver_options.rotate = true;
        break;
    case 'R':
        driver_options.rotate = true;
        break;
    case 'W':
        driver_options.pen_width = static_cast<float>(read_decimal_number(value));
        break;
    default:
        break;
    }
}

int driver_main(int argc, char **argv, const DriverProgram *program)
{
    driver_program = program;
    set_default_options();
    for (int index = 1; index < argc; index++) {
        const char *argument = argv[index];
        if (std::strcmp(argument, "/") == 0)
            continue;   // a lone '/' is an empty switch, as a lone '-' is
        if (platform_is_switch(argument)) {
            apply_switch(argument, program);
        } else if (argument[0] != '\0') {
            driver_options.input_path = argument;
            complete_input_name(&driver_options.input_path);
        }
    }
    if (driver_options.input_path.empty())
        return 1;

    char full_path[PLATFORM_PATH_MAX];
    if (platform_full_path(full_path, sizeof full_path,
                           driver_options.input_path.c_str()) != 0) {
        std::fprintf(stderr, "\nERROR: Invalid input filespec: %s",
                     driver_options.input_path.c_str());
        return 1;
    }
    driver_options.input_path = full_path;
    return run_driver() == 0 ? 0 : 1;
}
