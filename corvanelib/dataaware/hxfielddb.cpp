/*
 * Builds a form field's label, editor and search button from the definition of a cursor field and
 * keeps them in step with the cursor's buffer. The first show event runs load(), which finds the
 * form's cursor, lets initCursor() keep it or put another in its place, and then has initEditor()
 * create the widget that suits the field's type. Cursor signals come in through refresh() and
 * refreshQuick(), and user edits go out through editorEdited(). Visibility, echo mode and text
 * format may be set before loading, because the setters store the value and initEditor() reads it.
 * When neither form nor cursor is found, or the named table has no definition, a plain line edit
 * shows the property texts instead.
 */
#include "dataaware/hxfielddb.h"

#include "core/decorators.h"
#include "core/hxsettings.h"
#include "core/logging.h"
#include "cursor/hxsqlcursor.h"
#include "dataaware/hxdatatable.h"
#include "dataaware/hxfielddbhost.h"
#include "dataaware/hxvalidators.h"
#include "dgi/dgi_schema.h"
#include "dgi/remoteevents.h"
#include "formloader/xjqt3ui.h"
#include "legacy/hxcheckbox.h"
#include "legacy/hxdateedit.h"
#include "legacy/hxlineedit.h"
#include "legacy/hxpixmapview.h"
#include "legacy/hxtimeedit.h"
#include "metadata/hxmanager.h"
#include "metadata/hxtablemetadata.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <QVBoxLayout>

namespace corvane {

using legacy::HXLineEdit;

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.dataaware.hxfielddb")); }

// Stops at 10^18, the largest power of ten a qint64 holds. Zero or a negative p gives 1, so the
// limit pow10(p) - 1 becomes 0.
qint64 pow10(int p) {
    qint64 r = 1;
    for (int i = 0; i < p && i < 18; ++i) r *= 10;
    return r;
}

// Brings a limit into int range before it reaches the integer validators: ten digits give
// 9999999999, which becomes 2147483647. The lower bound is the exact negative of the upper one.
int clampInt(qint64 v) { return int(qBound<qint64>(-2147483647, v, 2147483647)); }

// A whole style sheet declaration, not just a colour, so it goes to setStyleSheet() as it is.
const char* kReadOnlyColor = "background-color: #f0f0f0";

}  // namespace

HXFieldDB::HXFieldDB(QWidget* parent) : QWidget(parent) {
    HXSettings settings;
    bool ok = false;
    const int maxPix = settings.readEntry(QStringLiteral("rucomportamiento/maxPixImages")).toInt(&ok);
    // A missing, non-numeric, zero or negative setting falls back to 600.
    maxPixImages_ = ok && maxPix > 0 ? maxPix : 600;
    autoCompMode_ = settings.readEntry(QStringLiteral("rucomportamiento/autoComp"), QStringLiteral("OnDemandF4")).toString();
    // May still be null here if the widget is not yet inside its form; load() asks again.
    topWidget_ = HXFieldDBHost::get()->formOf(this);

    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(1);
    buttonRow_ = new QHBoxLayout;
    buttonRow_->setContentsMargins(0, 0, 0, 0);
    buttonRow_->setSpacing(1);
    buttonRow_->setSizeConstraint(QLayout::SetMinAndMaxSize);
    fieldRow_ = new QHBoxLayout;
    fieldRow_->setContentsMargins(0, 0, 0, 0);
    fieldRow_->setSpacing(1);
    fieldRow_->setSizeConstraint(QLayout::SetMinAndMaxSize);
    outer_->addLayout(buttonRow_);
    outer_->addLayout(fieldRow_);

    textLabelDB = new QLabel(this);
    textLabelDB->setObjectName(QStringLiteral("textLabelDB"));
    textLabelDB->setMinimumHeight(16);
    textLabelDB->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    textLabelDB->setFrameShape(QFrame::NoFrame);
    textLabelDB->setTextFormat(Qt::PlainText);
    textLabelDB->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    textLabelDB->installEventFilter(this);
    fieldRow_->addWidget(textLabelDB);

    pushButtonDB = new QPushButton(this);
    pushButtonDB->setObjectName(QStringLiteral("pushButtonDB"));
    pushButtonDB->setFixedSize(loadedIconSize());
    pushButtonDB->setFocusPolicy(Qt::NoFocus);
    pushButtonDB->setIcon(QIcon(QStringLiteral(":/share/icons/hxfielddb.png")));
    connect(pushButtonDB, &QPushButton::clicked, this, &HXFieldDB::searchValue);
    fieldRow_->addWidget(pushButtonDB);
    // The button takes the focus only until initEditor() makes the editor the focus proxy.
    if (!remoteDesktop()) setFocusProxy(pushButtonDB);
}

