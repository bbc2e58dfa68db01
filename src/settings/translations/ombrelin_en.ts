<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
<context>
    <name>AbstractRoutingProvider</name>
    <message numerus="yes">
        <location filename="../../services/AbstractRoutingProvider.cpp" line="+38"/>
        <source>The route of %1 has more than %Ln point(s).</source>
        <translation>
            <numerusform>The route of %1 has more than %Ln point.</numerusform>
            <numerusform>The route of %1 has more than %Ln points.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CatalogueReply</name>
    <message numerus="yes">
        <location filename="../../downloads/CatalogueReply.cpp" line="+35"/>
        <source>The catalogue of %1 lists more than %Ln entries.</source>
        <translation>
            <numerusform>The catalogue of %1 lists more than %Ln entry.</numerusform>
            <numerusform>The catalogue of %1 lists more than %Ln entries.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>EndingNotice</name>
    <message numerus="yes">
        <location filename="../../app/EndingNotice.cpp" line="+116"/>
        <source>Another program holds the database. Ombrelin waits for it, at most %Ln more second(s).</source>
        <translation>
            <numerusform>Another program holds the database. Ombrelin waits for it, at most %Ln more second.</numerusform>
            <numerusform>Another program holds the database. Ombrelin waits for it, at most %Ln more seconds.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GlobalLanguageHandler</name>
    <message numerus="yes">
        <location filename="../GlobalLanguageHandler.cpp" line="+236"/>
        <source>%1 and %Ln more</source>
        <comment>the names a message names, and how many it leaves unnamed</comment>
        <translation>
            <numerusform>%1 and %Ln more</numerusform>
            <numerusform>%1 and %Ln more</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GlobalMapHandler</name>
    <message numerus="yes">
        <location filename="../../app/GlobalMapHandlerElevation.cpp" line="+268"/>
        <source>The altitudes of %L1 of %Ln point(s) were updated.</source>
        <translation>
            <numerusform>The altitude of %L1 of %Ln point was updated.</numerusform>
            <numerusform>The altitudes of %L1 of %Ln points were updated.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MapQuestAltitudeProvider</name>
    <message numerus="yes">
        <location filename="../../terrain/MapQuestAltitudeProvider.cpp" line="+90"/>
        <source>The MapQuest server sent more heights than the %Ln point(s) asked for.</source>
        <translation>
            <numerusform>The MapQuest server sent more heights than the %Ln point asked for.</numerusform>
            <numerusform>The MapQuest server sent more heights than the %Ln points asked for.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MapQuestRoutingProvider</name>
    <message numerus="yes">
        <location filename="../../services/MapQuestRoutingProvider.cpp" line="+144"/>
        <source>Only between two and 50 anchor points are allowed (current number of points: %Ln).</source>
        <translation>
            <numerusform>Only between two and 50 anchor points are allowed (current number of points: %Ln).</numerusform>
            <numerusform>Only between two and 50 anchor points are allowed (current number of points: %Ln).</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MapsManagerPage</name>
    <message numerus="yes">
        <location filename="../../qml/MapsManagerPage.qml" line="+468"/>
        <source>%Ln map(s)</source>
        <translation>
            <numerusform>%Ln map</numerusform>
            <numerusform>%Ln maps</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>NominatimSearchProvider</name>
    <message numerus="yes">
        <location filename="../../services/NominatimSearchProvider.cpp" line="+141"/>
        <source>The Nominatim server sent more than the %Ln result(s) asked for.</source>
        <translation>
            <numerusform>The Nominatim server sent more than the %Ln result asked for.</numerusform>
            <numerusform>The Nominatim server sent more than the %Ln results asked for.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SRTMAltitudeProvider</name>
    <message numerus="yes">
        <location filename="../../terrain/SRTMAltitudeProvider.cpp" line="+286"/>
        <source>Downloading altitude file (remaining files: %Ln)</source>
        <translation>
            <numerusform>Downloading altitude file (remaining files: %Ln)</numerusform>
            <numerusform>Downloading altitude file (remaining files: %Ln)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+72"/>
        <source>Extracting downloaded altitude file (remaining files: %Ln)</source>
        <translation>
            <numerusform>Extracting downloaded altitude file (remaining files: %Ln)</numerusform>
            <numerusform>Extracting downloaded altitude file (remaining files: %Ln)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrackCombineView</name>
    <message numerus="yes">
        <location filename="../../qml/pages/TrackCombineView.qml" line="+35"/>
        <source>Combine %Ln track(s)</source>
        <translation>
            <numerusform>Combine %Ln track</numerusform>
            <numerusform>Combine %Ln tracks</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrackExportView</name>
    <message numerus="yes">
        <location filename="../../qml/pages/TrackExportView.qml" line="+74"/>
        <source>Export %Ln track(s)</source>
        <translation>
            <numerusform>Export %Ln track</numerusform>
            <numerusform>Export %Ln tracks</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrackManagerObject</name>
    <message numerus="yes">
        <location filename="../../app/TrackManagerObjectOpening.cpp" line="+104"/>
        <source>Error while loading the track(s) %1 from the database.</source>
        <translation>
            <numerusform>Error while loading the track %1 from the database.</numerusform>
            <numerusform>Error while loading the tracks %1 from the database.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrackManagerPage</name>
    <message numerus="yes">
        <location filename="../../qml/TrackManagerPage.qml" line="+126"/>
        <source>Delete the %Ln ticked track(s) with their waypoints?</source>
        <translation>
            <numerusform>Delete the ticked track with its waypoints?</numerusform>
            <numerusform>Delete the %Ln ticked tracks with their waypoints?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UnstoredWork</name>
    <message numerus="yes">
        <location filename="../../database/DatabaseManagerTracks.cpp" line="+1172"/>
        <source>%Ln recorded point(s) of the track &quot;%1&quot;</source>
        <translation>
            <numerusform>%Ln recorded point of the track &quot;%1&quot;</numerusform>
            <numerusform>%Ln recorded points of the track &quot;%1&quot;</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location filename="../../database/UnstoredWork.cpp" line="+238"/>
        <source>%Ln byte(s) at the end of the file that do not read</source>
        <translation>
            <numerusform>%Ln byte at the end of the file that does not read</numerusform>
            <numerusform>%Ln bytes at the end of the file that do not read</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WaypointManagerPage</name>
    <message numerus="yes">
        <location filename="../../qml/pages/WaypointManagerPage.qml" line="+103"/>
        <source>Delete the %Ln checked waypoint(s) with their photos and sound notes?</source>
        <translation>
            <numerusform>Delete the %Ln checked waypoint with its photo and sound note?</numerusform>
            <numerusform>Delete the %Ln checked waypoints with their photos and sound notes?</numerusform>
        </translation>
    </message>
</context>
</TS>
