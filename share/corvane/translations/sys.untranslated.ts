<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>scripts</name>
    <message>
        <source>Menú</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Más</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configurar carga estática</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recargar scripts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mostrar Consola de mensajes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Salir</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Marcadores</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recientes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Módulos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Vistas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Añadir Marcadores</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Eliminar Marcador</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Administración</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Funcionalidad no soportada aún en Corvane.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Registro bloqueado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bloqueos de la base de datos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sí</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MetaData</name>
    <message>
        <source>Módulos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Áreas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usuarios</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grupos de usuarios</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Administración</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>sys</name>
    <message>
        <source>Administración</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Administración del sistema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Módulos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Módulos (Ctrl+M)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Administración de los módulos de aplicación (Ctrl+M)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+M</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Á&amp;reas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Áreas (Ctrl+R)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Áreas de negocio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cargar Módulo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cargar Módulo (Ctrl+C)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Carga un módulo desde disco</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recargar último módulo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reiniciar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+H</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usuarios</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>U&amp;suarios</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usuarios del sistema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grupos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Grupos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grupos de usuarios</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+G</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cargar Directorio de Módulos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Regenerar base de datos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cargar Paquete de Módulos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cargar Pa&amp;quete de Módulos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cargar Paquete de Módulos (CTRL + Q)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Carga Paquetes de Módulos .talmirpkg o .velmik2.4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copia de Seguridad</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copia de Seguridad (Ctrl + P)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+P</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opciones de comportamiento</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opciones de comportamiento (Ctrl + P)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opciones de comportamiento del ejecutable</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
