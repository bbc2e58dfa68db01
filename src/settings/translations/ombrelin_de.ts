<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>AbstractOnlineAltitudeProvider</name>
    <message>
        <location filename="../../terrain/AbstractOnlineAltitudeProvider.cpp" line="+40"/>
        <source>Error while sending elevation request query. Error: &apos;%1&apos;</source>
        <translation>Fehler beim Senden der Höhenabfrage. Fehler: „%1“</translation>
    </message>
</context>
<context>
    <name>AbstractOnlineRoutingProvider</name>
    <message>
        <location filename="../../services/AbstractOnlineRoutingProvider.cpp" line="+39"/>
        <source>Error while sending routing query. Error: &apos;%1&apos;</source>
        <translation>Fehler beim Senden der Routenanfrage. Fehler: „%1“</translation>
    </message>
</context>
<context>
    <name>AbstractOnlineSearchProvider</name>
    <message>
        <location filename="../../services/AbstractOnlineSearchProvider.cpp" line="+53"/>
        <source>Error while sending search query. Error: &apos;%1&apos;</source>
        <translation>Fehler beim Senden der Suchanfrage. Fehler: „%1“</translation>
    </message>
</context>
<context>
    <name>AbstractOverlayProvider</name>
    <message>
        <location filename="../../overlays/AbstractOverlayProvider.cpp" line="+97"/>
        <source>Overlay database</source>
        <translation>Overlay-Datenbank</translation>
    </message>
</context>
<context>
    <name>AbstractRoutingProvider</name>
    <message numerus="yes">
        <location filename="../../services/AbstractRoutingProvider.cpp" line="+38"/>
        <source>The route of %1 has more than %Ln point(s).</source>
        <translation>
            <numerusform>Die Route von %1 hat mehr als %Ln Punkt.</numerusform>
            <numerusform>Die Route von %1 hat mehr als %Ln Punkte.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AbstractTrackReader</name>
    <message>
        <location filename="../../tracks/AbstractTrackReader.cpp" line="+29"/>
        <source>GPX (*.gpx);;KML (*.kml);;All files (*.*)</source>
        <translation>GPX (*.gpx);;KML (*.kml);;Alle Dateien (*.*)</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>The file is not open for reading.</source>
        <translation>Die Datei ist nicht zum Lesen geöffnet.</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>The file holds no &lt;%1&gt; element.</source>
        <translation>Die Datei enthält kein &lt;%1&gt;-Element.</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>The file is not open for writing.</source>
        <translation>Die Datei ist nicht zum Schreiben geöffnet.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>There is no track to write.</source>
        <translation>Es gibt keinen Track zum Schreiben.</translation>
    </message>
    <message>
        <location filename="../../tracks/TrackFileXml.cpp" line="+78"/>
        <source>The document type declares entities; track files need none.</source>
        <translation>Die Dokumenttyp-Deklaration definiert Entitäten; Track-Dateien brauchen keine.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Entity &apos;%1&apos; not declared.</source>
        <translation>Entität „%1“ ist nicht deklariert.</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Expected character data.</source>
        <translation>Zeichendaten erwartet.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Line %1, column %2: %3</source>
        <translation>Zeile %1, Spalte %2: %3</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Latitude missing.</source>
        <translation>Breitengrad fehlt.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Longitude missing.</source>
        <translation>Längengrad fehlt.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Latitude &quot;%1&quot; is not a number from -90 to 90.</source>
        <translation>Breitengrad „%1“ ist keine Zahl von -90 bis 90.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Longitude &quot;%1&quot; is not a number from -180 to 180.</source>
        <translation>Längengrad „%1“ ist keine Zahl von -180 bis 180.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Elevation &quot;%1&quot; is out of range.</source>
        <translation>Höhe „%1“ liegt außerhalb des gültigen Bereichs.</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Time &quot;%1&quot; is not a date and time from the year 1 to 9999.</source>
        <translation>Zeit „%1“ ist kein Datum mit Uhrzeit aus den Jahren 1 bis 9999.</translation>
    </message>
    <message>
        <location line="+113"/>
        <source>Writing the file failed: %1</source>
        <translation>Die Datei konnte nicht geschrieben werden: %1</translation>
    </message>
</context>
<context>
    <name>ApiKeyOptions</name>
    <message>
        <location filename="../../qml/components/ApiKeyOptions.qml" line="+19"/>
        <source>API Key</source>
        <translation>API-Schlüssel</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>An API key can be generated here.</source>
        <translation>Einen API-Schlüssel können Sie hier erzeugen.</translation>
    </message>
</context>
<context>
    <name>BackgroundDownloadItem</name>
    <message>
        <location filename="../../downloads/BackgroundDownloadItem.cpp" line="+14"/>
        <source>Idle</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Waiting</source>
        <translation>Wartet</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Downloading</source>
        <translation>Wird heruntergeladen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Downloaded</source>
        <translation>Heruntergeladen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aborted</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pausing</source>
        <translation>Wird angehalten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paused</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Map</source>
        <translation>Karte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Overlay</source>
        <translation>Overlay</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Custom map</source>
        <translation>Eigene Karte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Custom overlay</source>
        <translation>Eigenes Overlay</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Map style</source>
        <translation>Kartenstil</translation>
    </message>
</context>
<context>
    <name>BluetoothDeviceItem</name>
    <message>
        <location filename="../../positioning/BluetoothDeviceItem.cpp" line="+18"/>
        <source>Heart rate</source>
        <translation>Herzfrequenz</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Running sensor</source>
        <translation>Laufsensor</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cycling speed/cadence</source>
        <translation>Fahrrad-Geschwindigkeit/Trittfrequenz</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cycling power</source>
        <translation>Fahrrad-Leistung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Location</source>
        <translation>Position</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Environmental sensor</source>
        <translation>Umweltsensor</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unknown device type</source>
        <translation>Unbekannter Gerätetyp</translation>
    </message>
</context>
<context>
    <name>BluetoothDevicesPage</name>
    <message>
        <location filename="../../qml/pages/BluetoothDevicesPage.qml" line="+13"/>
        <source>Bluetooth devices</source>
        <translation>Bluetooth-Geräte</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Use the paired sensors while a track records</source>
        <translation>Gekoppelte Sensoren bei der Track-Aufzeichnung verwenden</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Smooth heart rate and cadence</source>
        <translation>Herz- und Trittfrequenz glätten</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>No devices found</source>
        <translation>Keine Geräte gefunden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bluetooth is switched off</source>
        <translation>Bluetooth ist ausgeschaltet</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>in range</source>
        <translation>in Reichweite</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>not in range</source>
        <translation>außer Reichweite</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Remove pairing</source>
        <translation>Kopplung aufheben</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pair</source>
        <translation>Koppeln</translation>
    </message>
</context>
<context>
    <name>BluetoothManager</name>
    <message>
        <location filename="../../positioning/BluetoothManager.cpp" line="+159"/>
        <source>The pairing of the sensor &quot;%1&quot; was not saved.</source>
        <translation>Die Kopplung des Sensors „%1“ wurde nicht gespeichert.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The pairing of the sensor &quot;%1&quot; was not removed.</source>
        <translation>Die Kopplung des Sensors „%1“ wurde nicht aufgehoben.</translation>
    </message>
</context>
<context>
    <name>BluetoothManagerImpl</name>
    <message>
        <location filename="../../positioning/BluetoothManagerImpl.cpp" line="+447"/>
        <source>Writing or reading from the device resulted in an error.</source>
        <translation>Beim Schreiben auf das Gerät oder Lesen vom Gerät ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The Bluetooth adapter is powered off. Please power it on.</source>
        <translation>Der Bluetooth-Adapter ist ausgeschaltet. Bitte schalten Sie ihn ein.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>An unknown error has occurred.</source>
        <translation>Ein unbekannter Fehler ist aufgetreten.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>CatalogueProgress</name>
    <message>
        <location filename="../../qml/components/CatalogueProgress.qml" line="+55"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>CatalogueReply</name>
    <message numerus="yes">
        <location filename="../../downloads/CatalogueReply.cpp" line="+35"/>
        <source>The catalogue of %1 lists more than %Ln entries.</source>
        <translation>
            <numerusform>Der Katalog von %1 führt mehr als %Ln Eintrag.</numerusform>
            <numerusform>Der Katalog von %1 führt mehr als %Ln Einträge.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CategoriesPage</name>
    <message>
        <location filename="../../qml/pages/CategoriesPage.qml" line="+103"/>
        <source>New category</source>
        <translation>Neue Kategorie</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Icon</source>
        <translation>Symbol</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Choose icon</source>
        <translation>Symbol wählen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Delete category</source>
        <translation>Kategorie löschen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete the category &quot;%1&quot;? Its tracks and waypoints keep it as &quot;Undefined&quot;.</source>
        <translation>Die Kategorie „%1“ löschen? Ihre Tracks und Wegpunkte erhalten die Kategorie „Undefiniert“.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>CoordinateDialog</name>
    <message>
        <location filename="../../qml/components/CoordinateDialog.qml" line="+39"/>
        <source>Enter geo position</source>
        <translation>Geoposition eingeben</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Latitude</source>
        <translation>Breitengrad</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Longitude</source>
        <translation>Längengrad</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DatabaseManager</name>
    <message>
        <location filename="../../database/DatabaseManagerCategories.cpp" line="+26"/>
        <source>Waypoint</source>
        <translation>Wegpunkt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drinking water</source>
        <translation>Trinkwasser</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Summit</source>
        <translation>Gipfel</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Skiing</source>
        <translation>Skifahren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Backpacking</source>
        <translation>Rucksackreise</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Boating</source>
        <translation>Bootfahren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Canyoning</source>
        <translation>Canyoning</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Driving</source>
        <translation>Autofahren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fishing</source>
        <translation>Angeln</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Geocaching</source>
        <translation>Geocaching</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paragliding</source>
        <translation>Gleitschirmfliegen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hiking</source>
        <translation>Wandern</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ice skating</source>
        <translation>Eislaufen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kayaking/Canoeing</source>
        <translation>Kajak/Kanu</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Motorcycling</source>
        <translation>Motorradfahren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mountainbiking</source>
        <translation>Mountainbiken</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Offroading</source>
        <translation>Geländefahren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Other</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Photography</source>
        <translation>Fotografie</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Relaxation</source>
        <translation>Erholung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Road biking</source>
        <translation>Rennradfahren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Climbing</source>
        <translation>Klettern</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Roller skating</source>
        <translation>Inlineskaten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Running</source>
        <translation>Laufen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sailing</source>
        <translation>Segeln</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sightseeing</source>
        <translation>Sightseeing</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Skateboarding</source>
        <translation>Skateboarden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Snowboarding</source>
        <translation>Snowboarden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Snowmobiling</source>
        <translation>Schneemobilfahren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Snowshoeing</source>
        <translation>Schneeschuhwandern</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trail running</source>
        <translation>Trailrunning</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Train</source>
        <translation>Bahnfahrt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trekking</source>
        <translation>Trekking</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Walking</source>
        <translation>Spazierengehen</translation>
    </message>
    <message>
        <location filename="../../database/DatabaseManagerMaps.cpp" line="+152"/>
        <source>Data © OpenStreetMap contributors</source>
        <translation>Daten © OpenStreetMap-Mitwirkende</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>OpenStreetMap</source>
        <translation>OpenStreetMap</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>© OpenStreetMap contributors</source>
        <translation>© OpenStreetMap-Mitwirkende</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>OpenCycleMap</source>
        <translation>OpenCycleMap</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Maps © Thunderforest
Data © OpenStreetMap contributors</source>
        <translation>Karten © Thunderforest
Daten © OpenStreetMap-Mitwirkende</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>OpenSeaMap</source>
        <translation>OpenSeaMap</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wikimedia Labs Hillshade</source>
        <translation>Wikimedia Labs Schummerung</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wikimedia Labs Hike&amp;Bike 2</source>
        <translation>Wikimedia Labs Hike&amp;Bike 2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>OSM-WMS Hillshade (Europe)</source>
        <translation>OSM-WMS Schummerung (Europa)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>OSM-WMS</source>
        <translation>OSM-WMS</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Offline hillshader</source>
        <translation>Offline-Schummerung</translation>
    </message>
</context>
<context>
    <name>DrawingPointsList</name>
    <message>
        <location filename="../../qml/components/DrawingPointsList.qml" line="+118"/>
        <source>(Un)Check</source>
        <translation>Alle an-/abwählen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Delete selected</source>
        <translation>Ausgewählte löschen</translation>
    </message>
</context>
<context>
    <name>ElevationDataPage</name>
    <message>
        <location filename="../../qml/pages/ElevationDataPage.qml" line="+18"/>
        <source>SRTM data can only be downloaded for zoom levels greater than %1.</source>
        <translation>SRTM-Daten können erst ab einer Zoomstufe über %1 heruntergeladen werden.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Downloaded elevation data: %1</source>
        <translation>Heruntergeladene Höhendaten: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Download data for the visible map region</source>
        <translation>Daten für den sichtbaren Kartenausschnitt herunterladen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Delete downloaded data</source>
        <translation>Heruntergeladene Daten löschen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
</context>
<context>
    <name>EndingNotice</name>
    <message>
        <location filename="../../app/EndingNotice.cpp" line="+60"/>
        <source>Another program held the database to the end. Kept beside the database and stored at the next start:</source>
        <translation>Ein anderes Programm hielt die Datenbank bis zum Schluss belegt. Neben der Datenbank aufbewahrt und beim nächsten Start gespeichert:</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Not done, the database refused it:</source>
        <translation>Nicht erledigt, die Datenbank hat es abgelehnt:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>It could not be kept for the next start: %1</source>
        <translation>Es ließ sich nicht für den nächsten Start aufbewahren: %1</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Ombrelin is storing:</source>
        <translation>Ombrelin speichert:</translation>
    </message>
    <message>
        <location line="-44"/>
        <source>Not done, it was still running when Ombrelin ended:</source>
        <translation>Nicht erledigt, es lief noch, als Ombrelin endete:</translation>
    </message>
    <message numerus="yes">
        <location line="+46"/>
        <source>Another program holds the database. Ombrelin waits for it, at most %Ln more second(s).</source>
        <translation>
            <numerusform>Ein anderes Programm hält die Datenbank belegt. Ombrelin wartet darauf, höchstens noch %Ln Sekunde.</numerusform>
            <numerusform>Ein anderes Programm hält die Datenbank belegt. Ombrelin wartet darauf, höchstens noch %Ln Sekunden.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FileDownloadPage</name>
    <message>
        <location filename="../../qml/pages/FileDownloadPage.qml" line="+39"/>
        <source>Address of the file</source>
        <translation>Adresse der Datei</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+85"/>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <location line="-73"/>
        <source>Cancel all</source>
        <translation>Alle abbrechen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Pause all</source>
        <translation>Alle anhalten</translation>
    </message>
    <message>
        <location line="+74"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