HXFieldDB::~HXFieldDB() = default;

// An unchanged filter returns early, so setMapValue() runs only on a real change.
void HXFieldDB::setFilter(const QString& v) {
    if (v == filter_) return;
    filter_ = v;
    setMapValue();
}

// An empty alias is stored but leaves the label text alone; initEditor() then falls back to the
// alias in the field's definition.
void HXFieldDB::setFieldAlias(const QString& v) {
    fieldAlias_ = v;
    if (!v.isEmpty() && showAlias_) textLabelDB->setText(v);
}

void HXFieldDB::setShowAlias(bool v) {
    showAlias_ = v;
    textLabelDB->setVisible(v);
}

void HXFieldDB::setShowEditor(bool v) {
    showEditor_ = v;
    if (editor_) editor_->setVisible(v);
    if (editorImg_) editorImg_->setVisible(v);
}

// Acts at once on an existing text editor; for one built later initEditor() reads textFormat_.
// Other editor kinds ignore it.
void HXFieldDB::setTextFormat(int f) {
    textFormat_ = f;
    if (auto* te = qobject_cast<QTextEdit*>(editor_)) te->setAcceptRichText(f != Qt::PlainText);
}

void HXFieldDB::setEchoMode(int m) {
    echoMode_ = m;
    if (auto* le = qobject_cast<HXLineEdit*>(editor_)) le->setEchoMode(QLineEdit::EchoMode(m));
}

// Changes the decimals of a live line editor and then redraws the value through refreshQuick(),
// since the text on display still has the old count.
void HXFieldDB::setPartDecimal(int d) {
    _partDecimal = d;
    if (auto* le = qobject_cast<HXLineEdit*>(editor_)) le->partDecimal = d;
    refreshQuick(fieldName_);
}

HXTableMetaData* HXFieldDB::tableMD() const { return cursor_ ? cursor_->metadata() : nullptr; }

// Null when there is no cursor, no table definition or no field name, so callers test the result
// before using it.
HXFieldMetaDataPtr HXFieldDB::fieldMD() const {
    HXTableMetaData* md = tableMD();
    return md && !fieldName_.isEmpty() ? md->field(fieldName_) : nullptr;
}

std::optional<legacy::HXFieldEditorOwner::Field> HXFieldDB::editorField() const {
    const HXFieldMetaDataPtr f = fieldMD();
    if (!f) return std::nullopt;
    return Field{f->type(), f->partInteger(), f->length()};
}

// An invalid QVariant means there is no field to read, which differs from a field whose buffer
// value is empty.
QVariant HXFieldDB::editorFieldValue() const {
    return cursor_ && fieldMD() ? cursor_->valueBuffer(fieldName_) : QVariant();
}

// Reads the setting on each call, so a changed colour shows at the next restyle. Without a setting
// the result is #ffe9ad, from 255, 233, 173.
QString HXFieldDB::notNullColor() const {
    HXSettings settings;
    const QString c = settings.readEntry(QStringLiteral("rucomportamiento/colorObligatorio")).toString();
    return c.isEmpty() ? QColor(255, 233, 173).name() : c;
}

// Runs once, from the first showEvent(), when the widget normally sits in its form and the form's
// cursor can be found. The flag is set before any work, so a nested call returns at once.
void HXFieldDB::load() {
    if (_loaded) return;
    _loaded = true;
    if (!topWidget_) topWidget_ = HXFieldDBHost::get()->formOf(this);
    if (topWidget_) cursor_ = HXFieldDBHost::get()->cursorOf(topWidget_);
    if (objectName().isEmpty()) setObjectName(QStringLiteral("HXFieldDB"));
    // Zero counts as unset, so decimals() takes the number from the field's definition.
    _partDecimal = 0;
    // Kept before the editor is built: initEditor() hides the editor when this width is below 80.
    initMaxSize_ = maximumSize();
    initCursor();
    // A cursor on a named table without a definition cannot supply a field, so it is dropped and
    // the property box shown.
    if (!tableName_.isEmpty() && cursor_ && !cursor_->metadata()) {
        cursor_ = nullptr;
        showPropertyBox();
        return;
    }
    if (!topWidget_ && !cursor_) {
        showPropertyBox();
        return;
    }
    initEditor();
}

