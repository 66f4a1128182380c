// The data-aware field editor: a label, an editor chosen by the field's type
// and, for a field related to another table, a search button. It edits one
// field of the buffer of the nearest form's cursor, of a cursor of its own on
// another table (`tableName`), or of a detail cursor following the form's.
//
// Contract:
// - `load` binds and builds once; the show event and a script's lookup run it.
// - Values flow buffer -> editor on newBuffer (full refresh) and on
//   bufferChanged of this field (quick refresh), never writing back; editor ->
//   buffer on every edit, only when the value differs from the buffer.
// - setEnabled/setDisabled and the enabled-change event (a plain QWidget
//   pointer disabling it) change only the editor and the button: the widget
//   itself stays enabled, so its label still takes clicks.
// - No user text reaches SQL except through the manager's formatted conditions.
#pragma once

#include "cursor/hxsqlcursor.h"
#include "legacy/fieldeditorowner.h"
#include "metadata/hxfieldmetadata.h"

#include <QImage>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QVBoxLayout;
class QLabel;
class QTimer;
class QPushButton;

namespace corvane {

class HXDataTable;
class HXTableMetaData;
namespace legacy {
class HXPixmapView;
}

class HXFieldDB : public QWidget, public legacy::HXFieldEditorOwner {
    Q_OBJECT
    Q_PROPERTY(QString fieldName READ fieldName WRITE setFieldName)
    Q_PROPERTY(QString tableName READ tableName WRITE setTableName)
    Q_PROPERTY(QString foreignField READ foreignField WRITE setForeignField)
    Q_PROPERTY(QString fieldRelation READ fieldRelation WRITE setFieldRelation)
    Q_PROPERTY(QString actionName READ actionName WRITE setActionName)
    Q_PROPERTY(QString filter READ filter WRITE setFilter)
    Q_PROPERTY(QString fieldAlias READ fieldAlias WRITE setFieldAlias)
    Q_PROPERTY(bool showAlias READ showAlias WRITE setShowAlias)
    Q_PROPERTY(bool showEditor READ showEditor WRITE setShowEditor)
    Q_PROPERTY(bool keepDisabled READ keepDisabled WRITE setKeepDisabled)
    Q_PROPERTY(int partDecimal READ partDecimal WRITE setPartDecimal)
    Q_PROPERTY(QString autoCompletionMode READ autoCompletionMode WRITE setAutoCompletionMode)
    Q_PROPERTY(int textFormat READ textFormat WRITE setTextFormat)
    Q_PROPERTY(int echoMode READ echoMode WRITE setEchoMode)
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(bool loaded READ loaded)
    Q_PROPERTY(QWidget* editor READ editor)
    Q_PROPERTY(bool autoComPopupVisible READ autoComPopupVisible)

public:
    // The line editor's echo modes under the names form descriptions use.
    enum EchoMode { Normal, NoEcho, Password, PasswordEchoOnEdit };
    Q_ENUM(EchoMode)

    Q_INVOKABLE explicit HXFieldDB(QWidget* parent = nullptr);
    ~HXFieldDB() override;

    QString fieldName() const { return fieldName_; }
    void setFieldName(const QString& v) { fieldName_ = v; }
    QString tableName() const { return tableName_; }
    void setTableName(const QString& v) { tableName_ = v; }
    QString foreignField() const { return foreignField_; }
    void setForeignField(const QString& v) { foreignField_ = v; }
    QString fieldRelation() const { return fieldRelation_; }
    void setFieldRelation(const QString& v) { fieldRelation_ = v; }
    QString actionName() const { return actionName_; }
    void setActionName(const QString& v) { actionName_ = v; }
    QString filter() const { return filter_; }
    void setFilter(const QString& v);
    QString fieldAlias() const { return fieldAlias_; }
    void setFieldAlias(const QString& v);
    bool showAlias() const { return showAlias_; }
    void setShowAlias(bool v);
    bool showEditor() const { return showEditor_; }
    void setShowEditor(bool v);
    bool keepDisabled() const { return keepDisabled_; }
    void setKeepDisabled(bool v) { keepDisabled_ = v; }
    int partDecimal() const { return _partDecimal; }
    void setPartDecimal(int d);
    QString autoCompletionMode() const { return autoCompMode_; }
    void setAutoCompletionMode(const QString& m) { autoCompMode_ = m; }
    // A Qt::TextFormat: plain text keeps the multi-line editor from taking rich text.
    int textFormat() const { return textFormat_; }
    void setTextFormat(int f);
    // A QLineEdit::EchoMode for the line editor.
    int echoMode() const { return echoMode_; }
    void setEchoMode(int m);
    QString name() const { return objectName(); }
    void setName(const QString& n) { setObjectName(n); }
    bool loaded() const { return _loaded; }

    Q_INVOKABLE void load();
    void initCursor();
    void initEditor();
    HXSqlCursor* cursor() const { return cursor_; }
    QWidget* editor() const { return editor_; }
    QLabel* label() const { return textLabelDB; }
    QPushButton* pushButton() const { return pushButtonDB; }
    legacy::HXPixmapView* pixmapView() const { return editorImg_; }
    QWidget* form() const { return topWidget_; }

    // Only the editor and the relation button change; the widget stays enabled.
    void setEnabled(bool on);
    void setDisabled(bool off) { setEnabled(!off); }
    QString notNullColor() const;
    void selectAll();
    QString propertyText() const;
    // Logs the widget's binding at info level.
    void status();
    // Accelerators are not built: both log their marker.
    void insertAccel();
    void removeAccel();