</context>
<context>
    <name>GlobalLanguageHandler</name>
    <message>
        <location filename="../GlobalLanguageHandler.cpp" line="+210"/>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <location line="-202"/>
        <source>Africa</source>
        <translation>Afrika</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Australia-Oceania</source>
        <translation>Australien-Ozeanien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Central-America</source>
        <translation>Mittelamerika</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mexico</source>
        <translation>Mexiko</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>World</source>
        <translation>Welt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Albania</source>
        <translation>Albanien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Andorra</source>
        <translation>Andorra</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Austria</source>
        <translation>Österreich</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Azores</source>
        <translation>Azoren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Belarus</source>
        <translation>Weißrussland</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Belgium</source>
        <translation>Belgien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bosnia-Herzegovina</source>
        <translation>Bosnien-Herzegowina</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bulgaria</source>
        <translation>Bulgarien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Croatia</source>
        <translation>Kroatien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cyprus</source>
        <translation>Zypern</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Czech Republic</source>
        <translation>Tschechien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Denmark</source>
        <translation>Dänemark</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Estonia</source>
        <translation>Estland</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Faroe Islands</source>
        <translation>Färöer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Finland</source>
        <translation>Finnland</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>France</source>
        <translation>Frankreich</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Germany</source>
        <translation>Deutschland</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Great Britain</source>
        <translation>Großbritannien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Greece</source>
        <translation>Griechenland</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hungary</source>
        <translation>Ungarn</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Iceland</source>
        <translation>Island</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ireland</source>
        <translation>Irland</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Isle Of Man</source>
        <translation>Isle of Man</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Italy</source>
        <translation>Italien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kosovo</source>
        <translation>Kosovo</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Latvia</source>
        <translation>Lettland</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Liechtenstein</source>
        <translation>Liechtenstein</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lithuania</source>
        <translation>Litauen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Luxembourg</source>
        <translation>Luxemburg</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Macedonia</source>
        <translation>Mazedonien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Malta</source>
        <translation>Malta</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Moldova</source>
        <translation>Moldawien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Monaco</source>
        <translation>Monaco</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Montenegro</source>
        <translation>Montenegro</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Netherlands</source>
        <translation>Niederlande</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Norway</source>
        <translation>Norwegen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Poland</source>
        <translation>Polen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Portugal</source>
        <translation>Portugal</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Romania</source>
        <translation>Rumänien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Russia</source>
        <translation>Russland</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Serbia</source>
        <translation>Serbien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Slovakia</source>
        <translation>Slowakei</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Slovenia</source>
        <translation>Slowenien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spain</source>
        <translation>Spanien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sweden</source>
        <translation>Schweden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Switzerland</source>
        <translation>Schweiz</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Turkey</source>
        <translation>Türkei</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ukraine</source>
        <translation>Ukraine</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Argentina</source>
        <translation>Argentinien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bolivia</source>
        <translation>Bolivien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brazil</source>
        <translation>Brasilien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chile</source>
        <translation>Chile</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Colombia</source>
        <translation>Kolumbien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ecuador</source>
        <translation>Ecuador</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Peru</source>
        <translation>Peru</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Uruguay</source>
        <translation>Uruguay</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Azerbaijan</source>
        <translation>Aserbaidschan</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>China</source>
        <translation>China</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gaza</source>
        <translation>Gaza</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gcc, States</source>
        <translation>Golfstaaten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>India</source>
        <translation>Indien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Indonesia</source>
        <translation>Indonesien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Iran</source>
        <translation>Iran</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Iraq</source>
        <translation>Irak</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Israel, Palestine</source>
        <translation>Israel, Palästina</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Japan</source>
        <translation>Japan</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kazakhstan</source>
        <translation>Kasachstan</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kyrgyzstan</source>
        <translation>Kirgisistan</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Malaysia, Singapore, Brunei</source>
        <translation>Malaysia, Singapur, Brunei</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mongolia</source>
        <translation>Mongolei</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nepal</source>
        <translation>Nepal</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pakistan</source>
        <translation>Pakistan</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Philippines</source>
        <translation>Philippinen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>South Korea</source>
        <translation>Südkorea</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Taiwan</source>
        <translation>Taiwan</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thailand</source>
        <translation>Thailand</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Turkmenistan</source>
        <translation>Turkmenistan</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Uzbekistan</source>
        <translation>Usbekistan</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vietnam</source>
        <translation>Vietnam</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alberta</source>
        <translation>Alberta</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>British-Columbia</source>
        <translation>Britisch-Kolumbien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Manitoba</source>
        <translation>Manitoba</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New-Brunswick</source>
        <translation>New Brunswick</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Newfoundland, Labrador</source>
        <translation>Neufundland, Labrador</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Northwest-Territories</source>
        <translation>Nordwest-Territorien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nova-Scotia</source>
        <translation>Nova Scotia</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nunavut</source>
        <translation>Nunavut</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ontario</source>
        <translation>Ontario</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Prince-Edward-Island</source>
        <translation>Prinz-Edward-Insel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quebec</source>
        <translation>Québec</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Saskatchewan</source>
        <translation>Saskatchewan</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Yukon</source>
        <translation>Yukon</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alabama</source>
        <translation>Alabama</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Arizona</source>
        <translation>Arizona</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Arkansas</source>
        <translation>Arkansas</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>California</source>
        <translation>Kalifornien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Colorado</source>
        <translation>Colorado</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Connecticut</source>
        <translation>Connecticut</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delaware</source>
        <translation>Delaware</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>District of Columbia</source>
        <translation>District of Columbia</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Florida</source>
        <translation>Florida</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Georgia</source>
        <translation>Georgia</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hawaii</source>
        <translation>Hawaii</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Idaho</source>
        <translation>Idaho</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Illinois</source>
        <translation>Illinois</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Indiana</source>
        <translation>Indiana</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Iowa</source>
        <translation>Iowa</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kansas</source>
        <translation>Kansas</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kentucky</source>
        <translation>Kentucky</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Louisiana</source>
        <translation>Louisiana</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Maine</source>
        <translation>Maine</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Maryland</source>
        <translation>Maryland</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Massachusetts</source>
        <translation>Massachusetts</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Michigan</source>
        <translation>Michigan</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Minnesota</source>
        <translation>Minnesota</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mississippi</source>
        <translation>Mississippi</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Missouri</source>
        <translation>Missouri</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Montana</source>
        <translation>Montana</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nebraska</source>
        <translation>Nebraska</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nevada</source>
        <translation>Nevada</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New-Hampshire</source>
        <translation>New Hampshire</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New-Jersey</source>
        <translation>New Jersey</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New-Mexico</source>
        <translation>New Mexico</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New-York</source>
        <translation>New York</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>North-Carolina</source>
        <translation>North Carolina</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>North-Dakota</source>
        <translation>North Dakota</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ohio</source>
        <translation>Ohio</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Oklahoma</source>
        <translation>Oklahoma</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Oregon</source>
        <translation>Oregon</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pennsylvania</source>
        <translation>Pennsylvania</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rhode-Island</source>
        <translation>Rhode Island</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>South-Carolina</source>
        <translation>South Carolina</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>South-Dakota</source>
        <translation>South Dakota</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tennessee</source>
        <translation>Tennessee</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Texas</source>
        <translation>Texas</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>US-Pacific Region</source>
        <translation>US-Pazifikregion</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Utah</source>
        <translation>Utah</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vermont</source>
        <translation>Vermont</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Virginia</source>
        <translation>Virginia</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Washington</source>
        <translation>Washington</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>West-Virginia</source>
        <translation>West Virginia</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wisconsin</source>
        <translation>Wisconsin</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wyoming</source>
        <translation>Wyoming</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Australia</source>
        <translation>Australien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New Zealand</source>
        <translation>Neuseeland</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New Caledonia</source>
        <translation>Neukaledonien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Belize</source>
        <translation>Belize</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cuba</source>
        <translation>Kuba</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Guatemala</source>
        <translation>Guatemala</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Haiti</source>
        <translation>Haiti</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dominican Republic</source>
        <translation>Dominikanische Republik</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bahrain</source>
        <translation>Bahrain</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kuwait</source>
        <translation>Kuwait</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Oman</source>
        <translation>Oman</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Qatar</source>
        <translation>Katar</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Saudi Arabi</source>
        <translation>Saudi-Arabien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>United Arab Emirates</source>
        <translation>Vereinigte Arabische Emirate</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Israel</source>
        <translation>Israel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Palestine</source>
        <translation>Palästina</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Malaysia</source>
        <translation>Malaysia</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Singapore</source>
        <translation>Singapur</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brunei</source>
        <translation>Brunei</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Drinking water</source>
        <translation>Trinkwasser</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>(Youth) hostel</source>
        <translation>(Jugend-)Herberge</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Supermarket, grocery</source>
        <translation>Supermarkt, Lebensmittel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Restaurant, café, fast food</source>
        <translation>Restaurant, Café, Imbiss</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>%1 The database could not be written: another program may be using it.</source>
        <translation>%1 Die Datenbank konnte nicht beschrieben werden: Möglicherweise verwendet ein anderes Programm sie.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>&quot;%1&quot;</source>
        <comment>one name of a list of names, in quotation marks</comment>
        <translation>„%1“</translation>
    </message>
    <message numerus="yes">
        <location line="+6"/>
        <source>%1 and %Ln more</source>
        <comment>the names a message names, and how many it leaves unnamed</comment>
        <translation>
            <numerusform>%1 und %Ln weiterer</numerusform>
            <numerusform>%1 und %Ln weitere</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GlobalMapHandler</name>
    <message>
        <location filename="../../app/GlobalMapHandler.cpp" line="+344"/>
        <source>the changes of the track &quot;%1&quot;</source>
        <translation>die Änderungen des Tracks „%1“</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>the recorded track &quot;%1&quot;</source>
        <translation>den aufgezeichneten Track „%1“</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>the drawing of the track &quot;%1&quot;</source>
        <translation>die Zeichnung des Tracks „%1“</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>the route &quot;%1&quot;</source>
        <translation>die Route „%1“</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>the view of the map</source>
        <translation>die Kartenansicht</translation>
    </message>
    <message>
        <location line="+26"/>
        <location line="+8"/>
        <source>Undefined</source>
        <translation>Undefiniert</translation>
    </message>
    <message>
        <location line="+73"/>
        <source>Stored what the last run of Ombrelin could not store:</source>
        <translation>Gespeichert, was der letzte Lauf von Ombrelin nicht speichern konnte:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Not done by the last run of Ombrelin, the database refused it:</source>
        <translation>Vom letzten Lauf von Ombrelin nicht erledigt, die Datenbank hat es abgelehnt:</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Not stored yet, another program holds the database. Kept beside the database and stored as soon as it is free:</source>
        <translation>Noch nicht gespeichert, ein anderes Programm hält die Datenbank belegt. Neben der Datenbank aufbewahrt und gespeichert, sobald sie frei ist:</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Stored now that the database is free:</source>
        <translation>Jetzt gespeichert, da die Datenbank frei ist:</translation>
    </message>
    <message>
        <location line="+96"/>
        <source>The window is not built anew while a track is being recorded. Stop the recording first.</source>
        <translation>Das Fenster wird nicht neu aufgebaut, während ein Track aufgezeichnet wird. Beenden Sie zuerst die Aufzeichnung.</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerDownloads.cpp" line="+86"/>
        <source>Checking for updates...</source>
        <translation>Suche nach Aktualisierungen...</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Error while checking for updates.</source>
        <translation>Fehler bei der Suche nach Aktualisierungen.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The latest version of Ombrelin is already installed.</source>
        <translation>Die neueste Version von Ombrelin ist bereits installiert.</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>Files of this kind are not imported.</source>
        <translation>Dateien dieser Art werden nicht importiert.</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerDrawing.cpp" line="+245"/>
        <source>Error while storing the track &apos;%1&apos;. The drawing goes on; finish it again to store it.</source>
        <translation>Fehler beim Speichern des Tracks „%1“. Das Zeichnen geht weiter; schließen Sie es erneut ab, um den Track zu speichern.</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerElevation.cpp" line="+113"/>
        <location line="+23"/>
        <source>Getting altitude data...</source>
        <translation>Höhendaten werden abgefragt...</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Downloading SRTM data...</source>
        <translation>SRTM-Daten werden heruntergeladen...</translation>
    </message>
    <message>
        <location line="+34"/>
        <location filename="../../app/GlobalMapHandlerSearchRouting.cpp" line="+126"/>
        <location line="+14"/>
        <source>Nothing found.</source>
        <translation>Nichts gefunden.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Missing height files: %1.</source>
        <translation>Fehlende Höhendateien: %1.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>No altitude is known for this point.</source>
        <translation>Für diesen Punkt ist keine Höhe bekannt.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Altitude: %1%2</source>
        <translation>Höhe: %1%2</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Not all height data could be downloaded.</source>
        <translation>Nicht alle Höhendaten konnten heruntergeladen werden.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Downloaded data.</source>
        <translation>Daten heruntergeladen.</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>The altitudes of the track &quot;%1&quot; were not saved.</source>
        <translation>Die Höhen des Tracks „%1“ wurden nicht gespeichert.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No altitude is known for the points of this track.</source>
        <translation>Für die Punkte dieses Tracks ist keine Höhe bekannt.</translation>
    </message>
    <message>
        <location line="-46"/>
        <source>Download finished with status: &apos;%1&apos;.</source>
        <translation>Download beendet mit dem Status „%1“.</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerIcons.cpp" line="+112"/>
        <source>Import icons</source>
        <translation>Symbole importieren</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../../app/GlobalMapHandlerWaypoints.cpp" line="+503"/>
        <source>Images (*.png *.jpg);;All files (*.*)</source>
        <translation>Bilder (*.png *.jpg);;Alle Dateien (*.*)</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerLayers.cpp" line="+130"/>
        <source>The multi-map &quot;%1&quot; holds no maps. Choose its maps with &quot;Edit&quot; on the maps page.</source>
        <translation>Die Multikarte „%1“ enthält keine Karten. Wählen Sie ihre Karten mit „Bearbeiten“ auf der Seite „Karten“.</translation>
    </message>
    <message>
        <location line="+149"/>
        <source>Refreshing map metadata...</source>
        <translation>Kartenmetadaten werden aktualisiert...</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerLongOperations.cpp" line="+21"/>
        <source>Ombrelin database (*.sqlite)</source>
        <translation>Ombrelin-Datenbank (*.sqlite)</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>Compacting database...</source>
        <translation>Datenbank wird komprimiert...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The database was not compacted.</source>
        <translation>Die Datenbank wurde nicht komprimiert.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Export database</source>
        <translation>Datenbank exportieren</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Import database</source>
        <translation>Datenbank importieren</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Exporting database...</source>
        <translation>Datenbank wird exportiert...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Error while copying database file.</source>
        <translation>Fehler beim Kopieren der Datenbankdatei.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Importing database...</source>
        <translation>Datenbank wird importiert...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Error while importing database file.</source>
        <translation>Fehler beim Importieren der Datenbankdatei.</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerMapImport.cpp" line="+31"/>
        <source>The map &quot;%1&quot; was not imported.</source>
        <translation>Die Karte „%1“ wurde nicht importiert.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Import offline map</source>
        <translation>Offline-Karte importieren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mapsforge map (*.map);;MBTiles SQLite (*.mbtiles);;Locus SQLite (*.sqlitedb);;All files (*.*)</source>
        <translation>Mapsforge-Karte (*.map);;MBTiles SQLite (*.mbtiles);;Locus SQLite (*.sqlitedb);;Alle Dateien (*.*)</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Importing map...</source>
        <translation>Karte wird importiert...</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerMapLibrary.cpp" line="+64"/>
        <location filename="../../app/GlobalMapHandlerWaypoints.cpp" line="-250"/>
        <source>(Clone)</source>
        <translation>(Kopie)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The map &quot;%1&quot; was not cloned.</source>
        <translation>Die Karte „%1“ wurde nicht dupliziert.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>The map &quot;%1&quot; stays: it is shown in a map layer.</source>
        <translation>Die Karte „%1“ bleibt: Sie wird in einer Kartenebene gezeigt.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>The map &quot;%1&quot; was not deleted.</source>
        <translation>Die Karte „%1“ wurde nicht gelöscht.</translation>
    </message>
    <message>
        <location line="+97"/>
        <source>Deleting map caches...</source>
        <translation>Karten-Caches werden gelöscht...</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>The map &quot;%1&quot; was not saved.</source>
        <translation>Die Karte „%1“ wurde nicht gespeichert.</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerOverlays.cpp" line="+31"/>
        <source>Import offline overlay</source>
        <translation>Offline-Overlay importieren</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Offline overlay (*.overlaydb);;All files (*.*)</source>
        <translation>Offline-Overlay (*.overlaydb);;Alle Dateien (*.*)</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The overlay &quot;%1&quot; was not created.</source>
        <translation>Das Overlay „%1“ wurde nicht erstellt.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The overlay &quot;%1&quot; was not imported.</source>
        <translation>Das Overlay „%1“ wurde nicht importiert.</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Importing overlay...</source>
        <translation>Overlay wird importiert...</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>The overlay &quot;%1&quot; is already imported as &quot;%2&quot;. Each overlay can be imported only once.</source>
        <translation>Das Overlay „%1“ ist bereits als „%2“ importiert. Jedes Overlay kann nur einmal importiert werden.</translation>
    </message>
    <message>
        <location line="+220"/>
        <source>Error while creating overlay &quot;%1&quot; from &apos;%2&apos;. Make sure that the selected input file is supported and valid.</source>
        <translation>Fehler beim Erstellen des Overlays „%1“ aus „%2“. Stellen Sie sicher, dass die gewählte Eingabedatei unterstützt wird und gültig ist.</translation>
    </message>
    <message>
        <location line="-83"/>
        <source>The overlay &quot;%1&quot; was not deleted.</source>
        <translation>Das Overlay „%1“ wurde nicht gelöscht.</translation>
    </message>
    <message>
        <location line="+57"/>
        <source>Select track file</source>
        <translation>Track-Datei auswählen</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Creating overlay...</source>
        <translation>Overlay wird erstellt...</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerRecording.cpp" line="+31"/>
        <source>Error while storing the track &apos;%1&apos; in the database. Recording was not started.</source>
        <translation>Fehler beim Speichern des Tracks „%1“ in der Datenbank. Die Aufzeichnung wurde nicht gestartet.</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Error while storing the track &apos;%1&apos; in the database. It is kept and stored as soon as the database is free.</source>
        <translation>Fehler beim Speichern des Tracks „%1“ in der Datenbank. Er wird aufbewahrt und gespeichert, sobald die Datenbank frei ist.</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerSearchRouting.cpp" line="-3"/>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Route </source>
        <translation>Route </translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Searching route...</source>
        <translation>Route wird gesucht...</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Error while storing the route &apos;%1&apos;. The route stays on the map; press the check button again to store it.</source>
        <translation>Fehler beim Speichern der Route „%1“. Die Route bleibt auf der Karte; drücken Sie erneut auf das Häkchen, um sie zu speichern.</translation>
    </message>
    <message>
        <location line="-40"/>
        <source>At least two anchor points are required to calculate a route.</source>
        <translation>Für die Berechnung einer Route sind mindestens zwei Ankerpunkte nötig.</translation>
    </message>
    <message>
        <location line="-94"/>
        <location line="+27"/>
        <source>Searching...</source>
        <translation>Suche läuft...</translation>
    </message>
    <message>
        <location line="+80"/>
        <source>Error while querying route.</source>
        <translation>Fehler bei der Routenabfrage.</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerSharing.cpp" line="+66"/>
        <location filename="../../app/GlobalMapHandlerWaypoints.cpp" line="+264"/>
        <source>Loading image...</source>
        <translation>Bild wird geladen...</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Error while starting 3D view.</source>
        <translation>Fehler beim Starten der 3D-Ansicht.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Save screenshot</source>
        <translation>Bildschirmfoto speichern</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PNG (*.png);;JPEG (*.jpg);;All files (*.*)</source>
        <translation>PNG (*.png);;JPEG (*.jpg);;Alle Dateien (*.*)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Error saving screenshot to %1: %2</source>
        <translation>Fehler beim Speichern des Bildschirmfotos unter %1: %2</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>The file is too big for sending by email. The maximum file size is %1MB.</source>
        <translation>Die Datei ist zu groß für den Versand per E-Mail. Die maximale Dateigröße beträgt %1 MB.</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerStyleLibrary.cpp" line="+39"/>
        <source>Import map style</source>
        <translation>Kartenstil importieren</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Mapsforge style (*.xml *.zip);;All files (*.*)</source>
        <translation>Mapsforge-Stil (*.xml *.zip);;Alle Dateien (*.*)</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Importing style...</source>
        <translation>Stil wird importiert...</translation>
    </message>
    <message>
        <location line="+84"/>
        <source>The style &quot;%1&quot; was not imported.</source>
        <translation>Der Stil „%1“ wurde nicht importiert.</translation>
    </message>
    <message>
        <location line="+82"/>
        <source>The style &quot;%1&quot; was not deleted.</source>
        <translation>Der Stil „%1“ wurde nicht gelöscht.</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>These styles were not removed: %1.</source>
        <translation>Diese Stile wurden nicht entfernt: %1.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source> (Clone)</source>
        <translation> (Kopie)</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Error copying the style file &apos;%1&apos;.</source>
        <translation>Fehler beim Kopieren der Stildatei „%1“.</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>The style &quot;%1&quot; was not saved.</source>
        <translation>Der Stil „%1“ wurde nicht gespeichert.</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerWaypoints.cpp" line="-347"/>
        <source>The waypoint &quot;%1&quot; was not saved.</source>
        <translation>Der Wegpunkt „%1“ wurde nicht gespeichert.</translation>
    </message>
    <message>
        <location line="+54"/>
        <source>Error while reading the waypoints of the track &apos;%1&apos; from the database.</source>
        <translation>Fehler beim Lesen der Wegpunkte des Tracks „%1“ aus der Datenbank.</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>The clone of the waypoint &quot;%1&quot; was not saved.</source>
        <translation>Das Duplikat des Wegpunkts „%1“ wurde nicht gespeichert.</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Copying waypoints...</source>
        <translation>Wegpunkte werden kopiert...</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>These waypoints were not copied: %1.</source>
        <translation>Diese Wegpunkte wurden nicht kopiert: %1.</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Deleting waypoints...</source>
        <translation>Wegpunkte werden gelöscht...</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>These waypoints were not deleted: %1.</source>
        <translation>Diese Wegpunkte wurden nicht gelöscht: %1.</translation>
    </message>
    <message>
        <location line="+105"/>
        <source>Date/time</source>
        <translation>Datum/Uhrzeit</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Distance</source>
        <translation>Distanz</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Altitude</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Import photo</source>
        <translation>Foto importieren</translation>
    </message>
    <message>
        <location filename="../../app/ImportFiles.cpp" line="+157"/>
        <source>Not enought free disk space for extracing &apos;%1&apos;</source>
        <translation>Nicht genug freier Speicherplatz zum Entpacken von „%1“</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerStyleLibrary.cpp" line="-232"/>
        <location filename="../../app/ImportFiles.cpp" line="+24"/>
        <location filename="../../app/MapStyleImporter.cpp" line="+85"/>
        <source>Error extracting zip file &apos;%1&apos;.</source>
        <translation>Fehler beim Entpacken der Zip-Datei „%1“.</translation>
    </message>
    <message>
        <location filename="../../app/ImportFiles.cpp" line="-36"/>
        <source>Error copying file &apos;%1&apos;. Make sure that the file exists and that there is sufficient free disk space.</source>
        <translation>Fehler beim Kopieren der Datei „%1“. Stellen Sie sicher, dass die Datei existiert und genug freier Speicherplatz vorhanden ist.</translation>
    </message>
    <message>
        <location filename="../../app/OfflineMapImporter.cpp" line="+102"/>
        <source>The format of the offline map &apos;%1&apos; could not be detected, there is insufficient free disk space, or the map file is corrupt. Please check the website for supported formats and eventually try to re-download the map file.</source>
        <translation>Das Format der Offline-Karte „%1“ wurde nicht erkannt, der freie Speicherplatz reicht nicht aus, oder die Kartendatei ist beschädigt. Bitte prüfen Sie auf der Website die unterstützten Formate und laden Sie die Kartendatei gegebenenfalls erneut herunter.</translation>
    </message>
    <message>
        <location filename="../../app/OverlayImporter.cpp" line="+77"/>
        <source>The format of the offline overlay &apos;%1&apos; could not be detected, there is insufficient free disk space, or the file is corrupt. Please check the website for supported formats and eventually try to re-download the file.</source>
        <translation>Das Format des Offline-Overlays „%1“ wurde nicht erkannt, der freie Speicherplatz reicht nicht aus, oder die Datei ist beschädigt. Bitte prüfen Sie auf der Website die unterstützten Formate und laden Sie die Datei gegebenenfalls erneut herunter.</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerOptions.cpp" line="+46"/>
        <source>The options of &quot;%1&quot; were not saved.</source>
        <translation>Die Optionen von „%1“ wurden nicht gespeichert.</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerCategories.cpp" line="+134"/>
        <location line="+9"/>
        <source>The category &quot;%1&quot; was not saved.</source>
        <translation>Die Kategorie „%1“ wurde nicht gespeichert.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>The category &quot;%1&quot; was not deleted.</source>
        <translation>Die Kategorie „%1“ wurde nicht gelöscht.</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandler.cpp" line="-109"/>
        <source>Not done by the last run of Ombrelin, it was still running when that run ended:</source>
        <translation>Vom letzten Lauf von Ombrelin nicht erledigt, es lief noch, als dieser Lauf endete:</translation>
    </message>
    <message numerus="yes">
        <location filename="../../app/GlobalMapHandlerElevation.cpp" line="+47"/>
        <source>The altitudes of %L1 of %Ln point(s) were updated.</source>
        <translation>
            <numerusform>Die Höhe von %L1 von %Ln Punkt wurde aktualisiert.</numerusform>
            <numerusform>Die Höhen von %L1 der %Ln Punkte wurden aktualisiert.</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandler.cpp" line="-403"/>
        <source>Work that the database refuses cannot be kept for the next start: %1 It is held in memory only until the database is free; should Ombrelin end before, the next start names what was lost.</source>
        <translation>Was die Datenbank ablehnt, kann nicht für den nächsten Start aufbewahrt werden: %1 Es wird nur im Speicher gehalten, bis die Datenbank frei ist; endet Ombrelin vorher, nennt der nächste Start, was verloren ging.</translation>
    </message>
    <message>
        <location line="+429"/>
        <source>Not stored by the last run of Ombrelin: what it changed has been deleted since:</source>
        <translation>Vom letzten Lauf von Ombrelin nicht gespeichert: Was er geändert hatte, wurde inzwischen gelöscht:</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerWaypoints.cpp" line="-306"/>
        <source>the changes of the waypoint &quot;%1&quot;</source>
        <translation>die Änderungen des Wegpunkts „%1“</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandlerTracks.cpp" line="+62"/>
        <location line="+12"/>
        <source>The track &quot;%1&quot; was not saved.</source>
        <translation>Der Track „%1“ wurde nicht gespeichert.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Not stored yet: %1. Kept beside the database, they are stored as soon as it is free.</source>
        <translation>Noch nicht gespeichert: %1. Neben der Datenbank aufbewahrt, werden sie gespeichert, sobald sie frei ist.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Not stored yet: %1. They are stored as soon as the database is free, while Ombrelin runs.</source>
        <translation>Noch nicht gespeichert: %1. Sie werden gespeichert, sobald die Datenbank frei ist, solange Ombrelin läuft.</translation>
    </message>
    <message>
        <location filename="../../app/GlobalMapHandler.cpp" line="-23"/>
        <source>Kept by an earlier run of Ombrelin but unreadable in its file, and dropped:</source>
        <translation>Von einem früheren Lauf von Ombrelin aufbewahrt, aber in seiner Datei unlesbar, und verworfen:</translation>
    </message>