// Chooses among three sources. A table name alone gives an own browsing cursor; a table name with
// both relation fields gives a detail cursor tied to the form's; otherwise the form's cursor is
// used directly. The last case listens to the form's buffer, the others to the cursor made here.
void HXFieldDB::initCursor() {
    // Old links go first, so a second call does not make one cursor signal refresh the field
    // twice.
    for (auto* c : {&newBufferConn_, &changedConn_, &relatedConn_, &updatedConn_}) {
        if (*c) disconnect(*c);
        *c = QMetaObject::Connection();
    }
    const bool own = !tableName_.isEmpty() && foreignField_.isEmpty() && fieldRelation_.isEmpty();
    if (own) {
        if (!cursor_ && !topWidget_) return;
        // The form's cursor is kept so that a later call without a table name can return to it,
        // and its connection name is reused so both cursors work on the same database connection.
        cursorBackup_ = cursor_;
        const QString connName = cursorBackup_ ? cursorBackup_->connectionName() : QString();
        cursor_ = connName.isEmpty() ? new HXSqlCursor(tableName_, true, nullptr, nullptr, nullptr, this)
                                     : new HXSqlCursor(tableName_, true, connName, nullptr, nullptr, this);
        cursor_->setModeAccess(HXSqlCursor::Browse);
        updatedConn_ = connect(cursor_, &HXSqlCursor::cursorUpdated, this, [this] { refresh(); });
        newBufferConn_ = connect(cursor_, &HXSqlCursor::newBuffer, this, [this] { refresh(); });
        return;
    }
    if (cursorBackup_) {
        cursor_ = cursorBackup_;
        cursorBackup_ = nullptr;
    }
    if (!cursor_) return;
    if (!tableName_.isEmpty() && !foreignField_.isEmpty() && !fieldRelation_.isEmpty()) {
        initDetailCursor();
        return;
    }
    // With relation fields but no table name, a change in another field of the buffer can alter
    // what is displayed, so the changed field's name is passed to refresh().
    if (!foreignField_.isEmpty() && !fieldRelation_.isEmpty())
        relatedConn_ = connect(cursor_, &HXSqlCursor::bufferChanged, this, [this](const QString& n) { refresh(n); });
    newBufferConn_ = connect(cursor_, &HXSqlCursor::newBuffer, this, [this] { refresh(); });
    changedConn_ = connect(cursor_, &HXSqlCursor::bufferChanged, this, &HXFieldDB::refreshQuick);
}

// Swaps the form's cursor for one on tableName_ that is related to it. If either table definition
// is missing it returns before changing anything, so cursor_ remains the form's cursor.
void HXFieldDB::initDetailCursor() {
    HXManager* mgr = cursor_->manager();
    const HXTableMetaDataPtr detail = mgr ? mgr->metadata(tableName_) : nullptr;
    HXTableMetaData* master = cursor_->metadata();
    if (!detail || !master) return;
    // Must be saved before cursor_ is replaced: the new cursor takes it as its master, and a
    // non-null cursorAux is what makes showWidget() fetch the detail.
    cursorAux = cursor_;
    HXRelationMetaDataPtr rel;
    const QVariant found = detail->relation(fieldRelation_, foreignField_, master->name());
    // The lookup answers with a QVariant, so its type is tested first; anything other than a
    // relation leaves rel null and leads to the branch that creates one.
    if (found.canConvert<HXRelationMetaDataPtr>()) rel = found.value<HXRelationMetaDataPtr>();
    const HXFieldMetaDataPtr detailField = detail->field(fieldRelation_);
    if (!rel && detailField) {
        const QVariant back = master->relation(foreignField_, fieldRelation_, tableName_);
        // The relation created here gets its check-in flag only if the master declares a
        // one-to-many relation back to this table.
        const bool checkIn = back.canConvert<HXRelationMetaDataPtr>() && back.value<HXRelationMetaDataPtr>() &&
                             back.value<HXRelationMetaDataPtr>()->cardinality() == HXRelationMetaData::RELATION_1M;
        rel = std::make_shared<HXRelationMetaData>(master->name(), foreignField_, HXRelationMetaData::RELATION_1M,
                                                   false, false, checkIn);
        rel->setField(fieldRelation_);
        // Adds the relation to the definition the manager handed out, so later lookups on that
        // same definition find it.
        detailField->addRelationMD(rel);
        log().info(QStringLiteral("HXFieldDB : La relación entre la tabla del formulario ( %s ) y la tabla ( %s ) de este "
                                  "campo ( %s ) no existe, pero sin embargo se han indicado los campos de relación( %s, %s)"),
                   master->name(), tableName_, fieldName_, fieldRelation_, foreignField_);
        log().info(QStringLiteral("HXFieldDB : Creando automáticamente %s.%s --1M--> %s.%s"), tableName_, fieldRelation_,
                   master->name(), foreignField_);
    } else if (!detailField) {
        log().info(QStringLiteral("HXFieldDB : El campo ( %s ) indicado en la propiedad fieldRelation no se encuentra en "
                                  "la tabla ( %s )"),
                   fieldRelation_, tableName_);
    }
    cursor_ = new HXSqlCursor(tableName_, false, cursorAux->connectionName(), cursorAux, rel, this);
    cursor_->setModeAccess(HXSqlCursor::Browse);
    // A new detail buffer clears the shown flag first, so a visible field fetches its detail
    // before the refresh.
    newBufferConn_ = connect(cursor_, &HXSqlCursor::newBuffer, this, [this] {
        showAgain();
        refresh();
    });
    changedConn_ = connect(cursor_, &HXSqlCursor::bufferChanged, this, &HXFieldDB::refreshQuick);
    // Every new master buffer fetches the detail value again at the next show.
    relatedConn_ = connect(cursorAux, &HXSqlCursor::newBuffer, this, [this] { showAgain(); });
}

