// Building the display list: creation, geometric growth, the four record
// appends, marks and rewinds, and the little-endian helpers. Replaying it is
// the window's job.
#include "vexil.h"
#include "vexil_display_list.h"
#include "vexil_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// First allocation; the block doubles from there, so a list of millions of
// strokes costs few reallocations.
constexpr int32_t INITIAL_CAPACITY = 4096;
constexpr int32_t MAXIMUM_CAPACITY = INT32_MAX / 2;

// The list could not grow and said so: each list reports its first failure
// only, as a full list fails every record that follows.
static bool growth_failure_reported = false;

void vexil_store_int16(unsigned char *bytes, int16_t value)
{
    uint16_t bits = static_cast<uint16_t>(value);
    bytes[0] = static_cast<unsigned char>(bits & 0xFF);
    bytes[1] = static_cast<unsigned char>(bits >> 8);
}

void vexil_store_int32(unsigned char *bytes, int32_t value)
{
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; i++)
        bytes[i] = static_cast<unsigned char>((bits >> (8 * i)) & 0xFF);
}

void vexil_store_float32(unsigned char *bytes, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    vexil_store_int32(bytes, static_cast<int32_t>(bits));
}

int32_t vexil_load_int32(const unsigned char *bytes)
{
    uint32_t bits = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                    (static_cast<uint32_t>(bytes[2]) << 16) |
                    (static_cast<uint32_t>(bytes[3]) << 24);
    return static_cast<int32_t>(bits);
}

int16_t vexil_load_int16(const unsigned char *bytes)
{
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

float vexil_load_float32(const unsigned char *bytes)
{
    uint32_t bits = static_cast<uint32_t>(vexil_load_int32(bytes));
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

int vexil_display_list_create(void)
{
    vexil_display_list_free();
    unsigned char *block = static_cast<unsigned char *>(malloc(INITIAL_CAPACITY));
    if (block == nullptr)
        return 0;
    vexil_store_int32(block, PAINT_END);
    vexil_state.display_list = block;
    vexil_state.display_list_length = PAINT_TAG_SIZE;
    vexil_state.display_list_capacity = INITIAL_CAPACITY;
    growth_failure_reported = false;
    return 1;
}

void vexil_display_list_free(void)
{
    free(vexil_state.display_list);
    vexil_state.display_list = nullptr;
    vexil_state.display_list_length = 0;
    vexil_state.display_list_capacity = 0;
}

// Makes room for a record of record_size bytes and returns where its tag goes
// (over the old end tag), or nullptr after the realloc message.
static unsigned char *reserve_record(int32_t record_size)
{
    VexilState &s = vexil_state;
    if (s.display_list != nullptr) {
        int32_t needed = s.display_list_length + record_size;
        if (needed <= s.display_list_capacity)
            return s.display_list + s.display_list_length - PAINT_TAG_SIZE;
        if (needed <= MAXIMUM_CAPACITY) {
            int32_t capacity = s.display_list_capacity;
            while (capacity < needed)
                capacity *= 2;
            void *grown = realloc(s.display_list, static_cast<size_t>(capacity));
            if (grown != nullptr) {
                s.display_list = static_cast<unsigned char *>(grown);
                s.display_list_capacity = capacity;
                return s.display_list + s.display_list_length - PAINT_TAG_SIZE;
            }
        }
    }
    if (!growth_failure_reported)
        printf("ERROR: realloc failed, not enough memory!\n");
    growth_failure_reported = true;
    return nullptr;
}

// Writes the end tag behind a record of record_size bytes written at record.
static void close_record(unsigned char *record, int32_t record_size)
{
    vexil_store_int32(record + record_size, PAINT_END);
    vexil_state.display_list_length += record_size;
}

int vexil_display_list_point(int32_t tag, float x, float y)
{
    unsigned char *record = reserve_record(PAINT_POINT_SIZE);
    if (record == nullptr)
        return 0;
    vexil_store_int32(record, tag);
    vexil_store_float32(record + 4, x);
    vexil_store_float32(record + 8, y);
    close_record(record, PAINT_POINT_SIZE);
    return 1;
}

int vexil_display_list_pen(int32_t pen_style, uint32_t pen_colour)
{
    unsigned char *record = reserve_record(PAINT_PEN_SIZE);
    if (record == nullptr)
        return 0;
    vexil_store_int32(record, PAINT_PEN);
    vexil_store_int32(record + 4, pen_style);
    vexil_store_int32(record + 8, static_cast<int32_t>(pen_colour));
    close_record(record, PAINT_PEN_SIZE);
    return 1;
}

int vexil_display_list_fill(int16_t colour, float x1, float y1, float x2, float y2)
{
    unsigned char *record = reserve_record(PAINT_FILL_SIZE);
    if (record == nullptr)
        return 0;
    vexil_store_int32(record, PAINT_FILL);
    vexil_store_int16(record + 4, colour);
    vexil_store_float32(record + 6, x1);
    vexil_store_float32(record + 10, y1);
    vexil_store_float32(record + 14, x2);
    vexil_store_float32(record + 18, y2);
    close_record(record, PAINT_FILL_SIZE);
    return 1;
}

int32_t vexil_display_mark(void)
{
    if (vexil_state.display_list == nullptr)
        return 0;
    return vexil_state.display_list_length - PAINT_TAG_SIZE;
}

void vexil_display_rewind(int32_t mark)
{
    VexilState &s = vexil_state;
    if (s.display_list == nullptr || mark < 0 || mark >= s.display_list_length - PAINT_TAG_SIZE)
        return;
    vexil_store_int32(s.display_list + mark, PAINT_END);
    s.display_list_length = mark + PAINT_TAG_SIZE;
    // What follows is drawn with the pen now selected, not with the pen of
    // the records before the mark; the dropped records left room for it.
    vexil_display_list_pen(s.pen_style, s.pen_colour);
}
