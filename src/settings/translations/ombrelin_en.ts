<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
<context>
    <name>MapsManagerPage</name>
    <message numerus="yes">
        <location filename="../../qml/MapsManagerPage.qml" line="+354"/>
        <source>%n map(s)</source>
        <translation>
            <numerusform>%n map</numerusform>
            <numerusform>%n maps</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrackCombineView</name>
    <message numerus="yes">
        <location filename="../../qml/pages/TrackCombineView.qml" line="+35"/>
        <source>Combine %n track(s)</source>
        <translation>
            <numerusform>Combine %n track</numerusform>
            <numerusform>Combine %n tracks</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrackExportView</name>
    <message numerus="yes">
        <location filename="../../qml/pages/TrackExportView.qml" line="+61"/>
        <source>Export %n track(s)</source>
        <translation>
            <numerusform>Export %n track</numerusform>
            <numerusform>Export %n tracks</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrackManagerPage</name>
    <message numerus="yes">
        <location filename="../../qml/TrackManagerPage.qml" line="+122"/>
        <source>Delete the %n ticked track(s) with their waypoints?</source>
        <translation>
            <numerusform>Delete the ticked track with its waypoints?</numerusform>
            <numerusform>Delete the %n ticked tracks with their waypoints?</numerusform>
        </translation>
    </message>
</context>
</TS>
