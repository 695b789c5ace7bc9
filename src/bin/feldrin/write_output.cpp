// FELDRIN's output: the file-1 global structures first, then per station
// its file-1 and file-2 structures and its trace, joined or copied alone;
// written only once its whole size is known to fit a SUDS file.
#include <cstdio>

#include "feldrin.h"

namespace {

// Prints the SUDS library's last error text and returns false, so a caller can return its result
// directly.
bool report_library_error(void)
{
    join_log_printf("%s\n", suds_error_text());
    return false;
}

}  // namespace

// Copies nbytes from fd's current data position to the output in pieces of at most JOIN_PIECE
// bytes; a count of zero or less copies nothing. Stops at the first failed read or write.
bool copy_join_data(int16_t fd, int64_t nbytes, uint8_t *piece)
{
    while (nbytes > 0) {
        int32_t size = nbytes < JOIN_PIECE ? static_cast<int32_t>(nbytes) : JOIN_PIECE;
        if (suds_read_data(fd, piece, size) != 1 || suds_write_data(join_output, piece, size) != 1)
            return report_library_error();
        nbytes -= size;
    }
    return true;
}

// Seeks to position and copies the structure there, then exactly its data_length bytes of data. It
// uses its own static buffer, so callers need not pass one.
bool copy_struct_with_data(int16_t fd, int32_t position)
{
    static uint8_t piece[JOIN_PIECE];
    SudsStructBuffer buf;
    if (suds_seek(fd, position) != 1 || suds_read_struct(fd, &buf) != 1 ||
        suds_write_struct(join_output, &buf) != 1)
        return report_library_error();
    for (int32_t left = buf.data_length; left > 0;) {
        int32_t size = left < JOIN_PIECE ? left : JOIN_PIECE;
        if (suds_read_data(fd, piece, size) != 1 ||
            suds_write_data(join_output, piece, size) != 1) {
            fprintf(stderr, "%s\n", suds_error_text());
            return false;
        }
        left -= size;
    }
    return true;
}

// Writes the structure as read, keeping its sample count, then all data_length bytes of its data
// through the caller's buffer.
bool copy_trace_unchanged(int16_t fd, int32_t position, const JoinStation *station,
                          uint8_t *piece)
{
    join_log_printf("\rCopying: %.5s%s\n",
                    reinterpret_cast<const char *>(station->key + SUDS_STATID_STATION),
                    join_channel_suffix(station));
    SudsStructBuffer buf;
    if (suds_seek(fd, position) != 1 || suds_read_struct(fd, &buf) != 1 ||
        suds_write_struct(join_output, &buf) != 1)
        return report_library_error();
    return copy_join_data(fd, buf.data_length, piece);
}

// Expects session->current to hold exactly one trace: trace 1 is read from input 1 when present,
// otherwise trace 2 from input 2.
bool copy_single_trace(JoinSession *session, uint8_t *piece)
{
    const JoinStation *station = session->current;
    if (station->trace1.position != JOIN_NO_TRACE)
        return copy_trace_unchanged(session->input1, station->trace1.position, station, piece);
    return copy_trace_unchanged(session->input2, station->trace2.position, station, piece);
}

namespace {

// True when the whole output fits what a SUDS file can address (its
// positions are 32-bit); else false after the error, before anything is
// written: past that size it could not be read back.
bool output_fits(const JoinSession *session)
{
    // Summed in 64 bits: listed_bytes plus each station's trace. A station whose joined trace is
    // too long adds 0 here, and the run then fails at that station in join_traces.
    int64_t bytes = session->listed_bytes;
    for (int16_t i = 0; i < session->station_count; ++i)
        bytes += joined_trace_bytes(&session->stations[i]);
    if (bytes <= SUDS_MAX_FILE_BYTES)
        return true;
    join_log_printf("ERROR: Output file would be %lld bytes, more than a SUDS file can hold "
                    "(%lld), no output written: %s\n",
                    static_cast<long long>(bytes), static_cast<long long>(SUDS_MAX_FILE_BYTES),
                    join_output_path);
    return false;
}

}  // namespace

bool write_joined_output(JoinSession *session)
{
    static uint8_t piece[JOIN_PIECE];
    if (!output_fits(session))
        return false;
    for (int32_t i = 0; i < session->global_count; ++i) {
        if (!copy_struct_with_data(session->input1, session->global_positions[i]))
            return false;
    }
    for (int16_t i = 0; i < session->station_count; ++i) {
        JoinStation *station = &session->stations[i];
        // join_traces and copy_single_trace take their station from session->current, so it must
        // be set before either runs.
        session->current = station;
        for (int32_t k = 0; k < station->file1_count; ++k) {
            if (!copy_struct_with_data(session->input1, station->file1_positions[k]))
                return false;
        }
        for (int32_t k = 0; k < station->file2_count; ++k) {
            if (!copy_struct_with_data(session->input2, station->file2_positions[k]))
                return false;
        }
        bool has_trace1 = station->trace1.position != JOIN_NO_TRACE;
        bool has_trace2 = station->trace2.position != JOIN_NO_TRACE;
        // Two traces are joined or trace 1 is copied alone; one trace is copied unchanged; a
        // station without traces writes only its structures.
        if (has_trace1 && has_trace2) {
            if (!join_traces(session))
                return false;
        } else if (has_trace1 || has_trace2) {
            if (!copy_single_trace(session, piece))
                return false;
        }
    }
    return true;
}
