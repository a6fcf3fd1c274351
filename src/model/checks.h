// Invariant checks, made where MME_CHECKS is defined: the tests, the sanitizer build and the
// fuzzers prove them; a plain release leaves them out.
#pragma once

#include <cstdio>
#include <cstdlib>

#ifdef MME_CHECKS
#define MME_ASSERT(cond)                                                                       \
  ((cond) ? (void)0                                                                            \
          : (std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #cond), \
             std::abort()))
#else
// Not evaluated, but the variables it names count as used.
#define MME_ASSERT(cond) ((void)sizeof((cond) ? 1 : 0))
#endif

namespace mme {

#ifdef MME_CHECKS
constexpr bool kChecksOn = true;
#else
constexpr bool kChecksOn = false;
#endif

struct MenuData;
struct EditorState;

// What the document promises: both lists linked both ways from their first record to the
// empty last one, the counts equal to the lists, every key array sized and terminated, every
// title within its 25 characters, and every reference naming a real record of its list.
// Aborts with the failed condition on standard error.
void checkDocument(const MenuData& doc);
// The editor state's current menu, option and macro are none or records of the document.
void checkEditorState(const MenuData& doc, const EditorState& state);

}  // namespace mme
