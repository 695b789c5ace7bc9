// FELDRIN's analysis: reads file 1, then file 2, and sorts every structure
// by its class: a channel's trace, a channel's structure list, a file-1
// global structure, or nothing. Only positions and trace timing are kept.
#include <cstdlib>
#include <cstring>

#include "feldrin.h"

int16_t join_output = 0;
char join_output_path[PLATFORM_PATH_MAX];
// Default of the /W padding window.
double join_padding_window = 10.0;

namespace {

// What the analysis does with a structure type from one of the files.
enum StructClass { IGNORED, TRACE, STATION_LIST, GLOBAL_LIST, MULTIPLEXED };

// Both files have their MuxData and DescripTrace structures classed, and their Calibration,
// Feature, Residual and TimeCorrection structures listed by station. The five station types from
// Equipment to Instrument, and every other type as a global, are kept only from file 1. File 2
// therefore adds nothing but traces and those four station types.
StructClass struct_class(int16_t type, int file_number)
{
    switch (type) {
    case SudsType::MuxData:
        return MULTIPLEXED;
    case SudsType::DescripTrace:
        return TRACE;
    case SudsType::Calibration:
    case SudsType::Feature:
    case SudsType::Residual:
    case SudsType::TimeCorrection:
        return STATION_LIST;
    case SudsType::Equipment:
    case SudsType::StationComp:
    case SudsType::LocTrace:
    case SudsType::Triggers:
    case SudsType::Instrument:
        return file_number == 1 ? STATION_LIST : IGNORED;
    default:
        return file_number == 1 ? GLOBAL_LIST : IGNORED;
    }
}

// The name field holds at most five characters, so callers print it with %.5s.
const char *station_name(const uint8_t *station_id)
{
    return reinterpret_cast<const char *>(station_id + SUDS_STATID_STATION);
}

// Notes the DescripTrace just read as the current channel's trace of its
// file; a later one replaces an earlier one, which is reported.
void note_trace(const JoinStation *station, JoinTrace *trace, int file_number,
                int32_t position, const SudsStructBuffer &buf)
{
    // The record already holds a trace of this file, so its position is reported before it is
    // overwritten.
    if (trace->position != JOIN_NO_TRACE)
        join_log_printf("WARNING: Station %.5s:%c%s, trace at byte %ld of input file %d left "
                        "out, a later trace of that channel replaces it\n",
                        station_name(station->key),
                        static_cast<char>(station->key[SUDS_STATID_COMPONENT]),
                        join_long_id_suffix(station->long_id),
                        static_cast<long>(trace->position), file_number);
    const uint8_t *body = buf.body;
    trace->position = position;
    // Both times include their corrections, so start is the corrected begin time. For example,
    // with 1000 samples at a corrected rate of 100, end comes out as start + 10.0.
    trace->start = suds_load_double(body + SUDS_DESCRIPTRACE_BEGIN_TIME) +
                   suds_load_double(body + SUDS_DESCRIPTRACE_TIME_CORRECTION);
    float rate = suds_load_float(body + SUDS_DESCRIPTRACE_SAMPLE_RATE) +
                 suds_load_float(body + SUDS_DESCRIPTRACE_RATE_CORRECTION);
    trace->rate = rate;
    trace->samples = suds_load_int32(body + SUDS_DESCRIPTRACE_SAMPLES);
    trace->end = trace->start + trace->samples / static_cast<double>(rate);
    trace->data_length = buf.data_length;
    trace->data_type = static_cast<char>(body[SUDS_DESCRIPTRACE_DATA_TYPE]);
}

// Bytes that the structure just read takes when copied to the output, where
// it is written with its type's body size and its data block.
int64_t output_bytes(const SudsStructBuffer &buf)
{
    // A type outside the size table counts with no body, only tag and data block.
    int64_t body = buf.type >= 0 && buf.type < SUDS_TYPE_COUNT ? suds_struct_size[buf.type] : 0;
    return SUDS_TAG_SIZE + body + buf.data_length;
}

// Reads one input to its end. Returns false after reporting.
bool analyze_one_input(JoinSession *session, int file_number)
{
    int16_t fd = file_number == 1 ? session->input1 : session->input2;
    const char *path = file_number == 1 ? session->input1_path : session->input2_path;
    SudsStructBuffer buf;
    int16_t status;
    // Status 1 is one structure read. Status 0 ends the loop as a failure, and any other status
    // ends it as the input's end.
    while ((status = suds_read_struct(fd, &buf)) == 1) {
        StructClass kind = struct_class(buf.type, file_number);
        // Ignored structures take no position and add no bytes.
        if (kind == IGNORED)
            continue;
        if (kind == MULTIPLEXED) {
            join_log_printf("ERROR: input file %d contains multiplexed data: %s\n", file_number,
                            path);
            return false;
        }
        // The position is taken only for kept structures, right after the read.
        int32_t position = suds_struct_position(fd);
        if (kind == GLOBAL_LIST) {
            // Once the global list is full, the structure is only warned about and dropped; the
            // analysis goes on.
            if (session->global_count >= JOIN_MAX_STRUCTS) {
                join_log_printf("WARNING: too many global structs in input file 1\n");
            } else {
                session->global_positions[session->global_count++] = position;
                session->listed_bytes += output_bytes(buf);
            }
            continue;
        }
        // The channel comes from the catalog, so a station structure that shares its
        // StationIdentifier with several traced channels is filed with the channel join_channel_of
        // picks. A failure here ends the analysis.
        if (!find_or_add_join_station(buf.body, join_channel_of(buf.type, buf.body, session),
                                      file_number, session))
            return false;
        JoinStation *station = session->current;
        // Traces add nothing to listed_bytes; only their position and timing are noted.
        if (kind == TRACE) {
            note_trace(station, file_number == 1 ? &station->trace1 : &station->trace2,
                       file_number, position, buf);
            continue;
        }
        int32_t *count = file_number == 1 ? &station->file1_count : &station->file2_count;
        int32_t *positions =
            file_number == 1 ? station->file1_positions : station->file2_positions;
        // A full per-file list drops the structure with a warning, as for globals.
        if (*count >= JOIN_MAX_STRUCTS) {
            join_log_printf("WARNING: too many structs for station %.5s%s in file %d\n",
                            station_name(station->key), join_channel_suffix(station),
                            file_number);
        } else {
            positions[(*count)++] = position;
            session->listed_bytes += output_bytes(buf);
        }
    }
    if (status == 0) {
        join_log_printf("%s\n", suds_error_text());
        return false;
    }
    return true;
}

}  // namespace

