#pragma once

/*
 * The colours of GlobalAppStyle, in meta-object order: X(name, light, dark).
 * Each value is a colour text that QML's colour type accepts ("#rrggbb" or
 * "#aarrggbb"), kept exactly as written here.
 */
#define OMBRELIN_APP_STYLE_COLORS(X) \
    X(backgroundColor, "#ffffff", "#000000") \
    X(defaultTextColor, "#333333", "#FFFFFF") \
    X(styleColor, "#5caa15", "#5caa15") \
    X(strokeColor, "#328930", "#328930") \
    X(hoveredColor, "#7dbb44", "#7dbb44") \
    X(focusedColor, "#4da6d8", "#4da6d8") \
    X(focusedTextColor, "#1288cb", "#1288cb") \
    X(focusedAndPressedColor, "#4595c2", "#4595c2") \
    X(focusedStrokeColor, "#2f86bb", "#2f86bb") \
    X(focusedAndPressedStrokeColor, "#266b96", "#266b96") \
    X(checkedFocusedAndPressedColor, "#3a7ca2", "#3a7ca2") \
    X(checkedAndPressedColor, "#4a8811", "#4a8811") \
    X(checkedAndPressedColorAlt, "#3c6f0e", "#3c6f0e") \
    X(pressedColor, "#457f10", "#457f10") \
    X(pressedColorAlt, "#539913", "#539913") \
    X(pressedStrokeColor, "#286e26", "#286e26") \
    X(invalidColor, "#dd0000", "#dd0000") \
    X(disabledColor, "#000000", "#e5e5e5") \
    X(disabledFillColor, "#d9d9d9", "#d9d9d9") \
    X(highlightColor, "#4da6d8", "#4da6d8") \
    X(selectedTextColor, "#ffffff", "#ffffff") \
    X(textSelectionColor, "#ceeaff", "#ceeaff") \
    X(textColor, "#1a1a1a", "#FFFFFF") \
    X(grooveColor, "#14000000", "#14000000") \
    X(lightFrameColor, "#cccccc", "#2f2f2f") \
    X(mediumFrameColor, "#b3b3b3", "#b3b3b3") \
    X(darkFrameColor, "#999999", "#999999") \
    X(alphaFrameColor, "#33000000", "#33000000") \
    X(selectionHandleColor, "#0668ec", "#0668ec") \
    X(flatFrameColor, "#fdfdfd", "#191919")
