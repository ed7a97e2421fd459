// A property value of the offline host: what a property of an object reads
// as and what a write passes, whatever slot carried it. One record holds every
// type the model keeps; `type` says which of its fields are meant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FmTextLoc {
  uint32_t object;  // a paragraph, or 0
  int32_t offset;   // from 0; FmOffsetEnd for the end of the paragraph
};

struct FmTextRange {
  FmTextLoc start, end;
};

// The value types of the host interface's records that the model keeps.
enum FmValueType : int32_t {
  FmValueNone = 0,  // a property the object does not carry
  FmValueInt = 1,
  FmValueMetric = 2,
  FmValueString = 3,
  FmValueId = 4,
  FmValueInts = 5,
  FmValueStrings = 6,
  FmValueRange = 10,
  FmValueMetrics = 13,
};

struct FmValue {
  FmValueType type = FmValueNone;
  int32_t number = 0;  // int, metric and id values
  std::string text;
  bool nullText = false;  // a string value that is absent rather than empty
  FmTextRange range = {};
  std::vector<int32_t> numbers;  // ints and metrics lists
  std::vector<std::string> strings;
};

// A numbered value: an entry of a property list.
struct FmProperty {
  int32_t number;
  FmValue value;
};

FmValue FmIntValue(int32_t number);
FmValue FmIdValue(uint32_t id);
FmValue FmMetricValue(int32_t metric);
FmValue FmStringValue(const char *text);  // null gives an absent text
FmValue FmTextValue(const std::string &text);
FmValue FmRangeValue(const FmTextRange &range);
FmValue FmIntsValue(const std::vector<int32_t> &numbers);
FmValue FmMetricsValue(const std::vector<int32_t> &metrics);

// Int, metric and id values are numbers; a number is taken from any of them.
bool FmValueIsNumber(const FmValue &value);
