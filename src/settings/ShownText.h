#pragma once

#include <QString>

/**
 * The bounds of texts from outside that are shown to the user: names,
 * headings, versions, descriptions, addresses, a service's messages, the names
 * of the things a message names.
 *
 * A text of a megabyte in one list row or message box keeps the GUI thread
 * laying it out for minutes; no place, product or message needs more than a
 * few lines. Longer texts are cut, their end replaced by an ellipsis.
 */
namespace ShownText {

/// The longest name, heading or version shown, in UTF-16 code units.
constexpr int NameLength = 300;
/// The longest description, address or message shown, in UTF-16 code units.
constexpr int DescriptionLength = 2000;

/**
 * @p text when it holds at most @p maxLength UTF-16 code units; else its
 * start, never ending inside a surrogate pair, and an ellipsis, together
 * @p maxLength units at most.
 */
QString cut(const QString &text, int maxLength);

} // namespace ShownText
