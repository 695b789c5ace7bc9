// The SUDS file library: ten open-file slots over stdio streams, the walk
// from tag to tag, structure and data-block transfer, repositioning and
// in-place update. Failures leave their text in suds_message; nothing prints.
// Stored lengths are checked before use so that no file can overrun a body
// image or send a reader backwards; offsets stay within 32 bits.
#include "suds_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/types.h>

#include "suds_bytes.h"
#include "suds_fields.h"

namespace {

// Data blocks move in pieces of at most this many bytes.
constexpr int32_t SUDS_PIECE_BYTES = 32767;

// Stored path: at most 259 characters and the NUL.
constexpr int SUDS_PATH_SIZE = 260;

// Largest offset a SUDS descriptor can report (a 32-bit file position).
constexpr int64_t SUDS_MAX_OFFSET = SUDS_MAX_FILE_BYTES;

// One open file.
struct SudsFileEntry {
    FILE *stream;                // nullptr when the slot is free
    char path[SUDS_PATH_SIZE];   // as opened, in its own case; for messages only
    StructureTag tag;            // the current structure's tag
    int32_t struct_pos;          // offset of the current structure's tag
    int32_t mode;                // 1 to 4 as opened, 0 when free
    int32_t repositioned;        // set by seek and rewind, cleared by a read
};

struct SudsFileTable {
    int32_t open_count;
    SudsFileEntry files[SUDS_MAX_FILES];
};

SudsFileTable suds_files;

// Holds the system's text for the last failed operation, ended by a newline
// as the second line of a message wants it.
char system_text_buffer[SUDS_MESSAGE_SIZE];

// Returns the system's text for error number error_number ("End of file"
// when a stream simply ran out without an error).
const char *system_text(int error_number)
{
    const char *text = error_number != 0 ? strerror(error_number) : "End of file";
    snprintf(system_text_buffer, sizeof system_text_buffer, "%s\n", text);
    return system_text_buffer;
}

void clear_tag(StructureTag *tag)
{
    tag->struct_type = 0;
    tag->struct_length = 0;
    tag->data_length = 0;
}

void free_slot(SudsFileEntry *entry)
{
    *entry = SudsFileEntry{};
}

SudsFileEntry *slot_of(int16_t fd)
{
    return &suds_files.files[fd - 1];
}

// Reads the stream position into *offset. Returns 1, or 0 with errno set
// (EOVERFLOW when the position does not fit 32 bits).
int stream_offset(FILE *stream, int32_t *offset)
{
    off_t position = ftello(stream);
    if (position < 0)
        return 0;
    if (position > SUDS_MAX_OFFSET) {
        errno = EOVERFLOW;
        return 0;
    }
    *offset = static_cast<int32_t>(position);
    return 1;
}

// True when the lengths of a stored tag fit the body image and move a walk
// forward.
bool tag_lengths_fit(const StructureTag &tag)
{
    return tag.struct_length >= 0 && tag.struct_length <= SUDS_MAX_BODY &&
           tag.data_length >= 0;
}

// Leaves the text for a tag whose lengths do not fit in suds_message.
void set_bad_lengths_message(const SudsFileEntry *entry, const StructureTag &tag)
{
    if (tag.struct_length < 0 || tag.struct_length > SUDS_MAX_BODY)
        suds_set_message("ERROR: Bad structure length in: %s", entry->path);
    else
        suds_set_message("ERROR: Bad data length in: %s", entry->path);
}

// Checks the sync and machine characters among the first count bytes of a
// tag. Returns true when those present are right, else false with the text
// in suds_message.
bool tag_start_is_sound(const SudsFileEntry *entry, const uint8_t *raw_tag, size_t count)
{
    if (count > SUDS_TAG_SYNC && raw_tag[SUDS_TAG_SYNC] != static_cast<uint8_t>(SUDS_SYNC_CHAR)) {
        suds_set_message("ERROR: File out of sync: %s\n       May not be a SUDS file.",
                         entry->path);
        return false;
    }
    if (count > SUDS_TAG_MACHINE &&
        raw_tag[SUDS_TAG_MACHINE] != static_cast<uint8_t>(SUDS_MACHINE_CHAR)) {
        suds_set_message("ERROR: Unrecognized machine type in: %s", entry->path);
        return false;
    }
    return true;
}

// Moves the stream to offset for suds_update. Returns 1, -1 at the end of
// the stream, 0 with the seek message.
int16_t update_seek(SudsFileEntry *entry, off_t offset)
{
    errno = 0;
    if (fseeko(entry->stream, offset, SEEK_SET) == 0)
        return 1;
    if (feof(entry->stream))
        return -1;
    suds_set_message("ERROR: Seek error: %s\n       %s", entry->path, system_text(errno));
    return 0;
}

// Tests what suds_write_struct and suds_update both require of the file and
// of the image. Returns 1, or 0 with the text in suds_message.
int16_t writable_image(int16_t fd, const SudsStructBuffer *buf)
{
    if (!suds_check_descriptor(fd))
        return 0;
    const SudsFileEntry *entry = slot_of(fd);
    if (entry->mode == SUDS_MODE_READ) {
        suds_set_message("ERROR: File open in read only mode: %s", entry->path);
        return 0;
    }
    if (buf->type < 1 || buf->type >= SUDS_TYPE_COUNT) {
        suds_set_message("ERROR: Unknown structure type: %d", buf->type);
        return 0;
    }
    return 1;
}

// Moves nbytes of a data block in pieces of at most SUDS_PIECE_BYTES through
// move_piece (stream, bytes done so far, piece size) -> bytes moved. A short
// piece, also at the end of the file, fails with error_format (stored path,
// system text). Returns 1, or 0 with the text in suds_message.
template <typename MovePiece>
int16_t transfer_in_pieces(int16_t fd, int32_t nbytes, const char *error_format,
                           MovePiece move_piece)
{
    if (!suds_check_descriptor(fd))
        return 0;
    SudsFileEntry *entry = slot_of(fd);
    if (nbytes < 0) {
        suds_set_message("ERROR: Bad byte count for: %s", entry->path);
        return 0;
    }
    int32_t done = 0;
    while (done < nbytes) {
        int32_t piece = nbytes - done < SUDS_PIECE_BYTES ? nbytes - done : SUDS_PIECE_BYTES;
        errno = 0;
        if (move_piece(entry->stream, done, static_cast<size_t>(piece)) !=
            static_cast<size_t>(piece)) {
            suds_set_message(error_format, entry->path,
                             system_text(ferror(entry->stream) ? errno : 0));
            return 0;
        }
        done += piece;
    }
    return 1;
}

}  // namespace

