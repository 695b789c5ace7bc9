// The [KORVEN] section reader on small INI files: keys and their values,
// lists over several lines, the end of the section, and the period and
// damping lists that the oscillator and the log axes cannot use.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "ini_line.h"
#include "korven.h"

namespace {

// The tables as the program starts, before any INI file.
const std::vector<float> initial_periods(period_values, period_values + MAX_PERIODS);
const int16_t initial_period_count = num_periods;
const std::vector<float> initial_dampings(damping_values, damping_values + MAX_DAMPINGS);
const int16_t initial_damping_count = num_dampings;

class KorvenSettings : public testing::Test {
protected:
    void SetUp() override
    {
        std::copy(initial_periods.begin(), initial_periods.end(), period_values);
        num_periods = initial_period_count;
        std::copy(initial_dampings.begin(), initial_dampings.end(), damping_values);
        num_dampings = initial_damping_count;
        set_default_settings(&settings);
    }

    // Writes text as quorvel.ini and reads it; returns the reader's result.
    int16_t read(const std::string &text)
    {
        // CTest runs each case as its own process, side by side: one file per process.
        std::string path = testing::TempDir() + "korven_settings." + std::to_string(getpid()) + ".ini";
        FILE *file = fopen(path.c_str(), "wb");
        fputs(text.c_str(), file);
        fclose(file);
        snprintf(settings.ini_path, sizeof settings.ini_path, "%s", path.c_str());
        int16_t result = read_spectra_settings(&settings);
        remove(path.c_str());
        return result;
    }

    std::vector<float> periods() const { return {period_values, period_values + num_periods}; }
    std::vector<float> dampings() const { return {damping_values, damping_values + num_dampings}; }

