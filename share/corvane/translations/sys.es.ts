<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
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
    <message>
        <source>Bloqueo</source>
        <translation>Bloqueo</translation>
    </message>
    <message>
        <source>Área</source>
        <translation>Área</translation>
    </message>
    <message>
        <source>Descripción</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Ficheros de Texto</source>
        <translation>Ficheros de Texto</translation>
    </message>
    <message>
        <source>Nombre</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Módulo</source>
        <translation>Módulo</translation>
    </message>
    <message>
        <source>SHA1</source>
        <translation>SHA1</translation>
    </message>
    <message>
        <source>Contenido</source>
        <translation>Contenido</translation>
    </message>
    <message>
        <source>Grupos de Usuarios</source>
        <translation>Grupos de Usuarios</translation>
    </message>
    <message>
        <source>Ficheros de gran tamaño</source>
        <translation>Ficheros de gran tamaño</translation>
    </message>
    <message>
        <source>Clave de Referencia</source>
        <translation>Clave de Referencia</translation>
    </message>
    <message>
        <source>Hash Sha1</source>
        <translation>Hash Sha1</translation>
    </message>
    <message>
        <source>Metadatos</source>
        <translation>Metadatos</translation>
    </message>
    <message>
        <source>Nombre de la tabla</source>
        <translation>Nombre de la tabla</translation>
    </message>
    <message>
        <source>Descripción XML</source>
        <translation>Descripción XML</translation>
    </message>
    <message>
        <source>Tabla bloqueada</source>
        <translation>Tabla bloqueada</translation>
    </message>
    <message>
        <source>Secuencia</source>
        <translation>Secuencia</translation>
    </message>
    <message>
        <source>Id. del Módulo</source>
        <translation>Id. del Módulo</translation>
    </message>
    <message>
        <source>Id. del Área</source>
        <translation>Id. del Área</translation>
    </message>
    <message>
        <source>Versión</source>
        <translation>Versión</translation>
    </message>
    <message>
        <source>Icono</source>
        <translation>Icono</translation>
    </message>
    <message>
        <source>Secuencias</source>
        <translation>Secuencias</translation>
    </message>
    <message>
        <source>Nombre del campo</source>
        <translation>Nombre del campo</translation>
    </message>
    <message>
        <source>Serie</source>
        <translation>Serie</translation>
    </message>
    <message>
        <source>Configuración global</source>
        <translation>Configuración global</translation>
    </message>
    <message>
        <source>Clave</source>
        <translation>Clave</translation>
    </message>
    <message>
        <source>Valor</source>
        <translation>Valor</translation>
    </message>
    <message>
        <source>Registro de instalación/actualización de paquetes</source>
        <translation>Registro de instalación/actualización de paquetes</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Instalado actualmente</source>
        <translation>Instalado actualmente</translation>
    </message>
    <message>
        <source>Fecha</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Hora</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Nombre del Paquete</source>
        <translation>Nombre del Paquete</translation>
    </message>
    <message>
        <source>Modules Def.</source>
        <translation>Modules Def.</translation>
    </message>
    <message>
        <source>Files Def.</source>
        <translation>Files Def.</translation>
    </message>
    <message>
        <source>SHA1 Global</source>
        <translation>SHA1 Global</translation>
    </message>
    <message>
        <source>Auxiliar Texto</source>
        <translation>Auxiliar Texto</translation>
    </message>
    <message>
        <source>Auxiliar Binario</source>
        <translation>Auxiliar Binario</translation>
    </message>
    <message>
        <source>Grupo</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>Variables</source>
        <translation>Variables</translation>
    </message>
    <message>
        <source>Identificador</source>
        <translation>Identificador</translation>
    </message>
    <message>
        <source>Identificador de la variable</source>
        <translation>Identificador de la variable</translation>
    </message>
    <message>
        <source>Identificador de la sesión</source>
        <translation>Identificador de la sesión</translation>
    </message>
