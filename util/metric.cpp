// 16.16 fixed-point arithmetic.
#include "util/metric.h"

#include <cmath>

#include "util/memory.h"

// Exact 64-bit intermediates give the truncated-toward-zero results that the
// 16-bit-half and shift-and-subtract forms aim at, without their rounding.
// MetricMulDiv alone keeps its halving steps, whose rounding is part of its
// results.

int32_t MetricOverflow;

// A quotient that does not fit 32 bits counts as an overflow and saturates.
static Metric MetricSaturate(int64_t value) {
  if (value >= INT32_MIN && value <= INT32_MAX) return (Metric)value;
  MetricOverflow++;
  return value > 0 ? INT32_MAX : INT32_MIN;
}

Metric MetricFromReal(double x) { return (Metric)(x * 65536.0); }

double MetricToReal(Metric m) { return (double)((float)m * (1.0f / 65536.0f)); }

Metric MetricMul(Metric a, Metric b) { return (Metric)((int64_t)a * b / MetricOne); }

Metric MetricDiv(Metric a, Metric b) {
  if (b == 0) {
    MetricOverflow++;
    AssertFailed();
  }
  if (b == MetricOne) return a;
  return MetricSaturate((int64_t)a * MetricOne / b);
}

Metric MetricRatio(int32_t a, int32_t b) {
  if (b == 0) {
    MetricOverflow++;
    AssertFailed();
  }
  return MetricSaturate((int64_t)a * MetricOne / b);
}

Metric MetricSquare(Metric a) {
  int64_t magnitude = a < 0 ? -(int64_t)a : a;
  return MetricSaturate(magnitude * magnitude / MetricOne);
}

Metric MetricSqrt(Metric a) {
  if (a < 0) AssertFailed();
  if (a == 0) return 0;
  int64_t x = a;
  for (int round = 0; round < 50; round++) {
    int64_t next = ((int64_t)MetricDiv(a, (Metric)x) + x) / 2;
    int64_t step = next - x;
    x = next;
    if (step >= -16 && step <= 16) return (Metric)x;
  }
  return (Metric)(sqrt(a / 65536.0) * 65536.0);
}

static uint32_t MetricMagnitude(Metric m) { return m < 0 ? 0u - (uint32_t)m : (uint32_t)m; }

// a * b / d on magnitudes: while b or d exceeds one point both are halved, so
// that the quotient comes from a long division in two 15-bit digits. Only the
// halving loses precision, and that rounding is part of the results callers
// get. A divisor that halves to zero leaves no digits to divide by; the
// quotient is then taken from the operands as they came.
Metric MetricMulDiv(Metric a, Metric b, Metric d) {
  if (d == 0) AssertFailed();
  uint32_t magnitude = MetricMagnitude(a), factor = MetricMagnitude(b);
  uint32_t divisor = MetricMagnitude(d);
  while (factor > (uint32_t)MetricOne || divisor > (uint32_t)MetricOne) {
    factor >>= 1;
    divisor >>= 1;
  }
  uint64_t quotient;
  if (divisor == 0) {
    quotient = (uint64_t)magnitude * MetricMagnitude(b) / MetricMagnitude(d);
  } else {
    uint64_t high = (uint64_t)(magnitude >> 15) * factor;
    uint64_t low = (high % divisor << 15) + (uint64_t)(magnitude & 0x7FFF) * factor;
    quotient = (high / divisor << 15) + low / divisor;
  }
  if (quotient >= (1u << 30)) MetricOverflow = 1;
  if ((a < 0) != ((b < 0) != (d < 0)))
    return quotient >= 0x80000000u ? INT32_MIN : (Metric)-(int64_t)quotient;
  return quotient > INT32_MAX ? INT32_MAX : (Metric)quotient;
}

int MetricNearlyEqual(Metric a, Metric b) {
  int64_t difference = (int64_t)a - b;
  return difference > -16 && difference < 16;
}

Metric AngleNormalize(Metric angle) { return AngleNormalizeFrom(angle, 0); }

Metric AngleNormalizeFrom(Metric angle, Metric base) {
  int64_t offset = ((int64_t)angle - base) % AngleFullTurn;
  if (offset < 0) offset += AngleFullTurn;
  return (Metric)(base + offset);
}
