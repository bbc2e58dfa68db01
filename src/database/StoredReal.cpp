#include "StoredReal.h"

#include <charconv>
#include <cmath>

namespace {

constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The exact way: print as printf does, then read the text back.
double throughText(double value, std::chars_format format, int precision)
{
    char text[400];
    const auto printed = std::to_chars(text, text + sizeof text, value, format, precision);
    double result = value;
    std::from_chars(text, printed.ptr, result);
    return result;
}

// Rounds value * 10^shift to an integer r and returns r / 10^shift, the
// double nearest to the decimal r * 10^-shift (the quotient or product of two
// exactly held numbers is rounded once). @p margin bounds the error of the
// scaled value; a fraction that close to one half goes the exact way instead.
// Returns false when the fast way cannot decide.
bool roundScaled(double value, int shift, double margin, double &result)
{
    if (shift < -22 || shift > 22)
        return false;
    const double scale = powersOfTen[shift < 0 ? -shift : shift];
    const double scaled = shift >= 0 ? value * scale : value / scale;
    const double fraction = std::fabs(scaled - std::trunc(scaled));
    if (std::fabs(fraction - 0.5) < margin)
        return false;
    const double rounded = std::round(scaled);
    result = shift >= 0 ? rounded / scale : rounded * scale;
    return true;
}

} // namespace

namespace StoredReal {

double significant(double value)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    const double magnitude = std::fabs(value);
    if (magnitude < 1e-15 || magnitude > 1e15)
        return throughText(value, std::chars_format::general, 6);

    // log10 of the magnitude from its binary exponent: exact or one too small.
    int binaryExponent = 0;
    std::frexp(magnitude, &binaryExponent);
    int decimalExponent = int(std::floor((binaryExponent - 1) * 0.30102999566398120));
    const double top = decimalExponent + 1 >= 0 ? powersOfTen[decimalExponent + 1]
                                                : 1.0 / powersOfTen[-(decimalExponent + 1)];
    if (magnitude >= top)
        ++decimalExponent;

    // Six digits before the point: the scaled value lies below 10^6, so its
    // error stays far below the margin.
    double result = 0;
    if (roundScaled(value, 5 - decimalExponent, 1e-6, result))
        return result;
    return throughText(value, std::chars_format::general, 6);
}

double coordinate(double value)
{
    if (!std::isfinite(value))
        return value;
    // Below 1000 the value scaled by 10^11 stays under 2^47, where a double
    // still holds fractions of 1/64.
    double result = 0;
    if (std::fabs(value) < 1000 && roundScaled(value, 11, 0.02, result))
        return result;
    return throughText(value, std::chars_format::fixed, 11);
}

} // namespace StoredReal