// Sets limits by type from p integer digits. With p = 4 top is 9999, so an int accepts -9999 to
// 9999 and a double the same range with d decimals.
void HXFieldDB::buildLineEditor(const QString& type, int p, int d, const HXFieldMetaDataPtr& field) {
    auto* le = new HXLineEdit(this, QStringLiteral("editor"));
    le->setObjectName(QStringLiteral("editor"));
    le->partDecimal = d;  // the editor took its type, integer part, length and alignment from this field
    const qint64 top = pow10(p) - 1;
    if (type == QLatin1String("double")) {
        // The validator has the editor as its parent and is destroyed with it.
        le->setValidator(new HXDoubleValidator(-double(top), double(top), d, le));
    } else if (type == QLatin1String("uint")) {
        le->setValidator(new HXUIntValidator(0, clampInt(pow10(p)), le));
    } else if (type == QLatin1String("int")) {
        le->setValidator(new HXIntValidator(clampInt(-top), clampInt(top), le));
    } else if (type == QLatin1String("string")) {
        // The same limit call takes the text length here and the largest number for a serial.
        le->setMaxValue(field->length());
        // An empty pattern means that no validator is set and the text is free.
        if (!field->regExpValidator().isEmpty())
            le->setValidator(new QRegularExpressionValidator(QRegularExpression(field->regExpValidator()), le));
        le->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        offerAutoCompletion(le);
    } else if (type == QLatin1String("serial")) {
        le->setMaxValue(top);
        le->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Serial values are not typed by the user; applyEnabled() disables the editor again each
        // time it enables the rest.
        le->setEnabled(false);
    }
    // The line is held to the height of the search button beside it.
    const QSize icon = loadedIconSize();
    le->setMinimumSize(icon);
    le->setMaximumHeight(icon.height());
    le->setSizePolicy(QSizePolicy::Expanding, le->sizePolicy().verticalPolicy());
    // The required colour appears only where the user can act on it: outside browsing, on an
    // editable field that refuses null.
    if (cursor_->modeAccess() != HXSqlCursor::Browse && !field->allowNull() && field->editable())
        le->setStyleSheet(QStringLiteral("background-color:%1;").arg(notNullColor()));
    le->setEchoMode(QLineEdit::EchoMode(echoMode_));
    connect(le, &HXLineEdit::lostFocus, this, &HXFieldDB::lostFocus);
    // editorEdited() runs before the signal goes out, so listeners to textChanged are called after
    // the field has handled the edit.
    connect(le, &QLineEdit::textChanged, this, [this](const QString& t) {
        editorEdited();
        emit textChanged(t);
    });
    editor_ = le;
}

// The tooltip depends on the mode, but F4 is connected in every mode. The unique connection stops
// a repeated call from toggling twice per key press.
void HXFieldDB::offerAutoCompletion(QWidget* editor) {
    const QString tip = autoCompMode_ == QLatin1String("OnDemandF4") ? QStringLiteral("Para completado automático pulsar F4")
                        : autoCompMode_ == QLatin1String("AlwaysAuto") ? QStringLiteral("Completado automático permanente activado")
                                                                      : QStringLiteral("Completado automático desactivado");
    editor->setToolTip(tip);
    editor->setWhatsThis(tip);
    connect(this, &HXFieldDB::keyF4Pressed, this, &HXFieldDB::toggleAutoCompletion, Qt::UniqueConnection);
}

