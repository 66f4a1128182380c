// The system module's shipped files: the action file, the window form with its
// menus, tool bar, icons and connections, the forms and their named widgets,
// the scripts, the catalogues and every icon the main window and the system
// script name.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTextCodec>
#include <gtest/gtest.h>

namespace {

// Checks the installed share folder against tables written out in the tests: each test reads files
// from below this root and compares them with fixed names, texts and orders. The XML files go
// through readDoc, and property values of forms come from prop, so a file that cannot be opened or
// parsed is reported there before the comparisons go on with an empty document. Lists are compared
// for exact content where the shipped set is fixed, so a new action or form has to be entered in
// its table too. The catalogue and script tests also start Python as a separate process.
const QString kShare = QStringLiteral(CORVANE_SHARE_DIR);

// Failures are reported with EXPECT because a function that returns a value cannot use ASSERT.
// After a failed open or parse the caller still gets a document, but an empty one: its root
// element is null, tag names and texts read as empty strings, and further expectations fail after
// the first message.
QDomDocument readDoc(const QString& relative, bool latin = true) {
    QFile f(kShare + QLatin1Char('/') + relative);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
    const QByteArray bytes = f.readAll();
    // The bytes become text before the parser sees them, so the caller picks the encoding through
    // the flag. The action file and the forms are read as ISO-8859-15, the catalogues as UTF-8;
    // with the wrong flag, accented texts such as "Módulos" would no longer compare equal.
    const QString text = latin ? QTextCodec::codecForName("ISO-8859-15")->toUnicode(bytes) : QString::fromUtf8(bytes);
    QDomDocument doc;
    QString error;
    EXPECT_TRUE(doc.setContent(text, &error)) << relative.toStdString() << ": " << error.toStdString();
    return doc;
}

// Looks at direct children, so a property of a nested widget is not taken for one of its parent.
// The value is the text of the first element inside the property, whichever type tag wraps it
// (string, cstring and so on).
QString prop(const QDomElement& e, const QString& name) {
    for (QDomElement p = e.firstChildElement("property"); !p.isNull(); p = p.nextSiblingElement("property"))
        if (p.attribute("name") == name) return p.firstChildElement().text();
    // A missing property gives a null string, which Qt compares as equal to "". An empty text in
    // the tables below therefore stands for "absent or empty".
    return QString();
}

TEST(SysModule, EveryIconTheWindowAndScriptsNameExists) {
    QStringList names = {"folder.png", "plus.png", "folder_update.png", "reload.png", "consola.png", "exit.png",
                         "aboutqt.png", "help_index.png", "font.png", "estilo.png", "about.png", "bug.png",
                         "remove.png", "lock.png", "unlock.png", "terminal.png", "corvane-logo.png", "corvane2-logo.png"};
    // Both logos are expected in seven common sizes; 57 and 72 pixels belong to the first logo's
    // list alone.
    for (int s : {16, 24, 32, 48, 57, 64, 72, 128, 256}) names << QStringLiteral("corvane-logo-%1.png").arg(s);
    for (int s : {16, 24, 32, 48, 64, 128, 256}) names << QStringLiteral("corvane2-logo-%1.png").arg(s);
    // Loading the image asks for more than the file's existence: a damaged or undecodable file
    // also yields a null QImage and fails under its name.
    for (const QString& n : names) EXPECT_FALSE(QImage(kShare + "/icons/" + n).isNull()) << n.toStdString();
    for (const char* n : {"corvane/images/icono32.png", "corvane/images/icono48.png", "corvane/images/icono64.png",
                          "corvane/sys.xpm"})
        EXPECT_FALSE(QImage(kShare + '/' + n).isNull()) << n;
}

// Every icon the code and the system scripts load by name is shipped (logo files
// looked for in the temporary folder and the splash screen are not icons).
TEST(SysModule, EveryIconTheCodeNamesIsShipped) {
    // Matches a complete quoted literal, with or without the resource prefix, and captures the
    // bare file name: both "exit.png" and ":/share/icons/exit.png" give exit.png. A slash is not
    // in the name's character set, so a literal with another folder in front does not match.
    const QRegularExpression named(QStringLiteral("\"(?::/share/icons/)?([A-Za-z0-9_+-]+\\.png)\""));
    const QSet<QString> notIcons = {"logo.png", "logo_mail.png", "splash.png"};
    QStringList missing;
    int seen = 0;
    // One root is the C++ source, the other the shipped scripts; the name filters below cover
    // both, and subfolders are searched as well.
    for (const QString& folder : {QStringLiteral(CORVANE_SOURCE_DIR "/corvanelib"), kShare + "/corvane/scripts"}) {
        QDirIterator it(folder, {"*.cpp", "*.h", "*.py", "*.src"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = named.globalMatch(text); m.hasNext();) {
                const QString name = m.next().captured(1);
                // Skipped before counting, so these names add nothing to the minimum checked at
                // the end.
                if (notIcons.contains(name)) continue;
                ++seen;
                // Either folder will do, since icons are shipped both in the common icon folder
                // and among the system module's images.
                if (!QFileInfo::exists(kShare + "/icons/" + name) && !QFileInfo::exists(kShare + "/corvane/images/" + name))
                    missing << QFileInfo(f.fileName()).fileName() + ": " + name;
            }
        }
    }
    // Guards against an empty pass: with a wrong folder or a pattern that matches nothing, the
    // list of missing icons would be empty as well.
    EXPECT_GT(seen, 20);
    // Comparing whole lists makes a failure print each "file: icon" pair at once.
    EXPECT_EQ(missing, QStringList());
}

// One expected action, in the order of the file. Members without a value are "" and not null,
// because the test dereferences the first character to see whether there is a value.
struct ActionRow {
    const char *name, *alias, *table, *form, *formrecord, *scriptform, *scriptformrecord;
};

TEST(SysModule, ActionFileListsEveryAction) {
    // The order of the rows counts: the test steps through the file's action elements in parallel
    // with this table, so a moved action fails even when its contents are right.
    const ActionRow rows[] = {
        {"hxmodules", "Módulos", "hxmodules", "HXWidgetMasterTable", "hxmodulos", "", "hxmodules"},
        {"hxareas", "Áreas", "hxareas", "HXWidgetMasterTable", "hxareas", "hxmasterareas", ""},
        {"hxfiles", "", "hxfiles", "HXWidgetMasterTable", "hxfiles", "", "hxfiles"},
        {"hxloadmod", "", "", "", "", "hxloadmod", ""},
        {"hxmetadata", "", "hxmetadata", "", "", "", ""},
        {"hxsettings", "", "hxsettings", "", "", "", ""},
        {"hxusers", "Usuarios", "hxusers", "HXWidgetMasterTable", "hxusers", "", ""},
        {"hxgroups", "Grupos de usuarios", "hxgroups", "HXWidgetMasterTable", "hxgroups", "", ""},
        {"hxacls", "", "hxacls", "hxmasteracls", "hxacls", "hxmasteracls", ""},
        {"hxacs", "", "hxacs", "HXWidgetMasterTable", "hxacs", "", "hxacs"},
        {"hxacos", "", "hxacos", "HXWidgetMasterTable", "hxacos", "", ""},
        {"hxreloadlast", "", "", "", "", "hxreloadlast", ""},
        {"hxreloadbatch", "", "", "", "", "hxreloadbatch", ""},
        {"hxreinit", "", "", "", "", "hxreinit", ""},
        {"hxmrproper", "", "", "", "", "hxmrproper", ""},
        {"hxlarge", "", "hxlarge", "", "", "", ""},
        {"rucomportamiento", "", "", "", "", "rucomportamiento", ""},
        {"hxloadmodpkg", "", "", "", "", "hxloadmodpkg", ""},
        {"hxdumpdb", "", "", "", "", "hxdumpdb", ""},
    };
    const QDomElement root = readDoc("corvane/sys.xml").documentElement();
    EXPECT_EQ(root.tagName(), "ACTIONS");
    QDomElement a = root.firstChildElement("action");
    // The access-rule actions name forms and scripts the module does not ship.
    const QSet<QString> notShipped = {"hxmasteracls", "hxacls", "hxacs", "hxacos"};
    for (const ActionRow& r : rows) {
        // Stops the test when the file has fewer actions than the table, naming the first row
        // without a partner.
        ASSERT_FALSE(a.isNull()) << r.name;
        EXPECT_EQ(a.firstChildElement("name").text(), r.name);
        // The file stores an alias as a translation marker, not as plain text. The row "Módulos"
        // is thus expected as QT_TRANSLATE_NOOP("MetaData","Módulos"), while an empty alias
        // expects no text at all.
        const QString alias = *r.alias ? QStringLiteral("QT_TRANSLATE_NOOP(\"MetaData\",\"%1\")").arg(QString::fromUtf8(r.alias)) : QString();
        EXPECT_EQ(a.firstChildElement("alias").text(), alias) << r.name;
        // Pairing each tag with its value lets one loop do the comparison and also derive from the
        // tag which kind of file the value names.
        const std::pair<const char*, const char*> members[] = {{"table", r.table}, {"form", r.form},
                                                               {"formrecord", r.formrecord}, {"scriptform", r.scriptform},
                                                               {"scriptformrecord", r.scriptformrecord}};
        for (const auto& [tag, value] : members) {
            EXPECT_EQ(a.firstChildElement(tag).text(), value) << r.name << " " << tag;
            // A table name is no file in the forms or scripts folder, so it is compared but not
            // looked up; empty members and the names listed above are left out too.
            if (!*value || notShipped.contains(value) || !strcmp(tag, "table")) continue;
            // The tag's prefix chooses the folder: scriptform "hxloadmod" leads to
            // corvane/scripts/hxloadmod.qs.py.src, form "hxareas" to corvane/forms/hxareas.ui.
            const QString file = QString(tag).startsWith("script") ? QStringLiteral("corvane/scripts/%1.qs.py.src")
                                                                   : QStringLiteral("corvane/forms/%1.ui");
            EXPECT_TRUE(QFile::exists(kShare + '/' + file.arg(value))) << file.arg(value).toStdString();
        }
        a = a.nextSiblingElement("action");
    }
    // After the last row the walk must have run out of elements, which rules out extra actions at
    // the end of the file.
    EXPECT_TRUE(a.isNull());
}

// The texts are compared with the action element's properties, but the slot comes from the form's
// separate connections section, joined by the action's name.
struct UiAction {
    const char *name, *text, *menuText, *toolTip, *whatsThis, *accel, *slot;
};

TEST(SysModule, WindowFormHasMenusToolBarAndConnections) {
    const QDomElement root = readDoc("corvane/forms/sys.ui").documentElement();
    // Forms of the Qt 3 designer carry version 3.x; from 4.0 on the format is a different one.
    EXPECT_LT(root.attribute("version").toDouble(), 4.0);
    const QDomElement window = root.firstChildElement("widget");
    EXPECT_EQ(window.attribute("class"), "QMainWindow");
    EXPECT_EQ(prop(window, "caption"), "Administración");
    EXPECT_EQ(prop(window, "whatsThis"), "Administración del sistema");

    // Turns the direct children of a menu or tool bar into a list in document order, with "-" for
    // a separator. Other tags are passed over, and the contents of nested menus are not entered.
    auto listOf = [](const QDomElement& e) {
        QStringList out;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            if (c.tagName() == "separator")
                out << "-";
            else if (c.tagName() == "action")
                out << c.attribute("name");
        return out;
    };
    const QDomElement menubar = root.firstChildElement("menubar");
    const QDomElement principal = menubar.firstChildElement("item");
    EXPECT_EQ(principal.attribute("text"), "&Principal");
    // Joined into one string, the comparison covers membership, order and separators together, and
    // a failure shows both sequences in full.
    EXPECT_EQ(listOf(principal).join(' '), "hxloadmodpkg hxloadmod hxreloadbatch hxreloadlast - hxareas hxmodules - "
                                           "hxmrproper hxreinit - hxdumpdb - rucomportamiento");
    const QDomElement usuarios = principal.nextSiblingElement("item");
    EXPECT_EQ(usuarios.attribute("text"), "&Usuarios");
    EXPECT_EQ(listOf(usuarios).join(' '), "hxusers hxgroups");
    const QDomElement toolbar = root.firstChildElement("toolbars").firstChildElement("toolbar");
    EXPECT_EQ(prop(toolbar, "name"), "Toolbar");
    EXPECT_EQ(listOf(toolbar).join(' '), "hxloadmodpkg hxloadmod hxreloadbatch hxreloadlast - hxreinit hxmrproper - "
                                         "hxareas hxmodules - hxusers hxgroups - hxdumpdb - rucomportamiento");

    // Unlike the action file's rows, the order here is free, since each action is looked up by
    // name.
    const UiAction actions[] = {
        {"hxmodules", "&Módulos", "&Módulos", "Módulos (Ctrl+M)", "Administración de los módulos de aplicación (Ctrl+M)", "Ctrl+M", "openDefaultForm()"},
        {"hxareas", "Á&reas", "Á&reas", "Áreas (Ctrl+R)", "Áreas de negocio", "Ctrl+R", "openDefaultForm()"},
        {"hxloadmod", "&Cargar Módulo", "&Cargar Módulo", "Cargar Módulo (Ctrl+C)", "Carga un módulo desde disco", "Ctrl+C", "execDefaultScript()"},
        {"hxreloadlast", "Recargar último módulo", "Recargar último módulo", "", "", "Ctrl+L", "execDefaultScript()"},
        {"hxreinit", "Reiniciar", "Reiniciar", "", "", "Ctrl+H", "execDefaultScript()"},
        {"hxusers", "Usuarios", "U&suarios", "", "Usuarios del sistema", "Ctrl+S", "openDefaultForm()"},
        {"hxgroups", "Grupos", "&Grupos", "Grupos de usuarios", "Grupos de usuarios", "Ctrl+G", "openDefaultForm()"},
        {"hxreloadbatch", "Cargar Directorio de Módulos", "", "", "", "Ctrl+B", "execDefaultScript()"},
        {"hxmrproper", "Regenerar base de datos", "", "", "", "Ctrl+O", "execDefaultScript()"},
        {"hxloadmodpkg", "Cargar Paquete de Módulos", "Cargar Pa&quete de Módulos", "Cargar Paquete de Módulos (CTRL + Q)", "Carga Paquetes de Módulos .talmirpkg o .velmik2.4", "Ctrl+Q", "execDefaultScript()"},
        {"hxdumpdb", "Copia de Seguridad", "", "Copia de Seguridad (Ctrl + P)", "", "Ctrl+P", "execDefaultScript()"},
        {"rucomportamiento", "Opciones de comportamiento", "", "Opciones de comportamiento (Ctrl + P)", "Opciones de comportamiento del ejecutable", "Ctrl+P", "execDefaultScript()"},
    };
    // Indexed by the name property, because the name is not an attribute in this section. Two
    // actions with one name would fall into a single entry.
    QMap<QString, QDomElement> byName;
    const QDomNodeList list = root.firstChildElement("actions").elementsByTagName("action");
    for (int i = 0; i < list.size(); ++i) byName.insert(prop(list.at(i).toElement(), "name"), list.at(i).toElement());
    // Icons are embedded in the form as hexadecimal text, under an image name that the action's
    // iconSet property refers to.
    QMap<QString, QString> images;
    for (QDomElement im = root.firstChildElement("images").firstChildElement("image"); !im.isNull();
         im = im.nextSiblingElement("image"))
        images.insert(im.attribute("name"), im.firstChildElement("data").text());
    // Maps the sending action to its slot. The signal is checked on the way, for connections of
    // senders outside the table too.
    QMap<QString, QString> slotOf;
    for (QDomElement c = root.firstChildElement("connections").firstChildElement("connection"); !c.isNull();
         c = c.nextSiblingElement("connection")) {
        EXPECT_EQ(c.firstChildElement("signal").text(), "activated()");
        slotOf.insert(c.firstChildElement("sender").text(), c.firstChildElement("slot").text());
    }
    // The table has twelve rows, so this count together with the lookup of each row leaves no room
    // for an unlisted action.
    EXPECT_EQ(byName.size(), 12);
    for (const UiAction& u : actions) {
        ASSERT_TRUE(byName.contains(u.name)) << u.name;
        const QDomElement e = byName.value(u.name);
        EXPECT_EQ(prop(e, "text"), u.text) << u.name;
        EXPECT_EQ(prop(e, "menuText"), u.menuText) << u.name;
        EXPECT_EQ(prop(e, "toolTip"), u.toolTip) << u.name;
        EXPECT_EQ(prop(e, "whatsThis"), u.whatsThis) << u.name;
        EXPECT_EQ(prop(e, "accel"), u.accel) << u.name;
        QImage icon;
        // Follows the whole chain: iconSet gives the image name, the name its hex text, and that
        // the PNG bytes. A gap at any step ends in empty data, which does not load.
        EXPECT_TRUE(icon.loadFromData(QByteArray::fromHex(images.value(prop(e, "iconSet")).toLatin1()), "PNG")) << u.name;
        EXPECT_EQ(slotOf.value(u.name), u.slot) << u.name;
    }
    EXPECT_EQ(prop(byName.value("hxmodules"), "statusTip"), "Módulos (Ctrl+M)");
}

// Classes the form loader builds (the legacy set, Qt's own, the data-aware widgets).
const QSet<QString> kKnownClasses = {"QWidget", "QDialog", "QMainWindow", "QToolButton", "QPushButton", "QCheckBox",
                                     "QLabel", "QLineEdit", "QTextEdit", "QTable", "HXTableDB", "HXFieldDB",
                                     "QLayoutWidget", "QTabWidget", "QGroupBox", "QComboBox"};

// The names are a required subset, so a form may hold further widgets. With an empty list the root
// tag, the version and the widget classes are still checked.
struct FormCase {
    const char* file;
    QStringList names;  // widgets that must be there
};

TEST(SysModule, FormsAreDesigner3WithTheirNamedWidgets) {
    // The record buttons and the list widget shared by the list forms; the variants add their copy
    // and print buttons to it.
    const QStringList master = {"toolButtonInsert", "toolButtonEdit", "toolButtonDelete", "toolButtonZoom", "tableDBRecords"};
    const FormCase cases[] = {
        {"HXWidgetMasterTable", master + QStringList{"toolButtonCopy"}},
        {"master", master},
        {"master_copy", master + QStringList{"toolButtonCopy"}},
        {"master_print", master + QStringList{"toolButtonPrint"}},
        {"master_print_copy", master + QStringList{"toolButtonCopy", "toolButtonPrint"}},
        {"hxmodulos", {"idMod", "lineas", "botonCargar", "botonExportar", "log", "pbLog"}},
        {"hxfiles", {"nombre", "contenido", "botonEditar", "pbXMLEditor"}},
        {"hxareas", {"fdbIdArea", "fdbDescripcion"}},
        {"hxusers", {"fdbIdUser", "fdbIdGroup"}},
        {"hxgroups", {"fdbIdGroup", "tdbUsers", "toolButtonInsert"}},
        {"HXStaticLoaderUI",
         {"lblBdTop", "chkEnabled", "pixOn", "pixOff", "pbAddDir", "pbModDir", "pbDelDir", "tblDirs", "pbOk", "pbNo"}},
        {"rucomportamiento",
         {"tabLocales", "tabGlobales", "cbHXTableDoubleClick", "cbHXTableShortCut", "cbHXTableExport2Calc", "leMaxPixImages",
          "leColorObligatorio", "pbColorObligatorio", "cbAutoComp", "cbActionsMenuRed", "leCallFunction", "cbIsDebuggerMode",
          "cbSLConsola", "cbSLInterface", "cbParseProject", "cbParseModulesOnLoad", "cbDeleteCache", "cbSpacerLegacy",
          "cbMobileMode", "cbKugarParser", "cbKugarDebugMode", "cbTranslationsFromQm", "leKugarTempDir", "pbKugarTempDir",
          "cbKeepGeneralCache", "leVerticalName", "cbPosInfo", "cbHXLargeMode", "pbGuardar", "pbCancelar"}},
        {"mainwindow", {}},
        {"sys", {}},
    };
    QStringList seen;
    for (const FormCase& c : cases) {
        const QString file = QStringLiteral("corvane/forms/%1.ui").arg(c.file);
        seen << QString(c.file) + ".ui";
        const QDomElement root = readDoc(file).documentElement();
        EXPECT_EQ(root.tagName(), "UI") << c.file;
        EXPECT_LT(root.attribute("version").toDouble(), 4.0) << c.file;
        QStringList names;
        // Finds widgets at any depth, so those inside group boxes and tab pages are checked for
        // their class and counted among the names.
        const QDomNodeList widgets = root.elementsByTagName("widget");
        for (int i = 0; i < widgets.size(); ++i) {
            const QDomElement w = widgets.at(i).toElement();
            EXPECT_TRUE(kKnownClasses.contains(w.attribute("class"))) << c.file << ": " << w.attribute("class").toStdString();
            names << prop(w, "name");
        }
        for (const QString& n : c.names) EXPECT_TRUE(names.contains(n)) << c.file << ": " << n.toStdString();
        // Buttons the list forms must not have.
        if (QString(c.file) == "master") {
            EXPECT_FALSE(names.contains("toolButtonCopy"));
        }
    }
    // Compares the folder with the table in both directions: a shipped form without a case fails,
    // and so does a case without a form. Both lists are sorted first, as the table follows its own
    // order.
    QStringList shipped = QDir(kShare + "/corvane/forms").entryList({"*.ui"}, QDir::Files);
    seen.sort();
    shipped.sort();
    EXPECT_EQ(shipped, seen);
}

TEST(SysModule, CataloguesUnderEveryName) {
    for (const char* lang : {"ca", "de", "en", "es", "eu", "fr", "gl", "it", "pt", "untranslated"}) {
        // Passing false reads the catalogue as UTF-8, unlike the forms.
        const QDomElement root = readDoc(QStringLiteral("corvane/translations/sys.%1.ts").arg(lang), false).documentElement();
        EXPECT_EQ(root.tagName(), "TS") << lang;
        EXPECT_FALSE(root.firstChildElement("context").isNull()) << lang;
    }
}

// Every text the system scripts, its forms and the administration code show is in
// every catalogue (the generator's check), Spanish with its source texts.
TEST(SysModule, CataloguesHoldEveryShownMessage) {
    // The generator runs as its own process in check mode; its exit code carries the verdict and
    // its standard output goes into the failure message.
    QProcess gen;
    gen.start("/usr/bin/python3", {QStringLiteral(CORVANE_SOURCE_DIR "/tools/make-sys-catalogues.py"), "--check"});
    // False both when the program does not start and when it takes more than 60 seconds; without
    // this stop the exit code below would not be meaningful.
    ASSERT_TRUE(gen.waitForFinished(60000));
    EXPECT_EQ(gen.exitCode(), 0) << gen.readAllStandardOutput().toStdString();
    for (const char* lang : {"ca", "de", "en", "es", "eu", "fr", "gl", "it", "pt", "untranslated"}) {
        const QDomDocument doc = readDoc(QStringLiteral("corvane/translations/sys.%1.ts").arg(lang), false);
        // Gathers the messages of the whole document by source text, whatever context they stand
        // in.
        QMap<QString, QString> sources;
        const QDomNodeList messages = doc.elementsByTagName("message");
        for (int i = 0; i < messages.size(); ++i) {
            const QDomElement m = messages.at(i).toElement();
            sources.insert(m.firstChildElement("source").text(), m.firstChildElement("translation").text());
        }
        for (const char* text : {"Copias de seguridad", "Este tipo de base de datos no soporta el volcado a disco.",
                                 "Seleccione módulos a cargar", "Desactivar edición con doble click.",
                                 "La carga de módulos se ha realizado con éxito.", "Configurar carga estática"}) {
            // The presence check has to come first: a lookup of an unknown key also returns an
            // empty string, which is just what the other languages expect below.
            ASSERT_TRUE(sources.contains(QString::fromUtf8(text))) << lang << ": " << text;
            // In "es" the translation repeats the source text. The nine other catalogues must list
            // the message but leave its translation empty.
            EXPECT_EQ(sources.value(QString::fromUtf8(text)), QString(lang) == "es" ? QString::fromUtf8(text) : QString())
                << lang << ": " << text;
        }
    }
}

TEST(SysModule, ScriptsCompileAsPython) {
    const QStringList scripts = QDir(kShare + "/corvane/scripts").entryList({"*.qs.py.src"}, QDir::Files);
    // Keeps the loop below from passing on an empty or wrong folder.
    EXPECT_TRUE(scripts.contains("sys.qs.py.src"));
    for (const QString& s : scripts) {
        QProcess py;
        // Compiles without running, so the scripts need neither their imports nor the application.
        // The path travels as an argument of its own and arrives as sys.argv[1], so it needs no
        // quoting. A syntax error ends Python with a nonzero code and a trace on standard error.
        py.start("/usr/bin/python3", {"-c", "import sys; compile(open(sys.argv[1], encoding='utf-8').read(), sys.argv[1], 'exec')",
                                      kShare + "/corvane/scripts/" + s});
        ASSERT_TRUE(py.waitForFinished(30000));
        EXPECT_EQ(py.exitCode(), 0) << s.toStdString() << py.readAllStandardError().toStdString();
    }
}

}  // namespace
