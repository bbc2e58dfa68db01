// The QML face of GlobalSettings: the meta-object against the property table,
// and the common setter rule.

#include "GlobalSettings.h"
#include "SettingsTestSupport.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// What the meta-object should report for one entry of the property table. The type is kept in
// normalised form, the form in which moc writes type names and signatures, so it can be pasted
// into signatures for lookups.
struct PropertyRow
{
    bool writable;
    QByteArray type;
    QByteArray name;
};

const QVector<PropertyRow> &propertyTable()
{
// Turns each table entry into an initialiser, ignoring the default value and the codec. The access
// word is compared as text, so anything other than Writable counts as read-only. The trailing
// comma separates the entries inside the braces.
#define OMBRELIN_TEST_ROW(access, type, name, defaultValue, codec)                                  \
    PropertyRow{QByteArrayLiteral(#access) == "Writable", QMetaObject::normalizedType(#type), QByteArrayLiteral(#name)},
    static const QVector<PropertyRow> rows{OMBRELIN_GLOBAL_SETTINGS_PROPERTIES(OMBRELIN_TEST_ROW)};
#undef OMBRELIN_TEST_ROW
    return rows;
}

// A value of the same type that differs from @p value.
QVariant differentValue(const QVariant &value)
{
    // Enum types get their meta-type ids at run time, so they cannot be case labels and are tested
    // ahead of the switch.
    const int type = value.userType();
    if (type == qMetaTypeId<MapUnitTypes::Type>())
        return QVariant::fromValue(MapUnitTypes::Type((value.value<int>() + 1) % 3));
    if (type == qMetaTypeId<TemperatureUnitTypes::Type>())
        return QVariant::fromValue(TemperatureUnitTypes::Type((value.value<int>() + 1) % 3));
    switch (type) {
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::Int:
        return value.toInt() + 1;
    case QMetaType::UInt:
        return value.toUInt() + 1;
    case QMetaType::Short:
        // Adding to a short promotes it to int. Without the cast the variant would hold an int,
        // and its type name would no longer fit a setter that takes a short.
        return QVariant::fromValue(short(value.value<short>() + 1));
    case QMetaType::LongLong:
        return value.toLongLong() + 1;
    case QMetaType::Double:
        return value.toDouble() + 0.5;
    case QMetaType::QString:
        return value.toString() + QLatin1Char('x');
    case QMetaType::QDateTime:
        // One millisecond is the finest step of QDateTime, so a setter that compared whole seconds
        // would be caught.
        return value.toDateTime().addMSecs(1);
    case QMetaType::QPoint:
        return value.toPoint() + QPoint(0, 1);
    case QMetaType::QSize:
        return value.toSize() + QSize(1, 0);
    case QMetaType::QStringList:
        return value.toStringList() << QStringLiteral("x");
    // An invalid variant makes everySetterFollowsTheCommonRule() fail with "no test value for its
    // type", so a property of a new type needs a case here.
    default:
        return QVariant();
    }
}

// Calls the setter slot with a value held in a variant, as a QML write does.
bool callSetter(GlobalSettings *settings, const QMetaMethod &setter, const QVariant &value)
{
    bool changed = false;
    // The argument is passed as a type name and a raw pointer into the variant, which works
    // because a direct connection finishes the call before returning. The type name has to match
    // the setter's parameter, or invoke() fails.
    const bool invoked = setter.invoke(settings, Qt::DirectConnection, Q_RETURN_ARG(bool, changed),
                                       QGenericArgument(value.typeName(), value.constData()));
    // False means either that the setter reported no change or that the call could not be made.
    // Callers therefore also need a case where true is expected.
    return invoked && changed;
}

} // namespace

class TestGlobalSettingsProperties : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void metaObjectMatchesTable();
    void methodsInMetaObjectOrder();
    void everySetterFollowsTheCommonRule();
    void setterEquality_data();
    void setterEquality();
    void readOnlyProperties();

private:
    QTemporaryDir m_home;
    // One instance shared by all the tests, created in initTestCase() and deleted in
    // cleanupTestCase(). Values that a test sets stay in place for the tests after it.
    GlobalSettings *m_settings = nullptr;
};

