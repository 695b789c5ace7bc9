// The SUDS field-description table and its companion tables, as constant
// data: one record per field of each of the 34 structure types, in the order
// of the SUDS ASCII form. Offsets are the format's own, quirks included
// (Equipment "serial number" overlaps "next station/comp"; Layers "spare",
// Profile and ShotGather "not right" lie beyond their bodies).
#include "suds_fields.h"

// type, description, code, count, offset, default, format, sub-type
const SudsFieldDesc suds_field_table[SUDS_FIELD_COUNT] = {
    // 0 No Struct (0 bytes)
    { 0, "junk",                       3,  1,   0, "",             "%s",        0},  // 0

    // 1 StationIdentifier (12 bytes)
    { 1, "network",                    3,  4,   0, "unk",          "%-4.4s",    0},  // 1
    { 1, "station name",               3,  5,   4, "",             "%-5.5s",    0},  // 2
    { 1, "component",                  1,  1,   9, "_",            "%c",        0},  // 3
    { 1, "instrument type",            5,  1,  10, "0",            "%d",        0},  // 4

    // 2 Structure Tag (12 bytes)
    { 2, "sync char",                  1,  1,   0, "S",            "%c",        0},  // 5
    { 2, "machine type",               1,  1,   1, "MACHINE",      "%c",        0},  // 6
    { 2, "struct number",              5,  1,   2, "-32767.",      "%d",        0},  // 7
    { 2, "struct length",              6,  1,   4, "-32767.",      "%ld",       0},  // 8
    { 2, "data length",                6,  1,   8, "-32767.",      "%ld",       0},  // 9

    // 3 Terminator (4 bytes)
    { 3, "beginning struct",           5,  1,   0, "-32767.",      "%d",        0},  // 10
    { 3, "unused",                     5,  1,   2, "-32767.",      "%d",        0},  // 11

    // 4 Equipment (60 bytes)
    { 4, "this station/comp",          9,  1,   0, "",             "",          1},  // 12
    { 4, "last station/comp",          9,  1,  12, "",             "",          1},  // 13
    { 4, "next station/comp",          9,  1,  24, "",             "",          1},  // 14
    { 4, "serial number",              3,  8,  32, "",             "%-8.8s",    0},  // 15
    { 4, "model",                      5,  1,  40, "0",            "%d",        0},  // 16
    { 4, "knob 1 setting",             5,  1,  42, "-32767.",      "%d",        0},  // 17
    { 4, "knob 2 setting",             5,  1,  44, "-32767.",      "%d",        0},  // 18
    { 4, "repair reason",              5,  1,  46, "0",            "%d",        0},  // 19
    { 4, "frequency",                  7,  1,  48, "-32767.",      "%f",        0},  // 20
    { 4, "date effective",            10,  1,  52, "-2147472000",  "%ld",       0},  // 21

    // 5 StationComp (108 bytes)
    { 5, "station/component",          9,  1,   0, "",             "",          1},  // 22
    { 5, "component azimuth",          5,  1,  12, "-32767.",      "%d",        0},  // 23
    { 5, "component incidence",        5,  1,  14, "-32767.",      "%d",        0},  // 24
    { 5, "latitude",                  12,  1,  16, "-32767.",      "%lf",       0},  // 25
    { 5, "longitude",                 12,  1,  24, "-32767.",      "%lf",       0},  // 26
    { 5, "elevation, meters",          7,  1,  32, "-32767.",      "%f",        0},  // 27
    { 5, "enclosure",                  1,  1,  36, "_",            "%c",        0},  // 28
    { 5, "annotated comment",          2,  1,  37, "0",            "%d",        0},  // 29
    { 5, "recorder type",              1,  1,  38, "_",            "%c",        0},  // 30
    { 5, "rock class",                 1,  1,  39, "_",            "%c",        0},  // 31
    { 5, "rock type",                  5,  1,  40, "0",            "%d",        0},  // 32
    { 5, "site condition",             1,  1,  42, "_",            "%c",        0},  // 33
    { 5, "sensor type",                1,  1,  43, "_",            "%c",        0},  // 34
    { 5, "data type",                  1,  1,  44, "_",            "%c",        0},  // 35
    { 5, "data units",                 1,  1,  45, "_",            "%c",        0},  // 36
    { 5, "polarity",                   1,  1,  46, "_",            "%c",        0},  // 37
    { 5, "status",                     2,  1,  47, "0",            "%d",        0},  // 38
    { 5, "maximum gain",               7,  1,  48, "-32767.",      "%f",        0},  // 39
    { 5, "clipping value",             7,  1,  52, "-32767.",      "%f",        0},  // 40
    { 5, "conversion to mvolts",       7,  1,  56, "-32767.",      "%f",        0},  // 41
    { 5, "channel",                    5,  1,  60, "-32767.",      "%d",        0},  // 42
    { 5, "atod gain",                  5,  1,  62, "-32767.",      "%d",        0},  // 43
    { 5, "effective date",            10,  1,  64, "-2147472000",  "%ld",       0},  // 44
    { 5, "clock correction",           7,  1,  68, "0.0",          "%+f",       0},  // 45
    { 5, "station delay",              7,  1,  72, "0.0",          "%+f",       0},  // 46
    { 5, "long station/component",    16,  1,  76, "",             "",         33},  // 47

    // 6 MuxData (32 bytes)
    { 6, "network",                    3,  4,   0, "unk",          "%-4.4s",    0},  // 48
    { 6, "beginning time",            11,  1,   4, "-2147472000",  "%lf",       0},  // 49
    { 6, "minutes west of GMT",        5,  1,  12, "-32767.",      "%d",        0},  // 50
    { 6, "number of channels",         5,  1,  14, "-32767.",      "%d",        0},  // 51
    { 6, "samples per second",         7,  1,  16, "-32767.",      "%f",        0},  // 52
    { 6, "type of data",               1,  1,  20, "_",            "%c",        0},  // 53
    { 6, "data descriptor",            1,  1,  21, "_",            "%c",        0},  // 54
    { 6, "spareG",                     5,  1,  22, "-32767.",      "%d",        0},  // 55
    { 6, "number of samples",          6,  1,  24, "-32767.",      "%ld",       0},  // 56
    { 6, "demultiplexed samples",      6,  1,  28, "-32767.",      "%ld",       0},  // 57

    // 7 DescripTrace (96 bytes)
    { 7, "station/component",          9,  1,   0, "",             "",          1},  // 58
    { 7, "initial sample time",       11,  1,  12, "-2147472000",  "%lf",       0},  // 59
    { 7, "local time diff",            5,  1,  20, "-32767.",      "%d",        0},  // 60
    { 7, "data type",                  1,  1,  22, "_",            "%c",        0},  // 61
    { 7, "data descriptor",            1,  1,  23, "_",            "%c",        0},  // 62
    { 7, "digitized by",               5,  1,  24, "0",            "%d",        0},  // 63
    { 7, "processed by",               5,  1,  26, "0",            "%d",        0},  // 64
    { 7, "number of samples",          6,  1,  28, "-32767.",      "%ld",       0},  // 65
    { 7, "samples per second",         7,  1,  32, "-32767.",      "%f",        0},  // 66
    { 7, "minimum data value",         7,  1,  36, "-32767.",      "%f",        0},  // 67
    { 7, "maximum data value",         7,  1,  40, "-32767.",      "%f",        0},  // 68
    { 7, "average noise",              7,  1,  44, "-32767.",      "%f",        0},  // 69
    { 7, "num clipped samples",        6,  1,  48, "-32767.",      "%ld",       0},  // 70
    { 7, "time correction",            8,  1,  52, "0.0",          "%+lf",      0},  // 71
    { 7, "rate correction",            7,  1,  60, "0.0",          "%+f",       0},  // 72
    { 7, "long station/component",    16,  1,  64, "",             "",         33},  // 73

    // 8 LocTrace (24 bytes)
    { 8, "station/component",          9,  1,   0, "",             "",          1},  // 74
    { 8, "pathname",                   6,  1,  12, "-32767.",      "%ld",       0},  // 75
    { 8, "tape name",                  6,  1,  16, "-32767.",      "%ld",       0},  // 76
    { 8, "offset",                     6,  1,  20, "-32767.",      "%ld",       0},  // 77

    // 9 Calibration (540 bytes)
    { 9, "station/component",          9,  1,   0, "",             "",          1},  // 78
    { 9, "maximum gain",               7,  1,  12, "-32767.",      "%f",        0},  // 79
    { 9, "normalization factor",       7,  1,  16, "-32767.",      "%f",        0},  // 80
    { 9, "calibration",               13, 30,  20, "-32767.",      "",         23},  // 81
    { 9, "beginning time",            10,  1, 500, "-2147472000",  "%ld",       0},  // 82
    { 9, "ending time",               10,  1, 504, "-2147472000",  "%ld",       0},  // 83
    { 9, "long station/component",    16,  1, 508, "",             "",         33},  // 84

    // 10 Feature (80 bytes)
    {10, "station/component",          9,  1,   0, "",             "",          1},  // 85
    {10, "observed phase",             5,  1,  12, "0",            "%d",        0},  // 86
    {10, "onset descriptor",           1,  1,  14, "_",            "%c",        0},  // 87
    {10, "first motion",               1,  1,  15, "_",            "%c",        0},  // 88
    {10, "signal/noise",               5,  1,  16, "-32767.",      "%d",        0},  // 89
    {10, "data source",                1,  1,  18, "_",            "%c",        0},  // 90
    {10, "timing quality",             1,  1,  19, "_",            "%c",        0},  // 91
    {10, "amplitude quality",          1,  1,  20, "_",            "%c",        0},  // 92
    {10, "amplitude units",            1,  1,  21, "_",            "%c",        0},  // 93
    {10, "gain range factor",          5,  1,  22, "-32767.",      "%d",        0},  // 94
    {10, "phase time",                11,  1,  24, "-2147472000",  "%lf",       0},  // 95
    {10, "phase amplitude",            7,  1,  32, "-32767.",      "%f",        0},  // 96
    {10, "phase period",               7,  1,  36, "-32767.",      "%f",        0},  // 97
    {10, "time of pick",              10,  1,  40, "-2147472000",  "%ld",       0},  // 98
    {10, "pick authority",             5,  1,  44, "0",            "%d",        0},  // 99
    {10, "pick reader",                5,  1,  46, "-32767.",      "%d",        0},  // 100
    {10, "long station/component",    16,  1,  48, "",             "",         33},  // 101

    // 11 Residual (76 bytes)
    {11, "event number",               6,  1,   0, "-32767.",      "%ld",       0},  // 102
    {11, "station/component",          9,  1,   4, "",             "",          1},  // 103
    {11, "phase code",                 5,  1,  16, "0",            "%d",        0},  // 104
    {11, "timing quality",             1,  1,  18, "_",            "%c",        0},  // 105
    {11, "amplitude quality",          1,  1,  19, "_",            "%c",        0},  // 106
    {11, "traveltime residual",        7,  1,  20, "-32767.",      "%f",        0},  // 107
    {11, "solution weight",            7,  1,  24, "-32767.",      "%f",        0},  // 108
    {11, "delay time",                 7,  1,  28, "-32767.",      "%f",        0},  // 109
    {11, "azimuth to station",         7,  1,  32, "-32767.",      "%f",        0},  // 110
    {11, "distance to station",        7,  1,  36, "-32767.",      "%f",        0},  // 111
    {11, "angle of emergence",         7,  1,  40, "-32767.",      "%f",        0},  // 112
    {11, "long station/component",    16,  1,  44, "",             "",         33},  // 113

    // 12 Event (18 bytes)
    {12, "organization",               5,  1,   0, "0",            "%d",        0},  // 114
    {12, "event number",               6,  1,   2, "-32767.",      "%ld",       0},  // 115
    {12, "number felt reports",        5,  1,   6, "-32767.",      "%d",        0},  // 116
    {12, "MM intensity",               1,  1,   8, "_",            "%c",        0},  // 117
    {12, "event type",                 1,  1,   9, "_",            "%c",        0},  // 118
    {12, "tectonism",                  1,  1,  10, "_",            "%c",        0},  // 119
    {12, "waterwaves",                 1,  1,  11, "_",            "%c",        0},  // 120
    {12, "mechanism type",             1,  1,  12, "_",            "%c",        0},  // 121
    {12, "explosive medium",           1,  1,  13, "_",            "%c",        0},  // 122
    {12, "magnitude or lbs TNT",       7,  1,  14, "-32767.",      "%f",        0},  // 123

    // 13 EventDescription (56 bytes)
    {13, "earthquake name",            3, 20,   0, "",             "%-20.20s",  0},  // 124
    {13, "county",                     3, 16,  20, "",             "%16.16s",   0},  // 125
    {13, "state",                      3, 16,  36, "",             "%-16.16s",  0},  // 126
    {13, "local time diff",            5,  1,  52, "-32767.",      "%d",        0},  // 127
    {13, "unused",                     5,  1,  54, "-32767.",      "%d",        0},  // 128

    // 14 Origin (100 bytes)
    {14, "event number",               6,  1,   0, "-32767.",      "%ld",       0},  // 129
    {14, "organization",               5,  1,   4, "0",            "%d",        0},  // 130
    {14, "version",                    1,  1,   6, "_",            "%c",        0},  // 131
    {14, "processing status",          1,  1,   7, "_",            "%c",        0},  // 132
    {14, "preferred location",         1,  1,   8, "_",            "%c",        0},  // 133
    {14, "processing program",         1,  1,   9, "_",            "%c",        0},  // 134
    {14, "depth control",              1,  1,  10, "_",            "%c",        0},  // 135
    {14, "convergence",                1,  1,  11, "_",            "%c",        0},  // 136
    {14, "region",                     6,  1,  12, "-32767.",      "%ld",       0},  // 137
    {14, "origin time",               11,  1,  16, "-2147472000",  "%lf",       0},  // 138
    {14, "latitude",                  12,  1,  24, "-32767.",      "%lf",       0},  // 139
    {14, "longitude",                 12,  1,  32, "-32767.",      "%lf",       0},  // 140
    {14, "depth, km",                  7,  1,  40, "-32767.",      "%f",        0},  // 141
    {14, "horizontalerror",            7,  1,  44, "-32767.",      "%f",        0},  // 142
    {14, "error in depth",             7,  1,  48, "-32767.",      "%f",        0},  // 143
    {14, "rms of residuals",           7,  1,  52, "-32767.",      "%f",        0},  // 144
    {14, "crustal model used",         3,  6,  56, "",             "%-6.6s",    0},  // 145
    {14, "azimuthal gap",              5,  1,  62, "-32767.",      "%d",        0},  // 146
    {14, "closest station, km",        7,  1,  64, "-32767.",      "%f",        0},  // 147
    {14, "number of stations",         5,  1,  68, "-32767.",      "%d",        0},  // 148
    {14, "number p phases rept.",      5,  1,  70, "-32767.",      "%d",        0},  // 149
    {14, "number p phases used",       5,  1,  72, "-32767.",      "%d",        0},  // 150
    {14, "number s phases rept",       5,  1,  74, "-32767.",      "%d",        0},  // 151
    {14, "number s phases used",       5,  1,  76, "-32767.",      "%d",        0},  // 152
    {14, "magnitude type",             5,  1,  78, "-32767.",      "%d",        0},  // 153
    {14, "number mag readings",        5,  1,  80, "-32767.",      "%d",        0},  // 154
    {14, "number mag s used",          5,  1,  82, "-32767.",      "%d",        0},  // 155
    {14, "magnitude",                  7,  1,  84, "-32767.",      "%f",        0},  // 156
    {14, "magnitude weight",           7,  1,  88, "-32767.",      "%f",        0},  // 157
    {14, "magnitude rms",              7,  1,  92, "-32767.",      "%f",        0},  // 158
    {14, "date solution done",        10,  1,  96, "-2147472000",  "%ld",       0},  // 159

    // 15 Error (40 bytes)
    {15, "covariance matrix",          7, 10,   0, "-32767.",      "%f",        0},  // 160

    // 16 FocalMech (28 bytes)
    {16, "strike plane a",             7,  1,   0, "-32767.",      "%f",        0},  // 161
    {16, "dip plane a",                7,  1,   4, "-32767.",      "%f",        0},  // 162
    {16, "rake plane a",               7,  1,   8, "-32767.",      "%f",        0},  // 163
    {16, "strike plane b",             7,  1,  12, "-32767.",      "%f",        0},  // 164
    {16, "dip plane b",                7,  1,  16, "-32767.",      "%f",        0},  // 165
    {16, "rake plane b",               7,  1,  20, "-32767.",      "%f",        0},  // 166
    {16, "preferred plane",            1,  1,  24, "_",            "%c",        0},  // 167
    {16, "unused",                     1,  3,  25, "_",            "%c",        0},  // 168

    // 17 Moment (32 bytes)
    {17, "datatypes",                  4,  1,   0, "0",            "%x",        0},  // 169
    {17, "constraints",                1,  1,   1, "_",            "%c",        0},  // 170
    {17, "unused",                     1,  2,   2, "_",            "%c",        0},  // 171
    {17, "scalar moment",              7,  1,   4, "-32767.",      "%f",        0},  // 172
    {17, "moment tensor",              7,  6,   8, "-32767.",      "%f",        0},  // 173

    // 18 VelModel (48 bytes)
    {18, "network name",               3,  4,   0, "",             "%-4.4s",    0},  // 174
    {18, "model name",                 3,  6,   4, "",             "%-6.6s",    0},  // 175
    {18, "unused",                     1,  1,  10, "_",            "%c",        0},  // 176
    {18, "type",                       1,  1,  11, "_",            "%c",        0},  // 177
    {18, "latitude pt A",             12,  1,  12, "-32767.",      "%lf",       0},  // 178
    {18, "longitude pt A",            12,  1,  20, "-32767.",      "%lf",       0},  // 179
    {18, "latitude pt B",             12,  1,  28, "-32767.",      "%lf",       0},  // 180
    {18, "longitude pt B",            12,  1,  36, "-32767.",      "%lf",       0},  // 181
    {18, "time effective",            10,  1,  44, "-2147472000",  "%ld",       0},  // 182

    // 19 Layers (24 bytes)
    {19, "thickness, km",              7,  1,   0, "-32767.",      "%f",        0},  // 183
    {19, "p velocity at top",          7,  1,   4, "-32767.",      "%f",        0},  // 184
    {19, "p velocity at base",         7,  1,   8, "-32767.",      "%f",        0},  // 185
    {19, "s velocity at top",          7,  1,  12, "-32767.",      "%f",        0},  // 186
    {19, "s velocity at base",         7,  1,  16, "-32767.",      "%f",        0},  // 187
    {19, "velocity function",          5,  1,  20, "-32767.",      "%d",        0},  // 188
    {19, "spare",                      5,  1,  24, "-32767.",      "%d",        0},  // 189

    // 20 Comment (8 bytes)
    {20, "structure identifier",       5,  1,   0, "-32767.",      "%d",        0},  // 190
    {20, "field number",               5,  1,   2, "-32767.",      "%d",        0},  // 191
    {20, "comment length",             5,  1,   4, "-32767.",      "%d",        0},  // 192
    {20, "unused",                     5,  1,   6, "-32767.",      "%d",        0},  // 193

    // 21 Profile (4 bytes)
    {21, "not right",                  5,  1,   6, "-32767.",      "%d",        0},  // 194

    // 22 ShotGather (4 bytes)
    {22, "not right",                  5,  1,   6, "-32767.",      "%d",        0},  // 195

    // 23 Calib/Points (16 bytes)
    {23, "pole",                      14,  1,   0, "-32767.",      "",         24},  // 196
    {23, "zero",                      14,  1,   8, "-32767.",      "",         24},  // 197

    // 24 Complex Number (8 bytes)
    {24, "real",                       7,  1,   0, "-32767.",      "%f",        0},  // 198
    {24, "imaginary",                  7,  1,   4, "-32767.",      "%f",        0},  // 199

    // 25 Triggers (64 bytes)
    {25, "station/component",          9,  1,   0, "",             "",          1},  // 200
    {25, "short-term average",         5,  1,  12, "-32767.",      "%d",        0},  // 201
    {25, "long-term average",          5,  1,  14, "-32767.",      "%d",        0},  // 202
    {25, "sh-term abs average",        5,  1,  16, "-32767.",      "%d",        0},  // 203
    {25, "lg-term abs average",        5,  1,  18, "-32767.",      "%d",        0},  // 204
    {25, "trigger level",              5,  1,  20, "-32767.",      "%d",        0},  // 205
    {25, "number of triggers",         5,  1,  22, "-32767.",      "%d",        0},  // 206
    {25, "time of first trigger",     11,  1,  24, "-2147472000",  "%lf",       0},  // 207
    {25, "long station/component",    16,  1,  32, "",             "",         33},  // 208

    // 26 TrigSetting (36 bytes)
    {26, "network name",               3,  4,   0, "unk",          "%-4.4s",    0},  // 209
    {26, "last mod time",             11,  1,   4, "-2147472000",  "%lf",       0},  // 210
    {26, "const1",                     5,  1,  12, "-32767.",      "%d",        0},  // 211
    {26, "const2",                     5,  1,  14, "-32767.",      "%d",        0},  // 212
    {26, "threshold",                  5,  1,  16, "-32767.",      "%d",        0},  // 213
    {26, "const3",                     5,  1,  18, "-32767.",      "%d",        0},  // 214
    {26, "const4",                     5,  1,  20, "-32767.",      "%d",        0},  // 215
    {26, "weighted ave increment",     5,  1,  22, "-32767.",      "%d",        0},  // 216
    {26, "sweep in seconds",           7,  1,  24, "-32767.",      "%f",        0},  // 217
    {26, "aperture",                   7,  1,  28, "-32767.",      "%f",        0},  // 218
    {26, "algorithm",                  1,  1,  32, "_",            "%c",        0},  // 219
    {26, "spare",                      1,  1,  33, "_",            "%c",        0},  // 220
    {26, "spare",                      5,  1,  34, "-32767.",      "%d",        0},  // 221

    // 27 EventSetting (32 bytes)
    {27, "network name",               3,  4,   0, "unk",          "%-4.4s",    0},  // 222
    {27, "last mod time",             11,  1,   4, "-2147472000",  "%lf",       0},  // 223
    {27, "const1",                     5,  1,  12, "-32767.",      "%d",        0},  // 224
    {27, "const2",                     5,  1,  14, "-32767.",      "%d",        0},  // 225
    {27, "threshold",                  5,  1,  16, "-32767.",      "%d",        0},  // 226
    {27, "const3",                     5,  1,  18, "-32767.",      "%d",        0},  // 227
    {27, "minduration",                7,  1,  20, "-32767.",      "%f",        0},  // 228
    {27, "maxduration",                7,  1,  24, "-32767.",      "%f",        0},  // 229
    {27, "algorithm",                  1,  1,  28, "_",            "%c",        0},  // 230
    {27, "spare",                      1,  1,  29, "_",            "%c",        0},  // 231
    {27, "spare",                      5,  1,  30, "-32767.",      "%d",        0},  // 232

    // 28 Detector (24 bytes)
    {28, "algorithm",                  1,  1,   0, "_",            "%c",        0},  // 233
    {28, "event type",                 1,  1,   1, "_",            "%c",        0},  // 234
    {28, "network node id",            3, 10,   2, "unk",          "%-10.10s",  0},  // 235
    {28, "version number",             7,  1,  12, "-32767.",      "%f",        0},  // 236
    {28, "event number",               6,  1,  16, "-32767.",      "%ld",       0},  // 237
    {28, "spare",                      6,  1,  20, "-32767.",      "%ld",       0},  // 238

    // 29 AtoDinfo (12 bytes)
    {29, "base address",               5,  1,   0, "-32767.",      "%d",        0},  // 239
    {29, "device id",                  5,  1,   2, "-32767.",      "%d",        0},  // 240
    {29, "device flags",              15,  1,   4, "0",            "%u",        0},  // 241
    {29, "# of extended bufs",         5,  1,   6, "-32767.",      "%d",        0},  // 242
    {29, "external mux control word",  5,  1,   8, "-32767.",      "%d",        0},  // 243
    {29, "AtoD timing source",         1,  1,  10, "_",            "%c",        0},  // 244
    {29, "AtoD trigger source",        1,  1,  11, "_",            "%c",        0},  // 245

    // 30 TimeCorrection (64 bytes)
    {30, "station/component",          9,  1,   0, "",             "",          1},  // 246
    {30, "time correction",            8,  1,  12, "0.0",          "%+lf",      0},  // 247
    {30, "rate correction",            7,  1,  20, "0.0",          "%+f",       0},  // 248
    {30, "synchronization code",       1,  1,  24, "_",            "%c",        0},  // 249
    {30, "program code",               1,  1,  25, "_",            "%c",        0},  // 250
    {30, "effective time",            10,  1,  26, "-2147472000",  "%ld",       0},  // 251
    {30, "long station/component",    16,  1,  32, "",             "",         33},  // 252

    // 31 Instrument (114 bytes)
    {31, "station/component",          9,  1,   0, "",             "",          1},  // 253
    {31, "inst. serial number",        5,  1,  12, "-32767.",      "%d",        0},  // 254
    {31, "number of components",       5,  1,  14, "-32767.",      "%d",        0},  // 255
    {31, "channel number",             5,  1,  16, "-32767.",      "%d",        0},  // 256
    {31, "sensor type",                1,  1,  18, "_",            "%c",        0},  // 257
    {31, "data type",                  1,  1,  19, "_",            "%c",        0},  // 258
    {31, "void sample value",          6,  1,  20, "-32767.",      "%ld",       0},  // 259
    {31, "digitizing constant",        7,  1,  24, "-32767.",      "%f",        0},  // 260
    {31, "AAF corner freq. (Hz)",      7,  1,  28, "-32767.",      "%f",        0},  // 261
    {31, "AAF poles",                  7,  1,  32, "-32767.",      "%f",        0},  // 262
    {31, "trans natural freq. (Hz)",   7,  1,  36, "-32767.",      "%f",        0},  // 263
    {31, "trans damping coeff.",       7,  1,  40, "-32767.",      "%f",        0},  // 264
    {31, "trans motion constant",      7,  1,  44, "-32767.",      "%f",        0},  // 265
    {31, "amplifier gain (dB)",        7,  1,  48, "-32767.",      "%f",        0},  // 266
    {31, "local X coord. (meters)",    7,  1,  52, "-32767.",      "%f",        0},  // 267
    {31, "local Y coord. (meters)",    7,  1,  56, "-32767.",      "%f",        0},  // 268
    {31, "local Z coord. (meters)",    7,  1,  60, "-32767.",      "%f",        0},  // 269
    {31, "effective time",            10,  1,  64, "-2147472000",  "%ld",       0},  // 270
    {31, "pre-event memory (secs)",    7,  1,  68, "-32767.",      "%f",        0},  // 271
    {31, "trigger number",             5,  1,  72, "-32767.",      "%d",        0},  // 272
    {31, "study ID",                   3,  6,  74, "",             "%s",        0},  // 273
    {31, "sensor serial number",       5,  1,  80, "-32767.",      "%d",        0},  // 274
    {31, "long station/component",    16,  1,  82, "",             "",         33},  // 275

    // 32 ChannelSet (46 bytes)
    {32, "set type",                   5,  1,   0, "0",            "%d",        0},  // 276
    {32, "entries in set",             5,  1,   2, "0",            "%d",        0},  // 277
    {32, "network name",               3,  4,   4, "",             "%s",        0},  // 278
    {32, "set name",                   3,  5,   8, "",             "%s",        0},  // 279
    {32, "active time",               10,  1,  14, "-2147472000",  "%ld",       0},  // 280
    {32, "inactive time",             10,  1,  18, "-2147472000",  "%ld",       0},  // 281
    {32, "long network name",          3,  8,  22, "",             "%s",        0},  // 282
    {32, "long set name",              3, 16,  30, "",             "%s",        0},  // 283

    // 33 LongStationIdentifier (32 bytes)
    {33, "long network",               3,  8,   0, "",             "%-7.7s",    0},  // 284
    {33, "long station",               3, 16,   8, "",             "%-15.15s",  0},  // 285
    {33, "long component",             3,  8,  24, "",             "%-7.7s",    0},  // 286
};