void str_upper(char *s)
{
    for (; *s != '\0'; s++) {
        if (*s >= 'a' && *s <= 'z')
            *s = static_cast<char>(*s - 'a' + 'A');
    }
}

int16_t suds_check_descriptor(int16_t fd)
{
    if (fd >= 1 && fd <= SUDS_MAX_FILES) {
        const SudsFileEntry *entry = slot_of(fd);
        if (entry->stream != nullptr && entry->mode != 0)
            return 1;
    }
    suds_set_message("ERROR: Invalid file descriptor!");
    return 0;
}

int suds_system_descriptor(int16_t fd)
{
    if (!suds_check_descriptor(fd))
        return -1;
    return fileno(slot_of(fd)->stream);
}

int16_t suds_open(const char *path, int32_t mode)
{
    if (suds_files.open_count == 0) {
        for (SudsFileEntry &entry : suds_files.files)
            free_slot(&entry);
    }
    if (suds_files.open_count >= SUDS_MAX_FILES) {
        suds_set_message("ERROR: To many open files!");
        return 0;
    }
    int16_t fd = 1;
    while (slot_of(fd)->stream != nullptr)
        fd++;

    if (mode < SUDS_MODE_READ_WRITE || mode > SUDS_MODE_CREATE)
        mode = SUDS_MODE_READ;
    static const char *const stream_modes[] = {"", "rb", "r+b", "r+b", "w+b"};
    errno = 0;
    FILE *stream = fopen(path, stream_modes[mode]);
    if (stream == nullptr) {
        suds_set_message("ERROR: Unable to open file: %s\n       %s", path, system_text(errno));
        return 0;
    }
    int32_t position = 0;
    if (mode == SUDS_MODE_APPEND) {
        errno = 0;
        if (fseeko(stream, 0, SEEK_END) != 0 || !stream_offset(stream, &position)) {
            suds_set_message("ERROR: Seek error in: %s\n       %s", path, system_text(errno));
            fclose(stream);
            return 0;
        }
    }

    SudsFileEntry *entry = slot_of(fd);
    suds_files.open_count++;
    entry->stream = stream;
    // Kept in the case it was given: an upper-cased name would point the
    // user at another file.
    snprintf(entry->path, sizeof entry->path, "%s", path);
    entry->struct_pos = position;
    entry->mode = mode;
    clear_tag(&entry->tag);
    entry->repositioned = 0;
    return fd;
}

int16_t suds_close(int16_t fd)
{
    if (!suds_check_descriptor(fd))
        return 0;
    SudsFileEntry *entry = slot_of(fd);
    int16_t status = 1;
    errno = 0;
    if (fclose(entry->stream) != 0) {
        suds_set_message("ERROR: Unable to close file: %s\n       %s", entry->path,
                         system_text(errno));
        status = 0;
    }
    free_slot(entry);
    suds_files.open_count--;
    return status;
}

