#pragma once

#include <GlobalMapHandler.h>
#include <MainAppObject.h>

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

/// The real main window as the program builds it, for tests under Xvfb.
namespace MainWindowTestSupport {

/// The visible main window, or null.
inline QQuickWindow *mainWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quickWindow = qobject_cast<QQuickWindow *>(window);
        if (quickWindow && quickWindow->title() == QLatin1String("Ombrelin") && quickWindow->isVisible())
            return quickWindow;
    }
    return nullptr;
}

/// Builds the interface with @p app, as the program starts; the exposed window, or null.
inline QQuickWindow *start(std::unique_ptr<MainAppObject> &app)
{
    app = std::make_unique<MainAppObject>();
    app->requestAppReload();
    QQuickWindow *window = nullptr;
    if (!QTest::qWaitFor([&] { return (window = mainWindow()) != nullptr; }, 10000))
        return nullptr;
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}

inline GlobalMapHandler *handlerOf(QQuickWindow *window)
{
    return qmlEngine(window)->rootContext()->contextProperty(QStringLiteral("GlobalMapHandler")).value<GlobalMapHandler *>();
}

/// The first item named @p name in the window's item tree (items that loaders and views make included).
inline QQuickItem *itemNamed(QQuickWindow *window, const char *name, QQuickItem *from = nullptr)
{
    QList<QQuickItem *> pending = {from ? from : window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == QLatin1String(name))
            return item;
        pending += item->childItems();
    }
    return nullptr;
}

/// A left click in the middle of @p item.
inline void click(QQuickItem *item)
{
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre);
}

/// Lets the lists under @p from make the rows below their visible end too, so that a row can be
/// found before it is scrolled to.
inline void makeAllRows(QQuickItem *from)
{
    QList<QQuickItem *> pending = {from};
    while (!pending.isEmpty()) {
        QQuickItem *candidate = pending.takeFirst();
        if (candidate->inherits("QQuickListView") && candidate->property("cacheBuffer").toInt() < 100000) {
            candidate->setProperty("cacheBuffer", 100000);
            QMetaObject::invokeMethod(candidate, "forceLayout");
        }
        pending += candidate->childItems();
    }
}

/// Scrolls the list holding @p row so that the row shows, as a user would before clicking it.
inline QQuickItem *scrolledTo(QQuickItem *row)
{
    QQuickItem *flickable = row->parentItem();
    while (flickable && !flickable->inherits("QQuickFlickable"))
        flickable = flickable->parentItem();
    if (flickable) {
        auto *content = flickable->property("contentItem").value<QQuickItem *>();
        const qreal top = row->mapToItem(content, QPointF()).y();
        const qreal bottom = flickable->property("contentHeight").toReal() - flickable->height();
        flickable->setProperty("contentY", qMin(top, qMax(0.0, bottom)));
    }
    return row;
}

/// The row labelled @p label of the menu panel @p menu, scrolled into view; null when it has none.
inline QQuickItem *menuRow(QQuickItem *menu, const QString &label)
{
    makeAllRows(menu);
    QList<QQuickItem *> pending = {menu};
    while (!pending.isEmpty()) {
        QQuickItem *candidate = pending.takeFirst();
        if (candidate->objectName() == QLatin1String("menuEntry") && candidate->property("label") == label)
            return scrolledTo(candidate);
        pending += candidate->childItems();
    }
    return nullptr;
}

/// The entries of the pop-up menu @p menu, in their places: entries added
/// just before it opened are otherwise placed at the list's next layout.
inline QList<QQuickItem *> popupMenuEntries(QObject *menu)
{
    QMetaObject::invokeMethod(menu->property("contentItem").value<QObject *>(), "forceLayout");
    QList<QQuickItem *> entries;
    const int count = menu->property("count").toInt();
    for (int index = 0; index < count; ++index) {
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, index));
        entries.append(entry);
    }
    return entries;
}

/// The texts of the pop-up menu @p menu's entries.
inline QStringList popupMenuTexts(QObject *menu)
{
    QStringList texts;
    for (QQuickItem *entry : popupMenuEntries(menu))
        texts.append(entry->property("text").toString());
    return texts;
}

/// The entry of the pop-up menu @p menu labelled @p text, or null.
inline QQuickItem *popupMenuEntry(QObject *menu, const QString &text)
{
    for (QQuickItem *entry : popupMenuEntries(menu)) {
        if (entry->property("text").toString() == text)
            return entry;
    }
    return nullptr;
}

} // namespace MainWindowTestSupport
