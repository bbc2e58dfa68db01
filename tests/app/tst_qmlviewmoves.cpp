// Walks every QML file of the interface, as the program ships it, for moves
// of the main map's view: its centre, zoom and visible region are set, and
// its fitting and panning functions called, only by the one function of the
// map that sets the zoom before the centre. A centre set anywhere else at a
// low zoom lands far from the place asked for, as it did on several paths.
// A place the user chose also ends following the position.

#include "CheckedCalls.h"
#include "QmlSourceWalk.h"

#include <QRegularExpression>
#include <QTest>

namespace {

using QmlSourceWalk::Element;

const QString mapFile = QStringLiteral("MainMap.qml");
const QString movingFunction = QStringLiteral("function setView");

/// The first move of the view in @p expression, or an empty text: an assignment to the view of a map, or
/// a call that moves it.
QString moveIn(const QString &expression)
{
    static const QRegularExpression assignment(QString::fromLatin1(
        "\\b(?:map|mapItem)\\s*\\.\\s*(?:center|zoomLevel|visibleRegion|tilt)\\s*=(?!=)"));
    static const QRegularExpression call(QString::fromLatin1(
        "\\b(?:map|mapItem)\\s*\\.\\s*(?:fitViewportTo\\w+|pan|alignCoordinateToPoint|setBearing)\\s*\\("));
    const QString code = QmlSourceWalk::withoutStrings(expression);
    QRegularExpressionMatch match = assignment.match(code);
    if (!match.hasMatch())
        match = call.match(code);
    return match.hasMatch() ? match.captured(0) : QString();
}

bool isTheMovingFunction(const Element &element, const QString &binding)
{
    return element.file.endsWith(mapFile) && element.type == QLatin1String("Item") && binding == movingFunction;
}

} // namespace

class TestQmlViewMoves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCheckSeesMovesAndOnlyMoves_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("moves");
        QTest::newRow("a centre") << "menu.mainMap.mapItem.center = menu.track.getTrackStart()" << true;
        QTest::newRow("a zoom") << "controls.map.zoomLevel = Math.floor(controls.map.zoomLevel) + 1" << true;
        QTest::newRow("a region") << "{ map.visibleRegion = boundingBox }" << true;
        QTest::newRow("a fit") << "map.fitViewportToGeoShape(result.boundingBox, 20)" << true;
        QTest::newRow("all items fitted") << "mapItem.fitViewportToVisibleMapItems()" << true;
        QTest::newRow("a pan") << "map.pan(10, 0)" << true;
        QTest::newRow("a read") << "GlobalMapHandler.searchAddress(text, map.center, map.visibleRegion)" << false;
        QTest::newRow("a comparison") << "map.zoomLevel == 3" << false;
        QTest::newRow("a circle's centre") << "positionCircle.center = coordinate" << false;
        QTest::newRow("an item's properties") << "properties.center = centreOf(feature)" << false;
        QTest::newRow("a text") << "qsTr(\"map.center = here\")" << false;
        QTest::newRow("the shared function") << "mapRoot.moveView(coordinate)" << false;
    }

    void theCheckSeesMovesAndOnlyMoves()
    {
        QFETCH(QString, expression);
        QFETCH(bool, moves);
        QCOMPARE(!moveIn(expression).isEmpty(), moves);
    }

    void theMapMovesInOneFunction()
    {
        QStringList elsewhere;
        int inTheFunction = 0;
        QList<Element> elements;
        CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
        for (const Element &element : qAsConst(elements)) {
            for (auto binding = element.bindings.cbegin(); binding != element.bindings.cend(); ++binding) {
                const QString move = moveIn(binding.value());
                if (move.isEmpty())
                    continue;
                if (isTheMovingFunction(element, binding.key()))
                    ++inTheFunction;
                else
                    elsewhere << QStringLiteral("%1, %2: %3").arg(element.where(), binding.key(), move);
            }
        }
        QVERIFY2(elsewhere.isEmpty(), qPrintable(elsewhere.join(QLatin1Char('\n'))));
        // The function is where the walk looks for it, and does the moving.
        QCOMPARE(inTheFunction, 1);
    }

    void placesChosenEndFollowingThePosition()
    {
        // moveView and fitView keep following the position. Outside the map, only the controls that
        // zoom about the centre may call them; a place the user chose goes through centerOn, showBox or
        // showSearchResult, which end following, and the followed position through followView.
        static const QRegularExpression keepsFollowing(QStringLiteral("\\.\\s*(?:moveView|fitView)\\s*\\("));
        QStringList elsewhere;
        int inTheControls = 0;
        QList<Element> elements;
        CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
        for (const Element &element : qAsConst(elements)) {
            for (auto binding = element.bindings.cbegin(); binding != element.bindings.cend(); ++binding) {
                if (!keepsFollowing.match(QmlSourceWalk::withoutStrings(binding.value())).hasMatch())
                    continue;
                if (element.file.endsWith(QLatin1String("MapControls.qml")))
                    ++inTheControls;
                else if (!element.file.endsWith(mapFile))
                    elsewhere << QStringLiteral("%1, %2").arg(element.where(), binding.key());
            }
        }
        QVERIFY2(elsewhere.isEmpty(), qPrintable(elsewhere.join(QLatin1Char('\n'))));
        // The two zoom buttons.
        QCOMPARE(inTheControls, 2);
    }

    void followingKeepsTheZoom()
    {
        // The view follows the position only through followView, which keeps the zoom in force: the other
        // moves raise the zoom until a place can be the middle, and a position near a pole took the view
        // to the highest zoom that way. What handles a position, or moves to the last one, follows it;
        // nothing else does.
        static const QRegularExpression move(QStringLiteral(
            "\\.\\s*(moveView|fitView|setView|centerOn|showBox|showSearchResult|showMap|followView)\\s*\\("));
        static const QRegularExpression position(QStringLiteral("\\bLocationManager\\s*\\.\\s*lastPosition\\b"));
        QStringList wrong;
        int following = 0;
        QList<Element> elements;
        CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
        for (const Element &element : qAsConst(elements)) {
            for (auto binding = element.bindings.cbegin(); binding != element.bindings.cend(); ++binding) {
                const QString code = QmlSourceWalk::withoutStrings(binding.value());
                const bool positional = binding.key() == QLatin1String("function onLocationUpdated")
                    || position.match(code).hasMatch();
                for (auto found = move.globalMatch(code); found.hasNext();) {
                    const QString called = found.next().captured(1);
                    const bool follows = called == QLatin1String("followView");
                    if (follows && positional)
                        ++following;
                    else if (follows || positional)
                        wrong << QStringLiteral("%1, %2: %3").arg(element.where(), binding.key(), called);
                }
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        // The handler of the position and the tracking button.
        QCOMPARE(following, 2);
    }

    void theMainMapHasNoViewOfItsOwn()
    {
        // A binding on the main map would move its view behind the function's back.
        QList<Element> elements;
        CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
        for (const Element &element : qAsConst(elements)) {
            if (element.type != QLatin1String("Map")
                || element.bindings.value(QStringLiteral("objectName")) != QLatin1String("\"mapNormal\""))
                continue;
            for (const char *view : {"center", "zoomLevel", "visibleRegion"})
                QVERIFY2(!element.bindings.contains(QLatin1String(view)), qPrintable(element.where() + QLatin1Char(' ') + view));
            return;
        }
        QFAIL("the main map is not found");
    }
};

QTEST_GUILESS_MAIN(TestQmlViewMoves)
#include "tst_qmlviewmoves.moc"