</context>
<context>
    <name>GlobalSettings</name>
    <message>
        <location filename="../GlobalSettings.cpp" line="+214"/>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
</context>
<context>
    <name>GpsiesLiveTrackingService</name>
    <message>
        <location filename="../../services/GpsiesLiveTrackingService.cpp" line="+27"/>
        <source>GPSies live tracking</source>
        <translation>GPSies Live-Tracking</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <location filename="../../qml/HelpPage.qml" line="+9"/>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>The map</source>
        <translation>Die Karte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drag the map to move it and turn the mouse wheel to zoom. A right click, or a press held in place, opens the map&apos;s menu.</source>
        <translation>Ziehen Sie die Karte, um sie zu verschieben, und drehen Sie das Mausrad zum Zoomen. Ein Rechtsklick oder langes Drücken an einer Stelle öffnet das Kartenmenü.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Menus</source>
        <translation>Menüs</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The buttons at the middle of the left and right edges open the side menus. Escape closes a menu, a dialog or the current page.</source>
        <translation>Die Schaltflächen in der Mitte des linken und rechten Rands öffnen die Seitenmenüs. Die Escape-Taste schließt ein Menü, einen Dialog oder die aktuelle Seite.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Maps and styles</source>
        <translation>Karten und Stile</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The maps page lists every installed map. Load a map as the map, or as a half-transparent overlay over it. Online maps can be added, edited and cloned; Mapsforge maps can be combined into a multi-map. Rendered styles are chosen on the styles page.</source>
        <translation>Die Kartenseite listet alle installierten Karten. Laden Sie eine Karte als Hauptkarte oder als halbtransparentes Overlay darüber. Online-Karten lassen sich hinzufügen, bearbeiten und duplizieren; Mapsforge-Karten lassen sich zu einer Multikarte zusammenfassen. Die Darstellungsstile wählen Sie auf der Stilseite.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drop map, style and track files onto the map to import them.</source>
        <translation>Ziehen Sie Karten-, Stil- und Track-Dateien auf die Karte, um sie zu importieren.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The settings page sets the language, the units, the colour style, the controls shown over the map and the tile size, and holds the database tools.</source>
        <translation>Auf der Einstellungsseite legen Sie Sprache, Einheiten, Farbschema, die über der Karte gezeigten Bedienelemente und die Kachelgröße fest; dort finden Sie auch die Datenbankwerkzeuge.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Check for updates</source>
        <translation>Nach Aktualisierungen suchen</translation>
    </message>