// Index in suds_field_table of each type's first field record, by type number. The table is
// grouped by type in ascending order, so type t's fields run from suds_first_field[t] up to one
// before suds_first_field[t + 1]. For example, StationComp starts at 22 and MuxData at 48, giving
// entries 22 to 47, that is 26 fields; Error starts at 160 and FocalMech at 161, so Error has the
// single entry 160. LongStationIdentifier, the last type, has no following start: its fields run
// from 284 to the table's end. Adding or removing a field record moves every later start here.
const int32_t suds_first_field[SUDS_TYPE_COUNT] = {
    0,    // 0 No Struct
    1,    // 1 StationIdentifier
    5,    // 2 Structure Tag
    10,   // 3 Terminator
    12,   // 4 Equipment
    22,   // 5 StationComp
    48,   // 6 MuxData
    58,   // 7 DescripTrace
    74,   // 8 LocTrace
    78,   // 9 Calibration
    85,   // 10 Feature
    102,  // 11 Residual
    114,  // 12 Event
    124,  // 13 EventDescription
    129,  // 14 Origin
    160,  // 15 Error
    161,  // 16 FocalMech
    169,  // 17 Moment
    174,  // 18 VelModel
    183,  // 19 Layers
    190,  // 20 Comment
    194,  // 21 Profile
    195,  // 22 ShotGather
    196,  // 23 Calib/Points
    198,  // 24 Complex Number
    200,  // 25 Triggers
    209,  // 26 TrigSetting
    222,  // 27 EventSetting
    233,  // 28 Detector
    239,  // 29 AtoDinfo
    246,  // 30 TimeCorrection
    253,  // 31 Instrument
    276,  // 32 ChannelSet
    284,  // 33 LongStationIdentifier
};

