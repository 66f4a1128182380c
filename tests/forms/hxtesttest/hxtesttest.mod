<!DOCTYPE MODULE>
<MODULE>
  <name>hxtesttest</name>
  <alias>QT_TRANSLATE_NOOP("MetaData","Pruebas de formularios")</alias>
  <area>T</area>
  <areaname>QT_TRANSLATE_NOOP("MetaData","Pruebas")</areaname>
  <version>0.1</version>
  <icon>hxtesttest.xpm</icon>
</MODULE>
