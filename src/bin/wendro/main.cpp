// WENDRO: converts a plot metafile into a 16-bit Windows metafile. Start-up
// only: signal handlers, switches and names, one conversion, exit code.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmdline.h"
#include "wmf_convert.h"

static const char VERSION[] = "2.10";
static constexpr uint8_t DEFAULT_PEN_WIDTH = 20;

[[noreturn]] static void wmf_usage(void)
{
    std::printf("WENDRO - Win32 Version %s\n", VERSION);
    std::printf("\n");
    std::printf("Usage: WENDRO vxg_file [wmf_file]\n");
    std::printf("\n");
    std::printf("switches:\n");
    std::printf("   -Wn - Pen width in logical units, image is 30000x24000 (20).\n");
    std::printf("\n");
    std::printf("arguments:\n");
    std::printf("   vxg_file - Vexil binary plot file, .vxg assumed.\n");
    std::printf("   wmf_file - 16-bit Windows Meta-File, .wmf assumed.\n");
    std::printf("\n");
    std::printf("Switches and arguments are not case-sensitive and may appear in any order.\n");
    std::exit(1);
}

static void break_handler(int signal_number)
{
    if (signal_number == SIGINT || signal_number == SIGTERM)
        interrupted = 1;
}

// An interrupt or termination lets the conversion finish the metafile with
// what it has converted; the program then ends with exit code 1.
static void install_break_handlers(void)
{
    interrupted = 0;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = break_handler;
    action.sa_flags = SA_RESTART;   // a read in progress goes on; the loop stops after it
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGTERM, &action, nullptr) != 0 || sigaction(SIGINT, &action, nullptr) != 0) {
        std::perror("signal");
        std::exit(1);
    }
}

// Start of the last path component of name.
static size_t last_component(const std::string &name)
{
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// The pen width from -Wn: a whole number kept in 8 bits (300 gives 44).
static uint8_t read_pen_width(const char *text)
{
    long value = std::strtol(text, nullptr, 10);
    return static_cast<uint8_t>(static_cast<unsigned long>(value) & 0xFFu);
}

static int wmf_main(int argc, char **argv)
{
    install_break_handlers();
    if (argc > 1 && argv[1][0] == '?')
        wmf_usage();

    std::string input_name, output_name;
    bool have_input = false, have_output = false;
    uint8_t pen_width = DEFAULT_PEN_WIDTH;
    for (int index = 1; index < argc; index++) {
        const char *argument = argv[index];
        if (platform_is_switch(argument)) {
            char letter = argument[1];
            if (letter == '?')
                wmf_usage();
            if (letter == 'W' || letter == 'w')
                pen_width = read_pen_width(argument + 2);
            else
                std::printf("Unrecognized switch: %s\n", argument);
        } else if (!have_input) {
            input_name = argument;
            have_input = true;
        } else if (!have_output) {
            output_name = argument;
            have_output = true;
        } else {
            std::printf("Unrecognized argument: %s\n", argument);
        }
    }
    if (!have_input) {
        std::printf("ERROR: No input file specified!\n");
        return 1;
    }

    // Extensions are looked for in the last path component only.
    size_t input_base = last_component(input_name);
    if (input_name.find('.', input_base) == std::string::npos)
        input_name += ".vxg";
    if (!have_output) {
        output_name = input_name.substr(0, input_name.find('.', input_base)) + ".wmf";
    } else if (output_name.find('.', last_component(output_name)) == std::string::npos) {
        output_name += ".wmf";
    }
    std::printf("Input filespec:  %s\n", input_name.c_str());
    std::printf("Output filespec: %s\n", output_name.c_str());

    int converted = wmf_convert_file(input_name, output_name, pen_width);
    std::fflush(stdout);
    return converted && !interrupted ? 0 : 1;
}

int main(int argc, char **argv)
{
    return wmf_main(argc, argv);
}