// Needs cursor, table definition and field, else it leaves the field without an editor. It settles
// the label and the related table first, creates the editor by type, and then places it in the row
// and wires focus and search keys.
void HXFieldDB::initEditor() {
    const HXFieldMetaDataPtr field = fieldMD();
    if (!cursor_ || !tableMD() || !field) return;
    const QString type = field->type();
    const int p = field->partInteger();
    const int d = type == QLatin1String("double") ? decimals(field) : 0;
    QString rt;
    // Only a many-to-one relation to another table counts; one that points back to the same table
    // gives no search button.
    if (const HXRelationMetaDataPtr m1 = field->relationM1())
        if (m1->foreignTable() != tableMD()->name()) rt = m1->foreignTable();

    if (remoteDesktop()) {
        postRemoteEvent(this, QStringLiteral("setType"), type);
        if (showAlias_) postRemoteEvent(this, QStringLiteral("setAlias"), fieldAlias_.isEmpty() ? field->alias() : fieldAlias_);
        if (field->hasOptionsList()) postRemoteEvent(this, QStringLiteral("setOptionsList"), field->optionsList());
        if (!rt.isEmpty()) postRemoteEvent(this, QStringLiteral("setHasPushButton"), true);
    }
    const bool hiddenLabel = type == QLatin1String("pixmap") || type == QLatin1String("bool");
    if (hiddenLabel) {
        textLabelDB->hide();
    } else {
        const QString alias = fieldAlias_.isEmpty() ? field->alias() : fieldAlias_;
        // A star marks a required field: alias "Name" is shown as "Name*" when the field is
        // editable and refuses null.
        textLabelDB->setText(!field->allowNull() && field->editable() ? alias + QLatin1Char('*') : alias);
        textLabelDB->setVisible(showAlias_);
    }
    textLabelDB->setFont(QApplication::font());

    bool hasButton = !rt.isEmpty();
    if (hasButton) {
        HXManager* mgr = cursor_->manager();
        // Without the related table's definition a search cannot work, so the button is disabled
        // and the field made non-editable; refreshEnabled() then keeps the editor locked.
        if (!mgr || !mgr->metadata(rt)) {
            pushButtonDB->setEnabled(false);
            field->setEditable(false);
        }
    }

    const bool numericOrText = type == QLatin1String("uint") || type == QLatin1String("int") ||
                               type == QLatin1String("double") || type == QLatin1String("string");
    if (numericOrText && field->hasOptionsList()) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("editor"));
        combo->setEditable(false);
        combo->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        combo->setMinimumSize(loadedIconSize());
        combo->addItems(field->optionsList());
        // activated is emitted for a user's choice and not when code sets the index, so loading a
        // value does not count as an edit.
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this] { editorEdited(); });
        editor_ = combo;
    } else if (numericOrText || type == HXFieldMetaData::Serial) {
        buildLineEditor(type, p, d, field);
        // A serial, like a date or time below, gets no search button even if the field has a
        // relation.
        if (type == HXFieldMetaData::Serial) hasButton = false;
    } else if (type == QLatin1String("pixmap")) {
        if (tableName_.isEmpty()) buildPixmapEditor();
    } else if (type == QLatin1String("date")) {
        auto* de = new legacy::HXDateEdit(this, QStringLiteral("editor"));
        de->setObjectName(QStringLiteral("editor"));
        de->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        // No calendar popup while browsing, where the date cannot be changed.
        de->setCalendarPopup(cursor_->modeAccess() != HXSqlCursor::Browse);
        connect(de, &QDateEdit::dateChanged, this, [this] { editorEdited(); });
        editor_ = de;
        hasButton = false;
    } else if (type == QLatin1String("time")) {
        auto* te = new legacy::HXTimeEdit(this);
        te->setObjectName(QStringLiteral("editor"));
        te->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        connect(te, &QTimeEdit::timeChanged, this, [this] { editorEdited(); });
        editor_ = te;
        hasButton = false;
    } else if (type == QLatin1String("stringlist")) {
        auto* te = new QTextEdit(this);
        te->setObjectName(QStringLiteral("editor"));
        te->setTabChangesFocus(true);
        te->setAcceptRichText(textFormat_ != Qt::PlainText);
        offerAutoCompletion(te);
        te->setMinimumHeight(100);
        te->setMaximumHeight(120);
        te->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        setMinimumHeight(130);
        // The stretch takes up spare height below the rows, as the text box itself stops at 120
        // pixels.
        outer_->addStretch();
        connect(te, &QTextEdit::textChanged, this, [this] { editorEdited(); });
        editor_ = te;
    } else if (type == QLatin1String("bool")) {
        auto* cb = new legacy::HXCheckBox(this);
        cb->setObjectName(QStringLiteral("editor"));
        // The caption goes on the check box itself, since the separate label is hidden for this
        // type.
        cb->setText(field->alias());
        const QFontMetrics fm(cb->font());
        cb->setMinimumWidth(fm.horizontalAdvance(field->alias()) + 2 * fm.maxWidth());
        cb->setSizePolicy(QSizePolicy::Expanding, cb->sizePolicy().verticalPolicy());
        connect(cb, &QCheckBox::toggled, this, [this] { editorEdited(); });
        editor_ = cb;
    }

    if (editor_) {
        editor_->setFont(QApplication::font());
        editor_->installEventFilter(this);
        // The row starts with the label at 0 and the button at 1, so the editor lands between
        // them.
        if (type == QLatin1String("date")) fieldRow_->insertWidget(1, editor_);
        else fieldRow_->insertWidget(fieldRow_->indexOf(pushButtonDB), editor_);
    }
    if (hasButton) {
        // F2 and a click on the label are linked only when there is a related table; otherwise the
        // signals have no effect through these links.
        connect(this, &HXFieldDB::keyF2Pressed, pushButtonDB, [this] { pushButtonDB->animateClick(); });
        connect(this, &HXFieldDB::labelClicked, this, &HXFieldDB::openFormRecordRelation);
        QFont f = textLabelDB->font();
        f.setUnderline(true);
        textLabelDB->setFont(f);
        textLabelDB->setStyleSheet(QStringLiteral("color:") + QColor(Qt::darkBlue).name());
        textLabelDB->setCursor(Qt::PointingHandCursor);
    }
    if (editor_) {
        editor_->setFocusPolicy(Qt::StrongFocus);
        // Replaces the button as focus proxy, so focus given to the field goes straight to the
        // editor.
        setFocusProxy(editor_);
        setTabOrder(pushButtonDB, editor_);
        if (hasButton) {
            pushButtonDB->setFocusPolicy(Qt::NoFocus);
            // Replaces the completion tip set by offerAutoCompletion() for a related text field;
            // F4 still works there.
            editor_->setToolTip(QStringLiteral("Para buscar un valor en la tabla relacionada pulsar F2"));
            editor_->setWhatsThis(QStringLiteral("Para buscar un valor en la tabla relacionada pulsar F2"));
        }
    } else if (editorImg_) {
        editorImg_->setFocusPolicy(Qt::NoFocus);
        if (hasButton) pushButtonDB->setFocusPolicy(Qt::StrongFocus);
    }
    if (!hasButton) pushButtonDB->hide();
    if (editor_) {
        if (initMaxSize_.width() < 80) editor_->hide();
        else editor_->setVisible(showEditor_);
    }
    // The flag is cleared before the call, so a new request raised during refresh() is not lost.
    if (_refreshLaterEditor) {
        _refreshLaterEditor = false;
        refresh();
    }
}