    SpectraSettings settings;
};

// The default periods from their ranges: first, last and step in units of
// 0.0001 s, so no decimal step accumulates.
std::vector<float> default_periods()
{
    const int ranges[][3] = {
        {400, 500, 25},       {550, 1000, 50},      {1100, 2000, 100},   {2200, 5000, 200},
        {5500, 10000, 500},   {11000, 20000, 1000}, {22000, 50000, 2000}, {55000, 100000, 5000},
        {110000, 150000, 10000},
    };
    std::vector<float> periods;
    for (const auto &range : ranges)
        for (int v = range[0]; v <= range[1]; v += range[2])
            periods.push_back(static_cast<float>(v / 10000.0));
    for (double last : {17.5, 20.0, 25.0, 30.0})
        periods.push_back(static_cast<float>(last));
    return periods;
}

TEST_F(KorvenSettings, DefaultsWithoutAnIniFile)
{
    snprintf(settings.ini_path, sizeof settings.ini_path, "%s",
             (testing::TempDir() + "no_such_dir/quorvel.ini").c_str());
    EXPECT_EQ(read_spectra_settings(&settings), 0);
    EXPECT_EQ(periods().size(), 94u);
    EXPECT_EQ(periods(), default_periods());
    EXPECT_EQ(dampings(), (std::vector<float>{0.0f, 0.025f, 0.05f, 0.10f, 0.25f, 0.50f}));
    EXPECT_EQ(settings.baseline_samples, 200);
    EXPECT_EQ(settings.plot_mode, 2);
    EXPECT_EQ(settings.differentiate, 0);
    EXPECT_EQ(settings.spectrum_type, 2);
    EXPECT_EQ(settings.hardcopy, 1);
}

TEST_F(KorvenSettings, SingleValueKeys)
{
    struct Case {
        const char *line;
        int32_t baseline;
        int16_t hardcopy, differentiate, spectrum_type;
    };
    const Case cases[] = {
        {"BASELINE=500 samples", 500, 1, 0, 2},
        {"baseline = -3", -3, 1, 0, 2},
        {"BASELINE=99999999999", INT32_MAX, 1, 0, 2},
        {"BASELINE_LENGTH=50", 50, 1, 0, 2},  // a longer word matches too
        {"HARDCOPY=D", 200, 0, 0, 2},
        {"HARDCOPY=DISK", 200, 0, 0, 2},
        {"HARDCOPY=d", 200, 1, 0, 2},         // upper case only
        {"HARDCOPY=X", 200, 1, 0, 2},
        {"DIFFERENTIATE=Y", 200, 1, 1, 2},
        {"DIFFERENTIATE=y", 200, 1, 0, 2},
        {"SPECTRA=1", 200, 1, 0, 1},
        {"SPECTRA=3\r", 200, 1, 0, 3},
        {"SPECTRA=7", 200, 1, 0, 2},
        {"SPECTRA=-1", 200, 1, 0, 2},
        {"SPECTRA=65536", 200, 1, 0, 0},      // taken as a 16-bit number
        {"SPECTRA=65539", 200, 1, 0, 3},
        {"SPECTRA=99999999999", 200, 1, 0, 2},
        {"SPECTRA", 200, 1, 0, 0},            // no '=': the empty value, 0
        {"DSP_BASE_IO=300", 200, 1, 0, 2},
        {"; SPECTRA=1", 200, 1, 0, 2},
        {" SPECTRA=1", 200, 1, 0, 2},         // keys begin in the first column
    };
    for (const Case &c : cases) {
        SetUp();
        EXPECT_EQ(read(std::string("[KORVEN]\n") + c.line + "\n"), 1);
        EXPECT_EQ(settings.baseline_samples, c.baseline) << c.line;
        EXPECT_EQ(settings.hardcopy, c.hardcopy) << c.line;
        EXPECT_EQ(settings.differentiate, c.differentiate) << c.line;
        EXPECT_EQ(settings.spectrum_type, c.spectrum_type) << c.line;
    }
}

TEST_F(KorvenSettings, SectionFoundInAnyCaseAndEndedByTheNext)
{
    read("SPECTRA=0\n[OTHER]\nSPECTRA=1\n[korven]\r\n"
         "# comment\n\nSPECTRA=3\r\n[2.X_VEXIL]\nSPECTRA=0\nBASELINE=7\n");
    EXPECT_EQ(settings.spectrum_type, 3);
    EXPECT_EQ(settings.baseline_samples, 200);
}

TEST_F(KorvenSettings, Lists)
{
    struct Case {
        const char *text;
        std::vector<float> dampings;
        std::vector<float> periods;
        int16_t spectrum_type;
    };
    const std::vector<float> defaults_d = {0.0f, 0.025f, 0.05f, 0.10f, 0.25f, 0.50f};
    const std::vector<float> defaults_p = default_periods();
    const Case cases[] = {
        {"DAMPING_VALUES=0.02, 0.05,0.1\n", {0.02f, 0.05f, 0.1f}, defaults_p, 2},
        {"DAMPING_VALUES=\n", {0.0f}, defaults_p, 2},
        {"DAMPING_VALUES=0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9\n",
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}, defaults_p, 2},
        // A list goes on after a trailing comma, over comment lines.
        {"PERIOD_VALUES=0.1,0.2,\n; more\n0.5,1.0\nSPECTRA=1\n", defaults_d,
         {0.1f, 0.2f, 0.5f, 1.0f}, 1},
        // The key line that ends a continued list is consumed by it.
        {"PERIOD_VALUES=0.1,0.2,\n0.5,\nSPECTRA=1\nSPECTRA=3\n", defaults_d,
         {0.1f, 0.2f, 0.5f}, 3},
        // A section header that ends a continued list ends the section.
        {"PERIOD_VALUES=0.1,\n[NEXT]\nSPECTRA=1\n", defaults_d, {0.1f}, 2},
        {"PERIOD_VALUES=0.1\n[NEXT]\nSPECTRA=1\n", defaults_d, {0.1f}, 2},
        {"PERIOD_VALUES=0.1,0.2\r\nDAMPING_VALUES=0.05\r\n", {0.05f}, {0.1f, 0.2f}, 2},
        // Refused lists keep the defaults.
        {"PERIOD_VALUES=0.1,0.05\n", defaults_d, defaults_p, 2},
        {"PERIOD_VALUES=0.1,0.1\n", defaults_d, defaults_p, 2},
        {"PERIOD_VALUES=0,1\n", defaults_d, defaults_p, 2},
        {"PERIOD_VALUES=-1,2\n", defaults_d, defaults_p, 2},
        {"PERIOD_VALUES=inf\n", defaults_d, defaults_p, 2},
        {"PERIOD_VALUES=nan\n", defaults_d, defaults_p, 2},
        {"PERIOD_VALUES=1,1e38\n", defaults_d, defaults_p, 2},  // the axis would end at 1e39
        {"PERIOD_VALUES=1,1e37\n", defaults_d, {1.0f, 1.0e37f}, 2},
        {"PERIOD_VALUES=\n", defaults_d, defaults_p, 2},
        {"DAMPING_VALUES=0.05,1.0\n", defaults_d, defaults_p, 2},
        {"DAMPING_VALUES=-0.05\n", defaults_d, defaults_p, 2},
        {"DAMPING_VALUES=0.1,.05\n", defaults_d, defaults_p, 2},  // the second reads as 5
    };
    for (const Case &c : cases) {
        SetUp();
        read(std::string("[KORVEN]\n") + c.text);
        EXPECT_EQ(dampings(), c.dampings) << c.text;
        EXPECT_EQ(periods(), c.periods) << c.text;
        EXPECT_EQ(settings.spectrum_type, c.spectrum_type) << c.text;
    }
}