</context>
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
    <message>
        <source>Elegir Fichero</source>
        <translation>Elegir Fichero</translation>
    </message>
    <message>
        <source>modfiles(*.mod)</source>
        <translation>modfiles(*.mod)</translation>
    </message>
    <message>
        <source>Error en la carga del fichero xml .mod</source>
        <translation>Error en la carga del fichero xml .mod</translation>
    </message>
    <message>
        <source>El área con el identificador </source>
        <translation>El área con el identificador </translation>
    </message>
    <message>
        <source> no existe. ¿Desea crearla?</source>
        <translation> no existe. ¿Desea crearla?</translation>
    </message>
    <message>
        <source>Crear área </source>
        <translation>Crear área </translation>
    </message>
    <message>
        <source>El módulo </source>
        <translation>El módulo </translation>
    </message>
    <message>
        <source> ya existe. ¿Desea recargarlo?</source>
        <translation> ya existe. ¿Desea recargarlo?</translation>
    </message>
    <message>
        <source>Error al cargar el módulo:
</source>
        <translation>Error al cargar el módulo:
</translation>
    </message>
    <message>
        <source>Este módulo depende del módulo </source>
        <translation>Este módulo depende del módulo </translation>
    </message>
    <message>
        <source>Antes de cargar un módulo asegúrese de tener una copia de seguridad de todos los datos,
y de que no hay ningun otro usuario conectado a la base de datos mientras se realiza la carga.

¿Desea continuar?</source>
        <translation>Antes de cargar un módulo asegúrese de tener una copia de seguridad de todos los datos,
y de que no hay ningun otro usuario conectado a la base de datos mientras se realiza la carga.

¿Desea continuar?</translation>
    </message>
    <message>
        <source>Elegir Directorio</source>
        <translation>Elegir Directorio</translation>
    </message>
    <message>
        <source>* Error: </source>
        <translation>* Error: </translation>
    </message>
    <message>
        <source>Directorio de Módulos</source>
        <translation>Directorio de Módulos</translation>
    </message>
    <message>
        <source>Seleccione módulos a cargar</source>
        <translation>Seleccione módulos a cargar</translation>
    </message>
    <message>
        <source>Error al buscar los módulos en el directorio:
</source>
        <translation>Error al buscar los módulos en el directorio:
</translation>
    </message>
    <message>
        <source>Módulo a cargar</source>
        <translation>Módulo a cargar</translation>
    </message>
    <message>
        <source>Módulo a cargar (*.mod)</source>
        <translation>Módulo a cargar (*.mod)</translation>
    </message>
    <message>
        <source>Opciones</source>
        <translation>Opciones</translation>
    </message>
    <message>
        <source>Bajo Demanda (F4)</source>
        <translation>Bajo Demanda (F4)</translation>
    </message>
    <message>
        <source>Copias de seguridad</source>
        <translation>Copias de seguridad</translation>
    </message>
    <message>
        <source>Directorio Destino: </source>
        <translation>Directorio Destino: </translation>
    </message>
    <message>
        <source>INICIAR COPIA</source>
        <translation>INICIAR COPIA</translation>
    </message>
    <message>
        <source>Bloqueos de la base de datos</source>
        <translation>Bloqueos de la base de datos</translation>
    </message>
    <message>
        <source>Funcionalidad no soportada aún en Corvane.</source>
        <translation>Funcionalidad no soportada aún en Corvane.</translation>
    </message>
    <message>
        <source>Módulos</source>
        <translation>Módulos</translation>
    </message>
    <message>
        <source>Asegúrese de tener una copia de seguridad de todos los datos
</source>
        <translation>Asegúrese de tener una copia de seguridad de todos los datos
</translation>
    </message>
    <message>
        <source>y de que  no hay ningun otro  usuario conectado a la base de
</source>
        <translation>y de que  no hay ningun otro  usuario conectado a la base de
