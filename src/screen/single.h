// SPDX-License-Identifier: GPL-2.0-or-later
// The demo's numbers: every value is kept as an IEEE single, every expression is evaluated with a
// mantissa of at least 64 bits and rounded once, to nearest with ties to even, when it is stored.
// x86-64 evaluates in x87 extended precision; WebAssembly's long double is IEEE quad, whose
// results rounded to single are the same for every value the demo computes.
#pragma once

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <cmath>
#include <limits>

namespace zorblane {

static_assert(std::numeric_limits<long double>::digits >= 64,
              "the demo's arithmetic needs a long double of at least 64 bits of mantissa");
static_assert(std::numeric_limits<float>::is_iec559, "singles must be IEEE 754 binary32");

using Extended = long double;

// Rounds an extended value to single under the default rounding mode: nearest, ties to even.
inline float to_single(Extended value) {
    return static_cast<float>(value);
}

// A single as an integer (a pixel coordinate, a palette value): nearest, ties to even. This is
// what lrint does under the default rounding mode, which the program never changes, without the
// call into the library: cvtss2si rounds by that mode. For values of magnitude below 2^63.
inline long round_to_integer(float value) {
#if defined(__x86_64__)
    return _mm_cvtss_si64(_mm_set_ss(value));
#else
    return std::lrint(value);  // WebAssembly: the same rounding, through the library
#endif
}

}  // namespace zorblane
