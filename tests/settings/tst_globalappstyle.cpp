// The light and dark colour sets and how the style follows the settings.

#include "GlobalAppStyle.h"
#include "GlobalSettings.h"
#include "SettingsTestSupport.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QTest>

namespace {

// One row of the expected colours. The name is a plain C string because it goes unchanged to
// QObject::property() and is compared with QMetaProperty::name(). The two sets are separate
// members so that column() can pick one through a member pointer.
struct Colour
{
    const char *name;
    QString light;
    QString dark;
};

/**
 * The thirty colours in meta-object order, typed out by hand and kept apart
 * from the program's table, so that a colour changed there shows up here.
 */
const QVector<Colour> &colourTable()
{
    // The row order counts: metaObject() matches row i with property i, and the expected change
    // lists follow the same order. Six rows hold different light and dark values, and those are
    // the ones a switch has to announce. Colours are compared as text, so "#FFFFFF" and "#ffffff"
    // would not match.
    static const QVector<Colour> colours{
        {"backgroundColor", QStringLiteral("#ffffff"), QStringLiteral("#000000")},
        {"defaultTextColor", QStringLiteral("#333333"), QStringLiteral("#FFFFFF")},
        {"styleColor", QStringLiteral("#5caa15"), QStringLiteral("#5caa15")},
        {"strokeColor", QStringLiteral("#328930"), QStringLiteral("#328930")},
        {"hoveredColor", QStringLiteral("#7dbb44"), QStringLiteral("#7dbb44")},
        {"focusedColor", QStringLiteral("#4da6d8"), QStringLiteral("#4da6d8")},
        {"focusedTextColor", QStringLiteral("#1288cb"), QStringLiteral("#1288cb")},
        {"focusedAndPressedColor", QStringLiteral("#4595c2"), QStringLiteral("#4595c2")},
        {"focusedStrokeColor", QStringLiteral("#2f86bb"), QStringLiteral("#2f86bb")},
        {"focusedAndPressedStrokeColor", QStringLiteral("#266b96"), QStringLiteral("#266b96")},
        {"checkedFocusedAndPressedColor", QStringLiteral("#3a7ca2"), QStringLiteral("#3a7ca2")},
        {"checkedAndPressedColor", QStringLiteral("#4a8811"), QStringLiteral("#4a8811")},
        {"checkedAndPressedColorAlt", QStringLiteral("#3c6f0e"), QStringLiteral("#3c6f0e")},
        {"pressedColor", QStringLiteral("#457f10"), QStringLiteral("#457f10")},
        {"pressedColorAlt", QStringLiteral("#539913"), QStringLiteral("#539913")},
        {"pressedStrokeColor", QStringLiteral("#286e26"), QStringLiteral("#286e26")},
        {"invalidColor", QStringLiteral("#dd0000"), QStringLiteral("#dd0000")},
        {"disabledColor", QStringLiteral("#000000"), QStringLiteral("#e5e5e5")},
        {"disabledFillColor", QStringLiteral("#d9d9d9"), QStringLiteral("#d9d9d9")},
        {"highlightColor", QStringLiteral("#4da6d8"), QStringLiteral("#4da6d8")},
        {"selectedTextColor", QStringLiteral("#ffffff"), QStringLiteral("#ffffff")},
        {"textSelectionColor", QStringLiteral("#ceeaff"), QStringLiteral("#ceeaff")},
        {"textColor", QStringLiteral("#1a1a1a"), QStringLiteral("#FFFFFF")},
        {"grooveColor", QStringLiteral("#14000000"), QStringLiteral("#14000000")},
        {"lightFrameColor", QStringLiteral("#cccccc"), QStringLiteral("#2f2f2f")},
        {"mediumFrameColor", QStringLiteral("#b3b3b3"), QStringLiteral("#b3b3b3")},
        {"darkFrameColor", QStringLiteral("#999999"), QStringLiteral("#999999")},
        {"alphaFrameColor", QStringLiteral("#33000000"), QStringLiteral("#33000000")},
        {"selectionHandleColor", QStringLiteral("#0668ec"), QStringLiteral("#0668ec")},
        {"flatFrameColor", QStringLiteral("#fdfdfd"), QStringLiteral("#191919")},
    };
    return colours;
}

/** The program's own table, as "name light dark" lines. */
QStringList generatedTable()
{
    QStringList lines;
// Each entry becomes one line by joining adjacent string literals, so light and dark have to be
// literals in the program's table. The first line is expected to be "backgroundColor #ffffff
// #000000".
#define OMBRELIN_TEST_COLOUR(name, light, dark) lines << QStringLiteral(#name " " light " " dark);
    OMBRELIN_APP_STYLE_COLORS(OMBRELIN_TEST_COLOUR)
#undef OMBRELIN_TEST_COLOUR
    return lines;
}

QStringList values(const GlobalAppStyle &style)
{
    // Reads by property name, so one loop covers the whole table without calling thirty getters. A
    // name unknown to the style would give an invalid variant and so an empty string, which
    // matches no row.
    QStringList result;
    for (const Colour &colour : colourTable())
        result << style.property(colour.name).toString();
    return result;
}

// The argument is a pointer to a member of Colour: &Colour::dark yields the dark column. The rows
// come in the same order as in values(), so the two lists can be compared directly.
QStringList column(QString Colour::*set)
{
    QStringList result;
    for (const Colour &colour : colourTable())
        result << colour.*set;
    return result;
}

// Records every colour change signal of a style, in emission order.
class ChangeRecorder : public QObject
{
    Q_OBJECT
public:
    explicit ChangeRecorder(GlobalAppStyle *style)
    {
        const QMetaObject *meta = style->metaObject();
        // indexOfSlot() wants the normalised signature, QString rather than const QString &. A
        // spelling that does not match gives -1 and an invalid method, which cannot be connected.
        const QMetaMethod record = metaObject()->method(metaObject()->indexOfSlot("record(QString)"));
        // Starting at propertyOffset() leaves out objectName, which is inherited from QObject.
        // Connecting through method descriptors lets one slot serve every colour without naming a
        // signal.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            connect(style, meta->property(i).notifySignal(), this, record);
    }