</translation>
    </message>
    <message>
        <source>datos mientras se realiza la </source>
        <translation>datos mientras se realiza la </translation>
    </message>
    <message>
        <source>¿Desea continuar?</source>
        <translation>¿Desea continuar?</translation>
    </message>
    <message>
        <source>Exportando módulos</source>
        <translation>Exportando módulos</translation>
    </message>
    <message>
        <source>Módulos exportados en:
</source>
        <translation>Módulos exportados en:
</translation>
    </message>
    <message>
        <source>Seleccione módulos a importar</source>
        <translation>Seleccione módulos a importar</translation>
    </message>
    <message>
        <source>Base de datos: </source>
        <translation>Base de datos: </translation>
    </message>
    <message>
        <source>Log:</source>
        <translation>Log:</translation>
    </message>
    <message>
        <source>Este módulo necesita la versión </source>
        <translation>Este módulo necesita la versión </translation>
    </message>
    <message>
        <source> o superior de la aplicación base,
actualmente la versión instalada es la </source>
        <translation> o superior de la aplicación base,
actualmente la versión instalada es la </translation>
    </message>
    <message>
        <source>.
Brenvik puede fallar por esta causa.
¿Desea continuar la carga?</source>
        <translation>.
Brenvik puede fallar por esta causa.
¿Desea continuar la carga?</translation>
    </message>
    <message>
        <source>Talmir/Velmik Packages</source>
        <translation>Talmir/Velmik Packages</translation>
    </message>
    <message>
        <source>*.talmirpkg</source>
        <translation>*.talmirpkg</translation>
    </message>
    <message>
        <source> ya existe,
debe borrarlo antes de continuar</source>
        <translation> ya existe,
