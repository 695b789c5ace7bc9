// The file library on fixtures written by make_fixtures.py: walking,
// seeking, data blocks, writing (compared byte for byte with the independent
// writer's file), update in place, the descriptor table and its messages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "suds_bytes.h"
#include "suds_file.h"
#include "suds_init.h"
#include "suds_test_files.h"

namespace {

// Every test leaves the descriptor table empty for the next.
class SudsFile : public testing::Test {
protected:
    // Closing every descriptor still open, also after a failed assertion, lets the next test's
    // first suds_open get descriptor 1, which several tests assert.
    void TearDown() override
    {
        for (int16_t fd = 1; fd <= SUDS_MAX_FILES; fd++)
            if (suds_check_descriptor(fd))
                suds_close(fd);
    }
};

// One structure as the walk met it: its type, the file offset of its tag, and the length of the
// data block that follows it.
struct Seen {
    int16_t type;
    int32_t position;
    int32_t data_length;
    // Defaulted equality lets EXPECT_EQ compare whole vectors of Seen; the operator<< below prints
    // them when a comparison fails.
    bool operator==(const Seen &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Seen &s)
{
    return out << "{" << s.type << "," << s.position << "," << s.data_length << "}";
}

// Walks the open file to its end; returns what was read and the last status.
std::vector<Seen> walk(int16_t fd, int16_t *last_status)
{
    std::vector<Seen> seen;
    SudsStructBuffer buf;
    int16_t status;
    // Stops at the first status other than 1: -1 at a clean or truncated end, 0 on an error. The
    // cap of 100 ends a walk that would otherwise never stop.
    while ((status = suds_read_struct(fd, &buf)) == 1 && seen.size() < 100)
        seen.push_back({buf.type, suds_struct_position(fd), buf.data_length});
    *last_status = status;
    return seen;
}

// Tag offsets in three.sud: 238 is 120 plus the 12-byte tag, the 96-byte DescripTrace body and its
// 10 data bytes.
const std::vector<Seen> three_structures = {{5, 0, 0}, {7, 120, 10}, {20, 238, 5}};

TEST_F(SudsFile, WalksStructuresAndReadsTheirData)
{
    // The descriptor table is empty, so the first open gets slot 1.
    int16_t fd = suds_open(fixture("three.sud").c_str(), SUDS_MODE_READ);
    ASSERT_EQ(fd, 1);
    SudsStructBuffer buf;
    ASSERT_EQ(suds_read_struct(fd, &buf), 1);
    EXPECT_EQ(buf.type, SudsType::StationComp);
    // Body fields are read through suds_load_* at named offsets, not by casting into the body.
    EXPECT_EQ(suds_load_double(buf.body + SUDS_STATIONCOMP_LATITUDE), 34.5);
    // A five-character station name fills its field; the component follows.
    EXPECT_EQ(memcmp(buf.body + SUDS_STATID_STATION, "ABCDEZ", 6), 0);

    ASSERT_EQ(suds_read_struct(fd, &buf), 1);
    ASSERT_EQ(buf.data_length, 10);
    int16_t samples[5];
    uint8_t raw[10];
    // The data block is read as raw bytes and turned into samples two bytes at a time; the
    // expected values include both int16 limits.
    ASSERT_EQ(suds_read_data(fd, raw, buf.data_length), 1);
    for (int i = 0; i < 5; i++)
        samples[i] = suds_load_int16(raw + 2 * i);
    const int16_t expected[5] = {1, -2, 300, -32768, 32767};
    EXPECT_EQ(memcmp(samples, expected, sizeof samples), 0);

    ASSERT_EQ(suds_read_struct(fd, &buf), 1);
    char text[6] = {};
    ASSERT_EQ(suds_read_data(fd, text, 5), 1);
    EXPECT_STREQ(text, "hello");
    suds_set_message("left alone");
    // At a clean end, read_struct returns -1 and leaves suds_message as it was.
    EXPECT_EQ(suds_read_struct(fd, &buf), -1);
    EXPECT_STREQ(suds_message, "left alone");
    EXPECT_EQ(suds_close(fd), 1);
}

TEST_F(SudsFile, UnreadDataBlocksAreSkipped)
{
    // The walk never reads the data blocks, so read_struct has to skip each one itself to reach
    // the next tag.
    int16_t fd = suds_open(fixture("three.sud").c_str(), SUDS_MODE_READ);
    int16_t status = 0;
    EXPECT_EQ(walk(fd, &status), three_structures);
    EXPECT_EQ(status, -1);
}

TEST_F(SudsFile, SeekAndRewindRereadStructures)
{
    int16_t fd = suds_open(fixture("three.sud").c_str(), SUDS_MODE_READ);
    int16_t status = 0;
    walk(fd, &status);
    SudsStructBuffer buf;

    // The seek goes to a tag offset. After the read, suds_struct_position reports that tag's
    // offset, not the current position.
    ASSERT_EQ(suds_seek(fd, 120), 1);
    ASSERT_EQ(suds_read_struct(fd, &buf), 1);
    EXPECT_EQ(buf.type, SudsType::DescripTrace);
    EXPECT_EQ(suds_struct_position(fd), 120);
    ASSERT_EQ(suds_read_struct(fd, &buf), 1);
    EXPECT_EQ(buf.type, SudsType::Comment);

    ASSERT_EQ(suds_seek(fd, 0), 1);
    EXPECT_EQ(walk(fd, &status), three_structures);
    // seek to 0 and rewind each start the walk again from the first structure.
    ASSERT_EQ(suds_rewind(fd), 1);
    EXPECT_EQ(walk(fd, &status), three_structures);

    // A remembered position reads the same structure and its data again.
    ASSERT_EQ(suds_seek(fd, 238), 1);
    ASSERT_EQ(suds_read_struct(fd, &buf), 1);
    char text[6] = {};
    ASSERT_EQ(suds_read_data(fd, text, buf.data_length), 1);
    EXPECT_STREQ(text, "hello");
    // After the Comment's 5 data bytes the position is the file's end, 263.
    EXPECT_EQ(suds_tell(fd), 263);
}

TEST_F(SudsFile, FileEndsAndDamagedStarts)
{
    struct Case {
        const char *name;
        std::vector<Seen> structures;
        int16_t last_status;
        std::string message;  // "%P": the path as opened
    };
    // Files that end early, even inside a tag or a body, give -1 with no message, just like a
    // clean end. A bad machine type or a lost sync gives 0 and a message naming the path.
    const Case cases[] = {
        {"empty.sud", {}, -1, ""},
        {"descrip_only.sud", {{7, 0, 0}}, -1, ""},
        {"cut_body.sud", {{20, 0, 0}}, -1, ""},
        {"cut_tag.sud", {{20, 0, 0}}, -1, ""},
        {"short_length.sud", {{7, 0, 0}, {20, 52, 0}}, -1, ""},
        {"machine5.sud", {}, 0, "ERROR: Unrecognized machine type in: %P"},
        {"badsync.sud", {}, 0, "ERROR: File out of sync: %P\n       May not be a SUDS file."},
        {"short_tag_start.sud", {}, -1, ""},
        {"short_text.sud", {}, 0, "ERROR: File out of sync: %P\n       May not be a SUDS file."},
        {"short_machine5.sud", {}, 0, "ERROR: Unrecognized machine type in: %P"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = fixture(c.name);
        int16_t fd = suds_open(path.c_str(), SUDS_MODE_READ);
        ASSERT_GT(fd, 0);
        // Clearing the message keeps a case that expects "" from seeing the message left by an
        // earlier case.
        suds_message[0] = '\0';
        int16_t status = 0;
        EXPECT_EQ(walk(fd, &status), c.structures);
        EXPECT_EQ(status, c.last_status);
        std::string message = c.message;
        // Only the first "%P" is replaced, with the path exactly as it was passed to suds_open.
        if (size_t at = message.find("%P"); at != std::string::npos)
            message.replace(at, 2, path);
        EXPECT_EQ(suds_message, message);
        suds_close(fd);
    }
}

// The stored length in short_length.sud covers 40 body bytes. Filling the buffer with 0x77 first
// shows that the bytes past 40 are set to zero, not left as they were. The position after the read
// is 12 + 40 = 52.
TEST_F(SudsFile, ShortStoredLengthLeavesTheRestOfTheImageZero)
{
    int16_t fd = suds_open(fixture("short_length.sud").c_str(), SUDS_MODE_READ);
    SudsStructBuffer buf;
    memset(&buf, 0x77, sizeof buf);
    ASSERT_EQ(suds_read_struct(fd, &buf), 1);
    EXPECT_EQ(suds_load_float(buf.body + SUDS_DESCRIPTRACE_SAMPLE_RATE), 100.0f);
    for (int32_t b = 40; b < SUDS_MAX_BODY; b++)
        ASSERT_EQ(buf.body[b], 0) << b;
    EXPECT_EQ(suds_tell(fd), 52);
}

TEST_F(SudsFile, DataBlocksMoveInPiecesAndShortReadsFail)
{
    // The fixture's bytes follow i % 251, so any piece copied to the wrong offset shows up as a
    // mismatch.
    std::vector<uint8_t> block(100000);
    int16_t fd = suds_open(fixture("big_data.sud").c_str(), SUDS_MODE_READ);
    SudsStructBuffer buf;
    ASSERT_EQ(suds_read_struct(fd, &buf), 1);
    ASSERT_EQ(buf.data_length, 100000);
    ASSERT_EQ(suds_read_data(fd, block.data(), buf.data_length), 1);
    for (size_t i = 0; i < block.size(); i++)
        ASSERT_EQ(block[i], i % 251) << i;
    EXPECT_EQ(suds_read_struct(fd, &buf), -1);

    std::string short_path = fixture("big_data_short.sud");
    int16_t short_fd = suds_open(short_path.c_str(), SUDS_MODE_READ);
    ASSERT_EQ(suds_read_struct(short_fd, &buf), 1);
    // The block is shorter than its data_length, so the read fails with 0 and the message ends
    // "End of file".
    EXPECT_EQ(suds_read_data(short_fd, block.data(), buf.data_length), 0);
    EXPECT_EQ(std::string(suds_message),
              "ERROR: Read error: " + short_path + "\n       End of file\n");

    // Zero bytes succeed; a negative count is refused.
    EXPECT_EQ(suds_read_data(fd, block.data(), 0), 1);
    EXPECT_EQ(suds_read_data(fd, block.data(), -1), 0);
    EXPECT_EQ(std::string(suds_message), "ERROR: Bad byte count for: " + fixture("big_data.sud"));
    EXPECT_EQ(suds_write_data(fd, block.data(), -1), 0);
}

// Writes what make_fixtures.py wrote as written_expected.sud.
void write_expected_structures(int16_t fd)
{
    // suds_init_struct works from buf.type, so the type has to be set before each call.
    SudsStructBuffer buf;
    buf.type = SudsType::Layers;
    suds_init_struct(&buf);
    ASSERT_EQ(suds_write_struct(fd, &buf), 1);

    buf.type = SudsType::DescripTrace;
    suds_init_struct(&buf);
    // The five-character station name fills its field, and the component has its own byte.
    memcpy(buf.body + SUDS_STATID_STATION, "ABCDE", 5);
    buf.body[SUDS_STATID_COMPONENT] = 'Z';
    buf.body[SUDS_DESCRIPTRACE_DATA_TYPE] = SUDS_SAMPLE_INT16;
    // 3 int16 samples make the 6 bytes given as data_length and written below.
    suds_store_int32(buf.body + SUDS_DESCRIPTRACE_SAMPLES, 3);
    buf.data_length = 6;
    uint8_t samples[6];
    suds_store_int16(samples, 1);
    suds_store_int16(samples + 2, -2);
    suds_store_int16(samples + 4, 300);
    ASSERT_EQ(suds_write_struct(fd, &buf), 1);
    // The data block is written right after the structure it belongs to.
    ASSERT_EQ(suds_write_data(fd, samples, 6), 1);

    buf.type = SudsType::Feature;
    suds_init_struct(&buf);
    ASSERT_EQ(suds_write_struct(fd, &buf), 1);
    buf.type = SudsType::Origin;
    suds_init_struct(&buf);
    ASSERT_EQ(suds_write_struct(fd, &buf), 1);
}

TEST_F(SudsFile, WrittenFileMatchesTheIndependentWriter)
{
    std::string path = scratch("written.sud");
    int16_t fd = suds_open(path.c_str(), SUDS_MODE_CREATE);
    ASSERT_GT(fd, 0);
    write_expected_structures(fd);
    ASSERT_EQ(suds_close(fd), 1);
    // Compared byte for byte with the fixture written by make_fixtures.py.
    EXPECT_EQ(file_bytes(path), file_bytes(fixture("written_expected.sud")));
}

TEST_F(SudsFile, CorrectingADataLengthAfterTheData)
{
    // The writers' road: write the structure, then its data, then go back
    // and rewrite the structure with the length now known.
    std::string path = scratch("fixup.sud");
    int16_t fd = suds_open(path.c_str(), SUDS_MODE_CREATE);
    SudsStructBuffer buf;
    buf.type = SudsType::DescripTrace;
    suds_init_struct(&buf);
    ASSERT_EQ(suds_write_struct(fd, &buf), 1);
    // Right after a write, suds_struct_position gives the offset of the structure just written,
    // which is where the seek below goes back to.
    int32_t trace_at = suds_struct_position(fd);
    const char data[] = "0123456789abcdef";
    ASSERT_EQ(suds_write_data(fd, data, 16), 1);
    // The position after the data is where the next structure has to go once the length is fixed.
    int32_t end = suds_tell(fd);
    ASSERT_EQ(suds_seek(fd, trace_at), 1);
    buf.data_length = 16;
    // Writing the same type again at its own offset overwrites it in place. The walk below then
    // finds the Comment at 124 = 12 + 96 + 16.
    ASSERT_EQ(suds_write_struct(fd, &buf), 1);
    ASSERT_EQ(suds_seek(fd, end), 1);
    buf.type = SudsType::Comment;
    suds_init_struct(&buf);
    ASSERT_EQ(suds_write_struct(fd, &buf), 1);
    ASSERT_EQ(suds_rewind(fd), 1);
    int16_t status = 0;
    EXPECT_EQ(walk(fd, &status), (std::vector<Seen>{{7, 0, 16}, {20, 124, 0}}));
    EXPECT_EQ(status, -1);
}

TEST_F(SudsFile, AppendModeWritesAfterTheLastStructure)
{
    std::string path = scratch("append.sud");
    std::filesystem::copy_file(fixture("three.sud"), path);
    int16_t fd = suds_open(path.c_str(), SUDS_MODE_APPEND);
    // Append mode starts after the last structure and its data, at 263.
    EXPECT_EQ(suds_struct_position(fd), 263);
    SudsStructBuffer buf;
    buf.type = SudsType::Comment;
    suds_init_struct(&buf);
    buf.data_length = 2;
    ASSERT_EQ(suds_write_struct(fd, &buf), 1);
    ASSERT_EQ(suds_write_data(fd, "ok", 2), 1);
    ASSERT_EQ(suds_close(fd), 1);
    fd = suds_open(path.c_str(), SUDS_MODE_READ);
    int16_t status = 0;
    std::vector<Seen> expected = three_structures;
    // The new Comment lands at the old end, 263, with its 2 data bytes.
    expected.push_back({20, 263, 2});
    EXPECT_EQ(walk(fd, &status), expected);
}

TEST_F(SudsFile, UpdateRewritesTheBodyInPlaceAndReturns)
{
    std::string path = scratch("update.sud");
    std::filesystem::copy_file(fixture("three.sud"), path);
    std::vector<uint8_t> before = file_bytes(path);
    int16_t fd = suds_open(path.c_str(), SUDS_MODE_READ_WRITE);
    SudsStructBuffer buf;
    ASSERT_EQ(suds_read_struct(fd, &buf), 1);
    ASSERT_EQ(suds_read_struct(fd, &buf), 1);
    // Two reads leave the position just past the DescripTrace body, before its unread data.
    int32_t stood = suds_tell(fd);

    SudsStructBuffer other;
    other.type = SudsType::Feature;
    suds_init_struct(&other);
    // suds_update only accepts a buffer whose type matches the structure last read. On a mismatch
    // it returns 0, writes nothing and keeps the position.
    EXPECT_EQ(suds_update(fd, &other), 0);
    EXPECT_STREQ(suds_message, "ERROR: suds_update(): structure type mismatch!");
    EXPECT_EQ(suds_tell(fd), stood);
    // Flushing first makes sure that file_bytes sees everything the descriptor may have written.
    ASSERT_EQ(suds_flush(fd), 1);
    EXPECT_EQ(file_bytes(path), before);

    suds_store_float(buf.body + SUDS_DESCRIPTRACE_SAMPLE_RATE, 200.0f);
    buf.data_length = 999;  // the file's data length is kept
    // The update rewrites the body of the last structure read, keeps the data length stored in the
    // file, and returns to the position it started from.
    ASSERT_EQ(suds_update(fd, &buf), 1);
    EXPECT_EQ(suds_tell(fd), stood);
    ASSERT_EQ(suds_read_struct(fd, &buf), 1);
    EXPECT_EQ(buf.type, SudsType::Comment);
    ASSERT_EQ(suds_close(fd), 1);

    std::vector<uint8_t> after = file_bytes(path);
    // The only expected change is the sample rate inside the DescripTrace body, which starts after
    // the 12-byte tag at 120.
    suds_store_float(before.data() + 120 + 12 + SUDS_DESCRIPTRACE_SAMPLE_RATE, 200.0f);
    EXPECT_EQ(after, before);
}

TEST_F(SudsFile, UpdateWritesOnlyTheStoredLength)
{
    std::string path = scratch("update_short.sud");
    std::filesystem::copy_file(fixture("short_length.sud"), path);
    std::vector<uint8_t> before = file_bytes(path);
    int16_t fd = suds_open(path.c_str(), SUDS_MODE_READ_WRITE);
    SudsStructBuffer buf;
    ASSERT_EQ(suds_read_struct(fd, &buf), 1);
    memset(buf.body, 0x11, sizeof buf.body);
    // Only the 40 stored body bytes are written back, though the whole body buffer was filled.
    ASSERT_EQ(suds_update(fd, &buf), 1);
    ASSERT_EQ(suds_close(fd), 1);
    memset(before.data() + 12, 0x11, 40);
    EXPECT_EQ(file_bytes(path), before);
}

TEST_F(SudsFile, TheEleventhOpenFailsAndFreedSlotsAreReused)
{
    std::string path = fixture("three.sud");
    // Descriptors are handed out from 1 upward, and an open while all ten are in use returns 0.
    for (int16_t expected = 1; expected <= 10; expected++)
        ASSERT_EQ(suds_open(path.c_str(), SUDS_MODE_READ), expected);
    EXPECT_EQ(suds_open(path.c_str(), SUDS_MODE_READ), 0);
    EXPECT_STREQ(suds_message, "ERROR: To many open files!");
    ASSERT_EQ(suds_close(4), 1);
    ASSERT_EQ(suds_close(7), 1);
    // Freed slots are handed out again lowest first: 4, then 7.
    EXPECT_EQ(suds_open(path.c_str(), SUDS_MODE_READ), 4);
    EXPECT_EQ(suds_open(path.c_str(), SUDS_MODE_READ), 7);
}

TEST_F(SudsFile, ModesAndTheirRefusals)
{
    // Messages name the file in the case it was opened with.
    std::string path = scratch("Modes.Sud");
    std::filesystem::copy_file(fixture("three.sud"), path);
    SudsStructBuffer buf;
    buf.type = SudsType::Comment;
    suds_init_struct(&buf);

    // Mode 7 is not one of the named modes.
    int16_t fd = suds_open(path.c_str(), 7);  // any other mode reads only
    ASSERT_GT(fd, 0);
    EXPECT_EQ(suds_write_struct(fd, &buf), 0);
    EXPECT_EQ(std::string(suds_message), "ERROR: File open in read only mode: " + path);
    EXPECT_EQ(suds_update(fd, &buf), 0);
    EXPECT_EQ(std::string(suds_message), "ERROR: File open in read only mode: " + path);
    suds_close(fd);

    fd = suds_open(path.c_str(), SUDS_MODE_READ_WRITE);
    // 0, 34 and -1 are refused as structure types, and the message shows the number.
    for (int16_t type : {0, 34, -1}) {
        buf.type = type;
        EXPECT_EQ(suds_write_struct(fd, &buf), 0);
        EXPECT_EQ(std::string(suds_message), "ERROR: Unknown structure type: " + std::to_string(type));
    }
    buf.type = SudsType::StructureTag;  // the tag type itself is accepted
    EXPECT_EQ(suds_write_struct(fd, &buf), 1);
    suds_close(fd);

    std::string missing = scratch("Missing.sud");
    EXPECT_EQ(suds_open(missing.c_str(), SUDS_MODE_READ), 0);
    EXPECT_EQ(std::string(suds_message),
              "ERROR: Unable to open file: " + missing + "\n       No such file or directory\n");
    // With mode 0 the open of a missing file fails too, and the file is not created.
    EXPECT_EQ(suds_open(missing.c_str(), 0), 0);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(SudsFile, InvalidDescriptorsAreRefusedEverywhere)
{
    int16_t open_fd = suds_open(fixture("three.sud").c_str(), SUDS_MODE_READ);
    ASSERT_EQ(open_fd, 1);
    SudsStructBuffer buf;
    buf.type = SudsType::Comment;
    buf.data_length = 5;
    uint8_t byte = 0;
    // 0, -1 and 11 lie outside the table; 2 and 10 lie inside it but are not open.
    for (int16_t fd : {0, -1, 2, 10, 11}) {
        SCOPED_TRACE(fd);
        const int32_t results[] = {
            suds_close(fd),          suds_read_data(fd, &byte, 1), suds_write_data(fd, &byte, 1),
            suds_write_struct(fd, &buf), suds_update(fd, &buf),     suds_flush(fd),
            suds_seek(fd, 0),        suds_rewind(fd),              suds_check_descriptor(fd),
        };
        for (int32_t result : results)
            EXPECT_EQ(result, 0);
        // On a bad descriptor, read_struct also zeroes the buffer's type and data_length.
        EXPECT_EQ(suds_read_struct(fd, &buf), 0);
        EXPECT_EQ(buf.type, 0);
        EXPECT_EQ(buf.data_length, 0);
        EXPECT_EQ(suds_struct_position(fd), -1);
        EXPECT_EQ(suds_tell(fd), -1);
        EXPECT_STREQ(suds_message, "ERROR: Invalid file descriptor!");
    }
    // A call on a valid descriptor clears suds_message, and the same holds when a stale message
    // was set just before.
    EXPECT_EQ(suds_struct_position(open_fd), 0);
    EXPECT_STREQ(suds_message, "");
    suds_set_message("stale");
    EXPECT_EQ(suds_tell(open_fd), 0);
    EXPECT_STREQ(suds_message, "");
}

TEST_F(SudsFile, LongPathsAreCutInTheStoredCopyAndInMessages)
{
    // A real file whose path is far longer than the 259 stored characters.
    std::string dir = scratch("long") + "/" + std::string(200, 'd') + "/" + std::string(200, 'e');
    std::filesystem::create_directories(dir);
    std::string path = dir + "/long.sud";
    std::filesystem::copy_file(fixture("three.sud"), path);

    int16_t fd = suds_open(path.c_str(), SUDS_MODE_READ);
    ASSERT_GT(fd, 0);
    SudsStructBuffer buf;
    buf.type = SudsType::Comment;
    EXPECT_EQ(suds_write_struct(fd, &buf), 0);
    // The message is built from the path cut to 259 characters and is then cut to 255 characters
    // itself.
    std::string expected = "ERROR: File open in read only mode: " + path.substr(0, 259);
    EXPECT_EQ(strlen(suds_message), 255u);
    EXPECT_EQ(std::string(suds_message), expected.substr(0, 255));

    // The "Unable to open" message is cut to 255 characters as well.
    EXPECT_EQ(suds_open((path + ".none").c_str(), SUDS_MODE_READ), 0);
    EXPECT_EQ(strlen(suds_message), 255u);
}

TEST(SudsStrUpper, OnlyLettersAToZChange)
{
    struct Case {
        const char *in;
        const char *out;
    };
    // Only a to z change. Digits, punctuation and bytes above 127 stay as they are, and an empty
    // string stays empty.
    const Case cases[] = {
        {"abc.sud", "ABC.SUD"},
        {"/tmp/x9:y z", "/TMP/X9:Y Z"},
        {"Mixed_Case-{}`~", "MIXED_CASE-{}`~"},
        {"\xe9t\xe9\xff", "\xe9T\xe9\xff"},
        {"", ""},
    };
    for (const Case &c : cases) {
        std::string text = c.in;
        str_upper(text.data());
        EXPECT_EQ(text, c.out);
    }
}

}  // namespace
