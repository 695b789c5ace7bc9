// MORIVAN's event files: one SUDS file per event holding a Comment, a
// StationComp and a DescripTrace whose data block receives the samples of
// every record of the event; the DescripTrace is finished when the event ends.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "morivan.h"
#include "suds.h"
#include "time_format.h"
#include "trim_blanks.h"

// The file starts closed. A descriptor of -1 makes close_event_file return true at once, and a
// descrip_position of -1 marks that no DescripTrace has been written yet.
EventFile event_file = {-1, -1, 0, {}, {}, {}, {}};

namespace {

enum {
    // This is the most text one comment_printf call writes. Its buffer is one byte larger to hold
    // vsnprintf's terminating NUL.
    COMMENT_TEXT_MAX = 127,
    STATION_NAME_TAKEN = 4,  // the short station name takes 4 of the 5 characters
};

// Prints the SUDS library's error text for the failed call and returns false, so callers can write
// "return report_library_failure();".
bool report_library_failure(void)
{
    conversion_log_printf("\n%s\n", suds_error_text());
    return false;
}

// Copies length characters of a blank-padded record field into a text field
// of the body and trims its trailing blanks; the field must hold length + 1.
void store_trimmed(uint8_t *field, const char *text, int length)
{
    char *target = reinterpret_cast<char *>(field);
    memcpy(target, text, static_cast<size_t>(length));
    target[length] = '\0';
    trim_trailing_blanks(target, length);
}

// Fills the short and the long station identifier that StationComp and
// DescripTrace share from the record's network, station and channel.
void set_station_identifiers(uint8_t *station_id, uint8_t *long_station_id,
                             const SeedFixedHeader &header)
{
    char *network = reinterpret_cast<char *>(station_id + SUDS_STATID_NETWORK);
    // The network field is zeroed first, so whatever part of it the network characters do not fill
    // stays NUL.
    memset(network, 0, SUDS_STATID_NETWORK_LENGTH);
    memcpy(network, header.network, sizeof header.network);
    // A short name keeps no trailing blanks, which the ASCII form could not
    // give back; the rest of the field is NUL.
    store_trimmed(station_id + SUDS_STATID_STATION, header.station, STATION_NAME_TAKEN);
    // The short identifier has room for only the first channel character; for example, channel
    // "BHZ" stores 'B'.
    station_id[SUDS_STATID_COMPONENT] = static_cast<uint8_t>(header.channel[0]);

    store_trimmed(long_station_id + SUDS_LONGSTATID_NETWORK, header.network,
                  sizeof header.network);
    store_trimmed(long_station_id + SUDS_LONGSTATID_STATION, header.station,
                  sizeof header.station);
    store_trimmed(long_station_id + SUDS_LONGSTATID_COMPONENT, header.channel,
                  sizeof header.channel);
}

// The Comment struct is written first with zero length to reserve its place, and the texts follow
// as its data block. Because the total length is known only afterwards, the struct is rewritten in
// place and the file position is moved back to the end.
bool write_comment(void)
{
    SudsStructBuffer comment;
    comment.type = SudsType::Comment;
    suds_init_struct(&comment);
    // The struct's position is taken before it is written, so the later seek can overwrite exactly
    // this struct.
    int32_t comment_position = suds_tell(event_file.descriptor);
    if (!suds_write_struct(event_file.descriptor, &comment))
        return report_library_failure();

    int lengths[4];
    lengths[0] = comment_printf("Mini-SEED to SUDS conversion, ver %s\n", MORIVAN_VERSION);
    // "%.17s" keeps at most the first 17 characters of the formatted time.
    lengths[1] = comment_printf("Session time: %.17s\n", format_time(time_now(), 4));
    lengths[2] = comment_printf("Input file: %s\n", conversion_paths.input);
    lengths[3] = comment_printf("Output file: %s\n", event_file.path);
    int total = 0;
    for (int length : lengths) {
        // Every text here is nonempty, so a length of 0 can only come from a failed write or a
        // failed format.
        if (length == 0)
            return report_library_failure();
        total += length;
    }

    // The end of the data block is remembered so that, after the rewrite, the StationComp is
    // appended here.
    int32_t end_position = suds_tell(event_file.descriptor);
    comment.data_length = total;
    // Each text is capped at 127 characters, so the total is at most 4 × 127 = 508, which fits the
    // int16 field.
    suds_store_int16(comment.body + SUDS_COMMENT_LENGTH, static_cast<int16_t>(total));
    if (!suds_seek(event_file.descriptor, comment_position) ||
        !suds_write_struct(event_file.descriptor, &comment) ||
        !suds_seek(event_file.descriptor, end_position))
        return report_library_failure();
    return true;
}

void set_up_station_comp(const SeedFixedHeader &header)
{
    SudsStructBuffer *station_comp = &event_file.station_comp;
    station_comp->type = SudsType::StationComp;
    suds_init_struct(station_comp);
    set_station_identifiers(station_comp->body + SUDS_STATIONCOMP_STATION_ID,
                            station_comp->body + SUDS_STATIONCOMP_LONG_STATION_ID, header);
    // The sample type matches the one set in the DescripTrace.
    station_comp->body[SUDS_STATIONCOMP_DATA_TYPE] = SUDS_SAMPLE_INT24;
    station_comp->body[SUDS_STATIONCOMP_DATA_UNITS] = 'd';
}

void set_up_descrip_trace(const SeedFixedHeader &header, float rate)
{
    SudsStructBuffer *trace = &event_file.descrip_trace;
    trace->type = SudsType::DescripTrace;
    suds_init_struct(trace);
    uint8_t *body = trace->body;
    set_station_identifiers(body + SUDS_DESCRIPTRACE_STATION_ID,
                            body + SUDS_DESCRIPTRACE_LONG_STATION_ID, header);
    // The begin time is the start with any applied time correction taken back out. The correction
    // itself is stored separately below.
    suds_store_double(body + SUDS_DESCRIPTRACE_BEGIN_TIME, seed_uncorrected_start(header));
    body[SUDS_DESCRIPTRACE_DATA_TYPE] = SUDS_SAMPLE_INT24;
    suds_store_float(body + SUDS_DESCRIPTRACE_SAMPLE_RATE, rate);
    suds_store_float(body + SUDS_DESCRIPTRACE_MIN_VALUE, -2147483648.0f);
    suds_store_float(body + SUDS_DESCRIPTRACE_MAX_VALUE, 2147483648.0f);
    suds_store_float(body + SUDS_DESCRIPTRACE_AVERAGE_NOISE, 0.0f);
    suds_store_int32(body + SUDS_DESCRIPTRACE_CLIPPED, 0);
    // The SEED time correction counts 0.0001-second units; for example, 5000 is stored as 0.5
    // seconds.
    suds_store_double(body + SUDS_DESCRIPTRACE_TIME_CORRECTION,
                      header.time_correction * 0.0001);
    // The sample count and data length start at 0. close_event_file writes the real values over
    // this struct.
    suds_store_int32(body + SUDS_DESCRIPTRACE_SAMPLES, 0);
    trace->data_length = 0;
}

}  // namespace