debe borrarlo antes de continuar</translation>
    </message>
    <message>
        <source>No se puede crear </source>
        <translation>No se puede crear </translation>
    </message>
    <message>
        <source>Importación de módulos finalizada.</source>
        <translation>Importación de módulos finalizada.</translation>
    </message>
    <message>
        <source> no existe</source>
        <translation> no existe</translation>
    </message>
    <message>
        <source>importación</source>
        <translation>importación</translation>
    </message>
    <message>
        <source>Error abriendo fichero </source>
        <translation>Error abriendo fichero </translation>
    </message>
    <message>
        <source> para escritura</source>
        <translation> para escritura</translation>
    </message>
    <message>
        <source></source>
        <translation></translation>
    </message>
    <message>
        <source>Configuración de carga estática de ficheros</source>
        <translation>Configuración de carga estática de ficheros</translation>
    </message>
    <message>
        <source>Activar carga estática</source>
        <translation>Activar carga estática</translation>
    </message>
    <message>
        <source>Base de datos</source>
        <translation>Base de datos</translation>
    </message>
    <message>
        <source>Insertar</source>
        <translation>Insertar</translation>
    </message>
    <message>
        <source>Modificar</source>
        <translation>Modificar</translation>
    </message>
    <message>
        <source>Eliminar</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>&amp;Aceptar</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>&amp;Cancelar</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>Maestro</source>
        <translation>Maestro</translation>
    </message>
    <message>
        <source>Insertar registro</source>
        <translation>Insertar registro</translation>
    </message>
    <message>
        <source>Modificar registro</source>
        <translation>Modificar registro</translation>
    </message>
    <message>
        <source>Borrar registro</source>
        <translation>Borrar registro</translation>
    </message>
    <message>
        <source>Consultar registro</source>
        <translation>Consultar registro</translation>
    </message>
    <message>
        <source>Copiar registro</source>
        <translation>Copiar registro</translation>
    </message>
    <message>
        <source>Áreas</source>
        <translation>Áreas</translation>
    </message>
    <message>
        <source>Ficheros de módulo</source>
        <translation>Ficheros de módulo</translation>
    </message>
    <message>
        <source>&amp;Editar</source>
        <translation>&amp;Editar</translation>
    </message>
    <message>
        <source>Editor &amp;XML</source>
        <translation>Editor &amp;XML</translation>
    </message>
    <message>
        <source>&amp;Cargar desde disco</source>
        <translation>&amp;Cargar desde disco</translation>
    </message>
    <message>
        <source>&amp;Exportar a disco</source>
        <translation>&amp;Exportar a disco</translation>
    </message>
    <message>
        <source>&amp;Log</source>
        <translation>&amp;Log</translation>
    </message>
    <message>
        <source>Corvane</source>
        <translation>Corvane</translation>
    </message>
    <message>
        <source>Imprimir</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>HXTable</source>
        <translation>HXTable</translation>
    </message>
    <message>
        <source>Estas opciones permiten modificar el comportamiento del control HXTableDB. Es muy aconsejable para que el módulo de control de acceso no tenga vulnerabilidades.</source>
        <translation>Estas opciones permiten modificar el comportamiento del control HXTableDB. Es muy aconsejable para que el módulo de control de acceso no tenga vulnerabilidades.</translation>
    </message>
    <message>
        <source>Desactivar edición con doble click.</source>
        <translation>Desactivar edición con doble click.</translation>
    </message>
    <message>
        <source>Desactivar atajos de teclado.</source>
        <translation>Desactivar atajos de teclado.</translation>
    </message>
    <message>
        <source>Desactivar exportar a hoja de cálculo.</source>
        <translation>Desactivar exportar a hoja de cálculo.</translation>
    </message>
    <message>
        <source>HXField</source>
        <translation>HXField</translation>
    </message>
    <message>
        <source>Resolución máxima de imágenes (default 600)</source>
        <translation>Resolución máxima de imágenes (default 600)</translation>
    </message>
    <message>
        <source>Color de campos obligatorios</source>
        <translation>Color de campos obligatorios</translation>
    </message>
    <message>
        <source>Cam&amp;biar</source>
        <translation>Cam&amp;biar</translation>
    </message>
    <message>
        <source>Autocompletar</source>
        <translation>Autocompletar</translation>
    </message>
    <message>
        <source>Nunca</source>
        <translation>Nunca</translation>
    </message>
    <message>
        <source>Siempre</source>
        <translation>Siempre</translation>
    </message>
    <message>
        <source>Menú de acciones</source>
        <translation>Menú de acciones</translation>
    </message>
    <message>
        <source>Mostrar menú de acciones reducido (sin acciones de la barra de herramientas).</source>
        <translation>Mostrar menú de acciones reducido (sin acciones de la barra de herramientas).</translation>
    </message>
    <message>
        <source>Ejecutar estas funciones</source>
        <translation>Ejecutar estas funciones</translation>
    </message>
    <message>
        <source>Activar modo desarrollo.</source>
        <translation>Activar modo desarrollo.</translation>
    </message>
    <message>
        <source>Carga Estática</source>
        <translation>Carga Estática</translation>
    </message>
    <message>
        <source>Mostrar carga estática en consola.</source>
        <translation>Mostrar carga estática en consola.</translation>
    </message>
    <message>
        <source>Mostrar carga estática y parser en interface gráfico.</source>
        <translation>Mostrar carga estática y parser en interface gráfico.</translation>
    </message>
    <message>
        <source>QSA</source>
        <translation>QSA</translation>
    </message>
    <message>
        <source>Parsear todo el QSA al iniciar.</source>
        <translation>Parsear todo el QSA al iniciar.</translation>
    </message>
    <message>
        <source>Convertir a Python los script QSA al cargar un módulo en la BD.</source>
        <translation>Convertir a Python los script QSA al cargar un módulo en la BD.</translation>
    </message>
    <message>
        <source>Otros</source>
        <translation>Otros</translation>
    </message>
    <message>
        <source>Eliminar carpeta caché al iniciar.</source>
        <translation>Eliminar carpeta caché al iniciar.</translation>
    </message>
    <message>
        <source>Qt3UI</source>
        <translation>Qt3UI</translation>
    </message>
    <message>
        <source>No usar el spacer en modo legacy (Velmik/Talmir).</source>
        <translation>No usar el spacer en modo legacy (Velmik/Talmir).</translation>
    </message>
    <message>
        <source>Forzar modo Mobile.</source>
        <translation>Forzar modo Mobile.</translation>
    </message>
    <message>
        <source>Conversor a usar:</source>
        <translation>Conversor a usar:</translation>
    </message>
    <message>
        <source>Habilitar modo debug.</source>
        <translation>Habilitar modo debug.</translation>
    </message>
    <message>
        <source>Usar traducciones QM.</source>
        <translation>Usar traducciones QM.</translation>
    </message>
    <message>
        <source>Carpeta temporales:</source>
        <translation>Carpeta temporales:</translation>
    </message>
    <message>
        <source>No borrar cache común al iniciar</source>
        <translation>No borrar cache común al iniciar</translation>
    </message>
    <message>
        <source>Descripción (acepta HTML)</source>
        <translation>Descripción (acepta HTML)</translation>
    </message>
    <message>
        <source>Mostrar información de conexión en la barra de tareas.</source>
        <translation>Mostrar información de conexión en la barra de tareas.</translation>
    </message>
    <message>
        <source>Usar múltiples tablas HXLarge (modo Velmik).</source>
        <translation>Usar múltiples tablas HXLarge (modo Velmik).</translation>
    </message>
    <message>
        <source>&amp;Guardar</source>
        <translation>&amp;Guardar</translation>
    </message>
    <message>
        <source>Locales</source>
        <translation>Locales</translation>
    </message>
    <message>
        <source>Controles</source>
        <translation>Controles</translation>
    </message>
    <message>
        <source>Inicio</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Desarrollo</source>
        <translation>Desarrollo</translation>
    </message>
    <message>
        <source>Kugar</source>
        <translation>Kugar</translation>
    </message>
    <message>
        <source>Traducciones</source>
        <translation>Traducciones</translation>
    </message>
    <message>
        <source>Caché</source>
        <translation>Caché</translation>
    </message>
    <message>
        <source>Globales</source>
        <translation>Globales</translation>
    </message>
    <message>
        <source>Datos Vertical</source>
        <translation>Datos Vertical</translation>
    </message>
    <message>
        <source>Imagenes</source>
        <translation>Imagenes</translation>
    </message>
    <message>
        <source>Error leyendo fichero.
