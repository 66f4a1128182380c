<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>scripts</name>
    <message>
        <source>Menú</source>
        <translation>Menú</translation>
    </message>
    <message>
        <source>Más</source>
        <translation>Más</translation>
    </message>
    <message>
        <source>Configurar carga estática</source>
        <translation>Configurar carga estática</translation>
    </message>
    <message>
        <source>Recargar scripts</source>
        <translation>Recargar scripts</translation>
    </message>
    <message>
        <source>Mostrar Consola de mensajes</source>
        <translation>Mostrar Consola de mensajes</translation>
    </message>
    <message>
        <source>&amp;Salir</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Marcadores</source>
        <translation>Marcadores</translation>
    </message>
    <message>
        <source>Recientes</source>
        <translation>Recientes</translation>
    </message>
    <message>
        <source>Módulos</source>
        <translation>Módulos</translation>
    </message>
    <message>
        <source>&amp;Vistas</source>
        <translation>&amp;Vistas</translation>
    </message>
    <message>
        <source>Añadir Marcadores</source>
        <translation>Añadir Marcadores</translation>
    </message>
    <message>
        <source>Eliminar Marcador</source>
        <translation>Eliminar Marcador</translation>
    </message>
    <message>
        <source>Administración</source>
        <translation>Administración</translation>
    </message>
    <message>
        <source>Funcionalidad no soportada aún en Corvane.</source>
        <translation>Funcionalidad no soportada aún en Corvane.</translation>
    </message>
    <message>
        <source>Registro bloqueado</source>
        <translation>Registro bloqueado</translation>
    </message>
    <message>
        <source>Bloqueos de la base de datos</source>
        <translation>Bloqueos de la base de datos</translation>
    </message>
    <message>
        <source>Sí</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>MetaData</name>
    <message>
        <source>Módulos</source>
        <translation>Módulos</translation>
    </message>
    <message>
        <source>Áreas</source>
        <translation>Áreas</translation>
    </message>
    <message>
        <source>Usuarios</source>
        <translation>Usuarios</translation>
    </message>
    <message>
        <source>Grupos de usuarios</source>
        <translation>Grupos de usuarios</translation>
    </message>
    <message>
        <source>Administración</source>
        <translation>Administración</translation>
    </message>
</context>
<context>
    <name>sys</name>
    <message>
        <source>Administración</source>
        <translation>Administración</translation>
    </message>
    <message>
        <source>Administración del sistema</source>
        <translation>Administración del sistema</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>&amp;Módulos</source>
        <translation>&amp;Módulos</translation>
    </message>
    <message>
        <source>Módulos (Ctrl+M)</source>
        <translation>Módulos (Ctrl+M)</translation>
    </message>
    <message>
        <source>Administración de los módulos de aplicación (Ctrl+M)</source>
        <translation>Administración de los módulos de aplicación (Ctrl+M)</translation>
    </message>
    <message>
        <source>Ctrl+M</source>
        <translation>Ctrl+M</translation>
    </message>
    <message>
        <source>Á&amp;reas</source>
        <translation>Á&amp;reas</translation>
    </message>
    <message>
        <source>Áreas (Ctrl+R)</source>
        <translation>Áreas (Ctrl+R)</translation>
    </message>
    <message>
        <source>Áreas de negocio</source>
        <translation>Áreas de negocio</translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <source>&amp;Cargar Módulo</source>
        <translation>&amp;Cargar Módulo</translation>
    </message>
    <message>
        <source>Cargar Módulo (Ctrl+C)</source>
        <translation>Cargar Módulo (Ctrl+C)</translation>
    </message>
    <message>
        <source>Carga un módulo desde disco</source>
        <translation>Carga un módulo desde disco</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>Recargar último módulo</source>
        <translation>Recargar último módulo</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>Reiniciar</source>
        <translation>Reiniciar</translation>
    </message>
    <message>
        <source>Ctrl+H</source>
        <translation>Ctrl+H</translation>
    </message>
    <message>
        <source>Usuarios</source>
        <translation>Usuarios</translation>
    </message>
    <message>
        <source>U&amp;suarios</source>
        <translation>U&amp;suarios</translation>
    </message>
    <message>
        <source>Usuarios del sistema</source>
        <translation>Usuarios del sistema</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Grupos</source>
        <translation>Grupos</translation>
    </message>
    <message>
        <source>&amp;Grupos</source>
        <translation>&amp;Grupos</translation>
    </message>
    <message>
        <source>Grupos de usuarios</source>
        <translation>Grupos de usuarios</translation>
    </message>
    <message>
        <source>Ctrl+G</source>
        <translation>Ctrl+G</translation>
    </message>
    <message>
        <source>Cargar Directorio de Módulos</source>
        <translation>Cargar Directorio de Módulos</translation>
    </message>
    <message>
        <source>Ctrl+B</source>
        <translation>Ctrl+B</translation>
    </message>
    <message>
        <source>Regenerar base de datos</source>
        <translation>Regenerar base de datos</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Cargar Paquete de Módulos</source>
        <translation>Cargar Paquete de Módulos</translation>
    </message>
    <message>
        <source>Cargar Pa&amp;quete de Módulos</source>
        <translation>Cargar Pa&amp;quete de Módulos</translation>
    </message>
    <message>
        <source>Cargar Paquete de Módulos (CTRL + Q)</source>
        <translation>Cargar Paquete de Módulos (CTRL + Q)</translation>
    </message>
    <message>
        <source>Carga Paquetes de Módulos .talmirpkg o .velmik2.4</source>
        <translation>Carga Paquetes de Módulos .talmirpkg o .velmik2.4</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Copia de Seguridad</source>
        <translation>Copia de Seguridad</translation>
    </message>
    <message>
        <source>Copia de Seguridad (Ctrl + P)</source>
        <translation>Copia de Seguridad (Ctrl + P)</translation>
    </message>
    <message>
        <source>Ctrl+P</source>
        <translation>Ctrl+P</translation>
    </message>
    <message>
        <source>Opciones de comportamiento</source>
        <translation>Opciones de comportamiento</translation>
    </message>
    <message>
        <source>Opciones de comportamiento (Ctrl + P)</source>
        <translation>Opciones de comportamiento (Ctrl + P)</translation>
    </message>
    <message>
        <source>Opciones de comportamiento del ejecutable</source>
        <translation>Opciones de comportamiento del ejecutable</translation>
    </message>
</context>
</TS>
