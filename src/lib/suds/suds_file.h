// The SUDS file library: up to ten open SUDS files under descriptors 1 to 10,
// walked structure by structure, read, written, repositioned, updated in place
// and closed. It never prints: each failure leaves its text in suds_message
// (suds_message.h) and returns 0, or -1 at the end of the file where noted.
#pragma once

#include <cstdint>

#include "suds_message.h"
#include "suds_types.h"

// Open modes; any other value is taken as SUDS_MODE_READ.
enum : int32_t {
    SUDS_MODE_READ = 1,        // read only
    SUDS_MODE_READ_WRITE = 2,  // read and write an existing file
    SUDS_MODE_APPEND = 3,      // read and write, positioned at the end
    SUDS_MODE_CREATE = 4,      // a new empty file for reading and writing
};

// Most files open at once.
inline constexpr int32_t SUDS_MAX_FILES = 10;

// Opens path (opened as given) in mode. Returns the descriptor 1 to 10 (the
// lowest free), or 0 with the text in suds_message.
int16_t suds_open(const char *path, int32_t mode);

// Closes the file. Returns 1, or 0 when the descriptor is invalid or the
// close failed; a valid descriptor's slot is freed in both cases.
int16_t suds_close(int16_t fd);

// Reads the next structure (after the current one and its data block, or at
// the position set by suds_seek / suds_rewind) into buf. Returns 1, 0 on
// failure, -1 when the file holds no further structure (also when it ends
// inside a tag or body; but a file cut inside its first tag whose bytes do
// not begin as a tag does is out of sync, 0). Afterwards the stream stands
// at the data block.
int16_t suds_read_struct(int16_t fd, SudsStructBuffer *buf);

// Reads nbytes (the data length of the structure just read) into dst, which
// the caller owns. Returns 1, or 0 on failure; a short read is a failure.
int16_t suds_read_data(int16_t fd, void *dst, int32_t nbytes);

// Writes a tag ('S', '6', buf's type, the type's body size, buf's data length)
// and the body at the current position. Returns 1 or 0.
int16_t suds_write_struct(int16_t fd, const SudsStructBuffer *buf);

// Writes nbytes of src at the current position (the data block after the
// structure just written). Returns 1 or 0.
int16_t suds_write_data(int16_t fd, const void *src, int32_t nbytes);

// Rewrites the body of the current structure in place with buf's body (same
// type required; the stored tag is kept) and returns the stream to where it
// stood. Returns 1, 0 on failure, -1 at the end of the file.
int16_t suds_update(int16_t fd, const SudsStructBuffer *buf);

// Flushes the stream. Returns 1 or 0.
int16_t suds_flush(int16_t fd);

// Returns the offset of the current structure's tag, or -1 for an invalid
// descriptor. Empties suds_message first.
int32_t suds_struct_position(int16_t fd);

// Returns the stream's current offset, or -1 for an invalid descriptor or a
// failed position query. Empties suds_message first.
int32_t suds_tell(int16_t fd);

// Moves to offset so that the next suds_read_struct reads the structure whose
// tag lies there. Returns 1, 0 on failure, -1 at the end of the file.
int16_t suds_seek(int16_t fd, int32_t offset);

// Moves to the start so that the next suds_read_struct reads the first
// structure. Returns 1, or 0 for an invalid descriptor.
int16_t suds_rewind(int16_t fd);

// Returns 1 when fd names an open file, else 0 with
// "ERROR: Invalid file descriptor!" in suds_message.
int16_t suds_check_descriptor(int16_t fd);

// Returns the system's descriptor of the stream under fd, or -1 with
// "ERROR: Invalid file descriptor!" when fd names no open file.
int suds_system_descriptor(int16_t fd);

// Upper-cases the letters a to z of the NUL-terminated text s in place.
void str_upper(char *s);