// Body length in bytes of each type, by type number. These numbers repeat the sizes in the field
// table's section headings, and the two must be kept equal. A field with a sub-type takes that
// sub-type's size per element. In Calibration, the "calibration" field holds 30 Calib/Points of 16
// bytes each at offset 20, so it ends at 20 + 480 = 500, where "beginning time" begins. Structure
// Tag's 12 matches the 12 bytes that suds_tag_load decodes. Layers' "spare" lies at offset 24,
// equal to this size, and the single field of Profile and of ShotGather lies at offset 6, past
// their 4 bytes.
const int32_t suds_struct_size[SUDS_TYPE_COUNT] = {
    0,    // 0 No Struct
    12,   // 1 StationIdentifier
    12,   // 2 Structure Tag
    4,    // 3 Terminator
    60,   // 4 Equipment
    108,  // 5 StationComp
    32,   // 6 MuxData
    96,   // 7 DescripTrace
    24,   // 8 LocTrace
    540,  // 9 Calibration
    80,   // 10 Feature
    76,   // 11 Residual
    18,   // 12 Event
    56,   // 13 EventDescription
    100,  // 14 Origin
    40,   // 15 Error
    28,   // 16 FocalMech
    32,   // 17 Moment
    48,   // 18 VelModel
    24,   // 19 Layers
    8,    // 20 Comment
    4,    // 21 Profile
    4,    // 22 ShotGather
    16,   // 23 Calib/Points
    8,    // 24 Complex Number
    64,   // 25 Triggers
    36,   // 26 TrigSetting
    32,   // 27 EventSetting
    24,   // 28 Detector
    12,   // 29 AtoDinfo
    64,   // 30 TimeCorrection
    114,  // 31 Instrument
    46,   // 32 ChannelSet
    32,   // 33 LongStationIdentifier
};

