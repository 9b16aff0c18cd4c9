#include "fuzz/target_setup.h"

#include <cstdio>

#include "core/tables.h"

void fault(const char* what, std::string_view text, const std::string& detail) {
    std::fprintf(stderr, "%s: \"%.*s\": %s\n", what, static_cast<int>(text.size()), text.data(),
                 detail.c_str());
    __builtin_trap();
}

// Called once before the first input: the targets need the tables that each main builds.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}