void TestGlobalSettingsProperties::initTestCase()
{
    // The folders must be isolated before the first getInstance(), as the settings take up stored
    // values when they are created.
    QVERIFY(isolateUserFolders(m_home));
    m_settings = GlobalSettings::getInstance();
}

void TestGlobalSettingsProperties::cleanupTestCase()
{
    // Harmless if initTestCase() failed early, since the pointer is then still null.
    delete m_settings;
}

void TestGlobalSettingsProperties::metaObjectMatchesTable()
{
    const QMetaObject *meta = &GlobalSettings::staticMetaObject;
    QCOMPARE(meta->className(), "GlobalSettings");
    QCOMPARE(meta->superClass(), &QObject::staticMetaObject);
    QCOMPARE(meta->classInfoCount() - meta->classInfoOffset(), 0);
    QCOMPARE(meta->enumeratorCount() - meta->enumeratorOffset(), 0);
    QCOMPARE(meta->constructorCount(), 0);

    const QVector<PropertyRow> &rows = propertyTable();
    // The two values that follow the language and the 144 table rows make up the 146 properties. A
    // new table row changes both numbers.
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 146);
    QCOMPARE(rows.size(), 144);

    // Ahead of the table, the read-only values that follow the interface language.
    const QList<QPair<QByteArray, QByteArray>> languageValues{
        {"emptyString", "QString"}, {"interfaceNotation", "Notation"}};
    for (int i = 0; i < languageValues.size(); ++i) {
        const QMetaProperty property = meta->property(meta->propertyOffset() + i);
        QCOMPARE(property.name(), languageValues.at(i).first.constData());
        QCOMPARE(property.typeName(), languageValues.at(i).second.constData());
        QVERIFY(!property.isWritable());
        QCOMPARE(property.notifySignal().methodSignature(), QByteArray("languageChanged()"));
        // The table's change signals take the places 0 to 143 after the offset, so
        // languageChanged() comes next, at 144. Both language properties share it.
        QCOMPARE(property.notifySignalIndex(), meta->methodOffset() + rows.size());
    }

    for (int i = 0; i < rows.size(); ++i) {
        const PropertyRow &row = rows.at(i);
        // Skips the two language properties, so row 0 is the third property the class declares.
        const QMetaProperty property = meta->property(meta->propertyOffset() + languageValues.size() + i);
        const QByteArray context = "property " + row.name;
        QVERIFY2(property.name() == row.name, context);
        QVERIFY2(property.typeName() == row.type, context + " has type " + property.typeName());
        QVERIFY2(property.isReadable(), context);
        QVERIFY2(property.isWritable() == row.writable, context);

        const QMetaMethod notify = property.notifySignal();
        QVERIFY2(notify.methodSignature() == row.name + "Changed(" + row.type + ')', context);
        // The parameter name matters to QML, where a signal handler can use the argument under
        // that name.
        QVERIFY2(notify.parameterNames() == QList<QByteArray>{row.name}, context);
        QVERIFY2(notify.methodIndex() == meta->methodOffset() + i, context + " notifies out of order");

        // indexOfSlot() gives -1 when no slot has exactly this signature. That is required of a
        // read-only row and an error for a writable one.
        const int setterIndex = meta->indexOfSlot("set_" + row.name + '(' + row.type + ')');
        if (!row.writable) {
            QVERIFY2(setterIndex < 0, context + " is read-only but has a setter");
            continue;
        }
        QVERIFY2(setterIndex >= 0, context + " has no setter");
        const QMetaMethod setter = meta->method(setterIndex);
        QVERIFY2(setter.returnType() == QMetaType::Bool, context);
        QVERIFY2(setter.access() == QMetaMethod::Public, context);
    }
}

