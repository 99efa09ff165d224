#include "app/start_up.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "archive/load_failure.h"
#include "stage/load_interrupted.h"

namespace {

// What the loading message box says for each way a load can end.
TEST(StartUp, EveryLoadFailureIsSaidInTheSystemsWords) {
  EXPECT_EQ(LoadFailureOf([] {}), "");
  EXPECT_EQ(LoadFailureOf([] { throw LoadFailure("Cannot open file demo.dat"); }),
            "Cannot open file demo.dat");
  // Memory a file's claim asks for is damage, not std::bad_alloc.
  EXPECT_EQ(LoadFailureOf([] { throw std::bad_alloc(); }), "Damaged data");
  EXPECT_EQ(LoadFailureOf([] { throw std::bad_array_new_length(); }), "Damaged data");
  EXPECT_EQ(LoadFailureOf([] { throw std::runtime_error("something else"); }), "something else");
  // The user's Esc is no failure: the player ends without a message.
  EXPECT_THROW(LoadFailureOf([] { throw LoadInterrupted(); }), LoadInterrupted);
}

}  // namespace
