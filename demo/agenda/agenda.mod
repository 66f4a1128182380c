<!DOCTYPE MODULE>
<MODULE>
  <name>agenda</name>
  <alias>QT_TRANSLATE_NOOP("MetaData","Agenda de clientes")</alias>
  <area>D</area>
  <areaname>QT_TRANSLATE_NOOP("MetaData","Demostracion")</areaname>
  <version>0.1</version>
  <icon>agenda.xpm</icon>
</MODULE>