int16_t suds_read_struct(int16_t fd, SudsStructBuffer *buf)
{
    buf->type = 0;
    buf->data_length = 0;
    if (!suds_check_descriptor(fd))
        return 0;
    memset(buf, 0, sizeof *buf);
    SudsFileEntry *entry = slot_of(fd);

    if (entry->repositioned) {
        entry->repositioned = 0;
    } else {
        // With no structure read yet, or a first one without a data block,
        // the stream already stands at the next tag; otherwise step over the
        // current structure. Its lengths were checked when its tag was read,
        // so the next tag lies ahead; 64 bits keep the sum from wrapping.
        if (entry->struct_pos != 0 || entry->tag.data_length != 0) {
            int64_t next = static_cast<int64_t>(entry->struct_pos) + SUDS_TAG_SIZE +
                           entry->tag.struct_length + entry->tag.data_length;
            if (next > SUDS_MAX_OFFSET) {
                suds_set_message("ERROR: File position out of range in: %s", entry->path);
                return 0;
            }
            errno = 0;
            if (fseeko(entry->stream, static_cast<off_t>(next), SEEK_SET) != 0) {
                if (feof(entry->stream))
                    return -1;
                suds_set_message("ERROR: Seek error: %s\n       %s", entry->path,
                                 system_text(errno));
                return 0;
            }
        }
        if (!stream_offset(entry->stream, &entry->struct_pos)) {
            suds_set_message("ERROR: Unable to determine position in: %s", entry->path);
            return 0;
        }
    }

    uint8_t raw_tag[SUDS_TAG_SIZE];
    errno = 0;
    size_t tag_bytes = fread(raw_tag, 1, sizeof raw_tag, entry->stream);
    if (tag_bytes != sizeof raw_tag) {
        if (!feof(entry->stream)) {
            suds_set_message("ERROR: Read error: %s\n       %s", entry->path, system_text(errno));
            return 0;
        }
        // A file that ends inside its first tag counts as empty only when
        // what it holds begins as a tag does: a few bytes of text are no
        // SUDS file, and taking them for one would let a program go on to
        // write its output.
        if (entry->struct_pos == 0 && !tag_start_is_sound(entry, raw_tag, tag_bytes))
            return 0;
        return -1;
    }
    StructureTag tag = suds_tag_load(raw_tag);
    // The tag becomes current even when it is refused, so that a reader that
    // goes on steps over the whole structure; a tag whose lengths do not fit
    // is forgotten instead, and the next read starts just past it.
    entry->tag = tag;
    if (!tag_lengths_fit(tag))
        clear_tag(&entry->tag);
    if (!tag_start_is_sound(entry, raw_tag, tag_bytes))
        return 0;
    if (!tag_lengths_fit(tag)) {
        set_bad_lengths_message(entry, tag);
        return 0;
    }

    size_t body_bytes = static_cast<size_t>(tag.struct_length);
    errno = 0;
    if (fread(buf->body, 1, body_bytes, entry->stream) != body_bytes) {
        if (feof(entry->stream))
            return -1;
        suds_set_message("ERROR: Read error: %s\n       %s", entry->path, system_text(errno));
        return 0;
    }
    buf->type = tag.struct_type;
    buf->data_length = tag.data_length;
    return 1;
}

int16_t suds_read_data(int16_t fd, void *dst, int32_t nbytes)
{
    uint8_t *bytes = static_cast<uint8_t *>(dst);
    return transfer_in_pieces(fd, nbytes, "ERROR: Read error: %s\n       %s",
                              [bytes](FILE *stream, int32_t done, size_t piece) {
                                  return fread(bytes + done, 1, piece, stream);
                              });
}

int16_t suds_write_data(int16_t fd, const void *src, int32_t nbytes)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(src);
    return transfer_in_pieces(fd, nbytes, "ERROR: Write error: %s\n       %s",
                              [bytes](FILE *stream, int32_t done, size_t piece) {
                                  return fwrite(bytes + done, 1, piece, stream);
                              });
}

int16_t suds_write_struct(int16_t fd, const SudsStructBuffer *buf)
{
    if (!writable_image(fd, buf))
        return 0;
    SudsFileEntry *entry = slot_of(fd);
    errno = 0;
    if (!stream_offset(entry->stream, &entry->struct_pos)) {
        suds_set_message("ERROR: Unable to determine position in: %s\n       %s", entry->path,
                         system_text(errno));
        return 0;
    }
    entry->tag.sync_char = SUDS_SYNC_CHAR;
    entry->tag.machine_type = SUDS_MACHINE_CHAR;
    entry->tag.struct_type = buf->type;
    entry->tag.struct_length = suds_struct_size[buf->type];
    entry->tag.data_length = buf->data_length;

    uint8_t raw_tag[SUDS_TAG_SIZE];
    suds_tag_store(raw_tag, entry->tag);
    size_t body_bytes = static_cast<size_t>(entry->tag.struct_length);
    errno = 0;
    if (fwrite(raw_tag, 1, sizeof raw_tag, entry->stream) != sizeof raw_tag ||
        fwrite(buf->body, 1, body_bytes, entry->stream) != body_bytes) {
        suds_set_message("ERROR: Write error: %s\n       %s", entry->path, system_text(errno));
        return 0;
    }
    return 1;
}