bool grow_join_stations(JoinSession *session)
{
    // Returns false without reporting; the callers report.
    if (session->station_count == JOIN_MAX_STATIONS)
        return false;
    // The array grows by one record per call. realloc may move it, so any JoinStation pointer
    // taken earlier becomes stale; current is set again at the end.
    JoinStation *grown = static_cast<JoinStation *>(
        realloc(session->stations, (session->station_count + 1) * sizeof(JoinStation)));
    if (grown == nullptr)
        return false;
    session->stations = grown;
    JoinStation *station = &grown[session->station_count++];
    // The record is zeroed first, so counts start at 0 and long_id is empty. Only the trace fields
    // are then set to non-zero values.
    memset(station, 0, sizeof *station);
    station->trace1.position = JOIN_NO_TRACE;
    station->trace2.position = JOIN_NO_TRACE;
    station->trace1.start = station->trace1.end = 1e30;
    station->trace2.start = station->trace2.end = 1e30;
    session->current = station;
    return true;
}

bool find_or_add_join_station(const uint8_t *key, const uint8_t *long_id, int file_number,
                              JoinSession *session)
{
    // This is a linear search that takes the first record whose key and long identifier both
    // match. The int16_t index is enough because station_count never exceeds JOIN_MAX_STATIONS.
    for (int16_t i = 0; i < session->station_count; ++i) {
        JoinStation *station = &session->stations[i];
        if (join_keys_equal(station->key, key) &&
            long_station_ids_equal(station->long_id, long_id)) {
            session->current = station;
            return true;
        }
    }
    // The limit is checked here too, so that this case gets its own report rather than the memory
    // message.
    if (session->station_count == JOIN_MAX_STATIONS) {
        join_log_printf("\nERROR: more than %d stations, the most that can be joined, "
                        "in input file %d: %s\n",
                        static_cast<int>(JOIN_MAX_STATIONS), file_number,
                        file_number == 1 ? session->input1_path : session->input2_path);
        return false;
    }
    if (!grow_join_stations(session)) {
        join_log_printf("\nERROR: not enough memory!\n");
        return false;
    }
    // The copy goes to current, the record that grow_join_stations just appended.
    memcpy(session->current->key, key, SUDS_STATID_SIZE);
    memcpy(session->current->long_id, long_id, SUDS_LONGSTATID_SIZE);
    // shares_key is settled once, from the complete catalog built before either input is analysed.
    session->current->shares_key = join_key_is_shared(key, session);
    return true;
}

bool analyze_join_inputs(JoinSession *session)
{
    // The catalog pass must come first because it rewinds both inputs. File 1 is read before file
    // 2, and the first failure stops the rest.
    return catalog_join_channels(session) && analyze_one_input(session, 1) &&
           analyze_one_input(session, 2);
}
