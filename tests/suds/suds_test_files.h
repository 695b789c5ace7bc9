// Paths of the fixtures that make_fixtures.py writes, a scratch directory for
// files the tests create and a reader of whole files for byte comparisons.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

inline std::string fixture(const char *name)
{
    return std::string(SUDS_FIXTURE_DIR) + "/" + name;
}

// A fresh file name in a directory of this test process, removed at exit.
inline std::string scratch(const char *name)
{
    static const std::filesystem::path dir = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() /
                                  ("suds_tests_" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("suds_tests_" + std::to_string(getpid())),
                                        ignored);
        });
        return p;
    }();
    std::filesystem::path file = dir / name;
    std::filesystem::remove(file);
    return file.string();
}

inline std::vector<uint8_t> file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void put_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
