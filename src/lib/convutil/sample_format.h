// The sample layout of a DescripTrace data type letter, kept in one
// program-wide record that trace readers consult before reading samples.
#pragma once

#include <cstdint>

// Layout of one sample of the trace about to be read.
struct SampleFormat {
    int32_t bytes_per_sample;  // 2 or 4 bytes in the data block
    int8_t bits_per_sample;    // significant bits of a sample
    int32_t zero_offset;       // stored value that stands for zero signal
    int32_t full_scale;        // largest magnitude once the offset is removed
};

// The program-wide record: all zero until the first successful
// set_sample_format, then the values of the last known letter.
extern SampleFormat sample_format;

// Sets all four fields of sample_format for the letters '2', 'i', 'l', 'q',
// 's' and 'u'. Any other letter ('f', 'd', blank, NUL, ...) changes nothing.
void set_sample_format(char data_type);
