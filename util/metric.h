// 16.16 fixed-point arithmetic on page measures and angles.
#pragma once

#include <cstdint>

// 0x10000 is 1.0 (one point in page measures); a full turn is 0x1680000.

typedef int32_t Metric;

enum : int32_t { MetricOne = 0x10000, AngleFullTurn = 0x1680000 };

extern int32_t MetricOverflow;  // set or counted up when a result does not fit

Metric MetricFromReal(double x);
double MetricToReal(Metric m);
Metric MetricMul(Metric a, Metric b);
Metric MetricDiv(Metric a, Metric b);
Metric MetricRatio(int32_t a, int32_t b);
Metric MetricSquare(Metric a);
Metric MetricSqrt(Metric a);
Metric MetricMulDiv(Metric a, Metric b, Metric d);
int MetricNearlyEqual(Metric a, Metric b);
Metric AngleNormalize(Metric angle);
Metric AngleNormalizeFrom(Metric angle, Metric base);
