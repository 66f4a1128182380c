// A parameter the query asks for goes through the program's user prompt.
#include "core/userprompt.h"
#include "cursor/hxsqlquery.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Plays the user: getText returns the preset answer, with nullopt for a cancelled dialog, and
// notes title and label joined by a bar.
struct TextPrompt : LogUserPrompt {
    std::optional<QString> answer;
    QStringList asked;
    bool localDesktop() const override { return true; }
    std::optional<QString> getText(QWidget*, const QString& title, const QString& label, const QString&) override {
        asked << title + "|" + label;
        return answer;
    }
};

// The parameter cod is added without a value, so sql() has to ask for it before it can fill [cod].
QString askedSql() {
    HXSqlQuery q(nullptr);
    q.setSelect(QStringLiteral("nombre"));
    q.setFrom(QStringLiteral("clientes"));
    q.setWhere(QStringLiteral("codcliente = [cod]"));
    q.addParameter(QStringLiteral("cod"));
    return q.sql();
}

}  // namespace

TEST(QueryParameterPrompt, AskedThroughTheUserPromptsTextInput) {
    struct Case {
        const char* label;
        std::optional<QString> answer;
        const char* sql;
    };
    // An embedded quote is doubled to keep the SQL literal whole, and a cancelled prompt yields an
    // empty literal, not an error.
    const Case cases[] = {
        {"entered", QStringLiteral("000003"), "SELECT nombre FROM clientes WHERE codcliente = '000003'"},
        {"quoted", QStringLiteral("O'Hara"), "SELECT nombre FROM clientes WHERE codcliente = 'O''Hara'"},
        {"cancelled", std::nullopt, "SELECT nombre FROM clientes WHERE codcliente = ''"},
    };
    for (const Case& c : cases) {
        TextPrompt prompt;
        prompt.answer = c.answer;
        // The prompt lives for one pass of the loop and is installed by address, so it is taken
        // out again before the pass ends.
        UserPrompt::install(&prompt);
        const QString sql = askedSql();
        UserPrompt::install(nullptr);
        EXPECT_EQ(sql, QString::fromUtf8(c.sql)) << c.label;
        EXPECT_EQ(prompt.asked, QStringList{QString::fromUtf8("Entrada de parámetros de la consulta|cod")}) << c.label;
    }
}