</context>
<context>
    <name>HttpFileDownloader</name>
    <message>
        <location filename="../../downloads/HttpFileDownloader.cpp" line="+59"/>
        <source>Error while downloading file: &apos;%1&apos;</source>
        <translation>Fehler beim Herunterladen der Datei: „%1“</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Error while opening device for writing.</source>
        <translation>Fehler beim Öffnen der Zieldatei zum Schreiben.</translation>
    </message>
    <message>
        <location line="+111"/>
        <source>only http and https addresses are downloaded</source>
        <translation>nur http- und https-Adressen werden heruntergeladen</translation>
    </message>
    <message>
        <location line="+108"/>
        <source>the server&apos;s partial answer does not continue the file</source>
        <translation>die Teilantwort des Servers setzt die Datei nicht fort</translation>
    </message>
    <message>
        <location line="+77"/>
        <source>the answer of %1 is longer than %2 bytes</source>
        <translation>die Antwort von %1 ist länger als %2 Bytes</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>HTTP status %1</source>
        <translation>HTTP-Status %1</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>%1 bytes arrived of the %2 the server announced</source>
        <translation>%1 von %2 angekündigten Bytes sind angekommen</translation>
    </message>
</context>
<context>
    <name>IconPickerDialog</name>
    <message>
        <location filename="../../qml/components/IconPickerDialog.qml" line="+15"/>
        <source>Select icon</source>
        <translation>Symbol auswählen</translation>
    </message>
    <message>
        <location line="+144"/>
        <source>Delete selected</source>
        <translation>Ausgewählte löschen</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Import new icons</source>
        <translation>Neue Symbole importieren</translation>
    </message>
</context>
<context>
    <name>LivePollingMarker</name>
    <message>
        <location filename="../../qml/LivePollingMarker.qml" line="+50"/>
        <source>Details</source>
        <translation>Details</translation>
    </message>
</context>
<context>
    <name>LivePollingService</name>
    <message>
        <location filename="../../qml/LivePollingService.qml" line="+15"/>
        <source>Polling interval</source>
        <translation>Abfrageintervall</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Service url</source>
        <translation>Dienst-URL</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Draw track</source>
        <translation>Track zeichnen</translation>
    </message>
</context>
<context>
    <name>LiveServiceList</name>
    <message>
        <location filename="../../qml/components/LiveServiceList.qml" line="+64"/>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Disable all</source>
        <translation>Alle deaktivieren</translation>
    </message>
</context>
<context>
    <name>LiveServiceOptions</name>
    <message>
        <location filename="../../qml/components/LiveServiceOptions.qml" line="+41"/>
        <source>Enable service</source>
        <translation>Dienst aktivieren</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>LiveTrackingGPSiesService</name>
    <message>
        <location filename="../../qml/LiveTrackingGPSiesService.qml" line="+15"/>
        <source>Sending interval</source>
        <translation>Sendeintervall</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Live tracking by GPSies</source>
        <translation>Live-Tracking mit GPSies</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>PIN</source>
        <translation>PIN</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>FileId (optional)</source>
        <translation>Datei-ID (optional)</translation>
    </message>
</context>
<context>
    <name>LiveTrackingGeneralService</name>
    <message>
        <location filename="../../qml/LiveTrackingGeneralService.qml" line="+14"/>
        <source>Sending interval</source>
        <translation>Sendeintervall</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Service url*</source>
        <translation>Dienst-URL*</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>* Consult the documentation for details about possible parameters.</source>
        <translation>* Die möglichen Parameter sind in der Dokumentation beschrieben.</translation>
    </message>
</context>
<context>
    <name>LiveTrackingPage</name>
    <message>
        <location filename="../../qml/LiveTrackingPage.qml" line="+19"/>
        <source>Sending services</source>
        <translation>Sendedienste</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+7"/>
        <source>Live tracking</source>
        <translation>Live-Tracking</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Polling services</source>
        <translation>Abfragedienste</translation>
    </message>
</context>
<context>
    <name>LocationManager</name>
    <message>
        <location filename="../../positioning/LocationManager.cpp" line="+172"/>
        <source>Error while connecting to GPS tracker (BAUD: %1, COM-Port: %2).</source>
        <translation>Fehler beim Verbinden mit dem GPS-Empfänger (Baudrate: %1, Schnittstelle: %2).</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Error while starting position webserver. The port &apos;%1&apos; is not a valid port.</source>
        <translation>Fehler beim Starten des Positions-Webservers. Der Port „%1“ ist kein gültiger Port.</translation>
    </message>
    <message>
        <location line="+128"/>
        <source>GPS error: %1. Make sure that GPS and Location Services are enabled and setup correctly.</source>
        <translation>GPS-Fehler: %1. Stellen Sie sicher, dass GPS und Ortungsdienste eingeschaltet und richtig eingerichtet sind.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>No GPS source found or setup. Make sure that GPS is enabled and setup correctly.</source>
        <translation>Keine GPS-Quelle gefunden oder eingerichtet. Stellen Sie sicher, dass GPS eingeschaltet und richtig eingerichtet ist.</translation>
    </message>
</context>
<context>
    <name>MHMapsforge</name>
    <message>
        <location filename="../../maphandler/MHMapsforge.cpp" line="+99"/>
        <source>Mapsforge multi map</source>
        <translation>Mapsforge-Multikarte</translation>
    </message>
</context>
<context>
    <name>MainLeftMenuEntries</name>
    <message>
        <location filename="../../qml/components/MainLeftMenuEntries.qml" line="+25"/>
        <source>Maps</source>
        <translation>Karten</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+7"/>
        <location line="+7"/>
        <location line="+8"/>
        <location line="+8"/>
        <location line="+8"/>
        <location line="+8"/>
        <location line="+8"/>
        <location line="+7"/>
        <source>Maps and Styles</source>
        <translation>Karten und Stile</translation>
    </message>
    <message>
        <location line="-55"/>
        <source>Map styles</source>
        <translation>Kartenstile</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Remove overlay map</source>
        <translation>Overlay-Karte entfernen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Reset map style</source>
        <translation>Kartenstil zurücksetzen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Reset overlay style</source>
        <translation>Overlay-Stil zurücksetzen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Reset map</source>
        <translation>Karte zurücksetzen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Reset overlay</source>
        <translation>Overlay zurücksetzen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Save screenshot</source>
        <translation>Bildschirmfoto speichern</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>3D view</source>
        <translation>3D-Ansicht</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Search</source>
        <translation>Suche</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+7"/>
        <location line="+11"/>
        <location line="+8"/>
        <source>Search and Routing</source>
        <translation>Suche und Routing</translation>
    </message>
    <message>
        <location line="-20"/>
        <source>Clear search result</source>
        <translation>Suchergebnis löschen</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Search route</source>
        <translation>Route suchen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Goto coordinate</source>
        <translation>Gehe zu Koordinate</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+1"/>
        <source>Overlays</source>
        <translation>Overlays</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+7"/>
        <location line="+7"/>
        <source>Settings and Help</source>
        <translation>Einstellungen und Hilfe</translation>
    </message>
    <message>
        <location line="-8"/>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Contact</source>
        <translation>Kontakt</translation>
    </message>
</context>
<context>
    <name>MainMap</name>
    <message>
        <location filename="../../qml/components/MainMap.qml" line="+518"/>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Website</source>
        <translation>Website</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>MainRightMenuEntries</name>
    <message>
        <location filename="../../qml/components/MainRightMenuEntries.qml" line="+17"/>
        <source>Tracks and Routes</source>
        <translation>Tracks und Routen</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Track manager</source>
        <translation>Track-Verwaltung</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Clear route</source>
        <translation>Route löschen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Goto route start</source>
        <translation>Gehe zum Routenstart</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Draw track</source>
        <translation>Track zeichnen</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Stop measure</source>
        <translation>Messen beenden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Measure distance</source>
        <translation>Entfernung messen</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Live tracking</source>
        <translation>Live-Tracking</translation>
    </message>
</context>
<context>
    <name>ManagerPage</name>
    <message>
        <location filename="../../qml/components/ManagerPage.qml" line="+30"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Menu</source>
        <translation>Menü</translation>
    </message>
</context>
<context>
    <name>Map3DMeshBuilder</name>
    <message>
        <location filename="../../terrain/Map3DMeshBuilder.cpp" line="+77"/>
        <source>Zoom in to see this area in 3D.</source>
        <translation>Zoomen Sie hinein, um diesen Bereich in 3D zu sehen.</translation>
    </message>
    <message>
        <location line="+104"/>
        <source>One ore multiple height data files are missing. Default values are used for these areas.</source>
        <translation>Eine oder mehrere Höhendatendateien fehlen. Für diese Gebiete werden Standardwerte verwendet.</translation>
    </message>
</context>
<context>
    <name>Map3DObject</name>
    <message>
        <location filename="../../terrain/Map3DObject.cpp" line="+165"/>
        <source>The given map bounding box is invalid.</source>
        <translation>Der angegebene Kartenausschnitt ist ungültig.</translation>
    </message>
</context>
<context>
    <name>Map3DPage</name>
    <message>
        <location filename="../../qml/Map3DPage.qml" line="+12"/>
        <source>3D view</source>
        <translation>3D-Ansicht</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Calculating height data...</source>
        <translation>Höhendaten werden berechnet...</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>No height data for this region. The 3D view needs the height files %1: download them on the elevation data page.</source>
        <translation>Keine Höhendaten für dieses Gebiet. Die 3D-Ansicht braucht die Höhendateien %1: Laden Sie sie auf der Seite der Höhendaten herunter.</translation>
    </message>
</context>
<context>
    <name>MapFileObject</name>
    <message>
        <location filename="../../maps/MapFileObject.cpp" line="+91"/>
        <source>Online map</source>
        <translation>Online-Karte</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Mapsforge map</source>
        <translation>Mapsforge-Karte</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>MBTiles SQLite map</source>
        <translation>MBTiles-SQLite-Karte</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Online overlay map</source>
        <translation>Online-Overlay-Karte</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Mapsforge multi-map</source>
        <translation>Mapsforge-Multikarte</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>WMS map</source>
        <translation>WMS-Karte</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Locus SQLite map</source>
        <translation>Locus-SQLite-Karte</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Offline hillshader</source>
        <translation>Offline-Schummerung</translation>
    </message>
    <message>
        <location line="+0"/>
        <source> (EXPERIMENTAL!)</source>
        <translation> (EXPERIMENTELL!)</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>EPSG:4326</source>
        <translation>EPSG:4326</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>EPSG:900913</source>
        <translation>EPSG:900913</translation>
    </message>
