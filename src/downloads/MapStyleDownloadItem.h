#pragma once

#include "CatalogueItemProperty.h"

#include <QObject>
#include <QString>

/**
 * One render style of the style catalogue of the program's own server, as
 * the style downloader read it from the server's list. Every property is
 * read-only for QML.
 */
class MapStyleDownloadItem : public QObject
{
    Q_OBJECT
    OMBRELIN_CATALOGUE_PROPERTY(QString, name)
    /// Absolute http or https address of the style's zip archive; empty when the list gave none.
    OMBRELIN_CATALOGUE_PROPERTY(QString, url)
    /// Catalogue group: the list's section heading.
    OMBRELIN_CATALOGUE_PROPERTY(QString, section)
    OMBRELIN_CATALOGUE_PROPERTY(QString, version)
    /// Description; the catalogue's list does not fill it.
    OMBRELIN_CATALOGUE_PROPERTY(QString, details)
    /// Date of the style, milliseconds since the epoch.
    OMBRELIN_CATALOGUE_PROPERTY(qlonglong, time)
    /// Web page of the style: an http or https address, or empty.
    OMBRELIN_CATALOGUE_PROPERTY(QString, website)

public:
    explicit MapStyleDownloadItem(const QString &name = QString(), const QString &url = QString(),
                                  QObject *parent = nullptr);

private:
    friend class MapStyleDownloader;
};
