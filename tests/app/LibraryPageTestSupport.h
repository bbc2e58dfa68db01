#pragma once

#include "AppTestSupport.h"
#include "CheckedCalls.h"
#include "DatabaseTestSupport.h"
#include "LibraryTestSupport.h"
#include "MainWindowTestSupport.h"

#include <BaseMenuItem.h>
#include <BaseMenuItemListModel.h>
#include <DatabaseManager.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QQuickItemGrabResult>
#include <QSignalSpy>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

/// A render theme that draws every way in @p colour, six pixels wide, on a pale ground.
inline QByteArray linesTheme(const QColor &colour)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<rendertheme xmlns="http://mapsforge.org/renderTheme" version="5" map-background="#f4f0e8">
  <rule e="way" k="*" v="*">
    <line stroke=")" + colour.name().toLatin1() + R"(" stroke-width="6"/>
  </rule>
</rendertheme>
)";
}

/**
 * A library page (styles, overlays) of the real main window under Xvfb, driven
 * as a user drives it: its menu's rows, its list's rows and buttons, the
 * message dialog's buttons; and what lands where: the database file read by
 * the sqlite3 program, the settings file read by Python, the folders.
 */
class LibraryPageTest : public MainWindowTestSupport::MainWindowTest
{
protected:
    QTemporaryDir m_work;
    GlobalSettings *m_settings = nullptr;

    /// Isolates the user's folders and starts the window; call from initTestCase().
    bool startWindow()
    {
        if (!prepareUserFolders())
            return false;
        m_settings = GlobalSettings::getInstance();
        m_settings->set_lastMapId(-1);
        return startMainWindow();
    }

    QQuickItem *item(const char *name, QQuickItem *from = nullptr) const
    {
        return MainWindowTestSupport::itemNamed(m_window, name, from);
    }
    QQuickItem *currentPage() const { return item("pageStack")->property("currentItem").value<QQuickItem *>(); }
    /// The item named @p name once it is visible, waited for; null when it does not show in time.
    QQuickItem *shownItem(const char *name) const
    {
        QQuickItem *found = nullptr;
        return QTest::qWaitFor([&] { return (found = item(name)) && found->isVisible(); }, BusyMachine::TimeoutMs)
            ? found
            : nullptr;
    }
    QString pageTitle() const { return currentPage() ? currentPage()->property("title").toString() : QString(); }

    template <class T>
    T *contextObject(const char *name) const
    {
        return qobject_cast<T *>(
            qmlEngine(m_window)->rootContext()->contextProperty(QLatin1String(name)).value<QObject *>());
    }

    /// Opens the page named @p label from the window's left menu, as a user does.
    void openFromLeftMenu(const QString &label)
    {
        using namespace MainWindowTestSupport;
        CHECKED(sideMenuClick(m_window, SideMenu::Left, label));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        QTRY_VERIFY(!m_handler->showProgressIndicator());
    }

    /// The open page's menu: "section: label" of its shown entries, in order.
    QStringList pageEntries() const
    {
        QStringList entries;
        for (BaseMenuItem *entry : currentPage()->property("menuModel").value<BaseMenuItemListModel *>()->toList()) {
            if (entry->visible())
                entries << entry->section() + QStringLiteral(": ") + entry->label();
        }
        return entries;
    }

    /// Clicks the row of the open page's menu labelled @p label.
    void clickEntry(const QString &label)
    {
        using namespace MainWindowTestSupport;
        QQuickItem *row = nullptr;
        QTRY_VERIFY2((row = menuRow(item("managerMenu", currentPage()), label)) && row->isVisible()
                         && row->height() > 0,
                     qPrintable(label));
        click(row);
    }

    /// Clicks @p control, scrolled into view, once it takes clicks.
    void press(QQuickItem *control)
    {
        QVERIFY2(control, "no such control");
        MainWindowTestSupport::click(control);
    }

    /// The first item named @p name, below @p from, whose property @p key reads @p value.
    QQuickItem *itemWith(const char *name, const char *key, const QVariant &value, QQuickItem *from = nullptr) const
    {
        return MainWindowTestSupport::itemWith(from ? from : m_window->contentItem(), name, key, value);
    }

    /// The rows of the list @p list in their order, made and laid out.
    QList<QQuickItem *> listRows(QQuickItem *list) const
    {
        QList<QQuickItem *> rows;
        if (!list)
            return rows;
        QMetaObject::invokeMethod(list, "forceLayout");
        const int count = list->property("count").toInt();
        for (int index = 0; index < count; ++index)
            rows.append(rowAt(list, index));
        return rows;
    }