</context>
<context>
    <name>MapInfoDownloader</name>
    <message>
        <location filename="../../downloads/MapInfoDownloader.cpp" line="+23"/>
        <source>Grouped Regions</source>
        <translation>Zusammengefasste Regionen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Europe</source>
        <translation>Europa</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>South America</source>
        <translation>Südamerika</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Asia</source>
        <translation>Asien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Canada</source>
        <translation>Kanada</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>USA</source>
        <translation>USA</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Vector map of: %1.</source>
        <translation>Vektorkarte von: %1.</translation>
    </message>
</context>
<context>
    <name>MapNameAndType</name>
    <message>
        <location filename="../../qml/components/MapNameAndType.qml" line="+22"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Map type</source>
        <translation>Kartentyp</translation>
    </message>
</context>
<context>
    <name>MapPopupMenu</name>
    <message>
        <location filename="../../qml/components/MapPopupMenu.qml" line="+34"/>
        <source>Center here</source>
        <translation>Hier zentrieren</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>What is here?</source>
        <translation>Was ist hier?</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Copy position to clipboard</source>
        <translation>Position in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Add waypoint</source>
        <translation>Wegpunkt hinzufügen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Get altitude</source>
        <translation>Höhe abfragen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Open permalink</source>
        <translation>Permalink öffnen</translation>
    </message>
</context>
<context>
    <name>MapQuestAltitudeProvider</name>
    <message>
        <location filename="../../terrain/MapQuestAltitudeProvider.cpp" line="+22"/>
        <source>MapQuest elevation service</source>
        <translation>MapQuest-Höhendienst</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>No API key found. Please go to the MapQuest elevation settings and enter a valid API key.</source>
        <translation>Kein API-Schlüssel gefunden. Bitte geben Sie in den Einstellungen des MapQuest-Höhendienstes einen gültigen API-Schlüssel ein.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Error while fetching elevation data from the MapQuest server.</source>
        <translation>Fehler beim Abrufen der Höhendaten vom MapQuest-Server.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The MapQuest server answered with the status code %1.</source>
        <translation>Der MapQuest-Server antwortete mit dem Statuscode %1.</translation>
    </message>
    <message numerus="yes">
        <location line="+6"/>
        <source>The MapQuest server sent more heights than the %Ln point(s) asked for.</source>
        <translation>
            <numerusform>Der MapQuest-Server hat mehr Höhen gesandt als für den %Ln angefragten Punkt.</numerusform>
            <numerusform>Der MapQuest-Server hat mehr Höhen gesandt als für die %Ln angefragten Punkte.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MapQuestRoutingComponent</name>
    <message>
        <location filename="../../qml/MapQuestRoutingComponent.qml" line="+17"/>
        <source>Avoid</source>
        <translation>Vermeiden</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>limited access</source>
        <translation>Straßen mit Zufahrtsbeschränkung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ferries</source>
        <translation>Fähren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>toll roads</source>
        <translation>Mautstraßen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>unpaved</source>
        <translation>Unbefestigte Straßen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>seasonal closure</source>
        <translation>Saisonale Sperrungen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>country crossing</source>
        <translation>Grenzübertritte</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Optimized route</source>
        <translation>Optimierte Route</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Cycling factor (a value of &lt; 1 favors cycling on non-bike lane roads.)</source>
        <translation>Radfahrfaktor (ein Wert &lt; 1 bevorzugt Straßen ohne Radweg.)</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Road grade strategy (bicycle only)</source>
        <translation>Steigungsstrategie (nur Fahrrad)</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>(C) by MapQuest</source>
        <translation>(C) MapQuest</translation>
    </message>
</context>
<context>
    <name>MapQuestRoutingProvider</name>
    <message>
        <location filename="../../services/MapQuestRoutingProvider.cpp" line="+59"/>
        <source>MapQuest routing</source>
        <translation>MapQuest-Routing</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Avoid up hill</source>
        <translation>Anstiege vermeiden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Avoid down hill</source>
        <translation>Gefälle vermeiden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Avoid all hills</source>
        <translation>Alle Steigungen vermeiden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Favor up hill</source>
        <translation>Anstiege bevorzugen</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Favor down hill</source>
        <translation>Gefälle bevorzugen</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Favor all hills</source>
        <translation>Alle Steigungen bevorzugen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Fastest</source>
        <translation>Schnellste</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Shortest</source>
        <translation>Kürzeste</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Bicycle</source>
        <translation>Fahrrad</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pedestrian</source>
        <translation>Fußgänger</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Multimodal</source>
        <translation>Multimodal</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>No API key found. Please go to the MapQuest routing settings and enter a valid API key.</source>
        <translation>Kein API-Schlüssel gefunden. Bitte geben Sie in den Einstellungen des MapQuest-Routings einen gültigen API-Schlüssel ein.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Error while fetching routing data from the MapQuest server.</source>
        <translation>Fehler beim Abrufen der Routendaten vom MapQuest-Server.</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>The route of the MapQuest server is not valid.</source>
        <translation>Die Route des MapQuest-Servers ist ungültig.</translation>
    </message>
    <message numerus="yes">
        <location line="-50"/>
        <source>Only between two and 50 anchor points are allowed (current number of points: %Ln).</source>
        <translation>
            <numerusform>Erlaubt sind zwei bis 50 Ankerpunkte (aktuelle Anzahl: %Ln).</numerusform>
            <numerusform>Erlaubt sind zwei bis 50 Ankerpunkte (aktuelle Anzahl: %Ln).</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MapStyleDownloader</name>
    <message>
        <location filename="../../downloads/MapStyleDownloader.cpp" line="+137"/>
        <source>Error parsing result from webserver. Please try again in a few minutes and contact us if the problem persists.</source>
        <translation>Fehler beim Lesen der Antwort des Servers. Bitte versuchen Sie es in einigen Minuten erneut und kontaktieren Sie uns, wenn das Problem bestehen bleibt.</translation>
    </message>
    <message>
        <location line="-33"/>
        <source>Error while saving the style archive in %1: %2</source>
        <translation>Fehler beim Speichern des Stilarchivs in %1: %2</translation>
    </message>
</context>
<context>
    <name>MapStyleObject</name>
    <message>
        <location filename="../../maps/MapStyleObject.cpp" line="+41"/>
        <source>Default mapsforge style</source>
        <translation>Mapsforge-Standardstil</translation>
    </message>
</context>
<context>
    <name>MapTracksFlow</name>
    <message>
        <location filename="../../qml/components/MapTracksFlow.qml" line="+42"/>
        <source>The track &quot;%1&quot; stays open: its changes were not saved.</source>
        <translation>Der Track „%1“ bleibt geöffnet: Seine Änderungen wurden nicht gespeichert.</translation>
    </message>
</context>
<context>
    <name>MapsManagerPage</name>
    <message>
        <location filename="../../qml/MapsManagerPage.qml" line="+45"/>
        <location line="+1"/>
        <location line="+7"/>
        <location line="+11"/>
        <location line="+7"/>
        <source>Maps</source>
        <translation>Karten</translation>
    </message>
    <message>
        <location line="-19"/>
        <source>Import offline map</source>
        <translation>Offline-Karte importieren</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Add online map</source>
        <translation>Online-Karte hinzufügen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Add mapsforge multi-map</source>
        <translation>Multikarte hinzufügen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Mapsforge basic</source>
        <translation>Mapsforge Basis</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+21"/>
        <location line="+17"/>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <location line="-18"/>
        <source>Mapsforge advanced</source>
        <translation>Mapsforge erweitert</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>File download</source>
        <translation>Datei herunterladen</translation>
    </message>
    <message>
        <location line="+96"/>
        <source>Map</source>
        <translation>Karte</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Overlay</source>
        <translation>Overlay</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Clone</source>
        <translation>Duplizieren</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Clear cache</source>
        <translation>Cache leeren</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Delete map</source>
        <translation>Karte löschen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Delete the map &quot;%1&quot; from the list? Its map file stays where it is.</source>
        <translation>Die Karte „%1“ aus der Liste löschen? Ihre Kartendatei bleibt, wo sie ist.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete the map &quot;%1&quot; with its files?</source>
        <translation>Die Karte „%1“ mit ihren Dateien löschen?</translation>
    </message>
    <message>
        <location line="+74"/>
        <location line="+94"/>
        <location line="+54"/>
        <location line="+55"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="-261"/>
        <source>Clear cache of all unloaded maps</source>
        <translation>Cache aller nicht geladenen Karten leeren</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Tile address, with {x}, {y} and {z}, or the WMS request</source>
        <translation>Kacheladresse mit {x}, {y} und {z} oder die WMS-Anfrage</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Projection</source>
        <translation>Projektion</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+62"/>
        <source>Attribution</source>
        <translation>Quellenangabe</translation>
    </message>
    <message>
        <location line="-60"/>
        <source>User agent</source>
        <translation>User-Agent</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+69"/>
        <source>Zoom levels</source>
        <translation>Zoomstufen</translation>
    </message>
    <message>
        <location line="-61"/>
        <source>Keep tiles in a cache</source>
        <translation>Kacheln zwischenspeichern</translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+94"/>
        <location line="+54"/>
        <location line="+55"/>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <location line="-165"/>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Area</source>
        <translation>Gebiet</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Languages</source>
        <translation>Sprachen</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Refresh metadata</source>
        <translation>Metadaten aktualisieren</translation>
    </message>
    <message>
        <location line="+51"/>
        <location line="+34"/>
        <source>Select mapsforge maps</source>
        <translation>Mapsforge-Karten auswählen</translation>
    </message>
    <message numerus="yes">
        <location line="-39"/>
        <source>%Ln map(s)</source>
        <translation>
            <numerusform>%Ln Karte</numerusform>
            <numerusform>%Ln Karten</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MapsforgeServerPage</name>
    <message>
        <location filename="../../qml/pages/MapsforgeServerPage.qml" line="+47"/>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
</context>
<context>
    <name>MapsforgeSettingsPage</name>
    <message>
        <location filename="../../qml/pages/MapsforgeSettingsPage.qml" line="+35"/>
        <source>Scale of symbols and lines</source>
        <translation>Skalierung von Symbolen und Linien</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Scale of texts</source>
        <translation>Skalierung von Texten</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Tile size of Mapsforge and hillshade maps</source>
        <translation>Kachelgröße von Mapsforge- und Schummerungskarten</translation>
    </message>
</context>
<context>
    <name>MapsforgeTileProviderThread</name>
    <message>
        <location filename="../../genericonlinemap/MapsforgeTileProviderThread.cpp" line="+34"/>
        <location line="+97"/>
        <source>No map file is open.</source>
        <translation>Keine Kartendatei ist geöffnet.</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+11"/>
        <location line="+38"/>
        <source>Error opening file &apos;%1&apos;.</source>
        <translation>Fehler beim Öffnen der Datei „%1“.</translation>
    </message>
    <message>
        <location line="-22"/>
        <source>Unsupported map type %1.</source>
        <translation>Nicht unterstützter Kartentyp %1.</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>No render style is set.</source>
        <translation>Kein Darstellungsstil gesetzt.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Error while generating mapsforge tile.</source>
        <translation>Fehler beim Erzeugen der Mapsforge-Kachel.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Error while compressing mapsforge tile.</source>
        <translation>Fehler beim Komprimieren der Mapsforge-Kachel.</translation>
    </message>
</context>
<context>
    <name>MessageDialog</name>
    <message>
        <location filename="../../qml/components/MessageDialog.qml" line="+80"/>
        <source>&quot;%1&quot; is gone meanwhile: nothing was done.</source>
        <translation>„%1“ ist inzwischen nicht mehr da: Es wurde nichts getan.</translation>
    </message>
    <message>
        <location line="+134"/>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>NominatimSearchProvider</name>
    <message>
        <location filename="../../services/NominatimSearchProvider.cpp" line="+52"/>
        <source>Error parsing result from webserver. Please try again in a few minutes and contact us if the problem persists.</source>
        <translation>Fehler beim Lesen der Antwort des Servers. Bitte versuchen Sie es in einigen Minuten erneut und kontaktieren Sie uns, wenn das Problem bestehen bleibt.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>OpenStreetMap Nominatim (online)</source>
        <translation>OpenStreetMap Nominatim (online)</translation>
    </message>
    <message numerus="yes">
        <location line="+82"/>
        <source>The Nominatim server sent more than the %Ln result(s) asked for.</source>
        <translation>
            <numerusform>Der Nominatim-Server hat mehr als das %Ln angefragte Ergebnis gesandt.</numerusform>
            <numerusform>Der Nominatim-Server hat mehr als die %Ln angefragten Ergebnisse gesandt.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>OSMNominatimSearchProviderOptions</name>
    <message>
        <location filename="../../qml/OSMNominatimSearchProviderOptions.qml" line="+17"/>
        <source>User agent</source>
        <translation>User-Agent</translation>
    </message>
</context>
<context>
    <name>OSRMRoutingComponent</name>
    <message>
        <location filename="../../qml/OSRMRoutingComponent.qml" line="+14"/>
        <source>(C) OSRM Project</source>
        <translation>(C) OSRM-Projekt</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>© OpenStreetMap contributors</source>
        <translation>© OpenStreetMap-Mitwirkende</translation>
    </message>
</context>
<context>
    <name>OSRMRoutingProvider</name>
    <message>
        <location filename="../../services/OSRMRoutingProvider.cpp" line="+15"/>
        <source>OSRM project</source>
        <translation>OSRM-Projekt</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Error while fetching routing data from the OSRM server.</source>
        <translation>Fehler beim Abrufen der Routendaten vom OSRM-Server.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The route of the OSRM server is not valid.</source>
        <translation>Die Route des OSRM-Servers ist ungültig.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>No route found.</source>
        <translation>Keine Route gefunden.</translation>
    </message>
</context>
<context>
    <name>OnlineLivePollingService</name>
    <message>
        <location filename="../../services/OnlineLivePollingService.cpp" line="+22"/>
        <source>Custom polling service.</source>
        <translation>Eigener Abfragedienst.</translation>
    </message>
</context>
<context>
    <name>OnlineLiveTrackingService</name>
    <message>
        <location filename="../../services/OnlineLiveTrackingService.cpp" line="+13"/>
        <source>Custom tracking service</source>
        <translation>Eigener Tracking-Dienst</translation>
    </message>