%1</source>
        <translation>Error leyendo fichero.
%1</translation>
    </message>
    <message>
        <source>Sin conexión</source>
        <translation>Sin conexión</translation>
    </message>
    <message>
        <source>Nombre de fichero no válido: %1</source>
        <translation>Nombre de fichero no válido: %1</translation>
    </message>
    <message>
        <source>Identificador de módulo no válido: %1</source>
        <translation>Identificador de módulo no válido: %1</translation>
    </message>
    <message>
        <source>- Cargando :: </source>
        <translation>- Cargando :: </translation>
    </message>
    <message>
        <source>- Actualizando :: </source>
        <translation>- Actualizando :: </translation>
    </message>
    <message>
        <source>- Backup :: </source>
        <translation>- Backup :: </translation>
    </message>
    <message>
        <source>- Error al convertir %1: %2</source>
        <translation>- Error al convertir %1: %2</translation>
    </message>
    <message>
        <source>* Carga finalizada.</source>
        <translation>* Carga finalizada.</translation>
    </message>
    <message>
        <source>Identificador de área no válido: %1</source>
        <translation>Identificador de área no válido: %1</translation>
    </message>
    <message>
        <source>Error al crear el área:
</source>
        <translation>Error al crear el área:
</translation>
    </message>
    <message>
        <source>Error registrando el módulo </source>
        <translation>Error registrando el módulo </translation>
    </message>
    <message>
        <source>No se puede crear %1</source>
        <translation>No se puede crear %1</translation>
    </message>
    <message>
        <source>* Error: %1 tiene caracteres que no caben en ISO-8859-15.</source>
        <translation>* Error: %1 tiene caracteres que no caben en ISO-8859-15.</translation>
    </message>
    <message>
        <source>Error abriendo fichero %1 para escritura</source>
        <translation>Error abriendo fichero %1 para escritura</translation>
    </message>
    <message>
        <source>* Omitiendo </source>
        <translation>* Omitiendo </translation>
    </message>
    <message>
        <source>* Exportando </source>
        <translation>* Exportando </translation>
    </message>
    <message>
        <source>* Generando </source>
        <translation>* Generando </translation>
    </message>
    <message>
        <source>* Exportación finalizada.</source>
        <translation>* Exportación finalizada.</translation>
    </message>
    <message>
        <source>Hubo los siguientes errores al intentar cargar los módulos:</source>
        <translation>Hubo los siguientes errores al intentar cargar los módulos:</translation>
    </message>
    <message>
        <source>Error XML al intentar cargar la definición de los ficheros.</source>
        <translation>Error XML al intentar cargar la definición de los ficheros.</translation>
    </message>
    <message>
        <source>¡¡ CUIDADO !! POSIBLE INCOHERENCIA EN LOS MÓDULOS

