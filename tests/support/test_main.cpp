#include <gtest/gtest.h>

#include "core/tables.h"

// The one main of every test program: the tables are built once per process, before any test
// loads a position.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
