// Whole-string collation: -1, 0 or 1 for UTF-8 strings in the default
// locale's order; 0 when no collator can be opened. The strings reach ICU
// through the UTF-16 converter, so collation sits above the encodings.
#pragma once

int CollateCompare(const char *a, const char *b);
int CollateCompareNoCase(const char *a, const char *b);