</context>
<context>
    <name>OverlayManagerPage</name>
    <message>
        <location filename="../../qml/OverlayManagerPage.qml" line="+24"/>
        <location line="+1"/>
        <location line="+7"/>
        <location line="+11"/>
        <location line="+7"/>
        <location line="+7"/>
        <source>Overlays</source>
        <translation>Overlays</translation>
    </message>
    <message>
        <location line="-15"/>
        <source>Download overlays</source>
        <translation>Overlays herunterladen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>File download</source>
        <translation>Datei herunterladen</translation>
    </message>
    <message>
        <location line="-18"/>
        <source>Import offline overlay</source>
        <translation>Offline-Overlay importieren</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Create overlay</source>
        <translation>Overlay erstellen</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>No overlays yet. Import one, download one or create one from a track file.</source>
        <translation>Noch keine Overlays. Importieren Sie eines, laden Sie eines herunter oder erstellen Sie eines aus einer Track-Datei.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Unnamed overlay</source>
        <translation>Unbenanntes Overlay</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Unload</source>
        <translation>Entladen</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Delete overlay</source>
        <translation>Overlay löschen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Delete the overlay &quot;%1&quot; from the list? Its file stays where it is.</source>
        <translation>Das Overlay „%1“ aus der Liste löschen? Seine Datei bleibt, wo sie ist.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete the overlay &quot;%1&quot; with its file?</source>
        <translation>Das Overlay „%1“ mit seiner Datei löschen?</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Every waypoint of a GPX or KML file becomes a marker of the new overlay, with the icon chosen here.</source>
        <translation>Jeder Wegpunkt einer GPX- oder KML-Datei wird zu einer Markierung des neuen Overlays, mit dem hier gewählten Symbol.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Name of the overlay</source>
        <translation>Name des Overlays</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Choose icon</source>
        <translation>Symbol wählen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Select track file and create</source>
        <translation>Track-Datei auswählen und erstellen</translation>
    </message>
</context>
<context>
    <name>PositionRequest</name>
    <message>
        <location filename="../../positioning/PositionRequest.cpp" line="+77"/>
        <source>One or multiple of the required fields &apos;lat&apos;, &apos;lon&apos;, or &apos;ts&apos; are missing.</source>
        <translation>Eines oder mehrere der Pflichtfelder „lat“, „lon“ und „ts“ fehlen.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The field &apos;lat&apos; is not a latitude from -90 to 90.</source>
        <translation>Das Feld „lat“ ist kein Breitengrad von -90 bis 90.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The field &apos;lon&apos; is not a longitude from -180 to 180.</source>
        <translation>Das Feld „lon“ ist kein Längengrad von -180 bis 180.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The field &apos;ts&apos; is not a whole number of seconds from 0 to 253402300799.</source>
        <translation>Das Feld „ts“ ist keine ganze Zahl von Sekunden von 0 bis 253402300799.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Positions are not taken from web pages.</source>
        <translation>Positionen von Webseiten werden nicht angenommen.</translation>
    </message>
</context>
<context>
    <name>ProductDownloadPage</name>
    <message>
        <location filename="../../qml/pages/ProductDownloadPage.qml" line="+40"/>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel all</source>
        <translation>Alle abbrechen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pause all</source>
        <translation>Alle anhalten</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Downloading product list...</source>
        <translation>Produktliste wird heruntergeladen...</translation>
    </message>
    <message>
        <location line="+17"/>
        <location line="+5"/>
        <source>Search</source>
        <comment>verb</comment>
        <translation>Suchen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <location line="+79"/>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Version</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>ProductInfoDownloader</name>
    <message>
        <location filename="../../downloads/ProductInfoDownloader.cpp" line="+91"/>
        <source>Error parsing result from webserver. Please try again in a few minutes and contact us if the problem persists.</source>
        <translation>Fehler beim Lesen der Antwort des Servers. Bitte versuchen Sie es in einigen Minuten erneut und kontaktieren Sie uns, wenn das Problem bestehen bleibt.</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>Cannot re-download file because it is opened.</source>
        <translation>Die Datei kann nicht erneut heruntergeladen werden, weil sie geöffnet ist.</translation>
    </message>
</context>
<context>
    <name>ProviderList</name>
    <message>
        <location filename="../../qml/components/ProviderList.qml" line="+63"/>
        <source>Online</source>
        <translation>Online</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
</context>
<context>
    <name>ProviderOptions</name>
    <message>
        <location filename="../../qml/components/ProviderOptions.qml" line="+46"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../../services/InteractiveRequests.cpp" line="+87"/>
        <source>The answer of %1 is larger than %2.</source>
        <translation>Die Antwort von %1 ist größer als %2.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No answer from %1 within %2 seconds.</source>
        <translation>Keine Antwort von %1 innerhalb von %2 Sekunden.</translation>
    </message>
    <message>
        <location filename="../ImperialUnitAdapter.cpp" line="+30"/>
        <source>%1 ft</source>
        <translation>%1 ft</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>mi</source>
        <translation>mi</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>ft</source>
        <comment>foot</comment>
        <translation>ft</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>mi</source>
        <comment>miles</comment>
        <translation>mi</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>foot</source>
        <translation>Fuß</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>miles</source>
        <translation>Meilen</translation>
    </message>
    <message>
        <location filename="../MetricUnitAdapter.cpp" line="+30"/>
        <location filename="../NauticUnitAdapter.cpp" line="+32"/>
        <source>%1 m</source>
        <translation>%1 m</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>km</source>
        <translation>km</translation>
    </message>
    <message>
        <location line="+7"/>
        <location filename="../NauticUnitAdapter.cpp" line="+10"/>
        <source>m</source>
        <comment>meters</comment>
        <translation>m</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>km</source>
        <comment>kilometers</comment>
        <translation>km</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../NauticUnitAdapter.cpp" line="+4"/>
        <source>meter</source>
        <translation>Meter</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>kilometer</source>
        <translation>Kilometer</translation>
    </message>
    <message>
        <location filename="../NauticUnitAdapter.cpp" line="-12"/>
        <location line="+1"/>
        <source>nmi</source>
        <translation>sm</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>nmi</source>
        <comment>nautic miles</comment>
        <translation>sm</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>nautic miles</source>
        <translation>Seemeilen</translation>
    </message>
</context>
<context>
    <name>QmlAudioRecorder</name>
    <message>
        <location filename="../../tracks/QmlAudioRecorder.cpp" line="+26"/>
        <source>The sound recording did not start. Is a microphone connected?</source>
        <translation>Die Tonaufnahme hat nicht begonnen. Ist ein Mikrofon angeschlossen?</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Sound notes cannot be recorded: no microphone or audio input was found.</source>
        <translation>Sprachnotizen können nicht aufgenommen werden: Es wurde kein Mikrofon und kein Audioeingang gefunden.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>The sound recording failed.</source>
        <translation>Die Tonaufnahme ist fehlgeschlagen.</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>The sound recording left no sound in the file %1.</source>
        <translation>Die Tonaufnahme hat keinen Ton in der Datei %1 hinterlassen.</translation>
    </message>
</context>
<context>
    <name>QmlFileDownloaderHelper</name>
    <message>
        <location filename="../../downloads/QmlFileDownloaderHelper.cpp" line="+82"/>
        <source>Cannot re-download custom file because it is opened.</source>
        <translation>Die eigene Datei kann nicht erneut heruntergeladen werden, weil sie geöffnet ist.</translation>
    </message>
</context>
<context>
    <name>QtBackgroundDownloader</name>
    <message>
        <location filename="../../downloads/QtBackgroundDownloader.cpp" line="+188"/>
        <source>The file would lie outside the folders of maps, overlays and styles.</source>
        <translation>Die Datei läge außerhalb der Ordner für Karten, Overlays und Stile.</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>The download could not start.</source>
        <translation>Der Download konnte nicht beginnen.</translation>
    </message>
    <message>
        <location line="+67"/>
        <source>%1 bytes on disk instead of %2</source>
        <translation>%1 Bytes auf dem Datenträger statt %2</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>The downloaded file could not be given its name %1: %2</source>
        <translation>Die heruntergeladene Datei konnte nicht den Namen %1 erhalten: %2</translation>
    </message>
</context>
<context>
    <name>RecordingOptionsDialog</name>
    <message>
        <location filename="../../qml/components/RecordingOptionsDialog.qml" line="+14"/>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Continue track</source>
        <translation>Track fortsetzen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>New Segment</source>
        <translation>Neues Segment</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>New track</source>
        <translation>Neuer Track</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>RouteDrawingFlow</name>
    <message>
        <location filename="../../qml/components/RouteDrawingFlow.qml" line="+18"/>
        <source>Info</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select two or more points on the map by touching the map. The route will be calculated through these anchor points. Use the button with the check-sign to calculate the route, or the cross button to cancel route calculation.</source>
        <translation>Wählen Sie zwei oder mehr Punkte, indem Sie auf die Karte tippen oder klicken. Die Route wird durch diese Ankerpunkte berechnet. Die Schaltfläche mit dem Häkchen berechnet die Route, die Schaltfläche mit dem Kreuz bricht die Routenberechnung ab.</translation>
    </message>
</context>
<context>
    <name>RoutingPage</name>
    <message>
        <location filename="../../qml/RoutingPage.qml" line="+31"/>
        <source>Calculate route</source>
        <translation>Route berechnen</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+11"/>
        <location line="+3"/>
        <source>Routing</source>
        <translation>Routing</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>Routing providers</source>
        <translation>Routing-Anbieter</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Routing provider</source>
        <translation>Routing-Anbieter</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Search route</source>
        <translation>Route suchen</translation>
    </message>
</context>
<context>
    <name>SQLiteProviderThread</name>
    <message>
        <location filename="../../genericonlinemap/sqlite/SQLiteProviderThread.cpp" line="+33"/>
        <location line="+31"/>
        <source>No map file is open.</source>
        <translation>Keine Kartendatei ist geöffnet.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Unsupported map type %1.</source>
        <translation>Nicht unterstützter Kartentyp %1.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Error opening file &apos;%1&apos;.</source>
        <translation>Fehler beim Öffnen der Datei „%1“.</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Error while loading MBTiles tile.</source>
        <translation>Fehler beim Laden der MBTiles-Kachel.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Error while loading Locus tile.</source>
        <translation>Fehler beim Laden der Locus-Kachel.</translation>
    </message>
</context>
<context>
    <name>SRTMAltitudeProvider</name>
    <message>
        <location filename="../../terrain/SRTMAltitudeProvider.cpp" line="+31"/>
        <source>SRTM offline</source>
        <translation>SRTM offline</translation>
    </message>
    <message>
        <location line="+194"/>
        <source>Missing SRTM data. Please download the missing files or enable the automatic download option in the settings.</source>
        <translation>SRTM-Daten fehlen. Bitte laden Sie die fehlenden Dateien herunter oder schalten Sie in den Einstellungen das automatische Herunterladen ein.</translation>
    </message>
    <message>
        <location line="+190"/>
        <source>The region to download is not a valid rectangle.</source>
        <translation>Das herunterzuladende Gebiet ist kein gültiges Rechteck.</translation>
    </message>
    <message>
        <location line="+68"/>
        <source>Calculating altitude data...</source>
        <translation>Höhendaten werden berechnet...</translation>
    </message>
    <message numerus="yes">
        <location line="-197"/>
        <source>Downloading altitude file (remaining files: %Ln)</source>
        <translation>
            <numerusform>Höhendatei wird heruntergeladen (verbleibende Dateien: %Ln)</numerusform>
            <numerusform>Höhendatei wird heruntergeladen (verbleibende Dateien: %Ln)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+72"/>
        <source>Extracting downloaded altitude file (remaining files: %Ln)</source>
        <translation>
            <numerusform>Heruntergeladene Höhendatei wird entpackt (verbleibende Dateien: %Ln)</numerusform>
            <numerusform>Heruntergeladene Höhendatei wird entpackt (verbleibende Dateien: %Ln)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SRTMAltitudeProviderOptions</name>
    <message>
        <location filename="../../qml/SRTMAltitudeProviderOptions.qml" line="+24"/>
        <source>Automatic download missing data</source>
        <translation>Fehlende Daten automatisch herunterladen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Ignore missing data</source>
        <translation>Fehlende Daten ignorieren</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>SRTM data can be manually downloaded from</source>
        <translation>SRTM-Daten können Sie manuell herunterladen bei:</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>NASA</source>
        <translation>NASA</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Viewfinder Panoramas</source>
        <translation>Viewfinder Panoramas</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Elevation data download</source>
        <translation>Höhendaten herunterladen</translation>
    </message>
</context>
<context>
    <name>SearchPage</name>
    <message>
        <location filename="../../qml/SearchPage.qml" line="+45"/>
        <location line="+1"/>
        <location line="+7"/>
        <source>Search</source>
        <translation>Suche</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Search providers</source>
        <translation>Suchanbieter</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Place, address or name</source>
        <translation>Ort, Adresse oder Name</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Search</source>
        <comment>verb</comment>
        <translation>Suchen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Search in the visible part of the map only</source>
        <translation>Nur im sichtbaren Kartenausschnitt suchen</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Last searches</source>
        <translation>Letzte Suchen</translation>
    </message>