int16_t suds_update(int16_t fd, const SudsStructBuffer *buf)
{
    if (!writable_image(fd, buf))
        return 0;
    SudsFileEntry *entry = slot_of(fd);
    errno = 0;
    off_t return_position = ftello(entry->stream);
    if (return_position < 0) {
        suds_set_message("ERROR: Unable to determine position in: %s\n       %s", entry->path,
                         system_text(errno));
        return 0;
    }

    int16_t status = update_seek(entry, entry->struct_pos);
    if (status != 1)
        return status;
    uint8_t raw_tag[SUDS_TAG_SIZE];
    errno = 0;
    if (fread(raw_tag, 1, sizeof raw_tag, entry->stream) != sizeof raw_tag) {
        status = feof(entry->stream) ? -1 : 0;
        if (status == 0)
            suds_set_message("ERROR: Read error: %s\n       %s", entry->path, system_text(errno));
        fseeko(entry->stream, return_position, SEEK_SET);
        return status;
    }
    StructureTag tag = suds_tag_load(raw_tag);
    int tag_usable = 0;
    if (tag.sync_char != SUDS_SYNC_CHAR)
        suds_set_message("ERROR: File out of sync: %s\n       Unable to update!", entry->path);
    else if (tag.struct_type != buf->type)
        suds_set_message("ERROR: suds_update(): structure type mismatch!");
    else if (!tag_lengths_fit(tag))
        set_bad_lengths_message(entry, tag);
    else
        tag_usable = 1;
    if (!tag_usable) {
        // Nothing was written; the stream goes back to where it stood.
        fseeko(entry->stream, return_position, SEEK_SET);
        return 0;
    }
    entry->tag = tag;

    status = update_seek(entry, entry->struct_pos);
    if (status != 1)
        return status;
    size_t body_bytes = static_cast<size_t>(tag.struct_length);
    errno = 0;
    if (fwrite(raw_tag, 1, sizeof raw_tag, entry->stream) != sizeof raw_tag ||
        fwrite(buf->body, 1, body_bytes, entry->stream) != body_bytes) {
        suds_set_message("ERROR: Write error: %s\n       %s", entry->path, system_text(errno));
        return 0;
    }
    return update_seek(entry, return_position);
}

int16_t suds_flush(int16_t fd)
{
    if (!suds_check_descriptor(fd))
        return 0;
    SudsFileEntry *entry = slot_of(fd);
    errno = 0;
    if (fflush(entry->stream) != 0) {
        suds_set_message("ERROR: Unable to flush: %s\n       %s", entry->path, system_text(errno));
        return 0;
    }
    return 1;
}

int32_t suds_struct_position(int16_t fd)
{
    suds_message[0] = '\0';
    if (!suds_check_descriptor(fd))
        return -1;
    return slot_of(fd)->struct_pos;
}

int32_t suds_tell(int16_t fd)
{
    suds_message[0] = '\0';
    if (!suds_check_descriptor(fd))
        return -1;
    const SudsFileEntry *entry = slot_of(fd);
    int32_t position = 0;
    if (!stream_offset(entry->stream, &position)) {
        if (errno == EOVERFLOW)
            suds_set_message("ERROR: File position out of range in: %s", entry->path);
        return -1;
    }
    return position;
}

int16_t suds_seek(int16_t fd, int32_t offset)
{
    if (!suds_check_descriptor(fd))
        return 0;
    SudsFileEntry *entry = slot_of(fd);
    errno = 0;
    if (fseeko(entry->stream, static_cast<off_t>(offset), SEEK_SET) != 0) {
        if (feof(entry->stream))
            return -1;
        suds_set_message("ERROR: Seek error: %s\n       %s", entry->path, system_text(errno));
        return 0;
    }
    errno = 0;
    if (!stream_offset(entry->stream, &entry->struct_pos)) {
        suds_set_message("ERROR: Unable to determine position in: %s\n       %s", entry->path,
                         system_text(errno));
        return 0;
    }
    if (offset == 0)
        clear_tag(&entry->tag);
    entry->repositioned = 1;
    return 1;
}

int16_t suds_rewind(int16_t fd)
{
    if (!suds_check_descriptor(fd))
        return 0;
    SudsFileEntry *entry = slot_of(fd);
    rewind(entry->stream);
    entry->struct_pos = 0;
    clear_tag(&entry->tag);
    entry->repositioned = 1;
    return 1;
}
