<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>GlobalLanguageHandler</name>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Africa</source>
        <translation>Afrika</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Australia-Oceania</source>
        <translation>Australien-Ozeanien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Central-America</source>
        <translation>Mittelamerika</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Mexico</source>
        <translation>Mexiko</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>World</source>
        <translation>Welt</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Albania</source>
        <translation>Albanien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Andorra</source>
        <translation>Andorra</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Austria</source>
        <translation>Österreich</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Azores</source>
        <translation>Azoren</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Belarus</source>
        <translation>Weißrussland</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Belgium</source>
        <translation>Belgien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Bosnia-Herzegovina</source>
        <translation>Bosnien-Herzegowina</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Bulgaria</source>
        <translation>Bulgarien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Croatia</source>
        <translation>Kroatien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Cyprus</source>
        <translation>Zypern</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Czech Republic</source>
        <translation>Tschechien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Denmark</source>
        <translation>Dänemark</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Estonia</source>
        <translation>Estland</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Faroe Islands</source>
        <translation>Färöer</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Finland</source>
        <translation>Finnland</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>France</source>
        <translation>Frankreich</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Germany</source>
        <translation>Deutschland</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Great Britain</source>
        <translation>Großbritannien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Greece</source>
        <translation>Griechenland</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Hungary</source>
        <translation>Ungarn</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Iceland</source>
        <translation>Island</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Ireland</source>
        <translation>Irland</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Isle Of Man</source>
        <translation>Isle of Man</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Italy</source>
        <translation>Italien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Kosovo</source>
        <translation>Kosovo</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Latvia</source>
        <translation>Lettland</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Liechtenstein</source>
        <translation>Liechtenstein</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Lithuania</source>
        <translation>Litauen</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Luxembourg</source>
        <translation>Luxemburg</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Macedonia</source>
        <translation>Mazedonien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Malta</source>
        <translation>Malta</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Moldova</source>
        <translation>Moldawien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Monaco</source>
        <translation>Monaco</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Montenegro</source>
        <translation>Montenegro</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Netherlands</source>
        <translation>Niederlande</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Norway</source>
        <translation>Norwegen</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Poland</source>
        <translation>Polen</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Portugal</source>
        <translation>Portugal</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Romania</source>
        <translation>Rumänien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Russia</source>
        <translation>Russland</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Serbia</source>
        <translation>Serbien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Slovakia</source>
        <translation>Slowakei</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Slovenia</source>
        <translation>Slowenien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Spain</source>
        <translation>Spanien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Sweden</source>
        <translation>Schweden</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Switzerland</source>
        <translation>Schweiz</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Turkey</source>
        <translation>Türkei</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Ukraine</source>
        <translation>Ukraine</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Argentina</source>
        <translation>Argentinien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Bolivia</source>
        <translation>Bolivien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Brazil</source>
        <translation>Brasilien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Chile</source>
        <translation>Chile</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Colombia</source>
        <translation>Kolumbien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Ecuador</source>
        <translation>Ecuador</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Peru</source>
        <translation>Peru</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Uruguay</source>
        <translation>Uruguay</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Azerbaijan</source>
        <translation>Aserbaidschan</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>China</source>
        <translation>China</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Gaza</source>
        <translation>Gaza</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Gcc, States</source>
        <translation>Golfstaaten</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>India</source>
        <translation>Indien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Indonesia</source>
        <translation>Indonesien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Iran</source>
        <translation>Iran</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Iraq</source>
        <translation>Irak</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Israel, Palestine</source>
        <translation>Israel, Palästina</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Japan</source>
        <translation>Japan</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Kazakhstan</source>
        <translation>Kasachstan</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Kyrgyzstan</source>
        <translation>Kirgisistan</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Malaysia, Singapore, Brunei</source>
        <translation>Malaysia, Singapur, Brunei</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Mongolia</source>
        <translation>Mongolei</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Nepal</source>
        <translation>Nepal</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Pakistan</source>
        <translation>Pakistan</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Philippines</source>
        <translation>Philippinen</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>South Korea</source>
        <translation>Südkorea</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Taiwan</source>
        <translation>Taiwan</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Thailand</source>
        <translation>Thailand</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Turkmenistan</source>
        <translation>Turkmenistan</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Uzbekistan</source>
        <translation>Usbekistan</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Vietnam</source>
        <translation>Vietnam</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Alberta</source>
        <translation>Alberta</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>British-Columbia</source>
        <translation>Britisch-Kolumbien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Manitoba</source>
        <translation>Manitoba</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>New-Brunswick</source>
        <translation>New Brunswick</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Newfoundland, Labrador</source>
        <translation>Neufundland, Labrador</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Northwest-Territories</source>
        <translation>Nordwest-Territorien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Nova-Scotia</source>
        <translation>Nova Scotia</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Nunavut</source>
        <translation>Nunavut</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Ontario</source>
        <translation>Ontario</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Prince-Edward-Island</source>
        <translation>Prinz-Edward-Insel</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Quebec</source>
        <translation>Québec</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Saskatchewan</source>
        <translation>Saskatchewan</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Yukon</source>
        <translation>Yukon</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Alabama</source>
        <translation>Alabama</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Arizona</source>
        <translation>Arizona</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Arkansas</source>
        <translation>Arkansas</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>California</source>
        <translation>Kalifornien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Colorado</source>
        <translation>Colorado</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Connecticut</source>
        <translation>Connecticut</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Delaware</source>
        <translation>Delaware</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>District of Columbia</source>
        <translation>District of Columbia</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Florida</source>
        <translation>Florida</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Georgia</source>
        <translation>Georgia</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Hawaii</source>
        <translation>Hawaii</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Idaho</source>
        <translation>Idaho</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Illinois</source>
        <translation>Illinois</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Indiana</source>
        <translation>Indiana</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Iowa</source>
        <translation>Iowa</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Kansas</source>
        <translation>Kansas</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Kentucky</source>
        <translation>Kentucky</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Louisiana</source>
        <translation>Louisiana</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Maine</source>
        <translation>Maine</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Maryland</source>
        <translation>Maryland</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Massachusetts</source>
        <translation>Massachusetts</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Michigan</source>
        <translation>Michigan</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Minnesota</source>
        <translation>Minnesota</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Mississippi</source>
        <translation>Mississippi</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Missouri</source>
        <translation>Missouri</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Montana</source>
        <translation>Montana</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Nebraska</source>
        <translation>Nebraska</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Nevada</source>
        <translation>Nevada</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>New-Hampshire</source>
        <translation>New Hampshire</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>New-Jersey</source>
        <translation>New Jersey</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>New-Mexico</source>
        <translation>New Mexico</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>New-York</source>
        <translation>New York</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>North-Carolina</source>
        <translation>North Carolina</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>North-Dakota</source>
        <translation>North Dakota</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Ohio</source>
        <translation>Ohio</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Oklahoma</source>
        <translation>Oklahoma</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Oregon</source>
        <translation>Oregon</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Pennsylvania</source>
        <translation>Pennsylvania</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Rhode-Island</source>
        <translation>Rhode Island</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>South-Carolina</source>
        <translation>South Carolina</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>South-Dakota</source>
        <translation>South Dakota</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Tennessee</source>
        <translation>Tennessee</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Texas</source>
        <translation>Texas</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>US-Pacific Region</source>
        <translation>US-Pazifikregion</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Utah</source>
        <translation>Utah</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Vermont</source>
        <translation>Vermont</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Virginia</source>
        <translation>Virginia</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Washington</source>
        <translation>Washington</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>West-Virginia</source>
        <translation>West Virginia</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Wisconsin</source>
        <translation>Wisconsin</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Wyoming</source>
        <translation>Wyoming</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Australia</source>
        <translation>Australien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>New Zealand</source>
        <translation>Neuseeland</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>New Caledonia</source>
        <translation>Neukaledonien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Belize</source>
        <translation>Belize</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Cuba</source>
        <translation>Kuba</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Guatemala</source>
        <translation>Guatemala</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Haiti</source>
        <translation>Haiti</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Dominican Republic</source>
        <translation>Dominikanische Republik</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Bahrain</source>
        <translation>Bahrain</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Kuwait</source>
        <translation>Kuwait</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Oman</source>
        <translation>Oman</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Qatar</source>
        <translation>Katar</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Saudi Arabi</source>
        <translation>Saudi-Arabien</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>United Arab Emirates</source>
        <translation>Vereinigte Arabische Emirate</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Israel</source>
        <translation>Israel</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Palestine</source>
        <translation>Palästina</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Malaysia</source>
        <translation>Malaysia</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Singapore</source>
        <translation>Singapur</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Brunei</source>
        <translation>Brunei</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Drinking water</source>
        <translation>Trinkwasser</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>(Youth) hostel</source>
        <translation>(Jugend-)Herberge</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Supermarket, grocery</source>
        <translation>Supermarkt, Lebensmittel</translation>
    </message>
    <message>
        <location filename="../GlobalLanguageHandler.cpp"/>
        <source>Restaurant, café, fast food</source>
        <translation>Restaurant, Café, Imbiss</translation>
    </message>
