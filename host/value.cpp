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
  v.number = (int32_t)id;
  return v;
}

FmValue FmStringValue(const char *text) {
  FmValue v;
  v.type = FmValueString;
  v.text = text ? text : "";
  v.nullText = !text;
  return v;
}
