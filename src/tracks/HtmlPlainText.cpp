/*
 * Turns HTML into plain text in one forward pass. Converter tells tags, character references and
 * ordinary text apart, and TextBuilder receives what is visible and settles the white space.
 * Spaces and block boundaries are only noted as pending and become output when more text follows,
 * which collapses runs and drops those at either end. Two paragraphs holding "a b" and "c" thus
 * come out as "a b", a line feed and "c". Malformed markup raises no error; it is kept as text or
 * skipped.
 */
#include "HtmlPlainText.h"

#include <QHash>
#include <QStringList>

namespace {

// HTML 4's named character references: runs of consecutive code points, then
// the rest one by one.
struct EntityRun
{
    char32_t first;
    const char *names;
};

// Exactly one space has to separate the names, also across the joined literals, because an empty
// piece would use up a code point and shift the names after it. A gap in the code points needs a
// new run: Alpha to Rho cover 913 to 929, and Sigma resumes at 931.
const EntityRun entityRuns[] = {
    {160, "nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr deg "
          "plusmn sup2 sup3 acute micro para middot cedil sup1 ordm raquo frac14 frac12 frac34 "
          "iquest Agrave Aacute Acirc Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc Euml "
          "Igrave Iacute Icirc Iuml ETH Ntilde Ograve Oacute Ocirc Otilde Ouml times Oslash "
          "Ugrave Uacute Ucirc Uuml Yacute THORN szlig agrave aacute acirc atilde auml aring "
          "aelig ccedil egrave eacute ecirc euml igrave iacute icirc iuml eth ntilde ograve "
          "oacute ocirc otilde ouml divide oslash ugrave uacute ucirc uuml yacute thorn yuml"},
    {913, "Alpha Beta Gamma Delta Epsilon Zeta Eta Theta Iota Kappa Lambda Mu Nu Xi Omicron Pi "
          "Rho"},
    {931, "Sigma Tau Upsilon Phi Chi Psi Omega"},
    {945, "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi "
          "rho sigmaf sigma tau upsilon phi chi psi omega"},
    {8194, "ensp emsp"},
    {8204, "zwnj zwj lrm rlm"},
    {8211, "ndash mdash"},
    {8216, "lsquo rsquo sbquo"},
    {8220, "ldquo rdquo bdquo"},
    {8224, "dagger Dagger bull"},
    {8242, "prime Prime"},
    {8249, "lsaquo rsaquo"},
    {8592, "larr uarr rarr darr harr"},
    {8656, "lArr uArr rArr dArr hArr"},
    {8968, "lceil rceil lfloor rfloor"},
};

const struct
{
    const char *name;
    char32_t codePoint;
} singleEntities[] = {
    {"quot", 34},      {"amp", 38},      {"apos", 39},     {"lt", 60},       {"gt", 62},
    {"OElig", 338},    {"oelig", 339},   {"Scaron", 352},  {"scaron", 353},  {"Yuml", 376},
    {"fnof", 402},     {"circ", 710},    {"tilde", 732},   {"thetasym", 977}, {"upsih", 978},
    {"piv", 982},      {"thinsp", 8201}, {"hellip", 8230}, {"permil", 8240}, {"oline", 8254},
    {"frasl", 8260},   {"euro", 8364},   {"image", 8465},  {"weierp", 8472}, {"real", 8476},
    {"trade", 8482},   {"alefsym", 8501}, {"crarr", 8629}, {"forall", 8704}, {"part", 8706},
    {"exist", 8707},   {"empty", 8709},  {"nabla", 8711},  {"isin", 8712},   {"notin", 8713},
    {"ni", 8715},      {"prod", 8719},   {"sum", 8721},    {"minus", 8722},  {"lowast", 8727},
    {"radic", 8730},   {"prop", 8733},   {"infin", 8734},  {"ang", 8736},    {"and", 8743},
    {"or", 8744},      {"cap", 8745},    {"cup", 8746},    {"int", 8747},    {"there4", 8756},
    {"sim", 8764},     {"cong", 8773},   {"asymp", 8776},  {"ne", 8800},     {"equiv", 8801},
    {"le", 8804},      {"ge", 8805},     {"sub", 8834},    {"sup", 8835},    {"nsub", 8836},
    {"sube", 8838},    {"supe", 8839},   {"oplus", 8853},  {"otimes", 8855}, {"perp", 8869},
    {"sdot", 8901},    {"lang", 9001},   {"rang", 9002},   {"loz", 9674},    {"spades", 9824},
    {"clubs", 9827},   {"hearts", 9829}, {"diams", 9830},
};

// Built on first use and then shared by later lookups. Keys keep their case, since Alpha (913) and
// alpha (945) are different characters.
const QHash<QString, char32_t> &entities()
{
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> result;
        for (const EntityRun &run : entityRuns) {
            char32_t codePoint = run.first;
            const QStringList names = QString::fromLatin1(run.names).split(QLatin1Char(' '));
            for (const QString &name : names)
                result.insert(name, codePoint++);
        }
        for (const auto &entity : singleEntities)
            result.insert(QString::fromLatin1(entity.name), entity.codePoint);
        return result;
    }();
    return table;
}

