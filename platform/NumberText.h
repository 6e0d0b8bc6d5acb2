#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

// Number text that every stored file holds must not depend on LC_NUMERIC
// (Qt switches the process locale on start). These run printf and strtod
// under the "C" locale of the calling thread only.

std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatC(const char* format, va_list args);

// Numbers as field texts: fixed notation with the decimals given, and
// "%.*E" with that many decimals (a two-digit exponent at least, as
// printf writes it). Halves round away from zero, as dBASE rounds, on the
// decimal value the user sees: the shortest decimal that reads back as
// the same double (any decimal of up to 15 digits is that of its own
// double), so 2.5 gives 3 and 2.675 at two decimals 2.68, although the
// double lies just below 2.675. Digits past that decimal are 0. A result
// of zero has no sign; infinities and NaN are written as printf writes
// them. Negative decimals mean 6, as printf's.
std::string FormatFixedC(double value, int decimals);
std::string FormatExponentC(double value, int decimals);

// strtod under the C locale. Leading blanks are skipped; *consumed gets the
// number of characters read (0 when no number stands there).
double ParseDoubleC(std::string_view text, size_t* consumed = nullptr);

// atof and atoi as the stored texts expect them: leading blanks skipped,
// the longest number prefix read, 0 when none. atoi saturates at the int limits.
double AtofC(std::string_view text);
int AtoiC(std::string_view text);
long long AtollC(std::string_view text);
// Reads up to count reals the way sscanf's "%lf %lf ..." does; the number read.
int ScanRealsC(std::string_view text, double* out, int count);

// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(char c);