    QStringList changes;

public Q_SLOTS:
    void record(const QString &value)
    {
        // sender() and senderSignalIndex() only mean something while a signal is being delivered,
        // so a direct call of record() would dereference a null sender. A typical entry is
        // "backgroundColorChanged=#000000".
        const QMetaMethod signal = sender()->metaObject()->method(senderSignalIndex());
        changes << QString::fromLatin1(signal.name()) + QLatin1Char('=') + value;
    }
};

} // namespace

class TestGlobalAppStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void metaObject();
    void generatedTableMatches();
    void construction_data();
    void construction();
    void switchingEmitsTheSixDifferingColours_data();
    void switchingEmitsTheSixDifferingColours();
    void followsTheSettings();

private:
    // Removed from disk when the test object is destroyed, which is after cleanupTestCase() has
    // deleted the settings.
    QTemporaryDir m_home;
};

void TestGlobalAppStyle::initTestCase()
{
    // A failure here stops the test functions from running, so none of them reaches GlobalSettings
    // before the folders are set up.
    QVERIFY(isolateUserFolders(m_home));
}

void TestGlobalAppStyle::cleanupTestCase()
{
    // Asks for the instance again because followsTheSettings() deletes one and obtains another; a
    // pointer kept from earlier would dangle.
    delete GlobalSettings::getInstance();
}

void TestGlobalAppStyle::metaObject()
{
    const QMetaObject *meta = &GlobalAppStyle::staticMetaObject;
    // Subtracting the offset leaves the members the class declares itself. The 31 methods are
    // thirty change signals and one slot. Checking the counts first also keeps the indexes in the
    // loop within range.
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 30);
    QCOMPARE(colourTable().size(), 30);
    QCOMPARE(meta->methodCount() - meta->methodOffset(), 31);
    QCOMPARE(meta->enumeratorCount() - meta->enumeratorOffset(), 0);
    for (int i = 0; i < 30; ++i) {
        const QMetaProperty property = meta->property(meta->propertyOffset() + i);
        QCOMPARE(property.name(), colourTable().at(i).name);
        QCOMPARE(property.typeName(), "QString");
        QVERIFY(!property.isWritable());
        // moc numbers signals in declaration order and ahead of slots, so signal i must belong to
        // property i and the slot comes at index 30.
        QCOMPARE(property.notifySignalIndex(), meta->methodOffset() + i);
        QCOMPARE(property.notifySignal().methodSignature(), QByteArray(property.name()) + "Changed(QString)");
    }
    const QMetaMethod slot = meta->method(meta->methodOffset() + 30);
    QCOMPARE(slot.methodSignature(), QByteArray("changeAppStyle(int)"));
    QCOMPARE(slot.methodType(), QMetaMethod::Slot);
}

