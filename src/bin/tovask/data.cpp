// The data block of one structure: channel-set entries as field lines,
// samples in fixed columns by data type letter, comment text as ';' lines,
// other blocks as hexadecimal bytes, or the note that data was skipped.
#include <cmath>
#include <cstdlib>

#include "numfmt.h"
#include "tovask.h"

namespace {

// Letters of blocks that are not samples: comment text and raw bytes.
constexpr char LETTER_COMMENT = 'C';
constexpr char LETTER_BYTES = 'H';

// Characters of one 'f' item ("+1.5000000e+000 ") and one 'd' item.
constexpr int FLOAT_ITEM_WIDTH = 16;
constexpr int DOUBLE_ITEM_WIDTH = 25;

// Byte that, like a line feed, starts a new comment line.
constexpr uint8_t COMMENT_LINE_BREAK = 16;

// How one item of a data block is written.
struct ItemLayout {
    char letter;
    int32_t item_bytes;
    int32_t items_per_line;
};

const ItemLayout item_layouts[] = {
    {'2', 4, 5},  {'l', 4, 5},  {'i', 2, 10}, {'q', 2, 10}, {'s', 2, 10},
    {'u', 2, 10}, {'f', 4, 5},  {'d', 8, 3},  {LETTER_BYTES, 1, 16},
};

const ItemLayout *layout_of(char letter)
{
    for (const ItemLayout &layout : item_layouts)
        if (layout.letter == letter)
            return &layout;
    return nullptr;
}

int16_t report_read_failure(void)
{
    fprintf(stderr, "\n%s\n", suds_error_text());
    return 0;
}

// Writes the entries of a ChannelSet, no more than its block holds.
int16_t write_channel_entries(const SudsStructBuffer *image)
{
    int32_t entries = suds_load_int16(image->body + SUDS_CHANNELSET_ENTRIES);
    int32_t room = image->data_length / SUDS_CHANSETENTRY_SIZE;
    if (entries > room) {
        fprintf(stderr, "\nWARNING: ChannelSet lists %ld entries, its data holds %ld\n",
                static_cast<long>(entries), static_cast<long>(room));
        entries = room;
    }
    if (entries <= 0)
        return 1;
    size_t block_bytes = static_cast<size_t>(entries) * SUDS_CHANSETENTRY_SIZE;
    uint8_t *block = static_cast<uint8_t *>(malloc(block_bytes));
    if (block == nullptr) {
        fprintf(stderr, "\nERROR: Not enough memory!\n");
        return 0;
    }
    if (!suds_read_data(tovask.input_fd, block, static_cast<int32_t>(block_bytes))) {
        free(block);
        return report_read_failure();
    }
    for (int32_t k = 0; k < entries; ++k) {
        const uint8_t *entry = block + SUDS_CHANSETENTRY_SIZE * k;
        const uint8_t *station_id = entry + SUDS_CHANSETENTRY_STATION_ID;
        char network[SUDS_STATID_NETWORK_LENGTH + 1] = {};
        char station[SUDS_STATID_STATION_LENGTH + 1] = {};
        for (int i = 0; i < SUDS_STATID_NETWORK_LENGTH && station_id[i] != 0; ++i)
            network[i] = static_cast<char>(station_id[i]);
        for (int i = 0; i < SUDS_STATID_STATION_LENGTH && station_id[SUDS_STATID_STATION + i] != 0; ++i)
            station[i] = static_cast<char>(station_id[SUDS_STATID_STATION + i]);
        out_printf("; Channel entry #%d\n", static_cast<int>(k + 1));
        write_field_line("Instrument number", "%ld",
                         static_cast<long>(suds_load_int32(entry + SUDS_CHANSETENTRY_INSTRUMENT)));
        write_field_line("Stream number", "%d",
                         static_cast<int>(suds_load_int16(entry + SUDS_CHANSETENTRY_STREAM)));
        write_field_line("Channel number", "%d",
                         static_cast<int>(suds_load_int16(entry + SUDS_CHANSETENTRY_CHANNEL)));
        write_field_line("Network ID", "%s", network);
        write_field_line("Station ID", "%s", station);
        write_field_line("Component ID", "%c",
                         static_cast<int>(static_cast<char>(station_id[SUDS_STATID_COMPONENT])));
        write_field_line("Instrument type", "%d",
                         static_cast<int>(suds_load_int16(station_id + SUDS_STATID_INSTRUMENT_TYPE)));
    }
    free(block);
    return 1;
}

// Writes a floating-point item with a three-digit exponent. Infinity and
// NaN have no exponent: they are right-aligned in the item's width (its
// blank included), so the items after them keep their columns for BRELIN.
void write_real_item(const char *format, double value, int item_width)
{
    char text[64];
    if (std::isfinite(value))
        platform_format_exp3(text, sizeof text, format, value);
    else
        snprintf(text, sizeof text, "%+*.0f ", item_width - 1, value);
    out_printf("%s", text);
}

// Writes one item (item_bytes at item) in the form of its letter.
void write_item(char letter, const uint8_t *item, bool comment_line_start)
{
    switch (letter) {
    case '2':
    case 'l':
        out_printf("%11ld ", static_cast<long>(suds_load_int32(item)));
        break;
    case 'i':
    case 'q':
    case 's':
        out_printf("%6d ", static_cast<int>(suds_load_int16(item)));
        break;
    case 'u':
        out_printf("%5u ", static_cast<unsigned>(suds_load_uint16(item)));
        break;
    case 'f':
        write_real_item("%+9.7e ", suds_load_float(item), FLOAT_ITEM_WIDTH);
        break;
    case 'd':
        write_real_item("%+18.16le ", suds_load_double(item), DOUBLE_ITEM_WIDTH);
        break;
    case LETTER_COMMENT:
        if (comment_line_start)
            out_printf(";");
        out_printf("%c", static_cast<int>(item[0]));
        break;
    default:
        out_printf("%02X ", static_cast<unsigned>(item[0]));
        break;
    }
}

// Decides the letter and item count of a block that holds no channel set.
// A count that the block cannot hold is cut to what it holds, with a warning.
void choose_items(const SudsStructBuffer *image, char *letter, int64_t *count)
{
    const uint8_t *body = image->body;
    if (image->type == SudsType::DescripTrace) {
        *letter = static_cast<char>(body[SUDS_DESCRIPTRACE_DATA_TYPE]);
        *count = suds_load_int32(body + SUDS_DESCRIPTRACE_SAMPLES);
    } else if (image->type == SudsType::MuxData) {
        *letter = static_cast<char>(body[SUDS_MUXDATA_DATA_TYPE]);
        *count = static_cast<int64_t>(suds_load_int16(body + SUDS_MUXDATA_CHANNELS)) *
                 suds_load_int32(body + SUDS_MUXDATA_DEMUX_SAMPLES);
    } else {
        *letter = image->type == SudsType::Comment ? LETTER_COMMENT : LETTER_BYTES;
        *count = image->data_length;
        return;
    }
    if (*letter != LETTER_COMMENT && layout_of(*letter) == nullptr) {
        // No item size is known: the block goes out as its bytes.
        *letter = LETTER_BYTES;
        *count = image->data_length;
        return;
    }
    int32_t item_bytes = *letter == LETTER_COMMENT ? 1 : layout_of(*letter)->item_bytes;
    int64_t room = image->data_length / item_bytes;
    if (*count < 0 || *count > room) {
        int64_t kept = *count < 0 ? 0 : room;
        fprintf(stderr, "\nWARNING: %lld samples do not fit data length %ld, %lld written\n",
                static_cast<long long>(*count), static_cast<long>(image->data_length),
                static_cast<long long>(kept));
        *count = kept;
    }
}

}  // namespace

int16_t write_struct_data(const SudsStructBuffer *image)
{
    if (image->type == SudsType::ChannelSet)
        return write_channel_entries(image);
    if (tovask.no_data) {
        out_printf(";/NODATA switch in effect, data skipped!\n");
        return 1;
    }
    char letter;
    int64_t count;
    choose_items(image, &letter, &count);
    if (tovask.comments_only && letter != LETTER_COMMENT)
        return 1;

    // Comment text has no layout: one byte at a time, lines as the text has them.
    const ItemLayout *layout = layout_of(letter);
    int32_t item_bytes = layout != nullptr ? layout->item_bytes : 1;
    if (letter == LETTER_COMMENT)
        out_printf("\n");
    uint8_t item[8];
    bool comment_line_start = true;
    for (int64_t done = 0; done < count; ++done) {
        if (!suds_read_data(tovask.input_fd, item, item_bytes))
            return report_read_failure();
        write_item(letter, item, comment_line_start);
        if (layout == nullptr)
            comment_line_start = item[0] == '\n' || item[0] == COMMENT_LINE_BREAK;
        else if ((done + 1) % layout->items_per_line == 0)
            out_printf("\n");
    }
    if (letter != LETTER_COMMENT)
        out_printf("\n");
    return 1;
}
