#pragma once
// exp, log, sin and cos of a double or an x87 extended value, correctly
// rounded to that format (to nearest, ties to even, in its exponent range and
// with its subnormal values), as MPFR computes them at 53 or 64 bits: so that
// no picture in those formats depends on one C library's approximations.
// Log of a value not above 0 is the caller's to refuse.
namespace fx {

double CorrectExp(double a);
double CorrectLog(double a);
double CorrectSin(double a);
double CorrectCos(double a);
long double CorrectExp(long double a);
long double CorrectLog(long double a);
long double CorrectSin(long double a);
long double CorrectCos(long double a);

}  // namespace fx
