/***************************************************************************
                              clientes.qs
    Master form of the customers: shows how many customers there are, and
    the name of the customer the table stands on.
 ***************************************************************************/

function init()
{
    var util = new HXUtil;
    var total = util.sqlSelect("clientes", "COUNT(*)", "1 = 1");
    this.child("lblResumen").text = util.translate("scripts", "Clientes: ") + String(total);
    connect(this.child("tableDBRecords"), "currentChanged()", this, "tableDBRecords_currentChanged");
}

function tableDBRecords_currentChanged()
{
    var cursor = this.cursor();
    this.child("lblResumen").text = util.translate("scripts", "Cliente: ") + cursor.valueBuffer("nombre");
}

function calculateCounter()
{
    var util = new HXUtil;
    return util.nextCounter("codcliente", this.cursor());
}
