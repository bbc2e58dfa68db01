<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
<context>
    <name>AbstractRoutingProvider</name>
    <message numerus="yes">
        <location filename="../../services/AbstractRoutingProvider.cpp" line="+38"/>
        <source>The route of %1 has more than %n point(s).</source>
        <translation>
            <numerusform>The route of %1 has more than %n point.</numerusform>
            <numerusform>The route of %1 has more than %n points.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CatalogueReply</name>
    <message numerus="yes">
        <location filename="../../downloads/CatalogueReply.cpp" line="+35"/>
        <source>The catalogue of %1 lists more than %n entries.</source>
        <translation>
            <numerusform>The catalogue of %1 lists more than %n entry.</numerusform>
            <numerusform>The catalogue of %1 lists more than %n entries.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MapQuestAltitudeProvider</name>
    <message numerus="yes">
        <location filename="../../terrain/MapQuestAltitudeProvider.cpp" line="+90"/>
        <source>The MapQuest server sent more heights than the %n point(s) asked for.</source>
        <translation>
            <numerusform>The MapQuest server sent more heights than the %n point asked for.</numerusform>
            <numerusform>The MapQuest server sent more heights than the %n points asked for.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MapsManagerPage</name>
    <message numerus="yes">
        <location filename="../../qml/MapsManagerPage.qml" line="+444"/>
        <source>%n map(s)</source>
        <translation>
            <numerusform>%n map</numerusform>
            <numerusform>%n maps</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>NominatimSearchProvider</name>
    <message numerus="yes">
        <location filename="../../services/NominatimSearchProvider.cpp" line="+136"/>
        <source>The Nominatim server sent more than the %n result(s) asked for.</source>
        <translation>
            <numerusform>The Nominatim server sent more than the %n result asked for.</numerusform>
            <numerusform>The Nominatim server sent more than the %n results asked for.</numerusform>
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
        <location filename="../../qml/pages/TrackExportView.qml" line="+74"/>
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