void TestGlobalSettingsProperties::methodsInMetaObjectOrder()
{
    // The list is built in the order moc uses, signals first and then slots and other invokable
    // methods, each in declaration order. Moving a declaration in the class is therefore enough to
    // fail this test.
    QList<QByteArray> expected;
    for (const PropertyRow &row : propertyTable())
        expected << row.name + "Changed(" + row.type + ')';
    expected << "languageChanged()";
    for (const PropertyRow &row : propertyTable()) {
        if (row.writable)
            expected << "set_" + row.name + '(' + row.type + ')';
    }
    // A method with a default argument appears twice, first in full and then without that
    // argument, which is why getSupportedLanguages is listed both with bool and without.
    expected << "selectLanguage(QString)"
             << "saveSettings()"
             << "getSupportedLanguages(bool)"
             << "getSupportedLanguages()"
             << "setDeviceScalingFactor(double)"
             << "removeTrackFromLoadedTracksList(qlonglong)"
             << "getDefaultExportDirectory()";
    for (const char *kind : {"Icon", "MapStyles", "MediaCache", "DatabaseCache", "OfflineMaps", "OfflineOverlays"}) {
        const QByteArray name(kind);
        // The conversion to a full path has an optional bool and so gives two entries; the way
        // back gives one.
        expected << "convert" + name + "PathToFullPath(QString,bool)"
                 << "convert" + name + "PathToFullPath(QString)"
                 << "convertFullPathTo" + name + "Path(QString)";
        // The names of the checks are not regular: MapStyles is spelt MapsStyles, MediaCache has
        // no Path at the end, and Icon has no check at all. The other three follow the pattern, as
        // in isFileInOfflineMapsPath.
        if (name == "MapStyles")
            expected << "isFileInMapsStylesPath(QString)";
        else if (name == "MediaCache")
            expected << "isFileInMediaCache(QString)";
        else if (name != "Icon")
            expected << "isFileIn" + name + "Path(QString)";
    }

    const QMetaObject *meta = &GlobalSettings::staticMetaObject;
    QList<QByteArray> actual;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        actual << meta->method(i).methodSignature();
    QCOMPARE(actual, expected);
}

void TestGlobalSettingsProperties::everySetterFollowsTheCommonRule()
{
    const QMetaObject *meta = m_settings->metaObject();
    for (const PropertyRow &row : propertyTable()) {
        if (!row.writable)
            continue;
        const QByteArray context = "property " + row.name;
        const QMetaProperty property = meta->property(meta->indexOfProperty(row.name));
        const QMetaMethod setter = meta->method(meta->indexOfSlot("set_" + row.name + '(' + row.type + ')'));
        QSignalSpy spy(m_settings, property.notifySignal());

        // Assigning the value already held must return false and emit nothing.
        const QVariant held = property.read(m_settings);
        QVERIFY2(!callSetter(m_settings, setter, held), context + ": the held value counts as a change");
        QVERIFY2(spy.isEmpty(), context);

        // A different value must return true, emit one signal that carries it, and be readable
        // afterwards.
        const QVariant other = differentValue(held);
        QVERIFY2(other.isValid(), context + ": no test value for its type");
        QVERIFY2(callSetter(m_settings, setter, other), context + ": a new value is refused");
        QVERIFY2(spy.count() == 1, context);
        QVERIFY2(spy.first().first() == other, context + ": the signal carries another value");
        QVERIFY2(property.read(m_settings) == other, context);

        // Writing through the property takes the route QML uses, and also puts the old value back,
        // so later rows and tests find the settings as they were.
        QVERIFY2(property.write(m_settings, held), context + ": a property write fails");
        QVERIFY2(spy.count() == 2, context);
        QVERIFY2(property.read(m_settings) == held, context);
    }
}

