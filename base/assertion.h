#pragma once

// DEMO_ASSERT(condition): checks an invariant of the code (never of the input, which is
// checked always and told to the user) in the debug and asan builds, where a broken one prints
// where it broke and aborts. In other builds the condition is compiled but not evaluated.

#if DEMO_ASSERTIONS

#include <cstdio>
#include <cstdlib>

#define DEMO_ASSERT(condition)                                                                   \
  ((condition)                                                                                   \
       ? static_cast<void>(0)                                                                    \
       : (std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition), \
          std::abort()))

#else

#define DEMO_ASSERT(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))

#endif
