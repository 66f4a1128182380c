<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>MetaData</name>
    <message>
        <source>Clientes</source>
        <translation>Clientes</translation>
    </message>
    <message>
        <source>Codigo</source>
        <translation>Código</translation>
    </message>
    <message>
        <source>Telefono</source>
        <translation>Teléfono</translation>
    </message>
    <message>
        <source>Demostracion</source>
        <translation>Demostración</translation>
    </message>
</context>
<context>
    <name>scripts</name>
    <message>
        <source>Clientes: </source>
        <translation>Clientes: </translation>
    </message>
</context>
</TS>
