#pragma once

#include "BackgroundDownloadItem.h"
#include "CatalogueItemProperty.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

/**
 * One product (an offline map or an overlay) of a catalogue of the program's
 * own server, as the catalogue readers filled it from the server's list.
 *
 * Every property but `visible` is read-only for QML. `ptrDownloadItem` is the
 * product's entry in the download queue, which the queue owns: the item
 * holds it weakly and turns it to null, with ptrDownloadItemChanged(), when
 * the entry is deleted (the application removes imported entries).
 */
class ProductInfoDownloadItem : public QObject
{
    Q_OBJECT
    /// Display name of the product.
    OMBRELIN_CATALOGUE_PROPERTY(QString, name)
    /// Full address of the product's file; the queue finds the product's entry by it.
    OMBRELIN_CATALOGUE_PROPERTY(QString, url)
    /// Heading under which the list shows the item; empty while a search is active.
    OMBRELIN_CATALOGUE_PROPERTY(QString, section)
    OMBRELIN_CATALOGUE_PROPERTY(QString, version)
    /// Description shown on request; searched after the name.
    OMBRELIN_CATALOGUE_PROPERTY(QString, details)
    /// Web page of the product: an http or https address, or empty.
    OMBRELIN_CATALOGUE_PROPERTY(QString, website)
    /// Address of the item's icon; empty means no icon.
    OMBRELIN_CATALOGUE_PROPERTY(QString, imageUrl)
    /// Date of the product, milliseconds since the epoch.
    OMBRELIN_CATALOGUE_PROPERTY(qlonglong, time)
    /// Size of the compressed product in bytes, as the catalogue states it.
    OMBRELIN_CATALOGUE_PROPERTY(qlonglong, zipSize)
    /// Size of the product file in bytes, as the catalogue states it.
    OMBRELIN_CATALOGUE_PROPERTY(qlonglong, fileSize)
    /// Name (with extension) under which the product is stored.
    OMBRELIN_CATALOGUE_PROPERTY(QString, filename)
    /// Whether the list shows the item: the result of the last search.
    Q_PROPERTY(bool visible READ visible WRITE set_visible NOTIFY visibleChanged)
    /// The heading given when the list was read; restores `section` when a search is cleared.
    OMBRELIN_CATALOGUE_PROPERTY(QString, constSection)
    /// The product's entry in the download queue, if any; not owned.
    Q_PROPERTY(BackgroundDownloadItem *ptrDownloadItem READ ptrDownloadItem
                   NOTIFY ptrDownloadItemChanged)
    /// Sort key of the section, lower first; 10000 for sections the reader does not rank.
    OMBRELIN_CATALOGUE_PROPERTY(int, sectionPriority)

public:
    /// The priority of a section that no reader ranks.
    static constexpr int UnrankedSection = 10000;

    explicit ProductInfoDownloadItem(QObject *parent = nullptr);

    bool visible() const { return m_visible; }
    BackgroundDownloadItem *ptrDownloadItem() const { return m_ptrDownloadItem; }

    /**
     * Less-than of the map catalogue's order: section priority ascending,
     * then name by the current locale's collation.
     */
    static bool compare_group_name_asc(const ProductInfoDownloadItem *a, const ProductInfoDownloadItem *b);

public Q_SLOTS:
    bool set_visible(bool visible);

Q_SIGNALS:
    void visibleChanged(bool visible);
    void ptrDownloadItemChanged(BackgroundDownloadItem *ptrDownloadItem);

private:
    friend class ProductInfoDownloader;
    friend class MapInfoDownloader;
    friend class OverlayInfoDownloader;

    /// Holds @p item weakly (see the class description).
    bool update_ptrDownloadItem(BackgroundDownloadItem *item);

    bool m_visible = true;
    QPointer<BackgroundDownloadItem> m_ptrDownloadItem;
    QMetaObject::Connection m_entryDestroyed;
};
