// What the fuzz targets share: an input read as fields ended by zero bytes
// (texts, and numbers written in decimal, which libFuzzer mutates as such),
// so that a seed is a few readable lines; and the ICU set-up of the tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "util/icu.h"

struct FuzzInput {
  const char *data;
  size_t size;
  size_t at;
};

inline FuzzInput FuzzInputOf(const uint8_t *data, size_t size) {
  return FuzzInput{reinterpret_cast<const char *>(data), size, 0};
}

inline bool FuzzAtEnd(const FuzzInput *in) { return in->at >= in->size; }

// The next field: the bytes up to the next zero byte or the end.
inline std::string FuzzText(FuzzInput *in) {
  size_t start = in->at;
  while (in->at < in->size && in->data[in->at]) in->at++;
  std::string text(in->data + start, in->at - start);
  if (in->at < in->size) in->at++;
  return text;
}

// The rest of the input, zero bytes and all.
inline std::string FuzzRest(FuzzInput *in) {
  std::string rest(in->data + in->at, in->size - in->at);
  in->at = in->size;
  return rest;
}

// The next field read as a decimal number, clamped to 32 bits; 0 when it
// has no digits.
inline int32_t FuzzNumber(FuzzInput *in) {
  long long value = strtoll(FuzzText(in).c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return (int32_t)value;
}

// A number in [0, count).
inline uint32_t FuzzChoice(FuzzInput *in, uint32_t count) {
  return (uint32_t)FuzzNumber(in) % count;
}

// ICU's default locale and converter data as the test suites set them: an
// ordinary locale (under the C locale ICU collates by code), and the
// generated stand-ins of the editor's converters, named in Windows form.
inline void FuzzUseIcu() {
  _putenv_s("LC_ALL", "en_US.UTF-8");
  std::string path = std::string("Z:") + QUILLON_ICU_DATA_DIR;
  for (char &c : path)
    if (c == '/') c = '\\';
  IcuSetDataDirectory(path.c_str());
}
