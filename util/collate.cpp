// Whole-string collation.
#include "util/collate.h"

#include "util/encoding.h"
#include "util/icu.h"
#include "util/mbstr.h"
#include "util/memory.h"
#include "util/str.h"

// Each call opens and closes its own collator, so nothing is kept between calls. A null string
// compares as the empty string.
static int CollateWith(const char *a, const char *b, int strength) {
  IcuCollator *collator = OpenCollator(strength, true);
  if (!collator) return 0;
  WCHAR *unitsA = reinterpret_cast<WCHAR *>(ConvertText(StrOrEmpty(a), "UTF-8", "UTF-16", 1, 0));
  WCHAR *unitsB = reinterpret_cast<WCHAR *>(ConvertText(StrOrEmpty(b), "UTF-8", "UTF-16", 1, 0));
  // A length of -1 lets ICU stop at the zero unit that ConvertText ends each result with. A failed
  // conversion compares as equal.
  int order = unitsA && unitsB ? IcuCollatorCompare(collator, unitsA, -1, unitsB, -1) : 0;
  MemFree(unitsA);
  MemFree(unitsB);
  IcuCollatorClose(collator);
  return order;
}

int CollateCompare(const char *a, const char *b) { return CollateWith(a, b, IcuTertiary); }

// Secondary strength ignores case but still orders accents.
int CollateCompareNoCase(const char *a, const char *b) { return CollateWith(a, b, IcuSecondary); }
