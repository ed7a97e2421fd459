// Making the offline host's property values.
#include "host/value.h"

FmValue FmIntValue(int32_t number) {
  FmValue v;
  v.type = FmValueInt;
  v.number = number;
  return v;
}

FmValue FmMetricValue(int32_t metric) {
  FmValue v;
  v.type = FmValueMetric;
  v.number = metric;
  return v;
}

FmValue FmIdValue(uint32_t id) {
  FmValue v;
  v.type = FmValueId;
  // The id's bits are kept as they are: an id above the int32_t maximum reads as negative, and
  // casting back to uint32_t recovers it.
  v.number = (int32_t)id;
  return v;
}

FmValue FmStringValue(const char *text) {
  FmValue v;
  v.type = FmValueString;
  v.text = text ? text : "";
  // nullText is what tells a null text from an empty one, since both leave the text empty.
  v.nullText = !text;
  return v;
}

FmValue FmTextValue(const std::string &text) {
  FmValue v;
  v.type = FmValueString;
  // nullText is not set here and keeps its default.
  v.text = text;
  return v;
}

FmValue FmRangeValue(const FmTextRange &range) {
  FmValue v;
  v.type = FmValueRange;
  v.range = range;
  return v;
}

FmValue FmIntsValue(const std::vector<int32_t> &numbers) {
  FmValue v;
  v.type = FmValueInts;
  v.numbers = numbers;
  return v;
}

FmValue FmMetricsValue(const std::vector<int32_t> &metrics) {
  FmValue v;
  v.type = FmValueMetrics;
  // Ints and metrics share the same numbers field; only the type tells them apart.
  v.numbers = metrics;
  return v;
}

bool FmValueIsNumber(const FmValue &v) {
  // Strings, ranges and both list types are not numbers.
  return v.type == FmValueInt || v.type == FmValueId || v.type == FmValueMetric;
}
