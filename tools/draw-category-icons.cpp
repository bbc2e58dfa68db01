// draw-category-icons FONT_FOLDER OUT_FOLDER: draws the built-in track
// category icons (and the stand-in for a category without one) as 64 × 64 PNGs, each a white glyph of Google's Material
// Icons on a round badge coloured by the kind of activity. FONT_FOLDER is
// where Debian's fonts-material-design-icons-iconfont keeps its files
// (/usr/share): the glyphs are looked up by name in its SCSS code point table.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

// Badge colours by kind of activity.
const QColor Winter(0x1e, 0x6f, 0xc8);
const QColor Water(0x00, 0x89, 0x8f);
const QColor Foot(0x3a, 0x8a, 0x2e);
const QColor Wheels(0xd9, 0x6a, 0x0b);
const QColor Air(0x7b, 0x4f, 0xc4);
const QColor Leisure(0xc2, 0x3a, 0x6b);
const QColor Plain(0x5f, 0x63, 0x68);

struct Icon
{
    const char *file;
    const char *glyph;
    QColor colour;
    /// A small second glyph at the lower right that tells two alike activities apart, or null.
    const char *badge;
};

// The file names the category tables of the database refer to.
const Icon Icons[] = {
    {"skiing", "downhill_skiing", Winter, nullptr},
    {"backpacking", "backpack", Foot, nullptr},
    {"boating", "directions_boat", Water, nullptr},
    {"canyoning", "waves", Water, "terrain"},
    {"driving", "directions_car", Wheels, nullptr},
    {"fishing", "phishing", Water, nullptr},
    {"geocaching", "explore", Leisure, nullptr},
    {"paragliding", "paragliding", Air, nullptr},
    {"hiking", "hiking", Foot, nullptr},
    {"iceskating", "ice_skating", Winter, nullptr},
    {"kayaking", "kayaking", Water, nullptr},
    {"motorcycling", "two_wheeler", Wheels, nullptr},
    {"mountainbiking", "directions_bike", Wheels, "terrain"},
    {"offroading", "directions_car", Wheels, "terrain"},
    {"other", "more_horiz", Plain, nullptr},
    {"photography", "photo_camera", Leisure, nullptr},
    {"relaxation", "self_improvement", Leisure, nullptr},
    {"roadbiking", "pedal_bike", Wheels, nullptr},
    {"climbing", "terrain", Foot, nullptr},
    {"rollerskating", "roller_skating", Wheels, nullptr},
    {"running", "directions_run", Foot, nullptr},
    {"sailing", "sailing", Water, nullptr},
    {"sightseeing", "attractions", Leisure, nullptr},
    {"skateboarding", "skateboarding", Wheels, nullptr},
    {"snowboarding", "snowboarding", Winter, nullptr},
    {"snowmobiling", "snowmobile", Winter, nullptr},
    {"snowshoeing", "snowshoeing", Winter, nullptr},
    {"trailrunning", "directions_run", Foot, "terrain"},
    {"train", "train", Plain, nullptr},
    {"trekking", "nordic_walking", Foot, nullptr},
    {"walking", "directions_walk", Foot, nullptr},
    // What the lists show for a category without an icon of its own.
    {"undefined", "question_mark", Plain, nullptr},
};

constexpr int Size = 64;

/// Code points by glyph name, from the package's SCSS table ("name": hex,).
QHash<QString, char32_t> readCodePoints(const QString &path)
{
    QHash<QString, char32_t> points;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return points;
    const QRegularExpression entry(QStringLiteral("^\\s*\"([a-z0-9_]+)\":\\s*([0-9a-f]+),?\\s*$"));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QRegularExpressionMatch match = entry.match(in.readLine());
        if (match.hasMatch())
            points.insert(match.captured(1), char32_t(match.captured(2).toUInt(nullptr, 16)));
    }
    return points;
}

/// The outline of @p codePoint, scaled and centred into @p box.
QPainterPath glyphPath(const QRawFont &font, char32_t codePoint, const QRectF &box)
{
    const QVector<quint32> indexes = font.glyphIndexesForString(QString::fromUcs4(&codePoint, 1));
    if (indexes.isEmpty() || indexes.first() == 0)
        return {};
    QPainterPath path = font.pathForGlyph(indexes.first());
    // The icons sit on a square em box: scale that box, not the drawn part, so that all share one size.
    const qreal em = font.pixelSize();
    QTransform transform;
    transform.translate(box.left(), box.top());
    transform.scale(box.width() / em, box.height() / em);
    transform.translate(0, font.ascent());
    return transform.map(path);
}

bool draw(const Icon &icon, const QRawFont &font, const QHash<QString, char32_t> &points, const QDir &out)
{
    if (!points.contains(QLatin1String(icon.glyph)) || (icon.badge && !points.contains(QLatin1String(icon.badge)))) {
        std::fprintf(stderr, "no glyph for %s\n", icon.file);
        return false;
    }
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // A thin white rim keeps the badge apart from dark maps and dark lists.
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(icon.colour);
    painter.drawEllipse(QRectF(2, 2, Size - 4, Size - 4));

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const qreal side = icon.badge ? 38 : 42;
    const qreal offset = icon.badge ? 8 : (Size - side) / 2;
    painter.drawPath(glyphPath(font, points.value(QLatin1String(icon.glyph)), QRectF(offset, offset, side, side)));
    if (icon.badge) {
        const QRectF corner(Size - 30, Size - 30, 26, 26);
        painter.setBrush(Qt::white);
        painter.drawEllipse(corner);
        painter.setBrush(icon.colour);
        painter.drawPath(glyphPath(font, points.value(QLatin1String(icon.badge)), corner.adjusted(4, 4, -4, -4)));
    }
    painter.end();

    const QString target = out.filePath(QLatin1String(icon.file) + QStringLiteral(".png"));
    if (!image.save(target)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: draw-category-icons FONT_FOLDER OUT_FOLDER\n");
        return 2;
    }
    const QDir share(QString::fromLocal8Bit(argv[1]));
    const QString fontFile = share.filePath(QStringLiteral("fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
    const QString table = share.filePath(QStringLiteral("fonts-material-design-icons-iconfont/scss/_variables.scss"));
    const QRawFont font(fontFile, 256);
    const QHash<QString, char32_t> points = readCodePoints(table);
    if (!font.isValid() || points.isEmpty()) {
        std::fprintf(stderr, "cannot read %s or %s\n", qPrintable(fontFile), qPrintable(table));
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    bool drawn = true;
    for (const Icon &icon : Icons)
        drawn = draw(icon, font, points, out) && drawn;
    return drawn ? 0 : 1;
}
