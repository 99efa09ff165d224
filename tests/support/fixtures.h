#pragma once

#include <gtest/gtest.h>

#include <string>

// The reference archives written by the format's own packing tool, beside the checkout.
std::string FixtureFolder();
std::string FixturePath(const std::string& name);
bool FixturesPresent();

#define SKIP_WITHOUT_FIXTURES()                                                               \
  do {                                                                                        \
    if (!FixturesPresent()) GTEST_SKIP() << "reference archives absent: " << FixtureFolder(); \
  } while (false)
