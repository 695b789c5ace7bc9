// FELDRIN's channels: several channels may share one StationIdentifier and
// differ only in the LongStationIdentifier of their traces. A first pass over
// both inputs notes every channel a trace names and the long identifiers of
// file 1's StationComps, so that the analysis files each station structure
// with the channel it belongs to. Nothing is written here.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "feldrin.h"

namespace {

// The long identifier of a structure that has none, and of no channel.
constexpr uint8_t NO_LONG_ID[SUDS_LONGSTATID_SIZE] = {};

// Offset of the type's embedded LongStationIdentifier, -1 when it has none.
int32_t long_id_offset(int16_t type)
{
    if (type < 0 || type >= SUDS_TYPE_COUNT)
        return -1;
    for (int32_t i = suds_first_field[type];
         i < SUDS_FIELD_COUNT && suds_field_table[i].struct_type == type; ++i) {
        if (suds_field_table[i].field_type == SUDS_FIELD_LONG_STATION_ID)
            return suds_field_table[i].offset;
    }
    return -1;
}

// The long identifier in body, or an empty one for a type without one.
const uint8_t *long_id_of(int16_t type, const uint8_t *body)
{
    int32_t offset = long_id_offset(type);
    return offset < 0 ? NO_LONG_ID : body + offset;
}

JoinChannel *find_channel(const uint8_t *key, const uint8_t *long_id, const JoinSession *session)
{
    for (int32_t i = 0; i < session->channel_count; ++i) {
        JoinChannel *channel = &session->channels[i];
        if (join_keys_equal(channel->key, key) && long_station_ids_equal(channel->long_id, long_id))
            return channel;
    }
    return nullptr;
}

// The catalog entry of key and long_id, added when new; nullptr after
// reporting when memory runs out.
JoinChannel *note_channel(const uint8_t *key, const uint8_t *long_id, JoinSession *session)
{
    JoinChannel *channel = find_channel(key, long_id, session);
    if (channel != nullptr)
        return channel;
    JoinChannel *grown = static_cast<JoinChannel *>(
        realloc(session->channels, (session->channel_count + 1) * sizeof(JoinChannel)));
    if (grown == nullptr) {
        join_log_printf("\nERROR: not enough memory!\n");
        return nullptr;
    }
    session->channels = grown;
    channel = &grown[session->channel_count++];
    memset(channel, 0, sizeof *channel);
    memcpy(channel->key, key, SUDS_STATID_SIZE);
    memcpy(channel->long_id, long_id, SUDS_LONGSTATID_SIZE);
    return channel;
}

// Notes the traces of one input, and the StationComps of file 1, then
// rewinds it. Returns false after reporting.
bool catalog_one_input(JoinSession *session, int file_number)
{
    int16_t fd = file_number == 1 ? session->input1 : session->input2;
    SudsStructBuffer buf;
    while (suds_read_struct(fd, &buf) == 1) {
        bool trace = buf.type == SudsType::DescripTrace;
        bool comp = buf.type == SudsType::StationComp && file_number == 1;
        if (!trace && !comp)
            continue;
        JoinChannel *channel = note_channel(buf.body, long_id_of(buf.type, buf.body), session);
        if (channel == nullptr)
            return false;
        if (trace)
            channel->has_trace = true;
        else
            channel->has_comp = true;
    }
    if (suds_rewind(fd) != 1) {
        join_log_printf("%s\n", suds_error_text());
        return false;
    }
    return true;
}

}  // namespace

bool join_keys_equal(const uint8_t *a, const uint8_t *b)
{
    // Names once written padded with blanks join those written without.
    return memcmp(a, b, SUDS_STATID_STATION) == 0 && station_names_equal(a, b) &&
           memcmp(a + SUDS_STATID_COMPONENT, b + SUDS_STATID_COMPONENT,
                  SUDS_STATID_SIZE - SUDS_STATID_COMPONENT) == 0;
}

bool catalog_join_channels(JoinSession *session)
{
    return catalog_one_input(session, 1) && catalog_one_input(session, 2);
}

const uint8_t *join_channel_of(int16_t type, const uint8_t *body, const JoinSession *session)
{
    const uint8_t *long_id = long_id_of(type, body);
    const JoinChannel *own = find_channel(body, long_id, session);
    if (own != nullptr && own->has_trace)
        return own->long_id;
    const JoinChannel *first = nullptr;
    for (int32_t i = 0; i < session->channel_count; ++i) {
        const JoinChannel *channel = &session->channels[i];
        if (!channel->has_trace || !join_keys_equal(channel->key, body))
            continue;
        if (!channel->has_comp)
            return channel->long_id;
        if (first == nullptr)
            first = channel;
    }
    return first != nullptr ? first->long_id : NO_LONG_ID;
}

bool join_key_is_shared(const uint8_t *key, const JoinSession *session)
{
    int32_t traced = 0;
    for (int32_t i = 0; i < session->channel_count; ++i) {
        const JoinChannel *channel = &session->channels[i];
        if (channel->has_trace && join_keys_equal(channel->key, key))
            ++traced;
    }
    return traced > 1;
}

const char *join_long_id_suffix(const uint8_t *long_id)
{
    static char suffix[JOIN_SUFFIX_SIZE];
    suffix[0] = '\0';
    if (long_station_id_is_set(long_id)) {
        char text[STATION_ID_TEXT_SIZE];
        snprintf(suffix, sizeof suffix, " (%s)", format_long_station_id(text, long_id));
    }
    return suffix;
}

const char *join_channel_suffix(const JoinStation *station)
{
    return station->shares_key ? join_long_id_suffix(station->long_id) : "";
}
