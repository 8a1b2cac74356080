// support.cpp -- what the fuzz targets share: Allegro started without a display,
// and fuzz input written to a file in a private scratch folder.
#include "support.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

void fuzz_start_allegro() {
    static bool started = false;
    if (started)
        return;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "fuzz: cannot start Allegro: %s\n", allegro_error);
        std::abort();
    }
    started = true;
}

const char *fuzz_scratch_dir() {
    static std::string dir;
    if (dir.empty()) {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pinecrest-fuzz.XXXXXX";
        if (!mkdtemp(&pattern[0]))
            std::abort();
        dir = pattern;
        // Left behind only by a crash: the runner removes the folders it made.
    }
    return dir.c_str();
}

const char *fuzz_write_file(const char *name, const uint8_t *data, size_t size) {
    static std::string path;
    path = std::string(fuzz_scratch_dir()) + "/" + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
    return path.c_str();
}
