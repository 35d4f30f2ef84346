#include <gtest/gtest.h>

#include "netns.hpp"

// Entry point of the tests that need a network of their own: the namespace is taken before
// GoogleTest (or anything else) starts a thread, so every later thread and child shares it.
int main(int argc, char** argv) {
    tovra::test::enterPrivateNetwork();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
