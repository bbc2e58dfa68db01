<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>GlobalLanguageHandler</name>
    <message>
        <source>Error</source>
        <translation>Fehlschlag</translation>
    </message>
    <message>
        <source>Italy</source>
        <translation>Italia</translation>
    </message>
</context>
<context>
    <name>GlobalMapHandler</name>
    <message>
        <source>Success</source>
        <translation>Geschafft</translation>
    </message>
</context>
</TS>
