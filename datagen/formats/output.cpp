// output.cpp -- paths into the data tree and the generator's sources.
#include "formats/output.h"

#include <cstdio>
#include <filesystem>

namespace {
// Maps relative names onto the data and source roots and counts failed writes, all held in
// file-wide state. Until output_init sets them, both roots are the current folder. The save
// functions build the path, write the picture and pass a failure to output_failed, so a run
// continues and the total is read afterwards.
std::string g_data_root = ".";
std::string g_source_dir = ".";
int g_failures = 0;
} // namespace

void output_init(const std::string &data_root, const std::string &source_dir) {
    g_data_root = data_root;
    g_source_dir = source_dir;
}

std::string output_path(const std::string &relative) {
    std::filesystem::path p = std::filesystem::path(g_data_root) / relative;
    std::error_code ec;
    // With the error code form a failure here does not throw; it shows when the file is opened.
    std::filesystem::create_directories(p.parent_path(), ec);
    return p.string();
}

std::string source_path(const std::string &relative) {
    return (std::filesystem::path(g_source_dir) / relative).string();
}

void output_failed(const std::string &relative) {
    std::fprintf(stderr, "pinecrest-datagen: cannot write %s\n", relative.c_str());
    ++g_failures;
}

int output_failures() { return g_failures; }

void save_tga(const std::string &relative, const Image &img, bool with_alpha) {
    if (!write_tga(output_path(relative), img, with_alpha))
        output_failed(relative);
}

void save_pcx(const std::string &relative, const Image &img) {
    if (!write_pcx24(output_path(relative), img))
        output_failed(relative);
}
