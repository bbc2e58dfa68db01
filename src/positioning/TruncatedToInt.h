#pragma once

#include <limits>
#include <optional>

/**
 * @p value truncated toward zero, when it is a finite number whose truncation
 * an int can hold; nothing otherwise. Sources, files and stored tracks carry
 * whatever they like, and converting anything else to int would be undefined.
 */
inline std::optional<int> truncatedToInt(double value)
{
    const double below = double(std::numeric_limits<int>::min()) - 1.0;
    const double above = double(std::numeric_limits<int>::max()) + 1.0;
    if (!(value > below && value < above))
        return std::nullopt;
    return static_cast<int>(value);
}