</context>
<context>
    <name>SearchResultMenu</name>
    <message>
        <location filename="../../qml/components/SearchResultMenu.qml" line="+31"/>
        <location line="+1"/>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Center map</source>
        <translation>Karte zentrieren</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Add as waypoint to current track</source>
        <translation>Als Wegpunkt zum aktuellen Track hinzufügen</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <location filename="../../qml/SettingsPage.qml" line="+12"/>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+7"/>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Elevation data</source>
        <translation>Höhendaten</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Edit track categories</source>
        <translation>Track-Kategorien</translation>
    </message>
    <message>
        <location line="-13"/>
        <location line="+7"/>
        <location line="+7"/>
        <location line="+8"/>
        <location line="+8"/>
        <source>Tracks and waypoints</source>
        <translation>Tracks und Wegpunkte</translation>
    </message>
    <message>
        <location line="-31"/>
        <source>Tracks and Routes</source>
        <translation>Tracks und Routen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Waypoints</source>
        <translation>Wegpunkte</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Edit waypoint categories</source>
        <translation>Wegpunkt-Kategorien</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Live tracking</source>
        <translation>Live-Tracking</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Map settings</source>
        <translation>Karteneinstellungen</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+7"/>
        <location line="+7"/>
        <location line="+7"/>
        <source>Maps</source>
        <translation>Karten</translation>
    </message>
    <message>
        <location line="-15"/>
        <source>Mapsforge</source>
        <translation>Mapsforge</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Offline hillshading</source>
        <translation>Offline-Schummerung</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>3D view</source>
        <translation>3D-Ansicht</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>GPS settings</source>
        <translation>GPS-Einstellungen</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+7"/>
        <location line="+7"/>
        <location line="+8"/>
        <source>Track recording</source>
        <translation>Track-Aufzeichnung</translation>
    </message>
    <message>
        <location line="-16"/>
        <source>Trip computer</source>
        <translation>Tripcomputer</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Bluetooth devices</source>
        <translation>Bluetooth-Geräte</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Misc</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The new database has been imported. It is highly recommended to completely terminate/kill and restart the app now.</source>
        <translation>Die neue Datenbank wurde importiert. Es wird dringend empfohlen, das Programm jetzt vollständig zu beenden und neu zu starten.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Show the toolbar</source>
        <translation>Werkzeugleiste anzeigen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Show the zoom buttons</source>
        <translation>Zoom-Schaltflächen anzeigen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Show the compass button</source>
        <translation>Kompass-Schaltfläche anzeigen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Show the scale bar</source>
        <translation>Maßstabsleiste anzeigen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Show the position of the map centre</source>
        <translation>Position der Kartenmitte anzeigen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Show a cross at the map centre</source>
        <translation>Fadenkreuz in der Kartenmitte anzeigen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Fade out the menu buttons and the toolbar</source>
        <translation>Menüschaltflächen und Werkzeugleiste ausblenden</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Units</source>
        <translation>Einheiten</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Metric</source>
        <translation>Metrisch</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Imperial</source>
        <translation>Imperial</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nautic</source>
        <translation>Nautisch</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Celsius</source>
        <translation>Celsius</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Fahrenheit</source>
        <translation>Fahrenheit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kelvin</source>
        <translation>Kelvin</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Colour style</source>
        <translation>Farbschema</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Database</source>
        <translation>Datenbank</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Vacuum database</source>
        <translation>Datenbank komprimieren</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Export database</source>
        <translation>Datenbank exportieren</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Import database</source>
        <translation>Datenbank importieren</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Tile size</source>
        <translation>Kachelgröße</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>The tile size can be changed once the recording has stopped.</source>
        <translation>Die Kachelgröße kann geändert werden, sobald die Aufzeichnung beendet ist.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Map scale factor</source>
        <translation>Skalierungsfaktor der Karte</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Night mode</source>
        <translation>Nachtmodus</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Copy imported maps and overlays into the data folder</source>
        <translation>Importierte Karten und Overlays in den Datenordner kopieren</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>The system&apos;s position service</source>
        <translation>Positionsdienst des Systems</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GPS receiver on a serial port (NMEA)</source>
        <translation>GPS-Empfänger an serieller Schnittstelle (NMEA)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Positions sent over HTTP</source>
        <translation>Über HTTP gesendete Positionen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GeoClue 2 desktop location service</source>
        <translation>Standortdienst GeoClue 2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GeoClue desktop location service (older)</source>
        <translation>Standortdienst GeoClue (älter)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>NMEA receiver found by Qt</source>
        <translation>Von Qt gefundener NMEA-Empfänger</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Core Location (macOS)</source>
        <translation>Core Location (macOS)</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Position source</source>
        <translation>Positionsquelle</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Port of the position server</source>
        <translation>Port des Positionsservers</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Serial port (empty: find the receiver)</source>
        <translation>Serielle Schnittstelle (leer: Empfänger suchen)</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Accept positions from other devices on the network</source>
        <translation>Positionen von anderen Geräten im Netzwerk annehmen</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Baud rate</source>
        <translation>Baudrate</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Use this source</source>
        <translation>Diese Quelle verwenden</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The source can be changed once the recording has stopped.</source>
        <translation>Die Quelle kann geändert werden, sobald die Aufzeichnung beendet ist.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Record a point after at least (m)</source>
        <translation>Punkt aufzeichnen nach mindestens (m)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>and after at least (s)</source>
        <translation>und nach mindestens (s)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Show the direction of travel while recording</source>
        <translation>Bewegungsrichtung während der Aufzeichnung anzeigen</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Direction marker icon</source>
        <translation>Symbol der Richtungsmarkierung</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Field %1</source>
        <translation>Feld %1</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Retry delay (seconds)</source>
        <translation>Wartezeit vor erneutem Versuch (Sekunden)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Number of retries</source>
        <translation>Anzahl der Wiederholungen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Bulk upload interval (seconds)</source>
        <translation>Intervall für Sammel-Uploads (Sekunden)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Maximum parallel requests</source>
        <translation>Höchstzahl gleichzeitiger Anfragen</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Smoothing divisor (higher is lighter)</source>
        <translation>Glättungsteiler (höher ist schwächer)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Download missing height files</source>
        <translation>Fehlende Höhendateien herunterladen</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Altitude scale factor</source>
        <translation>Höhen-Skalierungsfaktor</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Grid resolution</source>
        <translation>Gitterauflösung</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Look speed factor</source>
        <translation>Faktor der Blickgeschwindigkeit</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Move speed factor</source>
        <translation>Faktor der Bewegungsgeschwindigkeit</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>NPOT fix</source>
        <translation>NPOT-Korrektur</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>No pop-up menu on the map</source>
        <translation>Kein Kontextmenü auf der Karte</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Keep the screen on</source>
        <translation>Bildschirm eingeschaltet lassen</translation>
    </message>
