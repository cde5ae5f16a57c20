// The elementary functions, built from the basic operations alone. The C libraries disagree in the
// last bit of theirs; these give the same bits everywhere, to within about 1e-15 of the truth.
#pragma once

namespace vexa::portable {

inline constexpr double pi = 3.14159265358979323846;

double exp(double x);
double log(double x);              // minus infinity at 0, not a number below
double atan2(double y, double x);  // of finite arguments

// The argument is in turns: 1 is a full circle.
double cos_turns(double turns);
inline double sin_turns(double turns) { return cos_turns(turns - 0.25); }

}  // namespace vexa::portable