// Keeps the first count it obtains. After setPartDecimal(3) it returns 3 even if the definition
// says 2, while zero or less reads the definition again.
int HXFieldDB::decimals(const HXFieldMetaDataPtr& field) {
    if (_partDecimal <= 0) _partDecimal = field->partDecimal();
    return _partDecimal;
}

// Prefers read-only to disabled, so text can still be selected and copied. Editors without that
// state, such as the combo and the check box, are really disabled. The search button follows the
// same flag.
void HXFieldDB::applyEnabled(bool on) {
    if (!editor_) {
        pushButtonDB->setEnabled(on);
        return;
    }
    const HXFieldMetaDataPtr field = fieldMD();
    // Without a field there is nothing to write to, so the editor is locked whatever was asked.
    if (!cursor_ || !field) {
        editor_->setEnabled(false);
        editor_->setStyleSheet(QString::fromLatin1(kReadOnlyColor));
        pushButtonDB->setEnabled(on);
        return;
    }
    // False for an editor that has no read-only state.
    auto setReadOnly = [this](bool ro) {
        if (auto* le = qobject_cast<QLineEdit*>(editor_)) le->setReadOnly(ro);
        else if (auto* te = qobject_cast<QTextEdit*>(editor_)) te->setReadOnly(ro);
        else if (auto* ab = qobject_cast<QAbstractSpinBox*>(editor_)) ab->setReadOnly(ro);
        else return false;
        return true;
    };
    if (setReadOnly(!on)) {
        const QString type = field->type();
        QString sheet;
        // The order matters: grey for a locked or non-editable field wins over the required
        // colour, and white is left for the rest. Date and time editors never get the required
        // colour here.
        if (!on || !field->editable())
            sheet = QString::fromLatin1(kReadOnlyColor);
        else if (!field->allowNull() && type != QLatin1String("date") && type != QLatin1String("time"))
            sheet = QStringLiteral("background-color:") + notNullColor();
        else
            sheet = QStringLiteral("background-color: #fff");
        editor_->setStyleSheet(sheet);
    } else {
        editor_->setEnabled(on);
    }
    // Comes last because the lines above may have enabled the editor.
    if (field->type() == HXFieldMetaData::Serial) editor_->setEnabled(false);
    pushButtonDB->setEnabled(on);
}