void TestGlobalSettingsProperties::setterEquality_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("held");
    QTest::addColumn<QVariant>("assigned");
    QTest::addColumn<bool>("changes");

    const QDateTime moment(QDate(2021, 5, 4), QTime(10, 20, 30, 400));
    // NaN never compares equal to itself, so a setter that uses plain inequality sees a change
    // each time.
    QTest::newRow("NaN differs from NaN") << QByteArray("mapScaleFactor") << QVariant(qQNaN()) << QVariant(qQNaN()) << true;
    // QString treats a null string and an empty one as equal, so going from one to the other is no
    // change.
    QTest::newRow("null equals empty string")
        << QByteArray("trackFilterName") << QVariant(QString()) << QVariant(QString(QLatin1String(""))) << false;
    QTest::newRow("equal date-time") << QByteArray("trackFilterFromDate") << QVariant(moment) << QVariant(moment) << false;
    QTest::newRow("date-time a millisecond later")
        << QByteArray("trackFilterFromDate") << QVariant(moment) << QVariant(moment.addMSecs(1)) << true;
    QTest::newRow("point with another y")
        << QByteArray("mainWindowPosition") << QVariant(QPoint(4, 5)) << QVariant(QPoint(4, 6)) << true;
    // The second "rome" is joined at run time and so has its own storage. The setter has to
    // compare contents, not shared data.
    QTest::newRow("another list of equal strings")
        << QByteArray("lastSearchTerms") << QVariant(QStringList{QStringLiteral("alps"), QStringLiteral("rome")})
        << QVariant(QStringList{QStringLiteral("alps"), QString(QStringLiteral("ro")) + QStringLiteral("me")}) << false;
    // String comparison is case-sensitive, so "alps" and "Alps" differ.
    QTest::newRow("list with one string changed")
        << QByteArray("lastSearchTerms") << QVariant(QStringList{QStringLiteral("alps")})
        << QVariant(QStringList{QStringLiteral("Alps")}) << true;
}

void TestGlobalSettingsProperties::setterEquality()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, held);
    QFETCH(QVariant, assigned);
    QFETCH(bool, changes);

    const QMetaObject *meta = m_settings->metaObject();
    const QMetaProperty metaProperty = meta->property(meta->indexOfProperty(property));
    const QMetaMethod setter =
        meta->method(meta->indexOfSlot("set_" + property + '(' + metaProperty.typeName() + ')'));
    // Sets the starting value before the spy exists, so a signal from this step is not counted.
    QVERIFY(metaProperty.write(m_settings, held));
    QSignalSpy spy(m_settings, metaProperty.notifySignal());

    // The second call repeats the value just assigned, which should be no change. For the point
    // row the results are true, then false; for NaN they are true both times.
    for (int call = 1; call <= 2; ++call) {
        const bool changed = callSetter(m_settings, setter, assigned);
        // Only NaN keeps differing from the value it was just given.
        const bool expected = call == 1 ? changes : changes && held.userType() == QMetaType::Double;
        QCOMPARE(changed, expected);
    }
    // One signal for each call that reported a change: 2 for NaN, 1 for the other changing rows
    // and 0 for the equal ones.
    QCOMPARE(spy.count(), int(changes) + int(changes && held.userType() == QMetaType::Double));
}

void TestGlobalSettingsProperties::readOnlyProperties()
{
    QVERIFY(m_settings->supportsBluetooth());
    QCOMPARE(m_settings->srtmZoomLevelLimit(), 6);
    QVERIFY(!m_settings->enableHoverEffect());
    QVERIFY(m_settings->rootPath().startsWith(QLatin1String("file:")));
    QVERIFY(m_settings->emptyString().isEmpty());

    // A write by index on a read-only property has no effect.
    const QMetaObject *meta = m_settings->metaObject();
    const QMetaProperty limit = meta->property(meta->indexOfProperty("srtmZoomLevelLimit"));
    // QMetaProperty::write() returns false for a property without a setter, and the value read
    // next must still be 6.
    QVERIFY(!limit.write(m_settings, 12));
    QCOMPARE(m_settings->srtmZoomLevelLimit(), 6);
}

// Starts the tests with a QCoreApplication only, so no display is needed.
QTEST_GUILESS_MAIN(TestGlobalSettingsProperties)
#include "tst_globalsettings_properties.moc"
