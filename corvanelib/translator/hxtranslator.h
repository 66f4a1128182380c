// Module translators: each module's Qt Linguist catalogue (TS) for a language is
// read into one catalogue shared by every translator of the process (context ->
// source text -> translation). A later catalogue replaces an equal entry; the
// shared catalogue only grows. Lookups of a context ending in "PlatformTheme"
// (Qt's standard dialog-button texts) are answered from the context "QMessageBox".
//
// The setting "rucomportamiento/translations_from_qm" is read and kept, but every
// catalogue is read by the TS road: Qt's binary catalogues are not written.
#pragma once

#include "application/hxapplication.h"

#include <QHash>
#include <QPointer>
#include <QString>

namespace corvane {

// Context -> source text -> translation.
using TsCatalogue = QHash<QString, QHash<QString, QString>>;

class HXTranslator : public HXModTranslator {
    Q_OBJECT
public:
    // name: module id, "_" and language ("agenda_fr", "agenda_multilang").
    HXTranslator(HXApplication* parent, const QString& name, bool multiLang = false, bool sysTrans = false);

    bool loadTsContent(const QString& key) override;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
    bool sysTrans() const override { return sysTrans_; }

    // Adds the catalogue's entries to the shared catalogue; false when it cannot be read.
    static bool load_ts(const QString& path);
    // Adds the catalogue's entries to the given catalogue; false when it cannot be read.
    static bool read_ts(const QString& path, TsCatalogue& into);
    // The shared catalogue's entry, or a null text.
    static QString lookup(const QString& context, const QString& source);

    QString idM() const { return idM_; }
    QString lang() const { return lang_; }
    bool mulTiLang() const { return mulTiLang_; }
    bool translationFromQm() const { return translation_from_qm; }

private:
    QPointer<HXApplication> _prj;
    QString idM_, lang_;
    bool mulTiLang_ = false;
    bool sysTrans_ = false;
    bool translation_from_qm = false;
};

// The application's translation of the text in the context group; the text itself
// when translate is false.
QString HXTranslate(const QString& group, const QString& text, bool translate = true);

// Makes the application object's translation members, the utility object's
// translate and the project's run use these translators.
void registerTranslations();

}  // namespace corvane