</source>
        <translation>¡¡ CUIDADO !! POSIBLE INCOHERENCIA EN LOS MÓDULOS

</translation>
    </message>
    <message>
        <source>Está intentando cargar un proyecto o rama de módulos cuyo
</source>
        <translation>Está intentando cargar un proyecto o rama de módulos cuyo
</translation>
    </message>
    <message>
        <source>nombre difiere del instalado actualmente en la base de datos.
</source>
        <translation>nombre difiere del instalado actualmente en la base de datos.
</translation>
    </message>
    <message>
        <source>Es posible que la estructura de los módulos que quiere cargar
</source>
        <translation>Es posible que la estructura de los módulos que quiere cargar
</translation>
    </message>
    <message>
        <source>sea completamente distinta a la instalada actualmente, y si continua
</source>
        <translation>sea completamente distinta a la instalada actualmente, y si continua
</translation>
    </message>
    <message>
        <source>podría dañar el código, datos y la estructura de tablas de Talmir.

</source>
        <translation>podría dañar el código, datos y la estructura de tablas de Talmir.

</translation>
    </message>
    <message>
        <source>- Nombre del proyecto instalado: %1
</source>
        <translation>- Nombre del proyecto instalado: %1
</translation>
    </message>
    <message>
        <source>- Nombre del proyecto a cargar: %1

</source>
        <translation>- Nombre del proyecto a cargar: %1

</translation>
    </message>
    <message>
        <source>Error XML al intentar cargar la definición de los módulos.</source>
        <translation>Error XML al intentar cargar la definición de los módulos.</translation>
    </message>
    <message>
        <source>Error registrando el módulo</source>
        <translation>Error registrando el módulo</translation>
    </message>
    <message>
        <source>Error registrando el fichero</source>
        <translation>Error registrando el fichero</translation>
    </message>
    <message>
        <source>No se pueden crear las tablas hxsettings y hxupdates</source>
        <translation>No se pueden crear las tablas hxsettings y hxupdates</translation>
    </message>
    <message>
        <source>datos mientras se realiza la carga.

</source>
        <translation>datos mientras se realiza la carga.

</translation>
    </message>
    <message>
        <source>No se ha podido realizar la carga de los módulos.</source>
        <translation>No se ha podido realizar la carga de los módulos.</translation>
    </message>
    <message>
        <source>Carga de módulos</source>
        <translation>Carga de módulos</translation>
    </message>
    <message>
        <source>La carga de módulos se ha realizado con éxito.</source>
        <translation>La carga de módulos se ha realizado con éxito.</translation>
    </message>
    <message>
        <source>No se puede crear la tabla hxupdates</source>
        <translation>No se puede crear la tabla hxupdates</translation>
    </message>
    <message>
        <source>¡¡ CUIDADO !! DETECTADOS CAMBIOS LOCALES

</source>
        <translation>¡¡ CUIDADO !! DETECTADOS CAMBIOS LOCALES

