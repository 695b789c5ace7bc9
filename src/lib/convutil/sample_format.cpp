// The sample-format setter: one table row per known data type letter.
// Note 'u' has offset and full scale 32767 (not 32768) and 'q' full scale
// 2048 (not 2047): readers and stored files rely on those values.
#include "sample_format.h"

SampleFormat sample_format;

namespace {

struct SampleFormatRow {
    char letter;
    SampleFormat format;
};

const SampleFormatRow sample_format_table[] = {
    {'2', {4, 24, 0, 8388607}},
    {'i', {2, 16, 0, 32767}},
    {'l', {4, 32, 0, 2147483647}},
    {'q', {2, 12, 0, 2048}},
    {'s', {2, 12, 2048, 2048}},
    {'u', {2, 16, 32767, 32767}},
};

}  // namespace

void set_sample_format(char data_type)
{
    for (const SampleFormatRow &row : sample_format_table) {
        if (row.letter == data_type) {
            sample_format = row.format;
            return;
        }
    }
}
