/*
 * Reads TS files into one process-wide catalogue and answers Qt's translation requests from it.
 * registerTranslations connects the application to this code; a translator takes module and
 * language from its name, loadTsContent works out the file and read_ts merges its messages. A
 * request goes from HXTranslate through QCoreApplication to the installed translators, whose
 * translate ends in lookup. Since they all read the same catalogue, a text can be answered by a
 * translator that did not load it.
 */
#include "translator/hxtranslator.h"

#include "core/hxsettings.h"
#include "core/logging.h"
#include "core/xmltree.h"
#include "cursor/hxutil.h"
#include "project/hxmanagermodules.h"
#include "project/project.h"
#include "sql/xjconnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.hxlegacy.hxtranslator")); }

TsCatalogue& shared() {
    static TsCatalogue c;
    return c;
}

// The module manager of the application's connection answers the catalogues' keys.
class ModuleTranslatorSource : public HXTranslatorSource {
public:
    // With no connection, or a manager of another type, there is no key and the answer is nullopt.
    std::optional<QString> shaOfFile(const QString& fileName) override {
        XJConnection* db = kzApp()->db();
        auto* mm = db ? qobject_cast<HXManagerModules*>(db->managerModules()) : nullptr;
        return mm ? mm->shaOfFile(fileName) : std::nullopt;
    }
    HXModTranslator* create(HXApplication* app, const QString& name, bool multiLang) override {
        return new HXTranslator(app, name, multiLang);
    }
};

}  // namespace

HXTranslator::HXTranslator(HXApplication* parent, const QString& name, bool multiLang, bool sysTrans)
    : HXModTranslator(parent), _prj(parent), mulTiLang_(multiLang), sysTrans_(sysTrans) {
    setObjectName(name);
    // Module ids may hold "_": the language follows the last one.
    const int cut = name.lastIndexOf(QLatin1Char('_'));
    // "my_mod_fr" gives "my_mod" and "fr". A name without "_" is cut by length: the last two
    // characters are the language and the one before them is dropped, so "agenda-fr" gives
    // "agenda" and "fr".
    idM_ = cut >= 0 ? name.left(cut) : name.left(name.size() - 3);
    lang_ = cut >= 0 ? name.mid(cut + 1) : name.right(2);
    translation_from_qm =
        HXSettings().boolValue(QStringLiteral("rucomportamiento/translations_from_qm"), false);
}

bool HXTranslator::loadTsContent(const QString& key) {
    QString path;
    if (idM_ == QLatin1String("sys")) {
        path = QDir(HXManagerModules::systemDir()).filePath(QStringLiteral("translations/%1.%2").arg(idM_, lang_));
    } else {
        XJConnection* db = _prj ? _prj->db() : nullptr;
        const QString tmp = _prj ? _prj->tmp_dir() : QString();
        if (!db || tmp.isEmpty() || key.isEmpty()) {
            log().warning("For some reason, i cannot load '%s.ts'", idM_ + QLatin1Char('.') + lang_);
            return false;
        }
        // With the folder "/tmp/x", database "shop", module "agenda", language "fr" and key "K1"
        // this is "/tmp/x/cache/shop/agenda/file.ts/agenda.fr/K1". One arg call fills in all
        // values, so a "%1" inside one of them is not replaced again.
        path = QStringLiteral("%1/cache/%2/%3/file.ts/%3.%4/%5").arg(tmp, db->database(), idM_, lang_, key);
    }
    if (!load_ts(path + QStringLiteral(".ts"))) {
        log().warning("For some reason, i cannot load '%s.ts'", path);
        return false;
    }
    return true;
}

bool HXTranslator::load_ts(const QString& path) { return read_ts(path, shared()); }

bool HXTranslator::read_ts(const QString& path, TsCatalogue& catalogue) {
    if (!QFileInfo(path).isFile()) return false;
    const std::optional<XmlElement> root = load2xml(path);
    if (!root) return false;
    for (const XmlElement* context : root->findall(QStringLiteral("context"))) {
        // A new context is created here, even if it turns out to have no usable message; a known
        // one is extended, and insert overwrites the entry of an equal source.
        QHash<QString, QString>& entries = catalogue[context->findtext(QStringLiteral("name"), QString())];
        for (const XmlElement* message : context->findall(QStringLiteral("message"))) {
            const XmlElement* translation = message->find(QStringLiteral("translation"));
            // The type (unfinished, obsolete) is not looked at; an empty translation is left out,
            // and so is one made of plural forms (only the blanks around them are its text).
            if (!translation || translation->text.isEmpty()) continue;
            if (!translation->children.empty() && translation->text.trimmed().isEmpty()) continue;
            entries.insert(message->findtext(QStringLiteral("source"), QString()), translation->text);
        }
    }
    return true;
}

QString HXTranslator::lookup(const QString& context, const QString& source) {
    const TsCatalogue& catalogue = shared();
    const auto it = catalogue.constFind(context);
    // A null text makes QCoreApplication try the next translator and finally return the source
    // text.
    if (it == catalogue.constEnd()) return QString();
    return it->value(source);
}

// The disambiguation and the plural count are ignored, so equal source texts in a context share
// one translation.
QString HXTranslator::translate(const char* context, const char* sourceText, const char*, int) const {
    QString ctx = QString::fromUtf8(context);
    if (ctx.endsWith(QLatin1String("PlatformTheme"))) ctx = QStringLiteral("QMessageBox");
    return lookup(ctx, QString::fromUtf8(sourceText));
}

QString HXTranslate(const QString& group, const QString& text, bool translate) {
    if (!translate) return text;
    return QCoreApplication::translate(group.toUtf8().constData(), text.toUtf8().constData());
}

void registerTranslations() {
    static ModuleTranslatorSource source;
    // The source is static because only its address is passed on, and it has to outlive this call.
    HXApplication::setTranslatorSource(&source);
    HXUtil::setTranslator([](const QString& group, const QString& text) { return HXTranslate(group, text); });
    projectServices().loadTranslations = [](Project&) { kzApp()->loadTranslations(); };
}

}  // namespace corvane
