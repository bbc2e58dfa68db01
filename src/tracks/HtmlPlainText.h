#pragma once

#include <QString>

namespace HtmlPlainText {

/**
 * The plain text of an HTML fragment, as a reader of the rendered page sees
 * it: markup removed, character references resolved, white space collapsed,
 * paragraphs, list items, table cells and line breaks turned into line feeds
 * (white space kept inside `pre`), and the contents of `script`, `style`,
 * `head` and `title` left out. Images leave nothing.
 *
 * Geocache descriptions come from anyone, so the conversion loads nothing
 * (no style sheet, image or other resource a page names) and runs in one
 * linear pass.
 */
QString fromHtml(const QString &html);

} // namespace HtmlPlainText