    // Value flow.
    void refresh(const QString& fieldName = QString());
    void refreshQuick(const QString& fieldName);
    void updateValue(const QVariant& data = QVariant());
    void setValue(const QVariant& value);
    QVariant value() const;
    // Connected to another field editor's textChanged: this field takes the
    // related value of what that editor shows.
    Q_SLOT void setMapValue(const QVariant& value = QVariant());
    void setNoShowed();

    // Relation search and record.
    void searchValue();
    void openFormRecordRelation();

    // Autocompletion: the pop-up list of values starting with what is typed.
    void toggleAutoCompletion();
    // Takes the pop-up's current row: its offered value, and the copied field.
    void autoCompletionUpdateValue();
    // A record form about to close asks its field editors: true when a pop-up
    // was visible and is now hidden (the form then stays open).
    bool hideAutoCompletion();
    Q_INVOKABLE void hideAutoCompletionPopup() { hideAutoCompletion(); }
    bool autoComPopupVisible() const;
    QWidget* autoComFrame() const { return autoComFrame_; }
    HXDataTable* autoComPopup() const { return autoComPopup_; }
    HXSqlCursor* autoComCursor() const { return autoComCursor_; }

    // Image fields.
    void setPixmap(const QString& fileName);
    void setPixmapFromPixmap(const QImage& image, int width = 0, int height = 0);
    void setPixmapFromClipboard();
    void clearPixmap();
    void searchPixmap();
    void savePixmap(const QString& entry);
    // The image scaled so that neither side exceeds the longest side allowed.
    static QImage scaledToLimit(const QImage& image, int maxSide);
    // An image from a field value: XPM text, or the file a large value was cached in.
    static QImage imageOf(HXSqlCursor* cursor, const QVariant& value);
    static QString xpmText(const QImage& image);
    int maxPixImages() const { return maxPixImages_; }
    // The image of the field's value (logs its marker).
    QImage pixmap();

    void emitLostFocus() { emit lostFocus(); }
    void emitKeyF2Pressed() { emit keyF2Pressed(); }
    void emitLabelClicked() { emit labelClicked(); }
    void emitTextChanged(const QString& t) { emit textChanged(t); }

    // HXFieldEditorOwner
    std::optional<Field> editorField() const override;
    QVariant editorFieldValue() const override;

signals:
    void keyF4Pressed();
    void labelClicked();
    void keyReturnPressed();
    void lostFocus();
    void keyF2Pressed();
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    HXFieldMetaDataPtr fieldMD() const;
    HXTableMetaData* tableMD() const;
    void buildLineEditor(const QString& type, int p, int d, const HXFieldMetaDataPtr& field);
    void buildPixmapEditor();
    // F4 toggles the list; the tooltip tells the mode.
    void offerAutoCompletion(QWidget* editor);
    void applyEnabled(bool on);
    void refreshEnabled(const HXFieldMetaDataPtr& field);
    void showPropertyBox();
    void showWidget();
    // Shown again at once when visible, else at the next show.
    void showAgain();
    void editorEdited();
    void fetchRelated();
    void fetchDetail();
    void initDetailCursor();
    void showImageValue(const QVariant& v);
    void storeImage(const QImage& image);
    bool absentNull() const;
    int decimals(const HXFieldMetaDataPtr& field);

    QString fieldName_, tableName_, foreignField_, fieldRelation_, actionName_, filter_, fieldAlias_;
    bool showAlias_ = true, showEditor_ = true, keepDisabled_ = false;
    int _partDecimal = 0;
    QString autoCompMode_;
    int maxPixImages_ = 600;

    QPointer<HXSqlCursor> cursor_, cursorBackup_, cursorAux;
    QPointer<QWidget> topWidget_;
    bool _loaded = false, showed = false, firstRefresh = true, _refreshLaterEditor = false;
    bool guard_ = false;  // a refresh writes into the editor: no write-back
    bool applyingEnabled_ = false;
    QMetaObject::Connection newBufferConn_, changedConn_, relatedConn_, updatedConn_;
    QWidget* editor_ = nullptr;
    legacy::HXPixmapView* editorImg_ = nullptr;
    QLabel* textLabelDB = nullptr;
    QPushButton* pushButtonDB = nullptr;
    QPushButton *pbAux_ = nullptr, *pbAux2_ = nullptr, *pbAux3_ = nullptr, *pbAux4_ = nullptr;
    QVBoxLayout* outer_ = nullptr;
    QHBoxLayout* buttonRow_ = nullptr;
    QHBoxLayout* fieldRow_ = nullptr;
    QSize initMaxSize_;
    QPointer<HXFieldDB> mapSender_;
    QWidget* autoComFrame_ = nullptr;
    HXDataTable* autoComPopup_ = nullptr;
    HXSqlCursor* autoComCursor_ = nullptr;
    QString autoComFieldName_, autoComFieldRelation_;
    QTimer* timerAutoComp_ = nullptr;  // its context is this widget
    bool autoComRefreshing_ = false;   // the grid re-reads: no completion yet
    int textFormat_ = Qt::AutoText;
    int echoMode_ = Normal;
    bool buildAutoCompletion();
    bool autoCompletionKey(QKeyEvent* event);
    bool autoCompletionGridKey(QKeyEvent* event);
    void autoCompletionHidden();
    void completeInline(QLineEdit* le, const QString& text);
    void restartAutoCompletionTimer(int msec, void (HXFieldDB::*run)());
    QVariant mapValue_;
};

// Makes the form loader create HXFieldDB for the class name in form descriptions.
void registerHXFieldDB();

}  // namespace corvane