void TestGlobalAppStyle::generatedTableMatches()
{
    QStringList expected;
    // Built in the same "name light dark" form as generatedTable(), so a changed colour, a moved
    // row or an added one all make the lists differ.
    for (const Colour &colour : colourTable())
        expected << QLatin1String(colour.name) + QLatin1Char(' ') + colour.light + QLatin1Char(' ') + colour.dark;
    QCOMPARE(generatedTable(), expected);
}

void TestGlobalAppStyle::construction_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("dark");

    QTest::newRow("dark") << 1 << true;
    QTest::newRow("light") << 0 << false;
    // Only 1 selects the dark set; values outside 0 and 1, negative ones too, fall back to light.
    QTest::newRow("2 is light") << 2 << false;
    QTest::newRow("-1 is light") << -1 << false;
}

void TestGlobalAppStyle::construction()
{
    QFETCH(int, style);
    QFETCH(bool, dark);

    const GlobalAppStyle appStyle(static_cast<GlobalAppStyle::AppStyle>(style));
    QCOMPARE(values(appStyle), column(dark ? &Colour::dark : &Colour::light));
}

void TestGlobalAppStyle::switchingEmitsTheSixDifferingColours_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("changes");

    // The expected signals stand in meta-object order, because comparing string lists is sensitive
    // to order: textColor comes before lightFrameColor, for instance.
    QTest::newRow("light to dark") << 0 << 1
                                   << QStringList{"backgroundColorChanged=#000000", "defaultTextColorChanged=#FFFFFF",
                                                  "disabledColorChanged=#e5e5e5", "textColorChanged=#FFFFFF",
                                                  "lightFrameColorChanged=#2f2f2f", "flatFrameColorChanged=#191919"};
    QTest::newRow("dark to light") << 1 << 0
                                   << QStringList{"backgroundColorChanged=#ffffff", "defaultTextColorChanged=#333333",
                                                  "disabledColorChanged=#000000", "textColorChanged=#1a1a1a",
                                                  "lightFrameColorChanged=#cccccc", "flatFrameColorChanged=#fdfdfd"};
    // No colour differs after these two calls, so nothing may be emitted. In the second row 5
    // counts as light, which the style already shows.
    QTest::newRow("dark again") << 1 << 1 << QStringList();
    QTest::newRow("5 while light") << 0 << 5 << QStringList();
}

void TestGlobalAppStyle::switchingEmitsTheSixDifferingColours()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, changes);

    GlobalAppStyle style(static_cast<GlobalAppStyle::AppStyle>(from));
    // Attached after construction, so the list holds only what changeAppStyle() emits.
    ChangeRecorder recorder(&style);
    style.changeAppStyle(to);
    QCOMPARE(recorder.changes, changes);
    QCOMPARE(values(style), column(to == 1 ? &Colour::dark : &Colour::light));
}

void TestGlobalAppStyle::followsTheSettings()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    auto *style = qobject_cast<GlobalAppStyle *>(settings->getPtrGlobalAppStyle());
    QVERIFY(style);
    // As a child of the settings, the style is destroyed with them and must not be deleted on its
    // own.
    QCOMPARE(style->parent(), settings);
    QCOMPARE(style->backgroundColor(), QStringLiteral("#ffffff"));

    settings->set_appStyle(1);
    QCOMPARE(style->backgroundColor(), QStringLiteral("#000000"));
    settings->set_appStyle(2);
    QCOMPARE(style->backgroundColor(), QStringLiteral("#ffffff"));

    // A stored dark style is shown from the start.
    settings->set_appStyle(1);
    // Saving has to come before the delete, since the next instance can learn of the dark style
    // only from what was stored.
    settings->saveSettings();
    // This destroys the style as well, so both pointers are fetched anew below.
    delete settings;
    settings = GlobalSettings::getInstance();
    style = qobject_cast<GlobalAppStyle *>(settings->getPtrGlobalAppStyle());
    QVERIFY(style);
    QCOMPARE(values(*style), column(&Colour::dark));
}

// Runs with a QCoreApplication and needs no display. The moc include that follows is required
// because the Q_OBJECT classes are defined in this source file.
QTEST_GUILESS_MAIN(TestGlobalAppStyle)
#include "tst_globalappstyle.moc"