    /// The row of the list @p list at @p index, scrolled into view; null when none.
    QQuickItem *rowAt(QQuickItem *list, int index) const
    {
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 4 /* Contain */));
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        return row;
    }

    /// Types @p url into the file download page's field and presses its button.
    void downloadTyped(const QString &url)
    {
        QQuickItem *page = item("fileDownloadPage");
        QVERIFY(page);
        item("downloadUrlField", page)->setProperty("text", url);
        press(item("downloadUrlButton", page));
    }

    /// The row of the file download page's queue that shows the file @p name; null when none.
    QQuickItem *queueRow(const QString &name) const
    {
        for (QQuickItem *row : listRows(item("downloadQueueList", item("fileDownloadPage")))) {
            if (item("downloadName", row)->property("text").toString() == name)
                return row;
        }
        return nullptr;
    }

    /// Presses the button named @p button of the queue row of the file @p name once it shows.
    void pressQueueButton(const QString &name, const char *button)
    {
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = queueRow(name)) && item(button, row)->isVisible());
        press(item(button, row));
    }

    /**
     * Opens the menu of the catalogue row of the product @p name on the
     * catalogue page named @p pageName and clicks its entry @p choice.
     */
    void chooseProduct(const char *pageName, const QString &name, const QString &choice)
    {
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = item(pageName)));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = itemWith("productName", "text", name, page)));
        while (row->objectName() != QLatin1String("productRow"))
            row = row->parentItem();
        CHECKED(press(row));
        QObject *menu = page->findChild<QObject *>(QStringLiteral("rowMenu"));
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = MainWindowTestSupport::popupMenuEntry(menu, choice)) && entry->isVisible());
        press(entry);
    }

    /// The pixels of the map layer @p layer ("mapNormal", "mapOverlay") that lean to red or to blue.
    int pixelsLeaningTo(const char *layer, Qt::GlobalColor colour)
    {
        const QSharedPointer<QQuickItemGrabResult> grab = item(layer)->grabToImage();
        QSignalSpy ready(grab.data(), &QQuickItemGrabResult::ready);
        if (!grab || !ready.wait(BusyMachine::TimeoutMs))
            return -1;
        const QImage image = grab->image();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                const int lean = colour == Qt::red ? qRed(pixel) - qBlue(pixel) : qBlue(pixel) - qRed(pixel);
                if (qAlpha(pixel) > 0 && lean > 60)
                    ++count;
            }
        }
        return count;
    }

    /// The message dialog's title and text once it shows, answered with its button @p button.
    QStringList answerMessage(const char *button = "messageRejectButton")
    {
        QQuickItem *dialog = item("messageDialog");
        if (!QTest::qWaitFor([dialog] { return dialog->isVisible(); }, BusyMachine::TimeoutMs))
            return {QStringLiteral("(no message)")};
        const QStringList message{dialog->property("title").toString(), dialog->property("text").toString()};
        CHECKED_OR_RETURN({}, press(item(button, dialog)));
        // Fails the test, and goes on, when the answer leaves the question open.
        const bool closed = QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, BusyMachine::TimeoutMs);
        QTest::qVerify(closed, "!dialog->isVisible()",
                       qPrintable(QStringLiteral("the message stays open after its button %1").arg(QLatin1String(button))),
                       __FILE__, __LINE__);
        return message;
    }

    /**
     * Home and End reach the library list @p list as it is now, with no click
     * or menu in between (right after a question's answer, say): End selects
     * its last row and Home its first, highlighted on screen.
     */
    void keysReachTheList(QQuickItem *list)
    {
        QVERIFY(list);
        const int count = list->property("count").toInt();
        QVERIFY2(count > 1, "a list of two rows or more");
        QTRY_VERIFY2(list->hasActiveFocus(), "the list holds the keys");
        QTest::keyClick(m_window, Qt::Key_End);
        QTRY_COMPARE(list->property("currentIndex").toInt(), count - 1);
        QTRY_SELECTED_ROW(list, count - 1);
        QTest::keyClick(m_window, Qt::Key_Home);
        QTRY_COMPARE(list->property("currentIndex").toInt(), 0);
        QTRY_SELECTED_ROW(list, 0);
    }

    QString databasePath() const
    {
        return QDir(m_settings->mainDatabasePath()).filePath(QStringLiteral("maindb.sqlite"));
    }

    /// The rows of @p sql on the database file, as the sqlite3 program reads them.
    QStringList stored(const QString &sql) const { return DatabaseTestSupport::sqlite3Rows(databasePath(), sql); }

    QString settingsPath() const { return m_home.filePath(QStringLiteral(".config/eu.ombrelin.mac/Ombrelin.conf")); }

    /// The settings file's [General] section, written as the program writes it when it ends.
    QJsonObject settingsFile() const
    {
        m_settings->saveSettings();
        return settingsOnDisk();
    }

    /// The settings file's [General] section as it lies on disk now, as a killed program leaves it.
    QJsonObject settingsOnDisk() const
    {
        bool ok = false;
        const QJsonObject stored = readIniWithPython(settingsPath(), &ok);
        if (!ok)
            qWarning("the settings file cannot be read");
        return stored;
    }

    /// Everything below @p folder, sorted, the random names of unpacked archives read as "<random>".
    static QStringList folderListing(const QString &folder)
    {
        static const QRegularExpression random(QStringLiteral("[0-9a-f]{40}"));
        QStringList entries = listing(folder);
        entries.replaceInStrings(random, QStringLiteral("<random>"));
        entries.sort();
        return entries;
    }

    /// Keeps the window as it shows now in the test output as @p name.png.
    void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(MainWindowTestSupport::grabWhenSettled(m_window)
                    .save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/%1.png").arg(name)));
    }
};
