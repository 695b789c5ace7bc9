// A fresh scratch directory per test, removed with everything in it at the
// end; tests build their fixtures inside it.
#pragma once
#include <string>

struct ScratchDir {
    std::string path;
    ScratchDir();
    ~ScratchDir();
    // path + "/" + name
    std::string file(const char *name) const;
    // Creates the file name holding text; returns its path.
    std::string write(const char *name, const std::string &text) const;
};

// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::string &path);
