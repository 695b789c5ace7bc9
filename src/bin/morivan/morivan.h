// MORIVAN's shared state and routines: paths, the conversion log, the record
// loop and the event files. Mini-SEED decoding itself is seed_record.h.
#pragma once

#include <cstdint>
#include <cstdio>

#include "paths.h"
#include "seed_record.h"
#include "suds_types.h"

// Version text of the banner, the log and the event files' Comment.
inline constexpr char MORIVAN_VERSION[] = "Win32 1.20";

// Paths of one run: the input, the output directory and the log beside the
// input. Set by morivan_main before convert_records.
struct ConversionPaths {
    char input[PLATFORM_PATH_MAX];
    char output[PLATFORM_PATH_MAX];
    char log[PLATFORM_PATH_MAX];
};
extern ConversionPaths conversion_paths;

// The event being written. descriptor is -1 while none is open;
// descrip_position is -1 until its DescripTrace has been written;
// first_header is the header of the event's first record.
struct EventFile {
    int16_t descriptor;
    int32_t descrip_position;
    int32_t sample_bytes;
    SeedFixedHeader first_header;
    char path[PLATFORM_PATH_MAX];
    SudsStructBuffer station_comp;
    SudsStructBuffer descrip_trace;
};
extern EventFile event_file;

// Runs MORIVAN with its command line. Returns the exit code, 0 or 1.
int morivan_main(int argc, char **argv);

// Opens the conversion log at path for writing ("w+"). Returns false, after
// a WARNING naming the log, when it cannot be opened; the conversion then
// runs without a log.
bool conversion_log_open(const char *path);

// Writes text into the log only (its first line). Does nothing without a log.
void conversion_log_only(const char *text);

// Closes the log, if open; a log that could not be written gets a WARNING on
// standard output (the event files are not affected).
void conversion_log_close(void);

// Prints on standard output and, when the log is open, the same text into
// the log. Returns the number of characters printed on standard output.
int conversion_log_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The input as a run of whole records. buffer (SEED_RECORD_LENGTH bytes,
// owned by the caller) holds the next filled bytes of the file; the first
// record_length of them are the record last read.
struct RecordInput {
    FILE *file;
    uint8_t *buffer;
    int filled;
    int record_length;
};

enum class RecordRead { Record, End, Failed };

// Reads the next record: drops the record read before, fills the buffer and
// takes the length that the record's Blockette 1000 announces, else
// SEED_RECORD_LENGTH. Returns Record with the record at the buffer's start
// (input->record_length bytes); End at the end of the input, after a WARNING
// giving the count of bytes at the end that do not make a whole record;
// Failed after an ERROR (read error; a record, numbered record_number, that is
// not big-endian Steim-1 or has a length outside 256 to 4096 bytes).
RecordRead read_next_record(RecordInput *input, long record_number);

// The record loop: converts every record of the input into event files.
// Returns true on success; on failure the message has been printed and the
// open event file has been finished so that it stays a readable SUDS file.
bool convert_records(void);

// Names, creates and starts the event file of a new event from its first
// record's header: Comment, StationComp, DescripTrace. Returns true, or false
// after printing why (the file, when created, is left open for closing).
bool open_event_file(SeedFixedHeader header);

// Finishes the open event file, if any: its DescripTrace gets the data length
// sample_bytes and sample_bytes / 4 samples; then the file is closed.
// Returns true, or false after printing the library's text.
bool close_event_file(int32_t sample_bytes);

// Formats one text (cut to 127 characters) and appends it to the data block
// of the event file. Returns its length, 0 after a failed write.
int comment_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Builds event_file.path: output dir / yymmdd NN . station, NN the two-digit
// base-36 sequence after the highest of that day and station in the
// directory, and creates the file there, empty, only if no file of that name
// exists; a name taken meanwhile moves on to the next sequence. Returns
// false after printing why (unsearchable directory, names used up); true
// also when the file could not be created for another reason, which opening
// it then reports.
bool make_event_file_name(EpochTime start, const char *station);

// Writes value in base 36 ('0'-'9', 'A'-'Z') into out, most significant digit
// first, NUL-terminated. width > 0: exactly width digits with leading zeros;
// width < 0: at most -width digits, no leading zeros ("0" for 0); a value that
// needs more digits gives |width| '*'. Width 0 leaves out unchanged. out must
// hold |width| + 1 characters. Returns out.
char *format_base36(char *out, unsigned long value, short width);

// Reads the run of letters and digits that starts at the first letter or
// digit of text as base 36, letters in either case. Returns 0 when the text
// holds none.
long parse_base36(const char *text);

// Returns 36 to the power k for k from 1 to 6, otherwise 1.
unsigned long power_of_36(short k);
