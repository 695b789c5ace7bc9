// Test-only fixture tool built on the field's own Mini-SEED library: packs
// int32 random walks into 4096-byte Steim-1 records, and dumps what that
// library reads back from a file, so MORIVAN is checked against an
// independent writer and reader.
//   mseed_fixture pack OUT    two events, records with sequence 1 2 3 1 2
//   mseed_fixture dump FILE   one "record" line per record, then its samples
#include <libmseed.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct PackTarget {
    FILE *out;
    int records;
};

void write_record(char *record, int length, void *handler_data)
{
    PackTarget *target = static_cast<PackTarget *>(handler_data);
    if (fwrite(record, 1, static_cast<size_t>(length), target->out) !=
        static_cast<size_t>(length)) {
        fprintf(stderr, "write failed\n");
        exit(2);
    }
    ++target->records;
}

// A random walk whose steps need 8-bit, 16-bit and 32-bit differences.
std::vector<int32_t> random_walk(std::mt19937 &random, int count, int32_t start)
{
    std::vector<int32_t> samples;
    int32_t value = start;
    for (int i = 0; i < count; ++i) {
        int width = static_cast<int>(random() % 3);
        int32_t limit = width == 0 ? 120 : width == 1 ? 30000 : 8000000;
        int32_t floor = width == 0 ? 0 : width == 1 ? 200 : 40000;
        int32_t step = floor + static_cast<int32_t>(random() % static_cast<uint32_t>(limit - floor));
        value += (random() & 1) ? step : -step;
        samples.push_back(value);
    }
    return samples;
}

// Packs one event: one record per entry of counts, sequence numbers from 1.
int pack_event(PackTarget *target, std::mt19937 &random, hptime_t start, double rate,
               const std::vector<int> &counts)
{
    int32_t value = 1000;
    hptime_t record_start = start;
    for (size_t r = 0; r < counts.size(); ++r) {
        std::vector<int32_t> samples = random_walk(random, counts[r], value);
        value = samples.back();
        MSRecord *msr = msr_init(nullptr);
        strcpy(msr->network, "XX");
        strcpy(msr->station, "ABC");
        strcpy(msr->location, "00");
        strcpy(msr->channel, "HHZ");
        msr->dataquality = 'D';
        msr->starttime = record_start;
        msr->samprate = rate;
        msr->reclen = 4096;
        msr->encoding = DE_STEIM1;
        msr->byteorder = 1;
        msr->sequence_number = static_cast<int32_t>(r + 1);
        msr->datasamples = samples.data();
        msr->numsamples = static_cast<int64_t>(samples.size());
        msr->sampletype = 'i';
        int before = target->records;
        int64_t packed = 0;
        if (msr_pack(msr, write_record, target, &packed, 1, 0) != 1 ||
            packed != counts[r] || target->records != before + 1) {
            fprintf(stderr, "record %zu did not pack into one record\n", r + 1);
            return 2;
        }
        msr->datasamples = nullptr;
        msr_free(&msr);
        record_start += static_cast<hptime_t>(counts[r] * (HPTMODULUS / rate));
    }
    return 0;
}

int pack(const char *path)
{
    PackTarget target = {fopen(path, "wb"), 0};
    if (target.out == nullptr)
        return 2;
    std::mt19937 random(20030615);
    int status = pack_event(&target, random, ms_time2hptime(2003, 166, 14, 30, 12, 500000),
                            40.0, {600, 350, 10});
    if (status == 0)
        status = pack_event(&target, random, ms_time2hptime(2003, 166, 16, 0, 0, 0), 0.5,
                            {800, 200});
    fclose(target.out);
    return status;
}

int dump(const char *path)
{
    MSRecord *msr = nullptr;
    int status;
    while ((status = ms_readmsr(&msr, path, 0, nullptr, nullptr, 1, 1, 0)) == MS_NOERROR) {
        printf("record %d %" PRId64 " %.9g %" PRId64 "\n", msr->sequence_number,
               static_cast<int64_t>(msr->starttime), msr->samprate, msr->numsamples);
        const int32_t *samples = static_cast<const int32_t *>(msr->datasamples);
        for (int64_t i = 0; i < msr->numsamples; ++i)
            printf("%d%c", samples[i], i + 1 == msr->numsamples ? '\n' : ' ');
    }
    ms_readmsr(&msr, nullptr, 0, nullptr, nullptr, 0, 0, 0);
    return status == MS_ENDOFFILE ? 0 : 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "pack") == 0)
        return pack(argv[2]);
    if (argc == 3 && strcmp(argv[1], "dump") == 0)
        return dump(argv[2]);
    fprintf(stderr, "usage: mseed_fixture pack|dump FILE\n");
    return 2;
}