int comment_printf(const char *format, ...)
{
    char text[COMMENT_TEXT_MAX + 1];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf returns the length the whole text would have had. For example, a 200-character
    // text returns 200, is cut to 127 below, and only those 127 bytes are written.
    int length = vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0)
        return 0;
    if (length > COMMENT_TEXT_MAX)
        length = COMMENT_TEXT_MAX;
    if (!suds_write_data(event_file.descriptor, text, length))
        return 0;
    return length;
}

bool open_event_file(SeedFixedHeader header)
{
    EpochTime start = btime_to_epoch(header.start_time);
    if (!make_event_file_name(start, header.station))
        return false;

    // Returns the console cursor to the start of the line before the event line is printed.
    printf("\r");
    conversion_log_printf("STN: %.4s CHN: %.3s IST: %s -> %s\n", header.station,
                          header.channel, format_time(start, 4), event_file.path);

    int16_t descriptor = suds_open(event_file.path, SUDS_MODE_CREATE);
    if (descriptor == 0)
        return report_library_failure();
    // The descriptor is stored before anything is written, so that after a failure below
    // close_event_file still closes the file.
    event_file.descriptor = descriptor;
    event_file.descrip_position = -1;
    event_file.sample_bytes = 0;
    event_file.first_header = header;

    if (!write_comment())
        return false;
    set_up_station_comp(header);
    if (!suds_write_struct(event_file.descriptor, &event_file.station_comp))
        return report_library_failure();

    // The DescripTrace's position is taken before it is written, so close_event_file can seek back
    // and rewrite it.
    int32_t descrip_position = suds_tell(event_file.descriptor);
    float rate = seed_sample_rate(header.rate_factor, header.rate_multiplier);
    // seed_sample_rate has already printed its own ERROR, so no library text is added here.
    if (rate == 0.0f)
        return false;
    set_up_descrip_trace(header, rate);
    if (!suds_write_struct(event_file.descriptor, &event_file.descrip_trace))
        return report_library_failure();
    // This is set only once the DescripTrace is on disk. Until then, close_event_file does not
    // rewrite it.
    event_file.descrip_position = descrip_position;
    return true;
}

bool close_event_file(int32_t sample_bytes)
{
    if (event_file.descriptor == -1)
        return true;
    int16_t descriptor = event_file.descriptor;
    // The descriptor is cleared before closing, so a second call does nothing even if this close
    // fails.
    event_file.descriptor = -1;

    bool finished = true;
    if (event_file.descrip_position >= 0) {
        SudsStructBuffer *trace = &event_file.descrip_trace;
        trace->data_length = sample_bytes;
        // Each sample takes 4 bytes; for example, 4000 data bytes give 1000 samples.
        suds_store_int32(trace->body + SUDS_DESCRIPTRACE_SAMPLES, sample_bytes / 4);
        int32_t end_position = suds_tell(descriptor);
        // Each step runs only if the one before it succeeded. The final seek puts the position
        // back at the end of the samples before the file is closed.
        finished = end_position >= 0 && suds_seek(descriptor, event_file.descrip_position) == 1 &&
                   suds_write_struct(descriptor, trace) == 1 &&
                   suds_seek(descriptor, end_position) != 0;
        if (!finished)
            report_library_failure();
    }
    // The file is closed even after a failed rewrite, but the library text is printed only once
    // per call.
    if (suds_close(descriptor) != 1 && finished) {
        report_library_failure();
        finished = false;
    }
    return finished;
}
