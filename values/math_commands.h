// The language's mathematical commands: trigonometry in degrees, power,
// root, absolute value, integer modulo, the box-overlap test and random
// integers.
#pragma once

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

double sinDegrees(double angle);
double cosDegrees(double angle);
double tanDegrees(double angle);
// From -180 to 180.
double atan2Degrees(double y, double x);
// Clamped: 90 from 1 up, -90 from -1 down; a NaN passes through.
double asinDegrees(double x);
// Clamped: 0 from 1 up, 180 from -1 down; a NaN passes through.
double acosDegrees(double x);

double power(double a, double b);
double squareRoot(double x);
// Only a value below 0 changes sign: -0 and NaN come back as they are.
double absoluteValue(double x);

// Remainder of the truncating division of int(a) by int(b), with the sign of
// a; 0 when int(b) is 0, and never a trap.
double integerModulo(double a, double b);

// 1.0 when the boxes overlap or touch; negative sizes span backwards.
double boxesOverlap(double x1, double y1, double w1, double h1, double x2, double y2, double w2,
                    double h2);

// A random integer from 0 to n inclusive (n truncated, a negative n giving
// 0); from 4294967295 up the full 32-bit draw.
double randomUpTo(double n);
