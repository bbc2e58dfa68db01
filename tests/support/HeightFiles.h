#pragma once

#include "TestFiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <functional>

/**
 * Height files and their download archives written by the tests: 1201 × 1201
 * signed 16-bit big-endian samples, row 0 on the northern edge, 2,884,802
 * bytes, with terrain from a formula.
 */
namespace HeightFiles {

constexpr int GridSize = 1201;

/// The height of the sample of @p row (from the north) and @p column (from the west).
using Formula = std::function<qint16(int row, int column)>;

/// The bytes of a height file with the samples of @p formula.
inline QByteArray grid(const Formula &formula)
{
    QByteArray bytes(GridSize * GridSize * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(bytes.data());
    for (int row = 0; row < GridSize; ++row) {
        for (int column = 0; column < GridSize; ++column) {
            const auto value = quint16(formula(row, column));
            *out++ = uchar(value >> 8);
            *out++ = uchar(value & 0xff);
        }
    }
    return bytes;
}

using TestFiles::writeFile;

/// A zip archive, deflated by libzip, holding @p content as the entry @p entryName; empty on failure.
inline QByteArray zipped(const QString &entryName, const QByteArray &content)
{
    QTemporaryDir folder;
    const QByteArray path = folder.filePath(QStringLiteral("archive.zip")).toLocal8Bit();
    int error = 0;
    zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    zip_source_t *source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
    if (!source || zip_file_add(archive, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        zip_discard(archive);
        return {};
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A tilted plane: rising 2 m per column eastwards and 1 m per row northwards from @p base.
inline Formula plane(int base)
{
    return [base](int row, int column) { return qint16(base + 2 * column - row); };
}

/// The height of plane(@p base) at the fractions @p fy (from the south) and @p fx (from the west) of its tile.
inline double planeHeight(int base, double fy, double fx)
{
    return base + 2 * fx * (GridSize - 1) - (1 - fy) * (GridSize - 1);
}

/**
 * A cone rising @p rise metres over flat ground at @p base, its top at
 * (@p row, @p column) and its foot @p radius samples away, in whole metres.
 */
inline Formula cone(int row, int column, int radius, int rise, int base)
{
    return [=](int r, int c) {
        const double distance = std::hypot(double(r - row), double(c - column));
        return qint16(base + std::max(0.0, rise * (1 - distance / radius)));
    };
}

} // namespace HeightFiles
