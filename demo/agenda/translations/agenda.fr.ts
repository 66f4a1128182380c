<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>Metadata</name>
    <message>
        <source>Clientes</source>
        <translation>Clients</translation>
    </message>
    <message>
        <source>Clientes de la agenda</source>
        <translation>Clients de l&apos;agenda</translation>
    </message>
    <message>
        <source>Cliente</source>
        <translation>Client</translation>
    </message>
    <message>
        <source>Codigo</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Nombre</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Provincia</source>
        <translation>Province</translation>
    </message>
    <message>
        <source>Provincias</source>
        <translation>Provinces</translation>
    </message>
    <message>
        <source>Saldo</source>
        <translation>Solde</translation>
    </message>
    <message>
        <source>Fecha de alta</source>
        <translation>Date d&apos;inscription</translation>
    </message>
    <message>
        <source>Contactos</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>Identificador</source>
        <translation>Identifiant</translation>
    </message>
    <message>
        <source>Telefono</source>
        <translation type="unfinished">Téléphone</translation>
    </message>
</context>
<context>
    <name>scripts</name>
    <message>
        <source>Clientes: </source>
        <translation>Clients : </translation>
    </message>
</context>
</TS>
