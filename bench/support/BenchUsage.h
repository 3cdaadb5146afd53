#pragma once
// The command line every benchmark shares: --help (or -h) prints the benchmark's usage on stdout and
// exits 0; an option it does not take is refused with the usage on stderr and exit 2, before any
// work. A negative number and "-" alone are arguments, not options.
//
//   fwbench::AnswerUsage(argc, argv,
//                        "usage: bench_x [frames]\n"
//                        "  frames  frames timed (default 30)\n"
//                        "Prints ...\n");

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace fwbench {

inline bool IsNumberArgument(const char* text) {
    char* end = nullptr;
    std::strtod(text, &end);
    return end != text && *end == '\0';
}

// `options`: the options the benchmark takes (the name before any "=").
inline void AnswerUsage(int argc, char** argv, const char* usage, std::initializer_list<const char*> options = {}) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            std::fflush(stdout);
            std::exit(0);
        }
    }
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-' || arg[1] == '\0' || IsNumberArgument(arg)) {
            continue;
        }
        const std::string name(arg, std::strcspn(arg, "="));
        bool known = false;
        for (const char* option : options) {
            known = known || name == option;
        }
        if (!known) {
            std::fprintf(stderr, "%s: unknown option %s\n", argv[0], arg);
            std::fputs(usage, stderr);
            std::exit(2);
        }
    }
}

}  // namespace fwbench