// Display name of each type, in type order, with each entry's number equal to its index. A new
// type needs an entry at the same index here, in suds_first_field and in suds_struct_size, since
// all three arrays hold one entry per type in the same order.
const SudsStructName suds_struct_names[SUDS_TYPE_COUNT] = {
    { 0, "No Struct"},
    { 1, "StationIdentifier"},
    { 2, "Structure Tag"},
    { 3, "Terminator"},
    { 4, "Equipment"},
    { 5, "StationComp"},
    { 6, "MuxData"},
    { 7, "DescripTrace"},
    { 8, "LocTrace"},
    { 9, "Calibration"},
    {10, "Feature"},
    {11, "Residual"},
    {12, "Event"},
    {13, "EventDescription"},
    {14, "Origin"},
    {15, "Error"},
    {16, "FocalMech"},
    {17, "Moment"},
    {18, "VelModel"},
    {19, "Layers"},
    {20, "Comment"},
    {21, "Profile"},
    {22, "ShotGather"},
    {23, "Calib/Points"},
    {24, "Complex Number"},
    {25, "Triggers"},
    {26, "TrigSetting"},
    {27, "EventSetting"},
    {28, "Detector"},
    {29, "AtoDinfo"},
    {30, "TimeCorrection"},
    {31, "Instrument"},
    {32, "ChannelSet"},
    {33, "LongStationIdentifier"},
};
