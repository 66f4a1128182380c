/***************************************************************************
                              paises.qs
    Master form of the countries, built from a form of version 4: a table
    widget with a check column and the quick search on the name.
 ***************************************************************************/

function init()
{
    var util = new HXUtil;
    if (util.sqlSelect("paises", "COUNT(*)", "1 = 1") == 0) {
        util.sqlInsert("paises", "codpais,nombre,codiso", "ES,España,ES");
        util.sqlInsert("paises", "codpais,nombre,codiso", "FR,Francia,FR");
        util.sqlInsert("paises", "codpais,nombre,codiso", "PT,Portugal,PT");
    }
    var tdb = this.child("tdbPaises");
    connect(tdb, "currentChanged()", this, "tdbPaises_currentChanged");
    tdb.refresh(true, true);
    tdb.putFirstCol("nombre");
    this.child("lineEditSearch").setText("Po");
}

function tdbPaises_currentChanged()
{
    var cursor = this.cursor();
    debug("Paises mostrados: " + String(cursor.size()));
}
