<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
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
    <message>
        <source>Bloqueo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Área</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Descripción</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ficheros de Texto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nombre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Módulo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SHA1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contenido</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grupos de Usuarios</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ficheros de gran tamaño</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clave de Referencia</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hash Sha1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metadatos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nombre de la tabla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Descripción XML</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tabla bloqueada</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Secuencia</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Id. del Módulo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Id. del Área</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Versión</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Icono</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Secuencias</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nombre del campo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configuración global</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clave</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Valor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Registro de instalación/actualización de paquetes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instalado actualmente</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fecha</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hora</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nombre del Paquete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modules Def.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files Def.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SHA1 Global</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auxiliar Texto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auxiliar Binario</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grupo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Variables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Identificador</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Identificador de la variable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Identificador de la sesión</source>
        <translation type="unfinished"></translation>
    </message>
</context>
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
    <message>
        <source>Elegir Fichero</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>modfiles(*.mod)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error en la carga del fichero xml .mod</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>El área con el identificador </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> no existe. ¿Desea crearla?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crear área </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>El módulo </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> ya existe. ¿Desea recargarlo?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error al cargar el módulo:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Este módulo depende del módulo </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Antes de cargar un módulo asegúrese de tener una copia de seguridad de todos los datos,
y de que no hay ningun otro usuario conectado a la base de datos mientras se realiza la carga.

¿Desea continuar?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Elegir Directorio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>* Error: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Directorio de Módulos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seleccione módulos a cargar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error al buscar los módulos en el directorio:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Módulo a cargar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Módulo a cargar (*.mod)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opciones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bajo Demanda (F4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copias de seguridad</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Directorio Destino: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>INICIAR COPIA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bloqueos de la base de datos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Funcionalidad no soportada aún en Corvane.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Módulos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asegúrese de tener una copia de seguridad de todos los datos
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>y de que  no hay ningun otro  usuario conectado a la base de
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>datos mientras se realiza la </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>¿Desea continuar?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exportando módulos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Módulos exportados en:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seleccione módulos a importar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Base de datos: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Este módulo necesita la versión </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> o superior de la aplicación base,
actualmente la versión instalada es la </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>.
Brenvik puede fallar por esta causa.
¿Desea continuar la carga?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Talmir/Velmik Packages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>*.talmirpkg</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> ya existe,
debe borrarlo antes de continuar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No se puede crear </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importación de módulos finalizada.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> no existe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>importación</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error abriendo fichero </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> para escritura</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source></source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configuración de carga estática de ficheros</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activar carga estática</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Base de datos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insertar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modificar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Eliminar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Aceptar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancelar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maestro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insertar registro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modificar registro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Borrar registro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Consultar registro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copiar registro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Áreas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ficheros de módulo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Editar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editor &amp;XML</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cargar desde disco</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Exportar a disco</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Imprimir</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HXTable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Estas opciones permiten modificar el comportamiento del control HXTableDB. Es muy aconsejable para que el módulo de control de acceso no tenga vulnerabilidades.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Desactivar edición con doble click.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Desactivar atajos de teclado.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Desactivar exportar a hoja de cálculo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HXField</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolución máxima de imágenes (default 600)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color de campos obligatorios</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cam&amp;biar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Autocompletar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nunca</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Siempre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Menú de acciones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mostrar menú de acciones reducido (sin acciones de la barra de herramientas).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ejecutar estas funciones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activar modo desarrollo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Carga Estática</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mostrar carga estática en consola.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mostrar carga estática y parser en interface gráfico.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QSA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parsear todo el QSA al iniciar.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convertir a Python los script QSA al cargar un módulo en la BD.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Otros</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Eliminar carpeta caché al iniciar.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Qt3UI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No usar el spacer en modo legacy (Velmik/Talmir).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forzar modo Mobile.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conversor a usar:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Habilitar modo debug.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usar traducciones QM.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Carpeta temporales:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No borrar cache común al iniciar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Descripción (acepta HTML)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mostrar información de conexión en la barra de tareas.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usar múltiples tablas HXLarge (modo Velmik).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Guardar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Locales</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inicio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Desarrollo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kugar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Traducciones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caché</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Globales</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Datos Vertical</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Imagenes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error leyendo fichero.
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sin conexión</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nombre de fichero no válido: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Identificador de módulo no válido: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>- Cargando :: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>- Actualizando :: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>- Backup :: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>- Error al convertir %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>* Carga finalizada.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Identificador de área no válido: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error al crear el área:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error registrando el módulo </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No se puede crear %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>* Error: %1 tiene caracteres que no caben en ISO-8859-15.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error abriendo fichero %1 para escritura</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>* Omitiendo </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>* Exportando </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>* Generando </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>* Exportación finalizada.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hubo los siguientes errores al intentar cargar los módulos:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error XML al intentar cargar la definición de los ficheros.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>¡¡ CUIDADO !! POSIBLE INCOHERENCIA EN LOS MÓDULOS

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Está intentando cargar un proyecto o rama de módulos cuyo
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nombre difiere del instalado actualmente en la base de datos.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Es posible que la estructura de los módulos que quiere cargar
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sea completamente distinta a la instalada actualmente, y si continua
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>podría dañar el código, datos y la estructura de tablas de Talmir.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>- Nombre del proyecto instalado: %1
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>- Nombre del proyecto a cargar: %1

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error XML al intentar cargar la definición de los módulos.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error registrando el módulo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error registrando el fichero</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No se pueden crear las tablas hxsettings y hxupdates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>datos mientras se realiza la carga.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No se ha podido realizar la carga de los módulos.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Carga de módulos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>La carga de módulos se ha realizado con éxito.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No se puede crear la tabla hxupdates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>¡¡ CUIDADO !! DETECTADOS CAMBIOS LOCALES

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Se han detectado cambios locales en los módulos desde
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>la última actualización/instalación de un paquete de módulos.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Si continua es posible que estos cambios sean sobreescritos por
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>los cambios que incluye el paquete que quiere cargar.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Registro de cambios</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>¿Que desea hacer?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Detectados cambios locales</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No se ha podido volcar la base de datos a disco.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Es posible que no tenga instalada la herramienta </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Este tipo de base de datos no soporta el volcado a disco.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No se ha podido realizar la copia de seguridad.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copia de seguridad realizada con éxito en:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sin conexión</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Haciendo copia en CSV de </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No se ha podido copiar la base de datos en %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copia de la base de datos en %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selecciones el directorio a insertar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selecciones el directorio a modificar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>El registro activo será borrado. ¿ Está seguro ?</source>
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
        <source>Eliminar Marcador</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Añadir Marcadores</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>¿ Quiere salir de la aplicación ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cambiar el modo de las tablas HXLarge cambia la tabla donde se guardan las imágenes nuevas;
las imágenes guardadas antes se siguen leyendo.

¿Desea cambiarlo?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Descargando </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No se ha podido descargar </source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