// Hides the non-virtual QWidget::setEnabled, so a call through a plain QWidget pointer does not
// come here but arrives in changeEvent().
void HXFieldDB::setEnabled(bool on) {
    if (remoteDesktop()) postRemoteEvent(this, QStringLiteral("setDisabled"), !on);
    applyEnabled(on);
}

void HXFieldDB::changeEvent(QEvent* event) {
    // The guard is needed because QWidget::setEnabled(true) below sends another EnabledChange
    // before this one is finished.
    if (event->type() == QEvent::EnabledChange && !applyingEnabled_) {
        // A plain QWidget::setEnabled reaches here: the editor follows, the widget stays enabled.
        applyingEnabled_ = true;
        // Read before the widget is enabled again, as that call clears the attribute.
        const bool on = !testAttribute(Qt::WA_Disabled);
        keepDisabled_ = !on;  // kept through later refreshes (an access rule holds a plain pointer)
        if (!on) QWidget::setEnabled(true);
        applyEnabled(on);
        applyingEnabled_ = false;
    }
    QWidget::changeEvent(event);
}

// Needs a cursor and a field. Key fields are locked while editing a record but can be typed when
// inserting one; browsing locks everything.
void HXFieldDB::refreshEnabled(const HXFieldMetaDataPtr& field) {
    const int mode = cursor_->modeAccess();
    const bool disabled = keepDisabled_ || cursor_->fieldDisabled(fieldName_) ||
                          (mode == HXSqlCursor::Edit && (field->isPrimaryKey() || field->isCompoundKey())) ||
                          !field->editable() || mode == HXSqlCursor::Browse;
    setEnabled(!disabled);
}

// Other types, such as a date, are left alone, as is a field without a definition.
void HXFieldDB::selectAll() {
    const HXFieldMetaDataPtr f = fieldMD();
    if (!f) return;
    static const QStringList kinds{"double", "int", "uint", "string", "serial"};
    if (auto* le = qobject_cast<QLineEdit*>(editor_); le && kinds.contains(f->type())) le->selectAll();
}

void HXFieldDB::status() {
    const HXFieldMetaDataPtr f = fieldMD();
    auto name = [](const QObject* o) { return o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("None"); };
    log().info(QStringLiteral("****************STATUS**************"));
    log().info(QStringLiteral("HXField: %s"), fieldName_);
    log().info(QStringLiteral("FieldAlias: %s"), fieldAlias_.isEmpty() && f ? f->alias() : fieldAlias_);
    log().info(QStringLiteral("FieldRelation: %s"), fieldRelation_);
    log().info(QStringLiteral("Cursor: %s"), cursor_ ? cursor_->table() : QStringLiteral("None"));
    log().info(QStringLiteral("CurName: %s"), cursor_ ? cursor_->curName() : QStringLiteral("None"));
    log().info(QStringLiteral("Editor: %s, EditorImg: %s"), name(editor_), name(editorImg_));
    log().info(QStringLiteral("RefreshLaterEditor: %s"), _refreshLaterEditor ? QStringLiteral("True") : QStringLiteral("False"));
    log().info(QStringLiteral("************************************"));
}

void HXFieldDB::insertAccel() {
    markerReport(Marker::NotImplementedWarn, QStringLiteral("HXFieldDB.insertAccel"), {}, QStringLiteral("None"));
}

void HXFieldDB::removeAccel() {
    markerReport(Marker::NotImplementedWarn, QStringLiteral("HXFieldDB.removeAccel"), {}, QStringLiteral("None"));
}

// Gives short tags for the properties that are set: table clients, foreign field code and relation
// field idclient give "tN:CLIENTS,fF:CODE,fR:IDCLIENT,". Unset ones are skipped, so none set gives
// an empty text.
QString HXFieldDB::propertyText() const {
    QString text;
    if (!tableName_.isEmpty()) text += QStringLiteral("tN:") + tableName_.toUpper() + QLatin1Char(',');
    if (!foreignField_.isEmpty()) text += QStringLiteral("fF:") + foreignField_.toUpper() + QLatin1Char(',');
    if (!fieldRelation_.isEmpty()) text += QStringLiteral("fR:") + fieldRelation_.toUpper() + QLatin1Char(',');
    if (!actionName_.isEmpty()) text += QStringLiteral("aN:") + actionName_.toUpper() + QLatin1Char(',');
    return text;
}

