// The SUDS record model: structure tag and structure image layouts, the 34
// structure type numbers, field type codes, no-value constants, sample letters
// and the byte offsets of the fields that programs read by name. Field lists
// of every type are the field table (suds_fields.h); file access is suds_file.h.
#pragma once

#include <cstdint>

// Structure tag on file: 12 bytes, little-endian, fields back to back.
enum : int32_t {
    SUDS_TAG_SIZE = 12,
    SUDS_TAG_SYNC = 0,           // char, always 'S'
    SUDS_TAG_MACHINE = 1,        // char, always '6'
    SUDS_TAG_TYPE = 2,           // int16 structure type
    SUDS_TAG_STRUCT_LENGTH = 4,  // int32 body bytes after the tag
    SUDS_TAG_DATA_LENGTH = 8,    // int32 data-block bytes after the body
};
inline constexpr char SUDS_SYNC_CHAR = 'S';
inline constexpr char SUDS_MACHINE_CHAR = '6';

// Largest body of any type (Calibration); the size of an image's body.
inline constexpr int32_t SUDS_MAX_BODY = 540;

// Largest SUDS file: positions in it are 32-bit numbers, so no structure
// may lie beyond this many bytes.
inline constexpr int64_t SUDS_MAX_FILE_BYTES = INT32_MAX;

// Number of structure types (0 to 33).
inline constexpr int32_t SUDS_TYPE_COUNT = 34;

// The unset time: 1901-12-14 00:00:00, the no-value of every time field.
// As an int32 it is 0x80002D80; as a double its bits are 0xC1DFFFF4A0000000.
inline constexpr int32_t SUDS_UNSET_TIME = -2147472000;

// The usual no-value of numbers (int16, int32, single and double alike).
inline constexpr int32_t SUDS_NO_VALUE = -32767;

// A structure tag as held in memory (decoded from or encoded to its 12 bytes
// with suds_tag_load / suds_tag_store of suds_bytes.h).
struct StructureTag {
    char sync_char;         // 'S'
    char machine_type;      // '6'
    int16_t struct_type;    // 1 to 33
    int32_t struct_length;  // body bytes that follow the tag
    int32_t data_length;    // data-block bytes that follow the body
};

// The caller's structure image, the unit read and written by the file
// library. It is a memory image, not a file layout: body holds the body bytes
// exactly as on file, reached through the load/store helpers of suds_bytes.h.
struct SudsStructBuffer {
    int16_t type;
    int32_t data_length;
    uint8_t body[SUDS_MAX_BODY];
};

// Structure type numbers; the identifier of each type as programs name it.
namespace SudsType {
inline constexpr int16_t NoStruct = 0;
inline constexpr int16_t StationIdentifier = 1;
inline constexpr int16_t StructureTag = 2;
inline constexpr int16_t Terminator = 3;
inline constexpr int16_t Equipment = 4;
inline constexpr int16_t StationComp = 5;
inline constexpr int16_t MuxData = 6;
inline constexpr int16_t DescripTrace = 7;
inline constexpr int16_t LocTrace = 8;
inline constexpr int16_t Calibration = 9;
inline constexpr int16_t Feature = 10;
inline constexpr int16_t Residual = 11;
inline constexpr int16_t Event = 12;
inline constexpr int16_t EventDescription = 13;
inline constexpr int16_t Origin = 14;
inline constexpr int16_t Error = 15;
inline constexpr int16_t FocalMech = 16;
inline constexpr int16_t Moment = 17;
inline constexpr int16_t VelModel = 18;
inline constexpr int16_t Layers = 19;
inline constexpr int16_t Comment = 20;
inline constexpr int16_t Profile = 21;
inline constexpr int16_t ShotGather = 22;
inline constexpr int16_t CalibPoints = 23;
inline constexpr int16_t ComplexNumber = 24;
inline constexpr int16_t Triggers = 25;
inline constexpr int16_t TrigSetting = 26;
inline constexpr int16_t EventSetting = 27;
inline constexpr int16_t Detector = 28;
inline constexpr int16_t AtoDinfo = 29;
inline constexpr int16_t TimeCorrection = 30;
inline constexpr int16_t Instrument = 31;
inline constexpr int16_t ChannelSet = 32;
inline constexpr int16_t LongStationIdentifier = 33;
}  // namespace SudsType

