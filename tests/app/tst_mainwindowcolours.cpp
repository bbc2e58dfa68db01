// The colour style on screen. The window starts in the light style; the
// colour style box switches it to dark and back with the window open. In each
// state every page with each of its views, the side menus, a list box's
// pop-up, the map's pop-up menu and the message dialog are grabbed, the
// catalogues of maps, styles and overlays with the sections of a catalogue on
// loopback among them, and every text shown in them is measured in the grab: the colour under it (the
// commonest in its box) against its most distinct pixel, as luminance
// contrast. In the dark style each text lies on dark ground and stands out by
// 4.5:1; in the light style on light ground by 2.5:1 (the grey details of the
// lists were ever that light); text on the style's green, the same in both,
// by 2.5:1. Back in the light style every grab is the one taken before the
// switch. The track editor's description field shows a frame in both.
// Screenshots stay in the test output folder.

#include "AppTestSupport.h"
#include "CheckedCalls.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestSupport.h"

#include <BaseMenuItem.h>
#include <BaseMenuItemListModel.h>

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtMath>
#include <QtPlugin>

#include <functional>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/// Relative luminance of @p colour, as for the contrast of texts on screens.
qreal luminance(QRgb colour)
{
    const auto linear = [](int channel) {
        const qreal value = channel / 255.0;
        return value <= 0.03928 ? value / 12.92 : qPow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

/// The luminance contrast of @p a and @p b, from 1:1 to 21:1.
qreal contrast(QRgb a, QRgb b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

/// Whether @p a and @p b are the same colour but for rounding.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 8 && qAbs(qGreen(a) - qGreen(b)) <= 8 && qAbs(qBlue(a) - qBlue(b)) <= 8;
}

/// Where the text item @p text draws its lines, inside its padding as its alignment places them.
QRectF inkBox(QQuickItem *text)
{
    const auto number = [text](const char *name) { return text->property(name).toReal(); };
    const qreal left = number("leftPadding");
    const qreal top = number("topPadding");
    const qreal room = text->width() - left - number("rightPadding");
    const qreal height = text->height() - top - number("bottomPadding");
    const qreal inkWidth = qMin(number("contentWidth"), room);
    const qreal inkHeight = qMin(number("contentHeight"), height);
    const int horizontal = text->property("effectiveHorizontalAlignment").toInt();
    const int vertical = text->property("verticalAlignment").toInt();
    const qreal x = horizontal & Qt::AlignRight ? room - inkWidth : horizontal & Qt::AlignHCenter ? (room - inkWidth) / 2 : 0;
    const qreal y = vertical & Qt::AlignBottom ? height - inkHeight : vertical & Qt::AlignVCenter ? (height - inkHeight) / 2 : 0;
    return QRectF(left + x, top + y, inkWidth, inkHeight);
}

} // namespace

class TestMainWindowColours : public MainWindowTest
{
    Q_OBJECT

    // The program's own server, with a catalogue of each kind in sections.
    LoopbackHttpServer m_server;
    // Grabs of the light style before the switch, by place.
    QMap<QString, QImage> m_lightGrabs;

    QQuickItem *item(const char *name, QQuickItem *from = nullptr) const { return itemNamed(m_window, name, from); }
    QQuickItem *currentPage() const { return item("pageStack")->property("currentItem").value<QQuickItem *>(); }
    bool dark() const { return GlobalSettings::getInstance()->appStyle() == 1; }
    QString styleName() const { return dark() ? QStringLiteral("dark") : QStringLiteral("light"); }

    /// The texts under @p root that a user sees, each with its box in the window.
    QList<std::pair<QQuickItem *, QRect>> textsShown(QQuickItem *root) const
    {
        QList<std::pair<QQuickItem *, QRect>> texts;
        QList<std::pair<QQuickItem *, QRectF>> pending = {{root, QRectF(QPointF(), m_window->size())}};
        while (!pending.isEmpty()) {
            const auto [shown, clip] = pending.takeFirst();
            if (!shown->isVisible() || shown->opacity() <= 0.01)
                continue;
            const QRectF place = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
            const QRectF inside = shown->clip() ? clip.intersected(place) : clip;
            for (QQuickItem *child : shown->childItems())
                pending.append({child, inside});
            const bool isText = shown->inherits("QQuickText") || shown->inherits("QQuickTextInput")
                || shown->inherits("QQuickTextEdit");
            // Disabled texts stand back on purpose.
            if (!isText || !shown->isEnabled() || shown->property("text").toString().trimmed().isEmpty())
                continue;
            const QRect box = shown->mapRectToScene(inkBox(shown)).intersected(inside).toAlignedRect()
                                  .intersected(QRect(QPoint(), m_window->size()));
            if (box.width() >= 3 && box.height() >= 3)
                texts.append({shown, box});
        }
        return texts;
    }

    /**
     * The texts under @p root in @p shot that do not stand out from their
     * ground as the style wants, or lie on ground of the other style.
     */
    QStringList unreadableTexts(QQuickItem *root, const QImage &shot) const
    {
        const QRgb green = styleColour(m_window, "styleColor").rgb();
        QStringList faults;
        for (const auto &[text, box] : textsShown(root)) {
            QHash<QRgb, int> counts;
            const QRect pixels(box.topLeft() * shot.devicePixelRatio(), box.size() * shot.devicePixelRatio());
            for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
                for (int x = pixels.left(); x <= pixels.right(); ++x)
                    ++counts[shot.pixel(x, y) | 0xff000000];
            }
            QRgb ground = 0;
            for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
                if (count.value() > counts.value(ground))
                    ground = count.key();
            }
            qreal best = 1;
            for (auto count = counts.cbegin(); count != counts.cend(); ++count)
                best = qMax(best, contrast(count.key(), ground));
            const bool onGreen = near(ground, green);
            const qreal wanted = dark() && !onGreen ? 4.5 : 2.5;
            const bool groundFits = onGreen || (dark() ? luminance(ground) < 0.1 : luminance(ground) > 0.5);
            if (best < wanted || !groundFits) {
                faults << QStringLiteral("\"%1\" at %2,%3: %4:1 on %5")
                              .arg(text->property("text").toString().left(40)).arg(box.x()).arg(box.y())
                              .arg(best, 0, 'f', 2).arg(QColor(ground).name());
            }
        }
        return faults;
    }

    /// Grabs the window as @p place and checks the texts under @p root in it.
    void look(const QString &place, QQuickItem *root)
    {
        QVERIFY(!handlerOf(m_window)->showProgressIndicator() || QTest::qWaitFor([this] {
            return !handlerOf(m_window)->showProgressIndicator();
        }, BusyMachine::TimeoutMs));
        QVERIFY(waitUntilSettled(root));
        const QImage shot = grabWhenSettled(m_window);
        QString file = place;
        file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        shot.save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/colours-%1-%2.png").arg(styleName(), file));
        const QStringList faults = unreadableTexts(root, shot);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1, %2 style:\n  ").arg(place, styleName())
                                              + faults.join(QStringLiteral("\n  "))));
        if (!dark() && !m_lightGrabs.contains(place)) {
            m_lightGrabs.insert(place, shot);
        } else if (!dark()) {
            // A text cursor may blink between the two.
            const int differing = differingPixels(shot, m_lightGrabs.value(place));
            if (differing > 60)
                m_lightGrabs.value(place).save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/colours-light-%1-before.png").arg(file));
            QVERIFY2(differing <= 60, qPrintable(QStringLiteral("%1 differs from before the switch in %2 pixels")
                                                     .arg(place).arg(differing)));
        }
    }

    void openPage(const QString &url)
    {
        QVariant opened;
        QMetaObject::invokeMethod(m_window, "openPage", Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, url),
                                  Q_ARG(QVariant, false));
        QTRY_VERIFY(pageStackAt(m_window, 2));
    }

    void closePage()
    {
        QMetaObject::invokeMethod(currentPage(), "close");
        QTRY_VERIFY(pageStackAt(m_window, 1));
    }

    /// Shows the views of the page's menu whose labels @p views lists (all views when empty), one after the other.
    void lookAtViews(const QString &name, const QStringList &views = {})
    {
        QQuickItem *page = currentPage();
        QQuickItem *panel = item("managerMenu", page);
        if (!panel) {
            CHECKED(look(name, page));
            return;
        }
        const QList<BaseMenuItem *> entries = panel->property("model").value<BaseMenuItemListModel *>()->toList();
        for (BaseMenuItem *entry : entries) {
            if (!entry->visible() || (!views.isEmpty() && !views.contains(entry->label())))
                continue;
            QQuickItem *row = nullptr;
            QTRY_VERIFY2((row = menuRow(panel, entry->label())) && row->height() > 0, qPrintable(entry->label()));
            QVERIFY(waitUntilSettled(row));
            QObject *views = page->property("contentStack").value<QObject *>();
            const QVariant before = views->property("currentItem");
            CHECKED(click(row));
            QTRY_VERIFY(views->property("currentItem") != before);
            // A catalogue is looked at once its list has come, under its headings.
            if (QQuickItem *progress = item("progress", page)) {
                QTRY_VERIFY(!progress->isVisible() && item("sectionHeading", page)
                            && item("sectionHeading", page)->isVisible());
            }
            // A new track is named after the time of the click.
            if (QQuickItem *name = item("trackNameField", page))
                name->setProperty("text", QStringLiteral("A new track"));
            CHECKED(look(name + QStringLiteral(", ") + entry->label(), page));
            if (QQuickItem *description = item("trackDescriptionField", page))
                CHECKED(checkFramed(description));
        }
    }

    /// The frame of the field @p field shows around it, as the name field's does.
    void checkFramed(QQuickItem *field)
    {
        QQuickItem *other = item("trackNameField", field->parentItem());
        QVERIFY(other);
        const QColor frame = shownColour(other, QPointF(0, other->height() / 2));
        QVERIFY(frame != styleColour(m_window, "backgroundColor"));
        for (const QPointF &edge : {QPointF(0, field->height() / 2), QPointF(field->width() - 1, field->height() / 2),
                                     QPointF(field->width() / 2, 0), QPointF(field->width() / 2, field->height() - 1)}) {
            const QColor shown = shownColour(field, edge);
            QVERIFY2(near(shown.rgb(), frame.rgb()), qPrintable(QStringLiteral("%1 at %2,%3, not the frame's %4")
                                                                    .arg(shown.name()).arg(edge.x()).arg(edge.y())
                                                                    .arg(frame.name())));
        }
    }

    /// The pop-up of the list box @p box, opened with the mouse.
    QObject *openedPopup(QQuickItem *box)
    {
        if (!waitUntilSettled(box))
            return nullptr;
        CHECKED_OR_RETURN({}, click(box));
        QObject *popup = box->property("popup").value<QObject *>();
        if (!QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }, BusyMachine::TimeoutMs))
            return nullptr;
        return popup;
    }

    /// Every page and menu, looked at in the style shown.
    void lookEverywhere()
    {
        CHECKED(openPage(QStringLiteral("qrc:/qml/SettingsPage.qml")));
        CHECKED(lookAtViews(QStringLiteral("settings")));
        CHECKED(closePage());
        // The views of each page but those that act at once: file dialogs.
        const std::pair<const char *, QStringList> pages[] = {
            {"LiveTrackingPage.qml", {}},
            {"SearchPage.qml", {}},
            {"RoutingPage.qml", {}},
            {"MapsManagerPage.qml",
             {QStringLiteral("Maps"), QStringLiteral("Add online map"), QStringLiteral("Add mapsforge multi-map"),
              QStringLiteral("Mapsforge basic"), QStringLiteral("File download")}},
            {"StylesManagerPage.qml", {QStringLiteral("Styles"), QStringLiteral("Download styles")}},
            {"OverlayManagerPage.qml",
             {QStringLiteral("Overlays"), QStringLiteral("Download overlays"), QStringLiteral("File download"),
              QStringLiteral("Create overlay")}},
            {"HelpPage.qml", {}},
            // The whole world is too wide for heights: the page says so in its message box.
            {"Map3DPage.qml", {}},
            {"TrackManagerPage.qml",
             {QStringLiteral("Track manager"), QStringLiteral("New empty track"), QStringLiteral("Sort"),
              QStringLiteral("Filter and search")}},
        };
        for (const auto &[file, views] : pages) {
            CHECKED(openPage(QStringLiteral("qrc:/qml/") + QLatin1String(file)));
            CHECKED(lookAtViews(QLatin1String(file), views));
            CHECKED(closePage());
        }

        for (const auto &[button, menu, number] : {std::make_tuple("leftMenuButton", "leftMenu", 0),
                                                   std::make_tuple("rightMenuButton", "rightMenu", 1)}) {
            CHECKED(click(item(button)));
            QTRY_COMPARE(m_window->property("currentMenu").toInt(), number);
            QQuickItem *panel = item(menu);
            const qreal shownX = number == 0 ? 0 : m_window->width() - panel->width();
            QTRY_COMPARE(panel->x(), shownX);
            makeAllRows(panel);
            CHECKED(look(QString::fromLatin1(menu), panel));
            m_window->setProperty("currentMenu", -1);
            CHECKED(QTRY_VERIFY(!panel->isVisible()));
        }

        QObject *mapMenu = m_window->findChild<QObject *>(QStringLiteral("mapPopupMenu"));
        QVERIFY(mapMenu);
        QMetaObject::invokeMethod(mapMenu, "openAt", Q_ARG(QVariant, QPointF(200, 200)));
        QTRY_VERIFY(mapMenu->property("opened").toBool());
        CHECKED(look(QStringLiteral("map menu"), mapMenu->property("contentItem").value<QQuickItem *>()->parentItem()));
        QMetaObject::invokeMethod(mapMenu, "close");
        QTRY_VERIFY(!mapMenu->property("visible").toBool());

        QMetaObject::invokeMethod(m_window, "showMessage", Q_ARG(QVariant, QStringLiteral("A title")),
                                  Q_ARG(QVariant, QStringLiteral("A message to read")), Q_ARG(QVariant, QString()),
                                  Q_ARG(QVariant, QString()), Q_ARG(QVariant, QVariant()));
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY(dialog->isVisible());
        CHECKED(look(QStringLiteral("message"), dialog));
        QMetaObject::invokeMethod(dialog, "reject");
        QTRY_VERIFY(!dialog->isVisible());
    }

    /// Chooses the colour style @p style (0 light, 1 dark) in the settings page's box, with the mouse.
    void chooseStyle(int style)
    {
        CHECKED(openPage(QStringLiteral("qrc:/qml/SettingsPage.qml")));
        QQuickItem *box = nullptr;
        QTRY_VERIFY((box = item("appStyleBox", currentPage())) && box->isVisible());
        scrolledTo(box);
        CHECKED_INIT(QObject *popup, openedPopup(box));
        QVERIFY(popup);
        // The list box's pop-up and the box itself, pressed while the pop-up shows, in the style shown so far.
        CHECKED(look(QStringLiteral("colour style box"), popup->property("contentItem").value<QQuickItem *>()));
        CHECKED(look(QStringLiteral("colour style box, opened"), box));
        QQuickItem *choice = nullptr;
        QMetaObject::invokeMethod(popup->property("contentItem").value<QObject *>(), "itemAtIndex",
                                  Q_RETURN_ARG(QQuickItem *, choice), Q_ARG(int, style));
        QVERIFY(choice);
        CHECKED(click(choice));
        QTRY_VERIFY(!popup->property("visible").toBool());
        QTRY_COMPARE(GlobalSettings::getInstance()->appStyle(), style);
        closePage();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(isolateUserFolders(m_home));
        QVERIFY(m_server.start());
        // Each catalogue in two sections, as the program's own server lists them.
        const QString styleUrl = m_server.url(QStringLiteral("/styles/hiking.zip")).toString();
        const QHash<QString, QJsonArray> catalogues{
            {QStringLiteral("mapsforge"),
             {QJsonObject{{"cat", "europe"}, {"pid", "Alps"}, {"fn", "alps.map"}, {"fs", "1000"}, {"d", "2024-05-01"}},
              QJsonObject{{"cat", "asia"}, {"pid", "Japan"}, {"fn", "japan.map"}, {"fs", "2000"}, {"d", "2024-05-01"}}}},
            {QStringLiteral("styles"),
             {QJsonObject{{"cat", "Test styles"}, {"pid", "Hiking"}, {"zip_fn", styleUrl}, {"d", "2024-05-01"}},
              QJsonObject{{"cat", "Winter styles"}, {"pid", "Skiing"}, {"zip_fn", styleUrl}, {"d", "2024-05-01"}}}},
            {QStringLiteral("overlays"),
             {QJsonObject{{"cat", "huts"}, {"pid", "Alpine huts"}, {"fn", "huts.sqlite"}, {"zip_fn", "huts.zip"}},
              QJsonObject{{"cat", "springs"}, {"pid", "Springs"}, {"fn", "springs.sqlite"}, {"zip_fn", "springs.zip"}}}},
        };
        m_server.route(QStringLiteral("/iap/getProducts"), [catalogues](const LoopbackHttpServer::Request &request) {
            const QJsonArray products = catalogues.value(request.query.queryItemValue(QStringLiteral("product")));
            return LoopbackHttpServer::Response::withBody("application/json",
                                                          QJsonDocument(products).toJson(QJsonDocument::Compact));
        });
        qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
        m_window = startKnownWindow(m_app, QStringLiteral("en"), 0);
        QVERIFY(m_window);
    }

    void cleanupTestCase() { m_app.reset(); }

    void init() { bringToKnownState(m_window); }

    void theLightStyleIsLegible() { lookEverywhere(); }

    void theDarkStyleIsLegibleAfterASwitch()
    {
        CHECKED(chooseStyle(1));
        QCOMPARE(styleColour(m_window, "backgroundColor"), QColor(QStringLiteral("#000000")));
        lookEverywhere();
    }

    void theLightStyleLooksAsBeforeAfterASwitchBack()
    {
        CHECKED(chooseStyle(0));
        lookEverywhere();
    }
};

QTEST_MAIN(TestMainWindowColours)
#include "tst_mainwindowcolours.moc"
