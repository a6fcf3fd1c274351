// Invariant checks that only debug builds make.
#pragma once

#include <cstdio>
#include <cstdlib>

#ifdef NDEBUG
#define MME_ASSERT(cond) ((void)0)
#else
#define MME_ASSERT(cond)                                                                       \
  ((cond) ? (void)0                                                                            \
          : (std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #cond), \
             std::abort()))
#endif