bool isHtmlSpace(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f';
}

bool isAsciiLetter(QChar c)
{
    // Setting bit 0x20 maps A to Z onto a to z, so one range test covers both cases; no other
    // character lands in that range.
    const ushort u = c.unicode() | 0x20;
    return u >= 'a' && u <= 'z';
}

bool isNameCharacter(QChar c)
{
    const ushort u = c.unicode();
    // Hyphen, colon and underscore belong to a name, so a tag such as pre-x is read whole and not
    // mistaken for pre.
    return isAsciiLetter(c) || (u >= '0' && u <= '9') || u == '-' || u == ':' || u == '_';
}

/// The value of a decimal (or, with @p hex, hexadecimal) digit; -1 for none.
int digitValue(QChar c, bool hex)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    const ushort lower = u | 0x20;
    return hex && lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

bool isBlockElement(const QString &name)
{
    static const QStringList blocks = QString::fromLatin1(
        "p div h1 h2 h3 h4 h5 h6 li ul ol dl dt dd table tr td th thead tbody tfoot caption "
        "blockquote pre hr address center section article header footer nav aside form "
        "fieldset figure figcaption main details summary").split(QLatin1Char(' '));
    return blocks.contains(name);
}

bool isHiddenElement(const QString &name)
{
    return name == QLatin1String("script") || name == QLatin1String("style")
        || name == QLatin1String("title");
}

/// Collects the text with HTML's white space rules.
class TextBuilder
{
public:
    void text(const QString &characters)
    {
        flushPending();
        m_text += characters;
    }
    void text(QChar character)
    {
        flushPending();
        m_text += character;
    }
    void space() { m_pendingSpace = true; }
    void lineBreak()
    {
        flushPending();
        m_text += QLatin1Char('\n');
    }
    void blockBreak()
    {
        // A block boundary outranks a space, and several in a row still give one line feed, since
        // the flag is merely set again.
        m_pendingBreak = true;
        m_pendingSpace = false;
    }
    QString result() const { return m_text; }

private:
    bool atLineStart() const { return m_text.isEmpty() || m_text.endsWith(QLatin1Char('\n')); }
    void flushPending()
    {
        // At the start of the text or of a line nothing is added, so pending requests leave no
        // empty line or indent there. The flags are cleared either way; otherwise an old request
        // would surface before later text.
        if (!atLineStart()) {
            if (m_pendingBreak)
                m_text += QLatin1Char('\n');
            else if (m_pendingSpace)
                m_text += QLatin1Char(' ');
        }
        m_pendingBreak = false;
        m_pendingSpace = false;
    }

    QString m_text;
    bool m_pendingSpace = false;
    bool m_pendingBreak = false;
};

class Converter
{
public:
    // Keeps pointers into the string instead of a copy, so the string has to outlive the
    // converter; fromHtml() meets this by finishing within one expression.
    Converter(const QString &html)
        : m_pos(html.constData())
        , m_end(html.constData() + html.size())
    {
    }

    QString run()
    {
        // Each branch moves m_pos forward by at least one character, which is what ends the loop.
        // Preformatted text keeps its white space except carriage returns, so CR LF gives one line
        // feed.
        while (m_pos < m_end) {
            const QChar c = *m_pos;
            if (c == QLatin1Char('<')) {
                markup();
            } else if (c == QLatin1Char('&')) {
                reference();
            } else {
                ++m_pos;
                if (!isHtmlSpace(c))
                    m_out.text(c);
                else if (m_preDepth == 0)
                    m_out.space();
                else if (c != QLatin1Char('\r'))
                    m_out.text(c);
            }
        }
        return m_out.result();
    }

private:
    /// Moves past the first occurrence of @p marker, or to the end.
    void skipPast(QLatin1String marker)
    {
        const QStringView rest(m_pos, m_end);
        const qsizetype at = rest.indexOf(marker);
        m_pos = at < 0 ? m_end : m_pos + at + marker.size();
    }

    void markup()
    {
        const QStringView rest(m_pos, m_end);
        // Comments are tested before other declarations because they may contain ">" and end only
        // at their own marker. Without that marker the rest of the input is dropped.
        if (rest.startsWith(QLatin1String("<!--"))) {
            m_pos += 4;
            skipPast(QLatin1String("-->"));
            return;
        }
        if (rest.startsWith(QLatin1String("<!")) || rest.startsWith(QLatin1String("<?"))) {
            skipPast(QLatin1String(">"));
            return;
        }
        const QChar *name = m_pos + 1;
        const bool closing = name < m_end && *name == QLatin1Char('/');
        if (closing)
            ++name;
        if (name >= m_end || !isAsciiLetter(*name)) {
            // A "<" that opens no tag is text.
            m_out.text(*m_pos++);
            return;
        }
        const QChar *nameEnd = name;
        while (nameEnd < m_end && isNameCharacter(*nameEnd))
            ++nameEnd;
        const QString tag = QString(name, int(nameEnd - name)).toLower();

        // The rest of the tag, with quoted attribute values that may hold ">".
        const QChar *p = nameEnd;
        // A null quote means the scan is outside a quoted value. Only the same quote character
        // ends a value, so an apostrophe inside double quotes changes nothing; an unclosed value
        // runs to the end of the input.
        QChar quote;
        for (; p < m_end; ++p) {
            if (!quote.isNull()) {
                if (*p == quote)
                    quote = QChar();
            } else if (*p == QLatin1Char('"') || *p == QLatin1Char('\'')) {
                quote = *p;
            } else if (*p == QLatin1Char('>')) {
                break;
            }
        }
        const bool selfClosing = p > nameEnd && p < m_end && p[-1] == QLatin1Char('/');
        m_pos = p < m_end ? p + 1 : m_end;
        element(tag, closing, selfClosing);
    }