// Field type codes of the field table, each fixing the field's binary form.
enum SudsFieldCode : int32_t {
    SUDS_FIELD_CHAR = 1,            // 1 byte character code ('_' when unset)
    SUDS_FIELD_INT8 = 2,            // signed 8-bit integer
    SUDS_FIELD_TEXT = 3,            // count bytes, NUL-terminated when shorter
    SUDS_FIELD_HEX8 = 4,            // 8-bit integer shown in hexadecimal
    SUDS_FIELD_INT16 = 5,           // signed 16-bit integer
    SUDS_FIELD_INT32 = 6,           // signed 32-bit integer
    SUDS_FIELD_FLOAT = 7,           // IEEE single (or count singles)
    SUDS_FIELD_DOUBLE = 8,          // IEEE double
    SUDS_FIELD_STATION_ID = 9,      // embedded StationIdentifier, 12 bytes
    SUDS_FIELD_TIME32 = 10,         // int32 whole seconds since 1970
    SUDS_FIELD_EPOCH_TIME = 11,     // double EpochTime
    SUDS_FIELD_LAT_LON = 12,        // double degrees
    SUDS_FIELD_SUB_ARRAY = 13,      // count sub-structures 16 bytes apart
    SUDS_FIELD_COMPLEX = 14,        // embedded ComplexNumber, 8 bytes
    SUDS_FIELD_FLAGS16 = 15,        // 16-bit unsigned flag word
    SUDS_FIELD_LONG_STATION_ID = 16 // embedded LongStationIdentifier, 32 bytes
};

// Sample letters of DescripTrace "data type" and MuxData "type of data".
inline constexpr char SUDS_SAMPLE_INT24 = '2';        // int32 word, 24-bit sample
inline constexpr char SUDS_SAMPLE_INT16 = 'i';        // signed 16-bit
inline constexpr char SUDS_SAMPLE_INT32 = 'l';        // signed 32-bit
inline constexpr char SUDS_SAMPLE_INT12 = 'q';        // 16-bit word, signed 12-bit
inline constexpr char SUDS_SAMPLE_OFFSET12 = 's';     // 16-bit word, 12-bit + 2048
inline constexpr char SUDS_SAMPLE_OFFSET16 = 'u';     // unsigned 16-bit + 32767
inline constexpr char SUDS_SAMPLE_FLOAT = 'f';        // IEEE single
inline constexpr char SUDS_SAMPLE_DOUBLE = 'd';       // IEEE double

// Feature "observed phase" codes that the suite uses.
inline constexpr int16_t SUDS_PHASE_P = 50;
inline constexpr int16_t SUDS_PHASE_S = 100;
inline constexpr int16_t SUDS_PHASE_CODA_END = 2;

// Byte offsets, within the enclosing body, of the fields programs use by
// name. They agree with the field table, which stays the reference.

// StationIdentifier (12 bytes), embedded at the start of most bodies.
enum : int32_t {
    SUDS_STATID_SIZE = 12,
    SUDS_STATID_NETWORK = 0,          // 4 characters
    SUDS_STATID_NETWORK_LENGTH = 4,
    SUDS_STATID_STATION = 4,          // 5 characters
    SUDS_STATID_STATION_LENGTH = 5,
    SUDS_STATID_COMPONENT = 9,        // char
    SUDS_STATID_INSTRUMENT_TYPE = 10, // int16
};

// LongStationIdentifier (32 bytes): NUL-terminated texts of at most 7, 15, 7.
enum : int32_t {
    SUDS_LONGSTATID_SIZE = 32,
    SUDS_LONGSTATID_NETWORK = 0,
    SUDS_LONGSTATID_NETWORK_LENGTH = 8,
    SUDS_LONGSTATID_STATION = 8,
    SUDS_LONGSTATID_STATION_LENGTH = 16,
    SUDS_LONGSTATID_COMPONENT = 24,
    SUDS_LONGSTATID_COMPONENT_LENGTH = 8,
};

