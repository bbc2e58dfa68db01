.pragma library

// The one way numbers are read from and written into the fields a user types
// them in, in the notation of a language (a QML locale): decimal digits, at
// most one decimal separator of that language with digits after it, a minus
// sign in front, nothing else. No group separators, no exponent, no
// hexadecimal: "1.500" in German or "2,5" in English is no number here,
// rather than 1500 or 25, and "0x1F" or "1e1" is no number at all.

function escaped(text) {
    return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")
}

/**
 * The number that @p text writes in the notation of @p locale with at most
 * @p decimals decimals, or NaN: a number with more decimals is refused
 * rather than rounded.
 */
function parse(text, locale, decimals) {
    var pattern = new RegExp("^(" + escaped(locale.negativeSign) + "|-)?([0-9]*)(?:"
                             + escaped(locale.decimalPoint) + "([0-9]+))?$")
    var match = pattern.exec(String(text).trim())
    if (!match || (match[2] === "" && match[3] === undefined))
        return NaN
    var fraction = match[3] || ""
    if (fraction.length > decimals)
        return NaN
    // Digits and a point only: read as written.
    var number = Number((match[2] || "0") + "." + (fraction || "0"))
    return match[1] ? -number : number
}

/**
 * @p value in the notation of @p locale, rounded to @p maxDecimals decimals
 * and showing at least @p minDecimals of them (the zeros beyond dropped), as
 * parse() reads it back; empty for a value that is no finite number.
 */
function format(value, locale, minDecimals, maxDecimals) {
    // Beyond 1e21 toFixed() writes an exponent; no field holds such a number.
    if (typeof value !== "number" || !isFinite(value) || Math.abs(value) >= 1e21)
        return ""
    var text = Math.abs(value).toFixed(maxDecimals)
    var point = text.indexOf(".")
    if (point >= 0) {
        var end = text.length
        while (end > point + 1 + minDecimals && text.charAt(end - 1) === "0")
            --end
        text = text.substring(0, end === point + 1 ? point : end).replace(".", locale.decimalPoint)
    }
    // A value rounded to zero shows no sign.
    return value < 0 && /[1-9]/.test(text) ? locale.negativeSign + text : text
}