    void element(const QString &tag, bool closing, bool selfClosing)
    {
        if (tag == QLatin1String("br")) {
            m_out.lineBreak();
            return;
        }
        if (!closing && !selfClosing && isHiddenElement(tag)) {
            skipHiddenContent(tag);
            return;
        }
        // Without the clamp a stray end tag would make the depth -1, and the next pre block would
        // only bring it back to 0 and lose its white space. A self-closing tag has no end tag to
        // undo it, so it leaves the depth alone.
        if (tag == QLatin1String("pre") && !selfClosing)
            m_preDepth = closing ? qMax(0, m_preDepth - 1) : m_preDepth + 1;
        if (isBlockElement(tag))
            m_out.blockBreak();
    }

    // Script, style and title hold text no reader sees, up to their end tag.
    void skipHiddenContent(const QString &tag)
    {
        while (m_pos < m_end) {
            skipPast(QLatin1String("</"));
            const QStringView name(m_pos, qMin<qsizetype>(m_end - m_pos, tag.size()));
            // The name must end where the tag name does: inside a script, an end tag named scripts
            // does not match. When no end tag is left, skipPast() has moved to the end and the
            // remaining input is dropped.
            if (name.compare(tag, Qt::CaseInsensitive) == 0
                && (m_pos + tag.size() == m_end || !isNameCharacter(m_pos[tag.size()]))) {
                skipPast(QLatin1String(">"));
                return;
            }
        }
    }

    void reference()
    {
        const QChar *p = m_pos + 1;
        char32_t codePoint = 0;
        if (p < m_end && *p == QLatin1Char('#')) {
            ++p;
            const bool hex = p < m_end && (p->unicode() | 0x20) == 'x';
            if (hex)
                ++p;
            const QChar *digits = p;
            while (p < m_end) {
                const int digit = digitValue(*p, hex);
                if (digit < 0)
                    break;
                // The cap, one past the last code point, keeps long digit runs from overflowing:
                // the largest step is 0x110000 * 16 + 15, which fits in 32 bits. Further digits
                // cannot bring a capped value back into range.
                codePoint = qMin<char32_t>(codePoint * (hex ? 16 : 10) + char32_t(digit),
                                           0x110000);
                ++p;
            }
            // Without digits the ampersand is plain text. Only it is consumed, and the characters
            // after it are read again as ordinary input.
            if (p == digits) {
                m_out.text(*m_pos++);
                return;
            }
            if (p < m_end && *p == QLatin1Char(';'))
                ++p;
            // Zero, surrogates and values past the last code point are replaced by U+FFFD, the
            // replacement character.
            if (codePoint == 0 || codePoint > 0x10FFFF
                || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
                codePoint = 0xFFFD;
        } else {
            const QChar *name = p;
            while (p < m_end && isNameCharacter(*p))
                ++p;
            const auto found = entities().constFind(QString(name, int(p - name)));
            if (found == entities().constEnd() || p >= m_end || *p != QLatin1Char(';')) {
                m_out.text(*m_pos++);
                return;
            }
            ++p;
            codePoint = found.value();
        }
        m_pos = p;
        appendCodePoint(codePoint);
    }

    void appendCodePoint(char32_t codePoint)
    {
        if (codePoint == 0xA0) {
            // A non-breaking space is a space that never collapses.
            m_out.text(QLatin1Char(' '));
        } else if (codePoint < 0x20 || codePoint == 0x7F) {
            // A control character counts as collapsible space, so "&#10;" gives no line feed, even
            // in preformatted text.
            m_out.space();
        } else {
            // A code point above 0xFFFF needs two QChars, which fromUcs4() produces: 0x1F600
            // becomes 0xD83D 0xDE00.
            const char32_t text[] = {codePoint};
            m_out.text(QString::fromUcs4(text, 1));
        }
    }

    const QChar *m_pos;
    const QChar *m_end;
    TextBuilder m_out;
    int m_preDepth = 0;
};

} // namespace

namespace HtmlPlainText {

QString fromHtml(const QString &html)
{
    return Converter(html).run();
}

} // namespace HtmlPlainText