TEST_F(KorvenSettings, ThousandPeriodsFillTheTable)
{
    std::string text = "[KORVEN]\nPERIOD_VALUES=";
    for (int j = 1; j <= 1100; ++j)
        text += std::to_string(j) + (j % 20 == 0 ? ",\n" : ",");
    text += "9999\n";
    read(text);
    ASSERT_EQ(num_periods, MAX_PERIODS);
    EXPECT_EQ(period_values[0], 1.0f);
    EXPECT_EQ(period_values[MAX_PERIODS - 1], static_cast<float>(MAX_PERIODS));
}

// Lines are taken whole up to INI_LINE_MAX characters: the tail of a long
// comment is no key, and a long list line gives every entry. Past that the
// rest of a line is dropped with a warning that names the key.
TEST_F(KorvenSettings, LongLinesAreReadWhole)
{
    read("[KORVEN]\n;" + std::string(253, '-') + "SPECTRA=0\n");
    EXPECT_EQ(settings.spectrum_type, 2);

    // 120 periods on one line of 694 characters, as users write them.
    std::string list;
    std::vector<float> expected;
    for (int j = 1; j <= 120; ++j) {
        char entry[16];
        snprintf(entry, sizeof entry, "%s%.2f", j > 1 ? "," : "", j * 0.25);
        list += entry;
        expected.push_back(static_cast<float>(j * 0.25));
    }
    std::string line = "PERIOD_VALUES=" + list;
    ASSERT_EQ(line.size(), 694u);
    SetUp();
    testing::internal::CaptureStderr();
    read("[KORVEN]\n" + line + "\nSPECTRA=1\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(periods(), expected);
    EXPECT_EQ(settings.spectrum_type, 1);
}

TEST_F(KorvenSettings, TheRestOfAnOverLongLineIsDroppedWithAWarning)
{
    const std::string blanks(INI_LINE_MAX, ' ');
    const std::string warning = "\nWARNING: INI line longer than 16384 characters, the rest "
                                "ignored: PERIOD_VALUES\n";
    struct Case {
        std::string text;
        std::vector<float> periods;
        int16_t spectrum_type;
    } cases[] = {
        // The line after an over-long one is a line of its own.
        {"PERIOD_VALUES=1,2,3" + blanks + ",4\nSPECTRA=1\n", {1, 2, 3}, 1},
        {"PERIOD_VALUES = 1,2,3" + blanks + "SPECTRA=0\r\nSPECTRA=3\r\n", {1, 2, 3}, 3},
        // A continuation line is named by its list's key.
        {"PERIOD_VALUES=1,\n2," + blanks + "3\nSPECTRA=1\n", {1, 2}, 2},
    };
    for (const Case &c : cases) {
        SetUp();
        testing::internal::CaptureStderr();
        read("[KORVEN]\n" + c.text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), warning) << c.text.substr(0, 40);
        EXPECT_EQ(periods(), c.periods) << c.text.substr(0, 40);
        EXPECT_EQ(settings.spectrum_type, c.spectrum_type) << c.text.substr(0, 40);
    }
    // Long comments and lines outside the section are cut without a word.
    SetUp();
    testing::internal::CaptureStderr();
    read("[NESKAR]\nX=" + blanks + "\n[KORVEN]\n;" + blanks + "SPECTRA=0\nSPECTRA=1\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(settings.spectrum_type, 1);
}

}  // namespace
