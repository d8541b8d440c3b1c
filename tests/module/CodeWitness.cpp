// A library that says when it is loaded: it writes the file TALIX_CODE_WITNESS names. Named
// by session rows as a driver library or a server extension, it must never be loaded.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void loaded()
{
    if (const char* file = std::getenv("TALIX_CODE_WITNESS")) {
        if (FILE* out = std::fopen(file, "w")) {
            std::fputs("loaded\n", out);
            std::fclose(out);
        }
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int talix_code_witness_init(void*, char**, const void*)
{
    return 1; // SQLITE_ERROR: an extension that refuses to start
}