// StationComp (108 bytes).
enum : int32_t {
    SUDS_STATIONCOMP_STATION_ID = 0,
    SUDS_STATIONCOMP_AZIMUTH = 12,          // int16
    SUDS_STATIONCOMP_INCIDENCE = 14,        // int16
    SUDS_STATIONCOMP_LATITUDE = 16,         // double
    SUDS_STATIONCOMP_LONGITUDE = 24,        // double
    SUDS_STATIONCOMP_ELEVATION = 32,        // float, meters
    SUDS_STATIONCOMP_SENSOR_TYPE = 43,      // char
    SUDS_STATIONCOMP_DATA_TYPE = 44,        // char
    SUDS_STATIONCOMP_DATA_UNITS = 45,       // char
    SUDS_STATIONCOMP_MAX_GAIN = 48,         // float
    SUDS_STATIONCOMP_CLIP_VALUE = 52,       // float
    SUDS_STATIONCOMP_CONVERSION_MV = 56,    // float
    SUDS_STATIONCOMP_CHANNEL = 60,          // int16
    SUDS_STATIONCOMP_ATOD_GAIN = 62,        // int16
    SUDS_STATIONCOMP_EFFECTIVE_DATE = 64,   // int32 time
    SUDS_STATIONCOMP_CLOCK_CORRECTION = 68, // float
    SUDS_STATIONCOMP_STATION_DELAY = 72,    // float
    SUDS_STATIONCOMP_LONG_STATION_ID = 76,
};

// MuxData (32 bytes).
enum : int32_t {
    SUDS_MUXDATA_NETWORK = 0,            // 4 characters
    SUDS_MUXDATA_BEGIN_TIME = 4,         // double EpochTime
    SUDS_MUXDATA_CHANNELS = 14,          // int16 number of channels
    SUDS_MUXDATA_SAMPLE_RATE = 16,       // float samples per second
    SUDS_MUXDATA_DATA_TYPE = 20,         // char sample letter
    SUDS_MUXDATA_DATA_DESCRIPTOR = 21,   // char
    SUDS_MUXDATA_SAMPLES = 24,           // int32 number of samples
    SUDS_MUXDATA_DEMUX_SAMPLES = 28,     // int32 demultiplexed samples
};

// DescripTrace (96 bytes); its data block holds the samples.
enum : int32_t {
    SUDS_DESCRIPTRACE_STATION_ID = 0,
    SUDS_DESCRIPTRACE_BEGIN_TIME = 12,       // double "initial sample time"
    SUDS_DESCRIPTRACE_LOCAL_TIME_DIFF = 20,  // int16
    SUDS_DESCRIPTRACE_DATA_TYPE = 22,        // char sample letter
    SUDS_DESCRIPTRACE_DATA_DESCRIPTOR = 23,  // char
    SUDS_DESCRIPTRACE_DIGITIZED_BY = 24,     // int16
    SUDS_DESCRIPTRACE_PROCESSED_BY = 26,     // int16
    SUDS_DESCRIPTRACE_SAMPLES = 28,          // int32 "number of samples"
    SUDS_DESCRIPTRACE_SAMPLE_RATE = 32,      // float "samples per second"
    SUDS_DESCRIPTRACE_MIN_VALUE = 36,        // float
    SUDS_DESCRIPTRACE_MAX_VALUE = 40,        // float
    SUDS_DESCRIPTRACE_AVERAGE_NOISE = 44,    // float
    SUDS_DESCRIPTRACE_CLIPPED = 48,          // int32 "num clipped samples"
    SUDS_DESCRIPTRACE_TIME_CORRECTION = 52,  // double
    SUDS_DESCRIPTRACE_RATE_CORRECTION = 60,  // float
    SUDS_DESCRIPTRACE_LONG_STATION_ID = 64,
};

// Feature (80 bytes), a phase pick.
enum : int32_t {
    SUDS_FEATURE_STATION_ID = 0,
    SUDS_FEATURE_PHASE = 12,              // int16 "observed phase"
    SUDS_FEATURE_ONSET = 14,              // char
    SUDS_FEATURE_FIRST_MOTION = 15,       // char
    SUDS_FEATURE_SIGNAL_NOISE = 16,       // int16
    SUDS_FEATURE_DATA_SOURCE = 18,        // char
    SUDS_FEATURE_TIMING_QUALITY = 19,     // char
    SUDS_FEATURE_AMPLITUDE_QUALITY = 20,  // char
    SUDS_FEATURE_AMPLITUDE_UNITS = 21,    // char
    SUDS_FEATURE_GAIN_RANGE = 22,         // int16
    SUDS_FEATURE_PHASE_TIME = 24,         // double EpochTime
    SUDS_FEATURE_AMPLITUDE = 32,          // float
    SUDS_FEATURE_PERIOD = 36,             // float
    SUDS_FEATURE_PICK_TIME = 40,          // int32 "time of pick"
    SUDS_FEATURE_PICK_AUTHORITY = 44,     // int16
    SUDS_FEATURE_PICK_READER = 46,        // int16
    SUDS_FEATURE_LONG_STATION_ID = 48,
};