</translation>
    </message>
    <message>
        <source>Se han detectado cambios locales en los módulos desde
</source>
        <translation>Se han detectado cambios locales en los módulos desde
</translation>
    </message>
    <message>
        <source>la última actualización/instalación de un paquete de módulos.
</source>
        <translation>la última actualización/instalación de un paquete de módulos.
</translation>
    </message>
    <message>
        <source>Si continua es posible que estos cambios sean sobreescritos por
</source>
        <translation>Si continua es posible que estos cambios sean sobreescritos por
</translation>
    </message>
    <message>
        <source>los cambios que incluye el paquete que quiere cargar.

</source>
        <translation>los cambios que incluye el paquete que quiere cargar.

</translation>
    </message>
    <message>
        <source>Registro de cambios</source>
        <translation>Registro de cambios</translation>
    </message>
    <message>
        <source>¿Que desea hacer?</source>
        <translation>¿Que desea hacer?</translation>
    </message>
    <message>
        <source>Detectados cambios locales</source>
        <translation>Detectados cambios locales</translation>
    </message>
    <message>
        <source>No se ha podido volcar la base de datos a disco.
</source>
        <translation>No se ha podido volcar la base de datos a disco.
</translation>
    </message>
    <message>
        <source>Es posible que no tenga instalada la herramienta </source>
        <translation>Es posible que no tenga instalada la herramienta </translation>
    </message>
    <message>
        <source>Este tipo de base de datos no soporta el volcado a disco.</source>
        <translation>Este tipo de base de datos no soporta el volcado a disco.</translation>
    </message>
    <message>
        <source>No se ha podido realizar la copia de seguridad.</source>
        <translation>No se ha podido realizar la copia de seguridad.</translation>
    </message>
    <message>
        <source>Copia de seguridad realizada con éxito en:
%1</source>
        <translation>Copia de seguridad realizada con éxito en:
%1</translation>
    </message>
    <message>
        <source>sin conexión</source>
        <translation>sin conexión</translation>
    </message>
    <message>
        <source>Haciendo copia en CSV de </source>
        <translation>Haciendo copia en CSV de </translation>
    </message>
    <message>
        <source>No se ha podido copiar la base de datos en %1</source>
        <translation>No se ha podido copiar la base de datos en %1</translation>
    </message>
    <message>
        <source>Copia de la base de datos en %1</source>
        <translation>Copia de la base de datos en %1</translation>
    </message>
    <message>
        <source>Selecciones el directorio a insertar</source>
        <translation>Selecciones el directorio a insertar</translation>
    </message>
    <message>
        <source>Selecciones el directorio a modificar</source>
        <translation>Selecciones el directorio a modificar</translation>
    </message>
    <message>
        <source>El registro activo será borrado. ¿ Está seguro ?</source>
        <translation>El registro activo será borrado. ¿ Está seguro ?</translation>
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
        <source>Eliminar Marcador</source>
        <translation>Eliminar Marcador</translation>
    </message>
    <message>
        <source>Añadir Marcadores</source>
        <translation>Añadir Marcadores</translation>
    </message>
    <message>
        <source>¿ Quiere salir de la aplicación ?</source>
        <translation>¿ Quiere salir de la aplicación ?</translation>
    </message>
    <message>
        <source>Cambiar el modo de las tablas HXLarge cambia la tabla donde se guardan las imágenes nuevas;
las imágenes guardadas antes se siguen leyendo.

¿Desea cambiarlo?</source>
        <translation>Cambiar el modo de las tablas HXLarge cambia la tabla donde se guardan las imágenes nuevas;
las imágenes guardadas antes se siguen leyendo.

¿Desea cambiarlo?</translation>
    </message>
    <message>
        <source>Descargando </source>
        <translation>Descargando </translation>
    </message>
    <message>
        <source>No se ha podido descargar </source>
        <translation>No se ha podido descargar </translation>
    </message>
</context>
</TS>