</context>
<context>
    <name>MapInfoDownloader</name>
    <message>
        <location filename="../../downloads/MapInfoDownloader.cpp"/>
        <source>Grouped Regions</source>
        <translation>Zusammengefasste Regionen</translation>
    </message>
    <message>
        <location filename="../../downloads/MapInfoDownloader.cpp"/>
        <source>Europe</source>
        <translation>Europa</translation>
    </message>
    <message>
        <location filename="../../downloads/MapInfoDownloader.cpp"/>
        <source>South America</source>
        <translation>Südamerika</translation>
    </message>
    <message>
        <location filename="../../downloads/MapInfoDownloader.cpp"/>
        <source>Asia</source>
        <translation>Asien</translation>
    </message>
    <message>
        <location filename="../../downloads/MapInfoDownloader.cpp"/>
        <source>Canada</source>
        <translation>Kanada</translation>
    </message>
    <message>
        <location filename="../../downloads/MapInfoDownloader.cpp"/>
        <source>USA</source>
        <translation>USA</translation>
    </message>
    <message>
        <location filename="../../downloads/MapInfoDownloader.cpp"/>
        <source>Vector map of: %1.</source>
        <translation>Vektorkarte von: %1.</translation>
    </message>
</context>
<context>
    <name>MapStyleDownloader</name>
    <message>
        <location filename="../../downloads/MapStyleDownloader.cpp"/>
        <source>Error parsing result from webserver. Please try again in a few minutes and contact us if the problem persists.</source>
        <translation>Fehler beim Lesen der Antwort des Servers. Bitte versuchen Sie es in einigen Minuten erneut und kontaktieren Sie uns, wenn das Problem bestehen bleibt.</translation>
    </message>
</context>
<context>
    <name>ProductInfoDownloader</name>
    <message>
        <location filename="../../downloads/ProductInfoDownloader.cpp"/>
        <source>Error parsing result from webserver. Please try again in a few minutes and contact us if the problem persists.</source>
        <translation>Fehler beim Lesen der Antwort des Servers. Bitte versuchen Sie es in einigen Minuten erneut und kontaktieren Sie uns, wenn das Problem bestehen bleibt.</translation>
    </message>
    <message>
        <location filename="../../downloads/ProductInfoDownloader.cpp"/>
        <source>Cannot re-download file because it is opened.</source>
        <translation>Die Datei kann nicht erneut heruntergeladen werden, weil sie geöffnet ist.</translation>
    </message>
</context>
<context>
    <name>GlobalSettings</name>
    <message>
        <location filename="../GlobalSettings.cpp"/>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <location filename="../GlobalSettings.cpp"/>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <location filename="../GlobalSettings.cpp"/>
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
</context>
</TS>