void HXFieldDB::showPropertyBox() {
    // An editor already built is kept, so a second call adds no second line.
    if (editor_) return;
    auto* le = new QLineEdit(this);
    le->setObjectName(QStringLiteral("editor"));
    le->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    le->setMinimumWidth(100);
    dgi_schema* dgi = loadedDgi();
    if (dgi && dgi->mobilePlatform()) le->setMinimumHeight(60);
    le->setFocusPolicy(Qt::StrongFocus);
    textLabelDB->setText(fieldName_.isEmpty() ? tr("Error: fieldName vacio") : fieldName_);
    textLabelDB->setVisible(showAlias_);
    const bool plain = tableName_.isEmpty() && foreignField_.isEmpty() && fieldRelation_.isEmpty();
    pushButtonDB->setVisible(plain);
    pushButtonDB->setFocusPolicy(Qt::NoFocus);
    const QString text = propertyText();
    le->setText(text);
    fieldRow_->insertWidget(fieldRow_->indexOf(pushButtonDB), le);
    editor_ = le;
    if (!text.isEmpty()) {
        le->setCursorPosition(0);
        // The guard makes changeEvent() ignore this change; otherwise it would enable the widget
        // again and pass the disabled state to the editor.
        applyingEnabled_ = true;
        QWidget::setEnabled(false);
        applyingEnabled_ = false;
    }
    if (maximumWidth() < 80) le->hide();
}

// Serves four watched objects: the label, the completion frame, its popup grid and the editor.
// Returning true consumes the event, so the watched widget does not see that key or click.
bool HXFieldDB::eventFilter(QObject* watched, QEvent* event) {
    if (watched == textLabelDB) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            emit labelClicked();
            return true;
        }
        return false;
    }
    if (watched == autoComFrame_ && autoComFrame_) {
        if (event->type() == QEvent::Hide) autoCompletionHidden();
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    if (watched == autoComPopup_ && autoComPopup_) return autoCompletionGridKey(static_cast<QKeyEvent*>(event));
    if (watched != editor_) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Completion gets the key first, so it can use Enter or the arrows before they move the focus.
    if (autoCompletionKey(static_cast<QKeyEvent*>(event))) return true;
    const bool lineEdit = qobject_cast<QLineEdit*>(editor_) != nullptr;
    if (key == Qt::Key_F4 && (lineEdit || qobject_cast<QTextEdit*>(editor_))) {
        emit keyF4Pressed();
        return true;
    }
    // A multi-line text needs Enter and the arrows for itself, so the navigation keys below are
    // not taken from it.
    if (qobject_cast<QTextEdit*>(editor_)) return false;
    switch (key) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // Focus moves before the signal, so listeners to keyReturnPressed find the next widget
        // focused.
        focusNextChild();
        emit keyReturnPressed();
        return true;
    case Qt::Key_Up:
        focusPreviousChild();
        return true;
    case Qt::Key_Down:
        focusNextChild();
        return true;
    case Qt::Key_F2:
        emit keyF2Pressed();
        return true;
    default:
        return false;
    }
}

void HXFieldDB::showEvent(QShowEvent* event) {
    // Loading comes before the base call so the editor exists when the field appears, and before
    // showWidget(), which does nothing until loading is done.
    load();
    QWidget::showEvent(event);
    showWidget();
}

// A hidden field only has its flag cleared, which puts the fetch off until the next show event.
void HXFieldDB::showAgain() {
    showed = false;
    if (isVisible()) showWidget();
}

// Does its work once until showAgain() clears the flag, so hiding and showing the field does not
// read the data again. The first refresh happens a single time; the detail fetch repeats after
// each reset.
void HXFieldDB::showWidget() {
    if (!_loaded || showed) return;
    if (!topWidget_) return;
    showed = true;
    if (firstRefresh) {
        firstRefresh = false;
        refresh();
    }
    if (cursorAux) fetchDetail();
}

// Gives the form loader a factory for this class name. The widget it creates belongs to the parent
// passed in.
void registerHXFieldDB() {
    formloader::registerWidgetClass(formloader::WidgetModule::Field, QStringLiteral("HXFieldDB"),
                        [](QWidget* parent) -> QWidget* { return new HXFieldDB(parent); });
}

}  // namespace corvane

namespace {
// Forms created by the loader get the field editor under its class name.
const bool registered = (corvane::registerHXFieldDB(), true);
}  // namespace