// Origin (100 bytes), a hypocentre.
enum : int32_t {
    SUDS_ORIGIN_EVENT_NUMBER = 0,        // int32
    SUDS_ORIGIN_ORGANIZATION = 4,        // int16
    SUDS_ORIGIN_VERSION = 6,             // char
    SUDS_ORIGIN_STATUS = 7,              // char "processing status"
    SUDS_ORIGIN_PREFERRED = 8,           // char "preferred location"
    SUDS_ORIGIN_PROGRAM = 9,             // char "processing program"
    SUDS_ORIGIN_DEPTH_CONTROL = 10,      // char
    SUDS_ORIGIN_CONVERGENCE = 11,        // char
    SUDS_ORIGIN_REGION = 12,             // int32
    SUDS_ORIGIN_TIME = 16,               // double EpochTime
    SUDS_ORIGIN_LATITUDE = 24,           // double
    SUDS_ORIGIN_LONGITUDE = 32,          // double
    SUDS_ORIGIN_DEPTH = 40,              // float km
    SUDS_ORIGIN_HORIZONTAL_ERROR = 44,   // float
    SUDS_ORIGIN_DEPTH_ERROR = 48,        // float
    SUDS_ORIGIN_RMS = 52,                // float
    SUDS_ORIGIN_MODEL = 56,              // 6 characters
    SUDS_ORIGIN_GAP = 62,                // int16
    SUDS_ORIGIN_CLOSEST_STATION = 64,    // float km
    SUDS_ORIGIN_STATIONS = 68,           // int16
    SUDS_ORIGIN_P_REPORTED = 70,         // int16
    SUDS_ORIGIN_P_USED = 72,             // int16
    SUDS_ORIGIN_S_REPORTED = 74,         // int16
    SUDS_ORIGIN_S_USED = 76,             // int16
    SUDS_ORIGIN_MAGNITUDE_TYPE = 78,     // int16
    SUDS_ORIGIN_MAG_READINGS = 80,       // int16
    SUDS_ORIGIN_MAG_USED = 82,           // int16
    SUDS_ORIGIN_MAGNITUDE = 84,          // float
    SUDS_ORIGIN_MAG_WEIGHT = 88,         // float
    SUDS_ORIGIN_MAG_RMS = 92,            // float
    SUDS_ORIGIN_SOLUTION_DATE = 96,      // int32 time
};

// Comment (8 bytes); its data block holds the text.
enum : int32_t {
    SUDS_COMMENT_STRUCT_ID = 0,   // int16 "structure identifier"
    SUDS_COMMENT_FIELD = 2,       // int16 "field number"
    SUDS_COMMENT_LENGTH = 4,      // int16 "comment length"
};

// ChannelSet (46 bytes); its data block holds ChannelSetEntry records.
enum : int32_t {
    SUDS_CHANNELSET_TYPE = 0,            // int16
    SUDS_CHANNELSET_ENTRIES = 2,         // int16 "entries in set"
    SUDS_CHANNELSET_NETWORK = 4,         // 4 characters
    SUDS_CHANNELSET_NAME = 8,            // 5 characters (byte 13 is free)
    SUDS_CHANNELSET_ACTIVE_TIME = 14,    // int32 time
    SUDS_CHANNELSET_INACTIVE_TIME = 18,  // int32 time
    SUDS_CHANNELSET_LONG_NETWORK = 22,   // 8 characters
    SUDS_CHANNELSET_LONG_NAME = 30,      // 16 characters
};

// ChannelSetEntry (20 bytes each, in a ChannelSet's data block).
enum : int32_t {
    SUDS_CHANSETENTRY_SIZE = 20,
    SUDS_CHANSETENTRY_INSTRUMENT = 0,    // int32
    SUDS_CHANSETENTRY_STREAM = 4,        // int16
    SUDS_CHANSETENTRY_CHANNEL = 6,       // int16
    SUDS_CHANSETENTRY_STATION_ID = 8,    // embedded StationIdentifier
};
