#pragma once

/**
 * The rounding of real values written to the application database: the file
 * holds coordinates to 11 decimal places and every other real to six
 * significant digits, exactly as printf's "%.11f" and "%.6g" would print them.
 *
 * Both functions give the double nearest to that decimal text, without going
 * through text in all but a few near-tie cases. NaN and infinities pass
 * unchanged.
 */
namespace StoredReal {

/// @p value rounded to six significant digits.
double significant(double value);

/// @p value rounded to 11 decimal places.
double coordinate(double value);

} // namespace StoredReal
