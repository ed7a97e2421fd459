// Byte strings.
//
// Strings are zero-terminated byte strings in the process encoding. Every
// string operation accepts null and treats it as the empty string unless its
// comment says otherwise. Strings returned as new belong to the caller, who
// frees them with MemFree.
#pragma once

#include <cstdint>

// Bounded operations take the whole buffer size (terminator included) and
// never write beyond it, whatever the size.

char *StrAlloc(uint32_t length);
char *StrDuplicate(const char *s);
char *StrDuplicateOrEmpty(const char *s);
const char *StrOrEmpty(const char *s);  // s, or "" for null
uint32_t StrLength(const char *s);
uint32_t StrLengthN(const char *s, uint32_t maximum);
void StrCopy(char *destination, const char *source);
uint32_t StrCopyN(char *destination, const char *source, uint32_t size);
uint32_t StrAppend(char *destination, const char *source);
uint32_t StrAppendN(char *destination, const char *source, uint32_t size);
uint32_t StrAppendPart(char *destination, const char *source, uint32_t n, uint32_t size);
uint32_t StrAppendChar(char *destination, int byte, uint32_t size);
uint32_t StrAppendInt(char *destination, int32_t value, uint32_t size);
void StrTruncate(char *buffer, uint32_t position);
void StrReverse(char *buffer, uint32_t size);
void StrTrimTrailingBlanks(char *s);
void StrTrimLeadingBlanks(char *s);
void StrRemoveChars(char *s, const char *set);
char *StrFindChar(const char *s, int byte);
char *StrFindLastChar(const char *s, int byte);
int StrFind(const char *s, const char *sub);
int StrFindNoCase(const char *s, const char *sub);
int StrEqual(const char *a, const char *b);
int StrEqualN(const char *a, const char *b, int n);
int StrEqualNoCase(const char *a, const char *b);
int StrEqualNNoCase(const char *a, const char *b, int n);
int StrEqualLoose(const char *a, const char *b);
int StrPrefix(const char *s, const char *prefix);
int StrPrefixN(const char *s, const char *prefix, uint32_t n);
int StrPrefixNoCase(const char *s, const char *prefix);
int StrSuffix(const char *s, const char *suffix);
int StrSuffixNoCase(const char *s, const char *suffix);
int StrCompare(const char *a, const char *b);
int StrCompareN(const char *a, const char *b, uint32_t n);
int StrCompareNoCase(const char *a, const char *b);
int StrCompareNNoCase(const char *a, const char *b, uint32_t n);
int StrCompareNoCaseThenCase(const char *a, const char *b);
int32_t StrToInt(const char *s);
int64_t StrToInt64(const char *s);
double StrToReal(const char *s);