</context>
<context>
    <name>StyleDownloadPage</name>
    <message>
        <location filename="../../qml/pages/StyleDownloadPage.qml" line="+17"/>
        <location line="+5"/>
        <source>Downloading style from server...</source>
        <translation>Stil wird vom Server heruntergeladen...</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Downloading styles list...</source>
        <translation>Stilliste wird heruntergeladen...</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Address of a style archive (https://...)</source>
        <translation>Adresse eines Stilarchivs (https://...)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Website</source>
        <translation>Website</translation>
    </message>
</context>
<context>
    <name>StylesManagerPage</name>
    <message>
        <location filename="../../qml/StylesManagerPage.qml" line="+17"/>
        <location line="+1"/>
        <location line="+7"/>
        <location line="+11"/>
        <source>Styles</source>
        <translation>Stile</translation>
    </message>
    <message>
        <location line="-12"/>
        <source>Import style</source>
        <translation>Stil importieren</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Download styles</source>
        <translation>Stile herunterladen</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Layer</source>
        <translation>Ebene</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <location line="+94"/>
        <source>Load as map style</source>
        <translation>Als Kartenstil laden</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Load as overlay style</source>
        <translation>Als Overlay-Stil laden</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Clone</source>
        <translation>Duplizieren</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete style</source>
        <translation>Stil löschen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Delete the style &quot;%1&quot; with its files?</source>
        <translation>Den Stil „%1“ mit seinen Dateien löschen?</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Delete the style &quot;%1&quot; from the list? Its theme file and the files beside it stay where they are.</source>
        <translation>Den Stil „%1“ aus der Liste löschen? Seine Stildatei und die Dateien daneben bleiben, wo sie sind.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Remove styles whose theme file is gone</source>
        <translation>Stile entfernen, deren Stildatei fehlt</translation>
    </message>
</context>
<context>
    <name>TrackBaseMenuItem</name>
    <message>
        <location filename="../../qml/components/TrackBaseMenuItem.qml" line="+14"/>
        <source>Loaded tracks</source>
        <translation>Geladene Tracks</translation>
    </message>
</context>
<context>
    <name>TrackChartPage</name>
    <message>
        <location filename="../../qml/pages/TrackChartPage.qml" line="+45"/>
        <source>Chart</source>
        <translation>Diagramm</translation>
    </message>
    <message>
        <location line="-15"/>
        <source>Altitude</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Speed</source>
        <translation>Geschwindigkeit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Slope</source>
        <translation>Steigung</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>Distance</source>
        <translation>Distanz</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
</context>
<context>
    <name>TrackCombineView</name>
    <message>
        <location filename="../../qml/pages/TrackCombineView.qml" line="+13"/>
        <source>Name of the new track</source>
        <translation>Name des neuen Tracks</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Combined track</source>
        <translation>Zusammengefügter Track</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Keep each track&apos;s segments</source>
        <translation>Segmente jedes Tracks beibehalten</translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>Combine %Ln track(s)</source>
        <translation>
            <numerusform>%Ln Track zusammenfügen</numerusform>
            <numerusform>%Ln Tracks zusammenfügen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrackExportView</name>
    <message>
        <location filename="../../qml/pages/TrackExportView.qml" line="+28"/>
        <source>Target folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Choose</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Name the files after the tracks&apos; dates</source>
        <translation>Dateien nach dem Datum der Tracks benennen</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>File name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The track&apos;s name</source>
        <translation>Name des Tracks</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message numerus="yes">
        <location line="+9"/>
        <source>Export %Ln track(s)</source>
        <translation>
            <numerusform>%Ln Track exportieren</numerusform>
            <numerusform>%Ln Tracks exportieren</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrackFilterView</name>
    <message>
        <location filename="../../qml/pages/TrackFilterView.qml" line="+17"/>
        <source>yyyy-MM-dd</source>
        <comment>Qt&apos;s date format of the filter&apos;s fields</comment>
        <translation>dd.MM.yyyy</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>yyyy-MM-dd</source>
        <comment>the date format as the filter&apos;s hint names it</comment>
        <translation>TT.MM.JJJJ</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Name contains</source>
        <translation>Name enthält</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Date from and to (%1)</source>
        <translation>Datum von und bis (%1)</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Distance from and to (%1)</source>
        <translation>Distanz von und bis (%1)</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Duration from and to (whole hours)</source>
        <translation>Dauer von und bis (ganze Stunden)</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Show all tracks</source>
        <translation>Alle Tracks zeigen</translation>
    </message>
</context>
<context>
    <name>TrackListView</name>
    <message>
        <location filename="../../qml/pages/TrackListView.qml" line="+106"/>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Open as route</source>
        <translation>Als Route öffnen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Set as current track</source>
        <translation>Als aktuellen Track festlegen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Clone</source>
        <translation>Duplizieren</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Fix height data</source>
        <translation>Höhendaten korrigieren</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete track</source>
        <translation>Track löschen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete the track &quot;%1&quot; with its waypoints?</source>
        <translation>Den Track „%1“ mit seinen Wegpunkten löschen?</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>No tracks yet: import track files or draw a track.</source>
        <translation>Noch keine Tracks: Importieren Sie Track-Dateien oder zeichnen Sie einen Track.</translation>
    </message>
</context>
<context>
    <name>TrackManagerObject</name>
    <message>
        <location filename="../../app/TrackManagerObject.cpp" line="+100"/>
        <source>Date/time</source>
        <translation>Datum/Uhrzeit</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Distance</source>
        <translation>Distanz</translation>
    </message>
    <message>
        <location line="+149"/>
        <source>The changes of track &apos;%1&apos; could not be stored.</source>
        <translation>Die Änderungen am Track „%1“ konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Deleting tracks...</source>
        <translation>Tracks werden gelöscht...</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>These tracks were not deleted: %1.</source>
        <translation>Diese Tracks wurden nicht gelöscht: %1.</translation>
    </message>
    <message>
        <location filename="../../app/TrackManagerObjectFiles.cpp" line="+81"/>
        <source>Error while opening file &apos;%1&apos; for reading. Make sure that the file format is supported (supported formats: %2)</source>
        <translation>Fehler beim Öffnen der Datei „%1“ zum Lesen. Stellen Sie sicher, dass das Dateiformat unterstützt wird (unterstützte Formate: %2)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Error while reading track &apos;%1&apos; from the database.</source>
        <translation>Fehler beim Lesen des Tracks „%1“ aus der Datenbank.</translation>
    </message>
    <message>
        <location line="+195"/>
        <source>The track of the file &quot;%1&quot; was not imported.</source>
        <translation>Der Track der Datei „%1“ wurde nicht importiert.</translation>
    </message>
    <message>
        <location line="-111"/>
        <source>Error while writing file &apos;%1&apos;: %2</source>
        <translation>Fehler beim Schreiben der Datei „%1“: %2</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Error opening file &apos;%1&apos; for writing.</source>
        <translation>Fehler beim Öffnen der Datei „%1“ zum Schreiben.</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Import tracks</source>
        <translation>Tracks importieren</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Importing tracks...</source>
        <translation>Tracks werden importiert...</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>These track files were not imported: %1.</source>
        <translation>Diese Trackdateien wurden nicht importiert: %1.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The imported tracks are stored but could not be read back; they show after a restart.</source>
        <translation>Die importierten Tracks sind gespeichert, konnten aber nicht zurückgelesen werden; sie erscheinen nach einem Neustart.</translation>
    </message>
    <message>
        <location line="+69"/>
        <source>Merging tracks...</source>
        <translation>Tracks werden zusammengefügt...</translation>
    </message>
    <message>
        <location line="+54"/>
        <source>The combined track &quot;%1&quot; was not saved.</source>
        <translation>Der zusammengefügte Track „%1“ wurde nicht gespeichert.</translation>
    </message>
    <message>
        <location line="+56"/>
        <source>Export track</source>
        <translation>Track exportieren</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>The track &quot;%1&quot; is gone meanwhile: nothing was exported.</source>
        <translation>Der Track „%1“ ist inzwischen nicht mehr da: Es wurde nichts exportiert.</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Exporting tracks...</source>
        <translation>Tracks werden exportiert...</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Please choose a target folder</source>
        <translation>Bitte wählen Sie einen Zielordner</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>(Clone)</source>
        <translation>(Kopie)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Error while storing the clone of track &apos;%1&apos; in the database.</source>
        <translation>Fehler beim Speichern der Kopie des Tracks „%1“ in der Datenbank.</translation>
    </message>
    <message>
        <location filename="../../app/TrackManagerObjectOpening.cpp" line="+49"/>
        <source>Loading track(s)...</source>
        <translation>Tracks werden geladen...</translation>
    </message>
    <message numerus="yes">
        <location line="+55"/>
        <source>Error while loading the track(s) %1 from the database.</source>
        <translation>
            <numerusform>Fehler beim Laden des Tracks %1 aus der Datenbank.</numerusform>
            <numerusform>Fehler beim Laden der Tracks %1 aus der Datenbank.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Drawing track</source>
        <translation>Gezeichneter Track</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Error while storing the new track &apos;%1&apos; in the database.</source>
        <translation>Fehler beim Speichern des neuen Tracks „%1“ in der Datenbank.</translation>
    </message>
</context>
<context>
    <name>TrackManagerPage</name>
    <message>
        <location filename="../../qml/TrackManagerPage.qml" line="+72"/>
        <source>Track manager</source>
        <translation>Track-Verwaltung</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+7"/>
        <location line="+10"/>
        <source>Tracks and routes</source>
        <translation>Tracks und Routen</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>Import track(s)</source>
        <translation>Tracks importieren</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>New empty track</source>
        <translation>Neuer leerer Track</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Sort</source>
        <translation>Sortieren</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+6"/>
        <location line="+1"/>
        <source>Filter and search</source>
        <translation>Filtern und suchen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+8"/>
        <location line="+17"/>
        <source>Misc</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <location line="-18"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Delete tracks</source>
        <translation>Tracks löschen</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Combine tracks</source>
        <translation>Tracks zusammenfügen</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>The tracks have been exported.</source>
        <translation>Die Tracks wurden exportiert.</translation>
    </message>
    <message numerus="yes">
        <location line="-25"/>
        <source>Delete the %Ln ticked track(s) with their waypoints?</source>
        <translation>
            <numerusform>Den markierten Track mit seinen Wegpunkten löschen?</numerusform>
            <numerusform>Die %Ln markierten Tracks mit ihren Wegpunkten löschen?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrackMetadataView</name>
    <message>
        <location filename="../../qml/pages/TrackMetadataView.qml" line="+68"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Default line colour</source>
        <translation>Standard-Linienfarbe</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Line width (0: the default width)</source>
        <translation>Linienbreite (0: Standardbreite)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Opacity</source>
        <translation>Deckkraft</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>TrackPopupMenu</name>
    <message>
        <location filename="../../qml/components/TrackPopupMenu.qml" line="+40"/>
        <source>Set as current track</source>
        <translation>Als aktuellen Track festlegen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Unload track</source>
        <translation>Track schließen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Goto track start</source>
        <translation>Gehe zum Trackstart</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Goto track end</source>
        <translation>Gehe zum Trackende</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Fit to viewport</source>
        <translation>Ganzen Track zeigen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Edit track points</source>
        <translation>Trackpunkte bearbeiten</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Waypoints</source>
        <translation>Wegpunkte</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Chart</source>
        <translation>Diagramm</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Unload all tracks</source>
        <translation>Alle Tracks schließen</translation>
    </message>
</context>
<context>
    <name>TrackSettingsPage</name>
    <message>
        <location filename="../../qml/pages/TrackSettingsPage.qml" line="+14"/>
        <source>Show an imported track in the map</source>
        <translation>Importierten Track in der Karte zeigen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Name a new track before it records</source>
        <translation>Neuen Track vor der Aufzeichnung benennen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Category of new and imported tracks</source>
        <translation>Kategorie neuer und importierter Tracks</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Line width</source>
        <translation>Linienbreite</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Colour of tracks</source>
        <translation>Farbe der Tracks</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Colour of the current track</source>
        <translation>Farbe des aktuellen Tracks</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Colour of routes</source>
        <translation>Farbe der Routen</translation>
    </message>
</context>
<context>
    <name>TrackSortView</name>
    <message>
        <location filename="../../qml/pages/TrackSortView.qml" line="+12"/>
        <source>Sort by</source>
        <translation>Sortieren nach</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Ascending</source>
        <translation>Aufsteigend</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Sort</source>
        <translation>Sortieren</translation>
    </message>
</context>
<context>
    <name>TrackStatisticsPage</name>
    <message>
        <location filename="../../qml/pages/TrackStatisticsPage.qml" line="+28"/>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Finish</source>
        <translation>Ende</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Points</source>
        <translation>Punkte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Distance</source>
        <translation>Distanz</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Distance up / down</source>
        <translation>Distanz bergauf / bergab</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Moving time</source>
        <translation>Zeit in Bewegung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Average speed</source>
        <translation>Durchschnittsgeschwindigkeit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Average moving speed</source>
        <translation>Durchschnitt in Bewegung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Max. speed</source>
        <translation>Höchstgeschwindigkeit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ascent / descent</source>
        <translation>Aufstieg / Abstieg</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Time up / down</source>
        <translation>Zeit bergauf / bergab</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Altitude min. / max.</source>
        <translation>Höhe min. / max.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Average slope up / down</source>
        <translation>Mittlere Steigung / Gefälle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Max. slope up / down</source>
        <translation>Max. Steigung / Gefälle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Power avg. / min. / max.</source>
        <translation>Leistung Ø / min. / max.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Heart rate avg. / min. / max.</source>
        <translation>Herzfrequenz Ø / min. / max.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Heart beats</source>
        <translation>Herzschläge</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cadence avg. / min. / max.</source>
        <translation>Trittfrequenz Ø / min. / max.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Temperature avg. / min. / max.</source>
        <translation>Temperatur Ø / min. / max.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Light avg. / min. / max.</source>
        <translation>Helligkeit Ø / min. / max.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Humidity avg. / min. / max.</source>
        <translation>Luftfeuchte Ø / min. / max.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Air pressure avg. / min. / max.</source>
        <translation>Luftdruck Ø / min. / max.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calories</source>
        <translation>Kalorien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Steps</source>
        <translation>Schritte</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Sections</source>
        <translation>Abschnitte</translation>
    </message>
</context>
<context>
    <name>TrackStatsObject</name>
    <message>
        <location filename="../../tracks/TrackStatsObject.cpp" line="+223"/>
        <source>Dist.</source>
        <translation>Distanz</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Speed</source>
        <translation>Geschw.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Max. Speed</source>
        <translation>Max. Geschw.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alt. up</source>
        <translation>Anstieg</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alt. down</source>
        <translation>Abstieg</translation>
    </message>
</context>
<context>
    <name>TripComputerObject</name>
    <message>
        <location filename="../../positioning/TripComputerObject.cpp" line="+81"/>
        <location line="+97"/>
        <source>Distance</source>
        <translation>Distanz</translation>
    </message>
    <message>
        <location line="-95"/>
        <location line="+97"/>
        <source>Speed</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <location line="-95"/>
        <location line="+97"/>
        <source>Altitude</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <location line="-95"/>
        <location line="+97"/>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <location line="-95"/>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Heart rate (BPM)</source>
        <translation>Herzfrequenz (1/min)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cadence (RPM)</source>
        <translation>Trittfrequenz (1/min)</translation>
    </message>
    <message>
        <location line="+93"/>
        <source>Bearing</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Heart rate</source>
        <translation>Herzfrequenz</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cadence</source>
        <translation>Trittfrequenz</translation>
    </message>
</context>
<context>
    <name>UnstoredWork</name>
    <message>
        <location filename="../../database/UnstoredWork.cpp" line="+103"/>
        <source>the recorded points of the track &quot;%1&quot;</source>
        <translation>die aufgezeichneten Punkte des Tracks „%1“</translation>
    </message>
    <message numerus="yes">
        <location filename="../../database/DatabaseManagerTracks.cpp" line="+1172"/>
        <source>%Ln recorded point(s) of the track &quot;%1&quot;</source>
        <translation>
            <numerusform>%Ln aufgezeichneter Punkt des Tracks „%1“</numerusform>
            <numerusform>%Ln aufgezeichnete Punkte des Tracks „%1“</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location filename="../../database/UnstoredWork.cpp" line="+135"/>
        <source>%Ln byte(s) at the end of the file that do not read</source>
        <translation>
            <numerusform>%Ln Byte am Ende der Datei, das sich nicht lesen lässt</numerusform>
            <numerusform>%Ln Bytes am Ende der Datei, die sich nicht lesen lassen</numerusform>
        </translation>
    </message>
    <message>
        <location line="+276"/>
        <source>&quot;%1&quot; is not a file of Ombrelin&apos;s, and it is left as it is.</source>
        <translation>„%1“ ist keine Datei von Ombrelin und bleibt, wie sie ist.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>&quot;%1&quot; is as large as it may grow.</source>
        <translation>„%1“ ist so groß, wie sie werden darf.</translation>
    </message>
    <message>
        <location line="+24"/>
        <location line="+28"/>
        <source>&quot;%1&quot; cannot be written: %2</source>
        <translation>„%1“ kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <location filename="../../database/DatabaseManagerTracks.cpp" line="-93"/>
        <source>a record that does not read</source>
        <translation>ein Eintrag, der sich nicht lesen lässt</translation>
    </message>
</context>
<context>
    <name>WaypointManagerPage</name>
    <message>
        <location filename="../../qml/pages/WaypointManagerPage.qml" line="+54"/>
        <location line="+7"/>
        <location line="+7"/>
        <source>Waypoints</source>
        <translation>Wegpunkte</translation>
    </message>
    <message>
        <location line="-33"/>
        <source>Waypoint</source>
        <translation>Wegpunkt</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Waypoint manager</source>
        <translation>Wegpunkt-Verwaltung</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Import waypoints</source>
        <translation>Wegpunkte importieren</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>New waypoint</source>
        <translation>Neuer Wegpunkt</translation>
    </message>
    <message>
        <location line="+15"/>
        <location line="+192"/>
        <source>Sort</source>
        <translation>Sortieren</translation>
    </message>
    <message>
        <location line="-191"/>
        <location line="+6"/>
        <location line="+1"/>
        <source>Filter and search</source>
        <translation>Filtern und suchen</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+6"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location line="-5"/>
        <source>Misc</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <location line="+67"/>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clone</source>
        <translation>Duplizieren</translation>
    </message>
    <message>
        <location line="+54"/>
        <source>Choose a track</source>
        <translation>Track auswählen</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Import checked waypoints</source>
        <translation>Markierte Wegpunkte importieren</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Ascending</source>
        <translation>Aufsteigend</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Distance (%1)</source>
        <translation>Distanz (%1)</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Altitude (%1)</source>
        <translation>Höhe (%1)</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Apply filter</source>
        <translation>Filter anwenden</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Show all</source>
        <translation>Alle zeigen</translation>
    </message>
    <message numerus="yes">
        <location line="-291"/>
        <source>Delete the %Ln checked waypoint(s) with their photos and sound notes?</source>
        <translation>
            <numerusform>Den %Ln markierten Wegpunkt mit seinem Foto und seiner Sprachnotiz löschen?</numerusform>
            <numerusform>Die %Ln markierten Wegpunkte mit ihren Fotos und Sprachnotizen löschen?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WaypointMetadataView</name>
    <message>
        <location filename="../../qml/pages/WaypointMetadataView.qml" line="+136"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Website</source>
        <translation>Website</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Latitude</source>
        <translation>Breitengrad</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Longitude</source>
        <translation>Längengrad</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Altitude</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Photo</source>
        <translation>Foto</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Choose photo</source>
        <translation>Foto auswählen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Sound note</source>
        <translation>Sprachnotiz</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+5"/>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <location line="-5"/>
        <source>Record</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>WaypointPopupMenu</name>
    <message>
        <location filename="../../qml/components/WaypointPopupMenu.qml" line="+24"/>
        <source>Waypoint details</source>
        <translation>Wegpunkt-Details</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Website</source>
        <translation>Website</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Center map</source>
        <translation>Karte zentrieren</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Delete waypoint</source>
        <translation>Wegpunkt löschen</translation>
    </message>
</context>
<context>
    <name>WaypointSettingsPage</name>
    <message>
        <location filename="../../qml/pages/WaypointSettingsPage.qml" line="+14"/>
        <source>Open the waypoint&apos;s page when a waypoint is added</source>
        <translation>Beim Hinzufügen eines Wegpunkts dessen Seite öffnen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Show the photo of a waypoint as its marker</source>
        <translation>Foto eines Wegpunkts als Markierung zeigen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Category of new waypoints</source>
        <translation>Kategorie neuer Wegpunkte</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Size of waypoint icons (pixels)</source>
        <translation>Größe der Wegpunkt-Symbole (Pixel)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Scale factor of waypoint icons</source>
        <translation>Skalierungsfaktor der Wegpunkt-Symbole</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Largest side of an imported icon (pixels)</source>
        <translation>Längste Seite eines importierten Symbols (Pixel)</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <location filename="../../app/main.cpp" line="+62"/>
        <source>Ombrelin was not started: its last run (process %1) is still storing its work.</source>
        <translation>Ombrelin wurde nicht gestartet: Sein letzter Lauf (Prozess %1) speichert noch seine Arbeit.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Ombrelin waited until its last run had ended, then started. That run was ended before it had stored its work.</source>
        <translation>Ombrelin hat gewartet, bis sein letzter Lauf beendet war, und ist dann gestartet. Dieser Lauf wurde beendet, bevor er seine Arbeit gespeichert hatte.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ombrelin waited until its last run had ended, then started. That run could not store all its work.</source>
        <translation>Ombrelin hat gewartet, bis sein letzter Lauf beendet war, und ist dann gestartet. Dieser Lauf konnte nicht seine ganze Arbeit speichern.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ombrelin waited until its last run had stored its work and ended, then started.</source>
        <translation>Ombrelin hat gewartet, bis die vorige Sitzung ihre Arbeit gespeichert hatte und beendet war, und ist dann gestartet.</translation>
    </message>
</context>
</TS>
